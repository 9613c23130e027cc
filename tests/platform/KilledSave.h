// A save ended part-way, as a crash or a kill -9 ends it: in a child process, before a chosen
// step of the file layer, so that a test can start over what it left beside the file.
#pragma once

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Platform.h"

namespace lindavar::platform {

// Saves `bytes` over `path` in a child process ended before the file layer's `at`-th step;
// true when it was ended there, false when the save was done (or failed) first.
inline bool SaveKilledAt(int at, const std::string& path, const std::string& bytes) {
  constexpr int kKilled = 75;
  class KillAt final : public FaultHook {
   public:
    explicit KillAt(int at) : at_(at) {}
    unsigned long Before(FileStep /*step*/) override {
      if (++steps_ == at_) ::_exit(kKilled);
      return 0;
    }
    void Wait(unsigned /*milliseconds*/) override {}

   private:
    int at_;
    int steps_ = 0;
  };
  const pid_t child = ::fork();
  if (child == 0) {
    KillAt kill(at);
    try {
      MakeFileSystem(&kill)->SaveReplacing(path, bytes);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
}

}  // namespace lindavar::platform

#endif  // _WIN32
