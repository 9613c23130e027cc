// The scripted file system: the real one, asking the script before each system call.
#include "support/ScriptedFileSystem.h"

#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

namespace lindavar::support {

// Each call on the file system is recorded first, then answered from a queued result or resolution
// if one waits for it, and otherwise passed to the real file system. That one was built with this
// script as its hook, so scripted faults take effect inside its own steps, and its requests to
// wait end up here too. Queued answers and faults are separate: a call answered from a queue uses
// up no fault.
class ScriptedFileSystem::Script : public platform::FaultHook {
 public:
  struct Fault {
    platform::FileStep step;
    unsigned long code;
    int skip;
    int times;  // calls still to fail; negative: every call from then on
  };

  // The earliest fault for the step decides alone; later ones for that step start counting their
  // skips only once it is erased. With skip 1 and times 2, the first call returns 0, the second
  // and third return the code, and the third erases the fault. A negative times is never counted
  // down, so it blocks later faults of its step until ClearScript.
  unsigned long Before(platform::FileStep step) override {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (it->step != step) continue;
      if (it->skip > 0) {
        --it->skip;
        return 0;
      }
      // Copied first, because the erase below ends the life of the fault.
      const unsigned long code = it->code;
      if (it->times > 0 && --it->times == 0) faults.erase(it);
      return code;
    }
    return 0;
  }

  void Wait(unsigned milliseconds) override {
    waits.push_back(milliseconds);
    if (wait_for_real) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  bool wait_for_real = false;

  std::deque<Fault> faults;
  std::vector<unsigned> waits;
  std::deque<platform::ReadResult> results;
  std::deque<Resolution> resolutions;
};

// script_ is declared before real_, so it exists when its pointer is handed over and is destroyed
// after the file system that holds it.
ScriptedFileSystem::ScriptedFileSystem()
    : script_(std::make_unique<Script>()), real_(platform::MakeFileSystem(script_.get())) {}

// Defined here because destroying script_ needs the complete Script type.
ScriptedFileSystem::~ScriptedFileSystem() = default;

void ScriptedFileSystem::FailStep(platform::FileStep step, unsigned long code, int skip,
                                  int times) {
  script_->faults.push_back({step, code, skip, times});
}

// Recorded waits, recorded calls and the WaitForReal setting stay.
void ScriptedFileSystem::ClearScript() {
  script_->faults.clear();
  script_->results.clear();
  script_->resolutions.clear();
}

void ScriptedFileSystem::ReturnOnNextRead(platform::ReadResult result) {
  script_->results.push_back(std::move(result));
}

void ScriptedFileSystem::ResolveNextBy(Resolution resolve) {
  script_->resolutions.push_back(std::move(resolve));
}

const std::vector<unsigned>& ScriptedFileSystem::waits() const { return script_->waits; }

void ScriptedFileSystem::ClearWaits() { script_->waits.clear(); }

void ScriptedFileSystem::WaitForReal(bool real) { script_->wait_for_real = real; }

int ScriptedFileSystem::PendingScript() const {
  int pending = static_cast<int>(script_->results.size() + script_->resolutions.size());
  // A fault counts as one however many failures it has left.
  for (const Script::Fault& fault : script_->faults) pending += fault.times > 0 ? 1 : 0;
  return pending;
}

std::vector<std::string> ScriptedFileSystem::CallNames() const {
  std::vector<std::string> names;
  for (const Call& call : calls_) names.push_back(call.name);
  return names;
}

platform::ReadResult ScriptedFileSystem::ReadWhole(const std::string& path) {
  calls_.push_back({"ReadWhole", path, {}});
  if (!script_->results.empty()) {
    platform::ReadResult result = std::move(script_->results.front());
    script_->results.pop_front();
    return result;
  }
  return real_->ReadWhole(path);
}

void ScriptedFileSystem::SetArchiveAttribute(const std::string& path) {
  calls_.push_back({"SetArchiveAttribute", path, {}});
  real_->SetArchiveAttribute(path);
}

platform::SaveResult ScriptedFileSystem::SaveReplacingFrom(const std::string& path,
                                                           platform::SaveSource& source,
                                                           const platform::SaveRequest& request) {
  // Recorded before the save runs, so a failing save leaves its call too.
  calls_.push_back({"SaveReplacing", path, platform::BytesOf(source), request.backup,
                    request.expected != nullptr});
  return real_->SaveReplacingFrom(path, source, request);
}

platform::InterruptedSave ScriptedFileSystem::ResolveInterruptedSave(const std::string& path) {
  calls_.push_back({"Resolve", path, {}});
  if (!script_->resolutions.empty()) {
    // Taken off the queue before it runs, so the function may itself script or clear resolutions.
    const Resolution resolve = std::move(script_->resolutions.front());
    script_->resolutions.pop_front();
    return resolve(path);
  }
  return real_->ResolveInterruptedSave(path);
}

}  // namespace lindavar::support
