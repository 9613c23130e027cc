// The scripted file system: the real one, asking the script before each system call.
#include "support/ScriptedFileSystem.h"

#include <deque>
#include <optional>

namespace lindavar::support {

class ScriptedFileSystem::Script : public platform::FaultHook {
 public:
  struct Fault {
    platform::FileStep step;
    unsigned long code;
    int skip;
  };

  unsigned long Before(platform::FileStep step) override {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (it->step != step) continue;
      if (it->skip > 0) {
        --it->skip;
        return 0;
      }
      unsigned long code = it->code;
      faults.erase(it);
      return code;
    }
    return 0;
  }

  std::deque<Fault> faults;
  std::deque<platform::ReadResult> results;
};

ScriptedFileSystem::ScriptedFileSystem()
    : script_(std::make_unique<Script>()), real_(platform::MakeFileSystem(script_.get())) {}

ScriptedFileSystem::~ScriptedFileSystem() = default;

void ScriptedFileSystem::FailStep(platform::FileStep step, unsigned long code, int skip) {
  script_->faults.push_back({step, code, skip});
}

void ScriptedFileSystem::ReturnOnNextRead(platform::ReadResult result) {
  script_->results.push_back(std::move(result));
}

int ScriptedFileSystem::PendingScript() const {
  return static_cast<int>(script_->faults.size() + script_->results.size());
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

void ScriptedFileSystem::SaveReplacing(const std::string& path, std::string_view bytes) {
  calls_.push_back({"SaveReplacing", path, std::string(bytes)});
  real_->SaveReplacing(path, bytes);
}

}  // namespace lindavar::support
