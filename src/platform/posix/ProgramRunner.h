// Runs another program of the system by its absolute path, never through a shell, handing it
// bytes on its standard input and keeping what it says on standard error. Behind an interface
// so that tests script what pkexec or the resolver tools would do instead of running them.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Waiter.h"

namespace lindavar::platform {

struct ProgramOutcome {
  int start_error = 0;         // errno when the program could not be started (then nothing ran)
  bool exited = false;         // it ended by exiting (false: by a signal, or killed at the timeout)
  int exit_code = -1;          // when exited
  bool timed_out = false;      // killed because it ran past the timeout
  std::string standard_error;  // its first kMaxKeptStandardError bytes
};

inline constexpr std::size_t kMaxKeptStandardError = 64 * 1024;

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;

  // True when `path` is a file this process may run.
  virtual bool CanRun(const std::string& path) = 0;

  // Starts argv[0], an absolute path, with `argv` and this process's environment; writes the
  // pieces of `input` to its standard input one after the other and then closes it; its standard
  // output goes nowhere. Returns when it has ended. A zero `timeout` waits as long as it takes;
  // otherwise the program is killed once it has run that long.
  virtual ProgramOutcome Run(const std::vector<std::string>& argv,
                             const std::vector<std::string_view>& input,
                             std::chrono::milliseconds timeout) = 0;
};

// Runs the programs for real (posix_spawn), waiting for their pipes through `waiter` (not owned,
// outlives the runner).
std::unique_ptr<ProgramRunner> MakeProgramRunner(Waiter& waiter = BlockingWaiter());

}  // namespace lindavar::platform
