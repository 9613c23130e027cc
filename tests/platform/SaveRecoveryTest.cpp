// A save written in place and cut short, resolved on real files as the next start or save finds
// it: a torn file is finished from the new bytes' copy and its former bytes kept as a backup, a
// whole one is left alone, and one that cannot be written stays as it is until it can. Also the
// last steps of every save: the check for another program's change after the backup, a save of
// the program's own that was done already, the folder's flush.
#include <gtest/gtest.h>

#include <errno.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PosixScopes.h"
#include "core/ContentHash.h"
#include "core/Exceptions.h"
#include "platform/KeptFiles.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lindavar::platform {
namespace {

#ifndef _WIN32

using support::PathExists;
using support::ReadFileBytes;
using support::WriteFileBytes;
using Names = std::vector<std::string>;
using Outcome = InterruptedSave::Outcome;

// Big enough that a write in place takes several pieces; the lines differ, so a tear shows.
std::string Lines(const char* what, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size)
    bytes += "127.0.0.1 " + std::string(what) + std::to_string(bytes.size()) + "\n";
  return bytes;
}
const std::string kFormer = Lines("former", 2 * kFileChunk + 10);
const std::string kWritten = Lines("written", 3 * kFileChunk + 10);
// The first piece written, the rest still the former bytes.
const std::string kTorn = kWritten.substr(0, kFileChunk) + kFormer.substr(kFileChunk);
const std::string kOther = "10.8.0.1 vpn.example\n";

constexpr const char* kOldCopy = "hosts.lindavar-old-20240301-101010";
constexpr const char* kNewCopy = "hosts.lindavar-new-20240301-101010";
constexpr const char* kRecord = "hosts.lindavar-saving";

// Calls `act` before each step the file layer asks about, and fails a step where it says so.
class StepHook final : public FaultHook {
 public:
  std::function<unsigned long(FileStep)> act;
  unsigned long Before(FileStep step) override { return act ? act(step) : 0; }
  void Wait(unsigned /*milliseconds*/) override {}
};

class SaveRecoveryTest : public ::testing::Test {
 protected:
  std::string Hosts() const { return dir_.File("hosts"); }

  // The folder as a save of kWritten over kFormer, written in place, leaves it when it is cut
  // short with the file holding `file`: the record and both whole copies beside it.
  void LeaveInterrupted(const std::string& file, const std::string& old_copy = kOldCopy) {
    WriteFileBytes(Hosts(), file);
    WriteFileBytes(dir_.File(old_copy), kFormer);
    WriteFileBytes(dir_.File(kNewCopy), kWritten);
    const SaveRecord record{{kFormer.size(), ContentHash::Of(kFormer), old_copy},
                            {kWritten.size(), ContentHash::Of(kWritten), kNewCopy}};
    WriteFileBytes(dir_.File(kRecord), SaveRecordText(record));
  }

  support::TempDir dir_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem();
};

TEST_F(SaveRecoveryTest, ATornFileIsFinishedAndItsFormerBytesKeptAsABackup) {
  LeaveInterrupted(kTorn);
  const InterruptedSave found = files_->ResolveInterruptedSave(Hosts());
  ASSERT_EQ(found.outcome, Outcome::kRecovered) << found.reason;
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kWritten);
  EXPECT_TRUE(found.backup.starts_with(dir_.File("hosts.lindavar-backup-"))) << found.backup;
  EXPECT_TRUE(ReadFileBytes(found.backup) == kFormer);
  // The record and the copies' own names are gone; the backup is the only file beside it.
  EXPECT_EQ(dir_.Names().size(), 2u);
  EXPECT_FALSE(PathExists(dir_.File(kRecord)));
  // Resolved once: the next look finds nothing.
  EXPECT_EQ(files_->ResolveInterruptedSave(Hosts()).outcome, Outcome::kNone);
}

