// A program runner that runs nothing: it says which paths exist, records every call, and answers
// with scripted outcomes, or lets a test act as the program would (write the file, say).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/ProgramRunner.h"

namespace lindavar::support {

class ScriptedRunner : public platform::ProgramRunner {
 public:
  struct Call {
    std::vector<std::string> argv;
    std::string input;  // every piece, joined
    std::chrono::milliseconds timeout{0};
  };

  // The paths CanRun says yes to.
  std::set<std::string> runnable;
  // The outcomes of the next runs, in order; once used up, a run exits with 0.
  std::deque<platform::ProgramOutcome> outcomes;
  // Called at each run before its outcome is taken, as the program would act.
  std::function<void(const Call&)> acts;

  std::vector<Call> calls;

  static platform::ProgramOutcome Exit(int code, std::string standard_error = "") {
    platform::ProgramOutcome outcome;
    outcome.exited = true;
    outcome.exit_code = code;
    outcome.standard_error = std::move(standard_error);
    return outcome;
  }

  bool CanRun(const std::string& path) override { return runnable.count(path) != 0; }

  platform::ProgramOutcome Run(const std::vector<std::string>& argv,
                               const std::vector<std::string_view>& input,
                               std::chrono::milliseconds timeout) override {
    Call call{argv, "", timeout};
    for (std::string_view piece : input) call.input.append(piece);
    calls.push_back(call);
    if (acts) acts(call);
    if (outcomes.empty()) return Exit(0);
    platform::ProgramOutcome outcome = outcomes.front();
    outcomes.pop_front();
    return outcome;
  }
};

}  // namespace lindavar::support
