// A save ended part-way, as a crash or a kill -9 ends it: in a child process, before a chosen
// step of the file layer, so that a test can start over what it left beside the file.
#pragma once

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "PosixScopes.h"
#include "platform/Platform.h"

namespace lindavar::platform {

// How the child that saved ended.
enum class SaveEnd { kKilled, kDone, kFailed };

// Saves `bytes` over `path` with `request` in a child process ended before the file layer's
// `at`-th step, as "nobody" when `unprivileged`; kKilled when it was ended there, kDone when
// the save was done first, kFailed when it failed (or the child could not run).
inline SaveEnd SaveKilledAt(int at, const std::string& path, const std::string& bytes,
                            const SaveRequest& request = {}, bool unprivileged = false) {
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
    std::unique_ptr<Unprivileged> nobody;
    if (unprivileged) nobody = std::make_unique<Unprivileged>();
    if (nobody && !nobody->ok()) ::_exit(2);
    KillAt kill(at);
    try {
      MakeFileSystem(&kill)->SaveReplacing(path, bytes, request);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return SaveEnd::kFailed;
  }
  if (WEXITSTATUS(status) == kKilled) return SaveEnd::kKilled;
  return WEXITSTATUS(status) == 0 ? SaveEnd::kDone : SaveEnd::kFailed;
}

}  // namespace lindavar::platform

#endif  // _WIN32