// A file that holds either side whole was never torn: the record and that save's copies go,
// nothing is written and no backup is made; a run's backup named by the record stays.
TEST_F(SaveRecoveryTest, AFileThatHoldsEitherSideWholeIsOnlyTidied) {
  const std::string backup = "hosts.lindavar-backup-20240301-101010";
  struct Case {
    const char* what;
    std::string file;
    std::string old_copy;
    Names left;
  };
  const std::vector<Case> cases = {
      {"already the new bytes", kWritten, kOldCopy, {"hosts"}},
      {"still the former bytes", kFormer, kOldCopy, {"hosts"}},
      {"the new bytes, the run's backup named", kWritten, backup, {"hosts", backup}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LeaveInterrupted(c.file, c.old_copy);
    struct stat before {};
    ASSERT_EQ(::stat(Hosts().c_str(), &before), 0);
    EXPECT_EQ(files_->ResolveInterruptedSave(Hosts()).outcome, Outcome::kTidied);
    EXPECT_TRUE(ReadFileBytes(Hosts()) == c.file);
    struct stat after {};
    ASSERT_EQ(::stat(Hosts().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "not written";
    EXPECT_EQ(dir_.Names(), c.left);
    for (const std::string& name : dir_.Names()) {
      if (name != "hosts") std::remove(dir_.File(name).c_str());
    }
  }
}

// With no record the start pays one look beside the file: nothing is opened or read.
TEST_F(SaveRecoveryTest, WithNoRecordNothingIsRead) {
  WriteFileBytes(Hosts(), kFormer);
  std::vector<FileStep> asked;
  StepHook hook;
  hook.act = [&asked](FileStep step) {
    asked.push_back(step);
    return 0ul;
  };
  const auto files = MakeFileSystem(&hook);
  EXPECT_EQ(files->ResolveInterruptedSave(Hosts()).outcome, Outcome::kNone);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(files->ResolveInterruptedSave(dir_.File("missing")).outcome, Outcome::kNone);
  LeaveInterrupted(kFormer);  // the same hook does see a record's resolution read the file
  EXPECT_EQ(files->ResolveInterruptedSave(Hosts()).outcome, Outcome::kTidied);
  EXPECT_FALSE(asked.empty());
}

// A user without the right to write the file: the torn file stays as it is, the copies and the
// record stay, and the user's own save is refused with the same reason.
TEST_F(SaveRecoveryTest, ATornFileThatMayNotBeWrittenStaysUntilItCanBe) {
  LeaveInterrupted(kTorn);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Hosts().c_str(), 0444), 0);
  const Names left = dir_.Names();
  {
    Unprivileged nobody;
    ASSERT_TRUE(nobody.ok());
    const InterruptedSave found = files_->ResolveInterruptedSave(Hosts());
    EXPECT_EQ(found.outcome, Outcome::kNotRecovered);
    EXPECT_EQ(found.reason, SystemErrorText(EACCES));
    EXPECT_EQ(found.old_copy, dir_.File(kOldCopy));
    EXPECT_EQ(found.new_copy, dir_.File(kNewCopy));
    try {
      files_->SaveReplacing(Hosts(), kOther);
      ADD_FAILURE() << "saved over a torn file";
    } catch (const EFCreateError& error) {
      EXPECT_EQ(error.reason(), SystemErrorText(EACCES));
    }
  }
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kTorn) << "nothing written";
  EXPECT_EQ(dir_.Names(), left);
  // With the right (the writer's), the next save resolves it first, then saves.
  ASSERT_EQ(::chmod(Hosts().c_str(), 0644), 0);
  EXPECT_TRUE(files_->SaveReplacing(Hosts(), kOther).saved);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kOther);
  const Names now = dir_.Names();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_TRUE(now[1].starts_with("hosts.lindavar-backup-"));
  EXPECT_TRUE(ReadFileBytes(dir_.File(now[1])) == kFormer) << "the bytes before, not the torn";
}

// A save resolves a record before it checks the file: the file it finds then is the finished
// one, which is not what the window last read (the torn bytes), so nothing is written over it
// and the window reads it again.
TEST_F(SaveRecoveryTest, ASaveFinishesTheCutShortOneFirst) {
  LeaveInterrupted(kTorn);
  const FileState torn = files_->ReadWhole(Hosts()).state;
  EXPECT_FALSE(files_->SaveReplacing(Hosts(), kOther, {&torn, true}).saved);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kWritten);
  const FileState recovered = files_->ReadWhole(Hosts()).state;
  EXPECT_TRUE(files_->SaveReplacing(Hosts(), kOther, {&recovered, false}).saved);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kOther);
  EXPECT_FALSE(PathExists(dir_.File(kRecord)));
  EXPECT_FALSE(PathExists(dir_.File(kNewCopy)));
}

// Bytes that no cut-short write of these two sides can leave were written by another program
// after the record: they stay, and the bytes before are kept as a backup.
TEST_F(SaveRecoveryTest, AnotherProgramsBytesAfterTheRecordAreNotWrittenOver) {
  LeaveInterrupted(kOther + kFormer.substr(kOther.size()));
  EXPECT_EQ(files_->ResolveInterruptedSave(Hosts()).outcome, Outcome::kTidied);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kOther + kFormer.substr(kOther.size()));
  const Names now = dir_.Names();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_TRUE(now[1].starts_with("hosts.lindavar-backup-"));
  EXPECT_TRUE(ReadFileBytes(dir_.File(now[1])) == kFormer);
}

// A copy that is not what the record says cannot be used: nothing is written.
TEST_F(SaveRecoveryTest, ACopyThatIsNotWholeIsNotUsed) {
  LeaveInterrupted(kTorn);
  WriteFileBytes(dir_.File(kNewCopy), kWritten.substr(0, kFileChunk));
  const InterruptedSave found = files_->ResolveInterruptedSave(Hosts());
  EXPECT_EQ(found.outcome, Outcome::kNotRecovered);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kTorn);
  EXPECT_TRUE(PathExists(dir_.File(kRecord)));
}

