// The machine's real file system with a script of system failures and a record of the calls,
// so that tests can make a read or a save fail at any step and see what the caller did.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace lindavar::support {

class ScriptedFileSystem : public platform::FileSystem {
 public:
  struct Call {
    std::string name;  // "ReadWhole", "SetArchiveAttribute", "SaveReplacing" or "Resolve"
    std::string path;
    std::string bytes;     // the bytes a save was given
    bool backup = false;   // a save asked for a backup
    bool checked = false;  // a save asked to check the file's state
  };

  ScriptedFileSystem();
  ~ScriptedFileSystem() override;

  // Makes a coming system call of `step` fail with `code`: the first `skip` calls of that step go
  // through, the next `times` ones fail (kForever: every one from then on, until ClearScript).
  // Faults for several steps may wait at the same time; those for one step come in the order
  // they were scripted.
  static constexpr int kForever = -1;
  void FailStep(platform::FileStep step, unsigned long code, int skip = 0, int times = 1);
  void ClearScript();

  // ReadWhole cannot open the file (kMissing for a not-found code, kOpenFailed otherwise).
  void FailNextOpen(unsigned long code) { FailStep(platform::FileStep::kOpenForRead, code); }
  // A read fails after `skip` pieces of platform::kFileChunk bytes (kReadFailed).
  void FailNextRead(unsigned long code, int skip = 0) {
    FailStep(platform::FileStep::kRead, code, skip);
  }
  // SaveReplacing cannot create its temporary file (EFCreateError with the code's text).
  void FailNextCreate(unsigned long code) { FailStep(platform::FileStep::kCreateTemporary, code); }
  // A write fails after `skip` pieces have been written (EWriteError).
  void FailNextWrite(unsigned long code, int skip = 0) {
    FailStep(platform::FileStep::kWrite, code, skip);
  }
  // Putting the written temporary in the file's place fails (EWriteError).
  void FailNextReplace(unsigned long code) { FailStep(platform::FileStep::kReplace, code); }

  // The next ReadWhole gives `result` without touching the disk.
  void ReturnOnNextRead(platform::ReadResult result);
  // The next ResolveInterruptedSave is `resolve` in place of the real file layer's: it may change
  // the file as a resolution would, and its result is the call's.
  using Resolution = std::function<platform::InterruptedSave(const std::string& path)>;
  void ResolveNextBy(Resolution resolve);

  // The waits the file layer asked for before trying a refused step again, in milliseconds, in
  // order; none is spent for real unless WaitForReal(true) (for another program's real lock).
  const std::vector<unsigned>& waits() const;
  void ClearWaits();
  void WaitForReal(bool real);

  // Scripted faults and results not used yet (faults scripted for ever not counted).
  int PendingScript() const;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> CallNames() const;
  void ClearCalls() { calls_.clear(); }

  platform::ReadResult ReadWhole(const std::string& path) override;
  void SetArchiveAttribute(const std::string& path) override;
  // Recorded as a "SaveReplacing" of the source's bytes, then saved from the source itself.
  platform::SaveResult SaveReplacingFrom(const std::string& path, platform::SaveSource& source,
                                         const platform::SaveRequest& request) override;
  // Recorded as a "Resolve".
  platform::InterruptedSave ResolveInterruptedSave(const std::string& path) override;

 private:
  class Script;

  std::unique_ptr<Script> script_;
  std::unique_ptr<platform::FileSystem> real_;
  std::vector<Call> calls_;
};

}  // namespace lindavar::support
