// A save checked against the state the program last knew of the file, and the run's backup, on
// real files: another program's change is never written over, a file only touched is, and the
// first save of a run keeps the file as it was beside it, the five newest such kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ContentHash.h"
#include "core/Exceptions.h"
#include "platform/KeptFiles.h"
#include "platform/Platform.h"
#include "support/ScriptedFileSystem.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::WriteFileBytes;
using Names = std::vector<std::string>;

// Runs SaveReplacing on real files in a temporary folder and judges it by the result, the file's
// bytes and the names left in the folder. A typical test reads the file's state, lets something
// else act on the file, then saves with a pointer to that state and a flag asking for a backup. A
// save turned down because of another program's change comes back with saved false, while a step
// the system refuses arrives as an exception. The tables reuse one folder for their rows, so each
// row first puts the hosts file back to a known start.
const std::string kFormer = "# former\r\n127.0.0.1 localhost\r\n0.0.0.0 gone.example\r\n";
// Must stay below kFormer: objects at namespace scope in one file are initialised in the order
// they are defined, and this one copies the other's bytes.
const std::string kNew = kFormer + "127.0.0.1 blocked.example\r\n";
// What another program leaves: one line added, one removed.
const std::string kOther = "# former\r\n127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n";

// GoogleTest builds a new fixture for each test, so no file or backup carries over from one test
// to the next.
class SaveCheckTest : public ::testing::Test {
 protected:
  std::string Hosts() const { return dir_.File("hosts"); }
  // Keeps the state and drops the bytes. A missing file gives a state with exists false, which
  // tests use as a starting point too.
  FileState Read() { return files_->ReadWhole(Hosts()).state; }

  // Puts `bytes` in the file's place the way another program may: a new file renamed over it.
  void ReplaceByRename(const std::string& bytes) {
    // Written in the same folder so that the rename stays on one file system. The rename also
    // takes the name "elsewhere" away, so later folder listings don't show it.
    WriteFileBytes(dir_.File("elsewhere"), bytes);
    std::filesystem::rename(std::filesystem::path(dir_.File("elsewhere")),
                            std::filesystem::path(Hosts()));
  }

  support::TempDir dir_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem();
};

TEST_F(SaveCheckTest, AReadGivesTheFilesStateAndASaveTheStateItLeaves) {
  WriteFileBytes(Hosts(), kFormer);
  const FileState read = Read();
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(read.size, kFormer.size());
  EXPECT_EQ(read.hash, ContentHash::Of(kFormer));

  // The save gets a pointer to the state, so the state must live until the call returns. The false
  // asks for no backup.
  const SaveResult saved = files_->SaveReplacing(Hosts(), kNew, {&read, false});
  EXPECT_TRUE(saved.saved);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  const FileState now = Read();
  EXPECT_TRUE(saved.state.SameStamp(now) && saved.state.SameBytes(now));
  // The state a save leaves is the one the next save is checked against.
  EXPECT_TRUE(files_->SaveReplacing(Hosts(), kFormer, {&saved.state, false}).saved);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_FALSE(files_->ReadWhole(dir_.File("missing")).state.exists);
}

TEST_F(SaveCheckTest, AnotherProgramsChangeIsNeverWrittenOver) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::optional<std::string> left;  // what the file holds afterwards
  };
  // kFormer is 10 + 21 + 22 = 53 bytes, and so is this string: the size alone can't give the
  // change away. kOther is 53 bytes long as well.
  const std::string same_size(kFormer.size(), 'x');
  const std::vector<Case> cases = {
      {"rewritten where it is", [&] { WriteFileBytes(Hosts(), kOther); }, kOther},
      {"replaced by a rename", [&] { ReplaceByRename(kOther); }, kOther},
      {"rewritten with as many bytes", [&] { WriteFileBytes(Hosts(), same_size); }, same_size},
      {"emptied", [&] { WriteFileBytes(Hosts(), ""); }, ""},
      {"deleted", [&] { std::remove(Hosts().c_str()); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Hosts(), kFormer);
    const FileState read = Read();
    c.act();
    // A backup is asked for here so that the listing below can show that a refused save leaves
    // none behind.
    EXPECT_FALSE(files_->SaveReplacing(Hosts(), kNew, {&read, true}).saved);
    // For the deleted file nothing is expected: the save must not bring back a file that another
    // program removed.
    EXPECT_EQ(ReadFileBytes(Hosts()), c.left);
    EXPECT_EQ(dir_.Names(), c.left ? Names{"hosts"} : Names{}) << "no temporary, no backup";
  }
}