// The recovered backup is the last whole copy of the bytes before: the rotation never takes it,
// however old its name.
TEST_F(SaveRecoveryTest, TheRotationKeepsTheLastWholeCopyOfTheBytesBefore) {
  const std::string oldest = "hosts.lindavar-backup-20000101-000000";
  for (int day = 1; day <= 6; ++day) {
    WriteFileBytes(dir_.File("hosts.lindavar-backup-2024010" + std::to_string(day) + "-000000"),
                   "older run\n");
  }
  LeaveInterrupted(kTorn, oldest);
  const InterruptedSave found = files_->ResolveInterruptedSave(Hosts());
  ASSERT_EQ(found.outcome, Outcome::kRecovered);
  EXPECT_EQ(found.backup, dir_.File(oldest));
  EXPECT_TRUE(ReadFileBytes(dir_.File(oldest)) == kFormer);
  EXPECT_FALSE(PathExists(dir_.File("hosts.lindavar-backup-20240101-000000")));
  EXPECT_TRUE(PathExists(dir_.File("hosts.lindavar-backup-20240102-000000")));
}

// Another program's change that comes after the run's first save has made its backup, just
// before the file is replaced, is seen; so is one that comes after a write in place's copies.
TEST_F(SaveRecoveryTest, TheCheckComesAfterTheBackupAndTheCopies) {
  struct Case {
    const char* what;
    bool in_place;
    bool backup;
    int at_folder_flush;  // the other program writes before this flush of the folder, the last
  };
  for (const Case& c :
       {Case{"renamed, first save", false, true, 1}, Case{"in place, first save", true, true, 3},
        Case{"in place, later save", true, false, 2}}) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Hosts(), kFormer);
    const FileState read = files_->ReadWhole(Hosts()).state;
    StepHook hook;
    int flushes = 0;
    bool refused = false;
    hook.act = [&](FileStep step) -> unsigned long {
      if (step == FileStep::kFlushFolder && ++flushes == c.at_folder_flush) {
        WriteFileBytes(Hosts(), kOther);
      }
      if (step == FileStep::kReplace && c.in_place && !refused) {
        refused = true;
        return EBUSY;  // a mount point: written in place
      }
      return 0;
    };
    EXPECT_FALSE(MakeFileSystem(&hook)->SaveReplacing(Hosts(), kWritten, {&read, c.backup}).saved);
    EXPECT_EQ(flushes, c.at_folder_flush) << "checked before any later flush";
    EXPECT_TRUE(ReadFileBytes(Hosts()) == kOther);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

// The file already holds exactly what this save writes (a save of the program's own whose end
// it never learnt): that is no other program's change, and the save is done.
TEST_F(SaveRecoveryTest, TheProgramsOwnFinishedSaveIsSaved) {
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "renamed");
    WriteFileBytes(Hosts(), kFormer);
    const FileState read = files_->ReadWhole(Hosts()).state;
    WriteFileBytes(Hosts(), kWritten);
    StepHook hook;
    bool refused = false;
    hook.act = [&](FileStep step) -> unsigned long {
      if (step != FileStep::kReplace || !in_place || refused) return 0;
      refused = true;
      return EBUSY;
    };
    const SaveResult saved = MakeFileSystem(&hook)->SaveReplacing(Hosts(), kWritten, {&read, true});
    EXPECT_TRUE(saved.saved);
    const FileState now = files_->ReadWhole(Hosts()).state;
    EXPECT_TRUE(saved.state.SameStamp(now) && saved.state.SameBytes(now));
    EXPECT_TRUE(ReadFileBytes(Hosts()) == kWritten);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

// A flush of the folder that fails after the rename is the save's failure, with the system's
// reason in errno; the backup of the bytes before stays, and the next save goes through.
TEST_F(SaveRecoveryTest, AFailedFolderFlushAfterTheRenameIsAFailedSave) {
  WriteFileBytes(Hosts(), kFormer);
  StepHook hook;
  int flushes = 0;
  hook.act = [&flushes](FileStep step) -> unsigned long {
    // The backup's own flush goes through; the one after the rename fails.
    return step == FileStep::kFlushFolder && ++flushes == 2 ? EIO : 0;
  };
  errno = 0;
  EXPECT_THROW(MakeFileSystem(&hook)->SaveReplacing(Hosts(), kWritten, {nullptr, true}),
               EWriteError);
  EXPECT_EQ(errno, EIO);
  const Names names = dir_.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(ReadFileBytes(dir_.File(names[1])) == kFormer);
  EXPECT_TRUE(files_->SaveReplacing(Hosts(), kWritten, {nullptr, true}).saved);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kWritten);
}

#endif  // _WIN32

}  // namespace
}  // namespace lindavar::platform