TEST_F(SaveCheckTest, AFileTouchedButNotChangedIsSaved) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  // Each act leaves kFormer's bytes in place. The second moves the write time back an hour and the
  // third puts a different file under the name, so a check that went by such marks alone would
  // refuse these saves.
  const std::vector<Case> cases = {
      {"written again with the same bytes", [&] { WriteFileBytes(Hosts(), kFormer); }},
      {"its time of last write changed",
       [&] {
         std::filesystem::last_write_time(
             std::filesystem::path(Hosts()),
             std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
       }},
      {"replaced by a copy of itself", [&] { ReplaceByRename(kFormer); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Hosts(), kFormer);
    const FileState read = Read();
    c.act();
    EXPECT_TRUE(files_->SaveReplacing(Hosts(), kNew, {&read, false}).saved);
    EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  }
}

TEST_F(SaveCheckTest, AFileThatWasMissingIsCreatedUnlessAnotherProgramMadeOne) {
  // A state that says "no file" is still something to check against, unlike a null pointer, which
  // gives the save no known state.
  const FileState missing = Read();
  EXPECT_TRUE(files_->SaveReplacing(Hosts(), kNew, {&missing, true}).saved);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(dir_.Names(), Names{"hosts"}) << "no backup of a file that was not there";

  std::remove(Hosts().c_str());
  WriteFileBytes(Hosts(), kOther);
  // The old state is used again on purpose: it says there was no file, but kOther is there now, so
  // the save must give way.
  EXPECT_FALSE(files_->SaveReplacing(Hosts(), kNew, {&missing, false}).saved);
  EXPECT_EQ(ReadFileBytes(Hosts()), kOther);
}

// Runs `act` once, just before the save's first attempt at `step`.
class ActBefore final : public FaultHook {
 public:
  ActBefore(FileStep step, std::function<void()> act) : step_(step), act_(std::move(act)) {}
  unsigned long Before(FileStep step) override {
    // The exchange empties act_ before the call, so a repeated attempt at the step finds nothing
    // to run. Returning 0 lets the step itself go ahead.
    if (step == step_ && act_) std::exchange(act_, nullptr)();
    return 0;
  }
  void Wait(unsigned /*milliseconds*/) override {}

 private:
  FileStep step_;
  std::function<void()> act_;
};

TEST_F(SaveCheckTest, TheCheckComesAfterTheFirstSavesBackup) {
  struct Case {
    const char* what;
    std::string written;  // what another program writes while the backup is made
    bool saved;
  };
  const std::vector<Case> cases = {
      {"another program's change", kOther, false},
      {"the same bytes written again", kFormer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A saved row leaves a backup whose name depends on the clock, so the whole folder is cleared
    // rather than one known name.
    for (const std::string& name : dir_.Names()) std::remove(dir_.File(name).c_str());
    WriteFileBytes(Hosts(), kFormer);
    const FileState read = Read();
    // The hook must outlive the file system that holds its address; that one is a temporary, gone
    // at the end of the next statement.
    ActBefore other(FileStep::kBackup, [&] { WriteFileBytes(Hosts(), c.written); });
    const SaveResult result = MakeFileSystem(&other)->SaveReplacing(Hosts(), kNew, {&read, true});
    EXPECT_EQ(result.saved, c.saved);
    EXPECT_EQ(ReadFileBytes(Hosts()), c.saved ? kNew : kOther);
    const Names names = dir_.Names();
    // A refused save leaves the hosts file alone, so a backup already begun when the check fails
    // must be gone again.
    ASSERT_EQ(names.size(), c.saved ? 2u : 1u) << "a backup only of a save that wrote";
    if (c.saved) {
      EXPECT_EQ(ReadFileBytes(dir_.File(names[1])), kFormer);
    }
  }
}

TEST_F(SaveCheckTest, AFileThatAlreadyHoldsTheSavesBytesIsSaved) {
  struct Case {
    const char* what;
    const char* before;  // what the file held when it was read; nullptr: no file
    std::function<void()> act;
  };
  const std::vector<Case> cases = {
      {"written in place", kFormer.c_str(), [&] { WriteFileBytes(Hosts(), kNew); }},
      {"put there by a rename", kFormer.c_str(), [&] { ReplaceByRename(kNew); }},
      {"made where there was none", nullptr, [&] { WriteFileBytes(Hosts(), kNew); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(Hosts().c_str());
    if (c.before != nullptr) WriteFileBytes(Hosts(), c.before);
    // This state is out of date once act has run. The save still counts as done, because the bytes
    // it would write are already there.
    const FileState read = Read();
    c.act();
    const SaveResult result = files_->SaveReplacing(Hosts(), kNew, {&read, true});
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
    const FileState now = Read();
    EXPECT_TRUE(result.state.SameStamp(now) && result.state.SameBytes(now))
        << "the state is the file's, for the next save's check";
    EXPECT_EQ(dir_.Names(), Names{"hosts"}) << "no temporary, and no backup of these bytes";
  }
}

// The backup names a time between the save's start and its end.
bool NamesATimeOfTheSave(const std::string& name, std::time_t start) {
  // The name holds a time in whole seconds, and the clock may tick during the save, so each second
  // is tried. With a start of 100 and a clock now at 101, the times 100, 101 and 102 are tried.
  for (std::time_t t = start; t <= std::time(nullptr) + 1; ++t) {
    if (name == KeptCopyName("hosts", KeptCopy::kBackup, t)) return true;
  }
  return false;
}

TEST_F(SaveCheckTest, TheFirstSaveOfARunKeepsTheFileAsItWasBesideIt) {
  WriteFileBytes(Hosts(), kFormer);
  const std::time_t start = std::time(nullptr);
  // With a null state there is nothing to compare the file with, so this save tests the backup
  // alone.
  files_->SaveReplacing(Hosts(), kNew, {nullptr, true});
  const Names names = dir_.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "hosts");
  EXPECT_TRUE(NamesATimeOfTheSave(names[1], start)) << names[1];
  EXPECT_EQ(ReadFileBytes(dir_.File(names[1])), kFormer);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
#ifndef _WIN32
  struct stat hosts {
  }, backup{};
  ASSERT_EQ(::stat(Hosts().c_str(), &hosts), 0);
  ASSERT_EQ(::stat(dir_.File(names[1]).c_str(), &backup), 0);
  // The backup must carry the file's mode and owner, not those a newly created file would get.
  EXPECT_EQ(backup.st_mode, hosts.st_mode);
  EXPECT_EQ(backup.st_uid, hosts.st_uid);
#endif
  // Later saves of the run make none and leave it as it is.
  files_->SaveReplacing(Hosts(), kOther);
  // The save above leaves out the third argument. The same list of names means no second backup
  // was made and the first was not renamed.
  EXPECT_EQ(dir_.Names(), names);
  EXPECT_EQ(ReadFileBytes(dir_.File(names[1])), kFormer);
}

TEST_F(SaveCheckTest, TheFiveNewestBackupsAreKeptAndTheSixthDeletesTheOldest) {
  WriteFileBytes(Hosts(), kFormer);
  const Names older = {
      "hosts.lindavar-backup-20200101-000000", "hosts.lindavar-backup-20200102-000000",
      "hosts.lindavar-backup-20200103-000000", "hosts.lindavar-backup-20200104-000000",
      "hosts.lindavar-backup-20200105-000000"};
  for (const std::string& name : older) WriteFileBytes(dir_.File(name), name);
  // Older than the others but belonging to another file name, so it must be neither counted among
  // the five nor deleted.
  WriteFileBytes(dir_.File("other.lindavar-backup-19990101-000000"), "another file's");
  const std::time_t start = std::time(nullptr);
  files_->SaveReplacing(Hosts(), kNew, {nullptr, true});
  const Names names = dir_.Names();
  // Seven names: hosts, five backups and the other file's one. The new backup made six, so
  // 20200101 went; 20200102 to 20200105 take places 1 to 4 and the new one place 5.
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names[0], "hosts");
  EXPECT_EQ(Names(names.begin() + 1, names.begin() + 5), Names(older.begin() + 1, older.end()));
  EXPECT_TRUE(NamesATimeOfTheSave(names[5], start)) << names[5];
  EXPECT_EQ(ReadFileBytes(dir_.File(names[5])), kFormer);
  EXPECT_EQ(names[6], "other.lindavar-backup-19990101-000000");
}

TEST_F(SaveCheckTest, ABackupThatCannotBeMadeStopsTheSaveBeforeTheFileIsTouched) {
  WriteFileBytes(Hosts(), kFormer);
  support::ScriptedFileSystem files;
  // No second name, and no room for a copy: the temporary of the save itself is the first.
  files.FailStep(FileStep::kBackup, support::AccessDeniedCode());
  // The skip of 1 lets the save's own temporary be created and refuses the next creation, the
  // backup's copy.
  files.FailStep(FileStep::kCreateTemporary, support::DiskFullCode(), 1);
  const std::time_t start = std::time(nullptr);
  try {
    files.SaveReplacing(Hosts(), kNew, {nullptr, true});
    ADD_FAILURE() << "saved without the backup";
  } catch (const EFCreateError& error) {
    // File("") is the folder with its separator, hence the + 1. What follows must be a backup's
    // name: the error is about the backup, not the hosts file.
    EXPECT_EQ(error.path().substr(0, dir_.path().size() + 1), dir_.File(""));
    EXPECT_TRUE(NamesATimeOfTheSave(error.path().substr(dir_.path().size() + 1), start))
        << error.path();
    // Two refusals were scripted, and the one reported is the copy's full disk, not the denied
    // second name before it.
    EXPECT_EQ(error.reason(), SystemErrorText(support::DiskFullCode()));
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

TEST_F(SaveCheckTest, ASaveThatFailsLeavesNoBackupAndTheNextMakesIt) {
  WriteFileBytes(Hosts(), kFormer);
  support::ScriptedFileSystem files;
  // One replacement is refused, so the second save below, with the same arguments, goes through
  // and must make the backup that the failed one did not leave.
  files.FailNextReplace(support::AccessDeniedCode());
  EXPECT_THROW(files.SaveReplacing(Hosts(), kNew, {nullptr, true}), EWriteError);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
  files.SaveReplacing(Hosts(), kNew, {nullptr, true});
  const Names names = dir_.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(ReadFileBytes(dir_.File(names[1])), kFormer);
}

}  // namespace
}  // namespace lindavar::platform
