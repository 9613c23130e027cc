// Saving when the system refuses one step, as one table: each row scripts the refusals, and
// states what the user then sees (nothing, for a save that went through after waiting, or the
// default error box's text) and how long the file layer waited for another program in all.
// After every row the hosts file holds exactly its former bytes (or is still missing) unless the
// save went through, and no temporary or backup file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "support/ScriptedFileSystem.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"
#include "vcl/SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <sys/stat.h>
#endif

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::ScriptedFileSystem;
using support::TempDir;
using support::WriteFileBytes;
using Names = std::vector<std::string>;

const std::string kFormer = "# former\r\n127.0.0.1 localhost\r\n";
// Three pieces, so that a write can fail after the first has gone out.
const std::string kNew = std::string(3 * kFileChunk - 5, 'n') + "\r\n";
constexpr int kTemporaryWrites = 3;
constexpr int kForever = ScriptedFileSystem::kForever;

struct Refusal {
  FileStep step;
  unsigned long code;
  int skip = 0;   // calls of the step that go through first
  int times = 1;  // calls refused after them
};

enum class Outcome { kSaved, kCreateError, kWriteError };

struct FaultRow {
  std::string what;
  std::vector<Refusal> script;
  Outcome outcome;
  unsigned long reason = 0;     // kCreateError: the code whose text follows the path
  unsigned waited_ms = 0;       // the waits for another program, in all
  bool needs_existing = false;  // the row's steps only come when the file exists
};

// The waits for a step refused n times in a row, as the file layer grows them.
unsigned WaitsFor(int refusals) {
  unsigned total = 0;
  unsigned next = kShareRetryFirstWaitMs;
  for (int i = 0; i < refusals && total < kShareRetryTotalMs; ++i) {
    const unsigned wait = std::min(next, kShareRetryTotalMs - total);
    total += wait;
    next = std::min(next * 2, kShareRetryLongestWaitMs);
  }
  return total;
}

std::vector<FaultRow> Rows() {
  using support::AccessDeniedCode;
  using support::DiskFullCode;
  using support::IoErrorCode;
  std::vector<FaultRow> rows = {
      {"the file is not writable",
       {{FileStep::kOpenForWrite, AccessDeniedCode()}},
       Outcome::kCreateError,
       AccessDeniedCode()},
      {"no temporary file",
       {{FileStep::kCreateTemporary, AccessDeniedCode()}},
       Outcome::kCreateError,
       AccessDeniedCode()},
      {"the disk is full at the temporary's creation",
       {{FileStep::kCreateTemporary, DiskFullCode()}},
       Outcome::kCreateError,
       DiskFullCode()},
      {"the first write", {{FileStep::kWrite, DiskFullCode()}}, Outcome::kWriteError},
      {"a write part-way (the disk full after one piece)",
       {{FileStep::kWrite, DiskFullCode(), 1}},
       Outcome::kWriteError},
      {"the last write", {{FileStep::kWrite, IoErrorCode(), 2}}, Outcome::kWriteError},
      {"the flush", {{FileStep::kFlush, IoErrorCode()}}, Outcome::kWriteError},
      {"the close", {{FileStep::kClose, IoErrorCode()}}, Outcome::kWriteError},
      {"the replacement refused", {{FileStep::kReplace, AccessDeniedCode()}}, Outcome::kWriteError},
      {"the file's labels cannot be given to the new file",
       {{FileStep::kLabel, AccessDeniedCode()}},
       Outcome::kCreateError,
       AccessDeniedCode(),
       0,
       true},
      // No rights is never waited for: the user is told at once.
      {"no rights, asked once",
       {{FileStep::kOpenForWrite, AccessDeniedCode(), 0, kForever}},
       Outcome::kCreateError,
       AccessDeniedCode()},
  };
#ifdef _WIN32
  const std::vector<FaultRow> held = {
      {"held without sharing for a moment",
       {{FileStep::kOpenForWrite, ERROR_SHARING_VIOLATION, 0, 3}},
       Outcome::kSaved,
       0,
       WaitsFor(3)},
      {"held without sharing for good",
       {{FileStep::kOpenForWrite, ERROR_SHARING_VIOLATION, 0, kForever}},
       Outcome::kCreateError,
       ERROR_SHARING_VIOLATION,
       kShareRetryTotalMs},
      {"bytes locked at the temporary's creation for a moment",
       {{FileStep::kCreateTemporary, ERROR_LOCK_VIOLATION, 0, 2}},
       Outcome::kSaved,
       0,
       WaitsFor(2)},
      {"held at the replacement for a moment",
       {{FileStep::kReplace, ERROR_SHARING_VIOLATION, 0, 4}},
       Outcome::kSaved,
       0,
       WaitsFor(4)},
      {"held at the replacement for good",
       {{FileStep::kReplace, ERROR_SHARING_VIOLATION, 0, kForever}},
       Outcome::kWriteError,
       0,
       kShareRetryTotalMs},
      {"the file could not be moved aside for a moment",
       {{FileStep::kReplace, ERROR_UNABLE_TO_REMOVE_REPLACED, 0, 2}},
       Outcome::kSaved,
       0,
       WaitsFor(2),
       true},
      {"the file could not be moved aside for good",
       {{FileStep::kReplace, ERROR_UNABLE_TO_REMOVE_REPLACED, 0, kForever}},
       Outcome::kWriteError,
       0,
       kShareRetryTotalMs,
       true},
      {"the replacement could not be moved in for a moment",
       {{FileStep::kReplace, ERROR_UNABLE_TO_MOVE_REPLACEMENT, 0, 1}},
       Outcome::kSaved,
       0,
       WaitsFor(1),
       true},
      // ReplaceFileW's worst failure: the former file is left under the backup name.
      {"the former file left under the backup name, once",
       {{FileStep::kReplace, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 0, 1}},
       Outcome::kSaved,
       0,
       WaitsFor(1),
       true},
      {"the former file left under the backup name, for good",
       {{FileStep::kReplace, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 0, kForever}},
       Outcome::kWriteError,
       0,
       kShareRetryTotalMs,
       true},
  };
  rows.insert(rows.end(), held.begin(), held.end());
#else
  // Where no rename can take the file's place (a mount point, another file system), the file is
  // written where it is, once a record of the save, a copy of its former bytes and one of the
  // new bytes are on disk beside it; its former bytes are kept in memory too and written back
  // when the write fails. After the temporary file come the record (created, written in one
  // piece, flushed, renamed, the folder flushed), then the copy of the former bytes (the same,
  // with its labels), then the new bytes' copy (renamed) and the folder's flush.
  constexpr int kRecordWrites = 1;
  constexpr int kCopyWrites = 1;
  const std::vector<FaultRow> in_place = {
      {"the rename refused (a mount point): written in place",
       {{FileStep::kReplace, EBUSY}},
       Outcome::kSaved,
       0,
       0,
       true},
      {"the rename refused (another file system): written in place",
       {{FileStep::kReplace, EXDEV}},
       Outcome::kSaved,
       0,
       0,
       true},
      {"no room for the record",
       {{FileStep::kReplace, EBUSY}, {FileStep::kCreateTemporary, ENOSPC, 1}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the record cannot be written",
       {{FileStep::kReplace, EBUSY}, {FileStep::kWrite, ENOSPC, kTemporaryWrites}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the record cannot be flushed",
       {{FileStep::kReplace, EBUSY}, {FileStep::kFlush, EIO, 1}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the record cannot be put in its place",
       {{FileStep::kReplace, EBUSY}, {FileStep::kReplace, EACCES}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the folder cannot be flushed after the record",
       {{FileStep::kReplace, EBUSY}, {FileStep::kFlushFolder, EIO}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"no room for the copy of the former bytes",
       {{FileStep::kReplace, EBUSY}, {FileStep::kCreateTemporary, ENOSPC, 2}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the copy of the former bytes cannot be written",
       {{FileStep::kReplace, EBUSY}, {FileStep::kWrite, ENOSPC, kTemporaryWrites + kRecordWrites}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the copy of the former bytes cannot be given its labels",
       {{FileStep::kReplace, EBUSY}, {FileStep::kLabel, EPERM, 1}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the copy of the former bytes cannot be put beside the file",
       {{FileStep::kReplace, EBUSY}, {FileStep::kReplace, EACCES, 1}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the copy of the new bytes cannot be put beside the file",
       {{FileStep::kReplace, EBUSY}, {FileStep::kReplace, EACCES, 2}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the folder cannot be flushed after the copies",
       {{FileStep::kReplace, EBUSY}, {FileStep::kFlushFolder, EIO, 1}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the first write in place",
       {{FileStep::kReplace, EBUSY},
        {FileStep::kWrite, ENOSPC, kTemporaryWrites + kRecordWrites + kCopyWrites}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"a write in place part-way",
       {{FileStep::kReplace, EBUSY},
        {FileStep::kWrite, ENOSPC, kTemporaryWrites + kRecordWrites + kCopyWrites + 1}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the flush in place",
       {{FileStep::kReplace, EBUSY}, {FileStep::kFlush, EIO, 3}},
       Outcome::kWriteError,
       0,
       0,
       true},
      {"the file not writable in place",
       {{FileStep::kReplace, EBUSY}, {FileStep::kOpenForWrite, EACCES, 1}},
       Outcome::kCreateError,
       EACCES,
       0,
       true},
  };
  rows.insert(rows.end(), in_place.begin(), in_place.end());
#endif
  return rows;
}

class SaveFaultTest : public ::testing::Test {
 protected:
  std::string Hosts() const { return dir_.File("hosts"); }

  // Saves with the row's refusals scripted; the text of the default error box, or empty when
  // the save went through.
  std::string SaveShowing(const FaultRow& row) {
    files_.ClearWaits();
    for (const Refusal& refusal : row.script) {
      files_.FailStep(refusal.step, refusal.code, refusal.skip, refusal.times);
    }
    std::string shown;
    try {
      files_.SaveReplacing(Hosts(), kNew);
    } catch (const Exception& error) {
      shown = ErrorBoxText(error.Message());
    }
    EXPECT_EQ(files_.PendingScript(), 0) << "a scripted step never came";
    files_.ClearScript();
    const std::vector<unsigned>& waits = files_.waits();
    EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0u), row.waited_ms);
    return shown;
  }

  std::string Expected(const FaultRow& row) const {
    switch (row.outcome) {
      case Outcome::kSaved:
        return "";
      case Outcome::kCreateError:
        return ErrorBoxText("Cannot create file \"" + Hosts() + "\". " +
                            SystemErrorText(row.reason));
      case Outcome::kWriteError:
        return ErrorBoxText("Stream write error");
    }
    return "?";
  }

  TempDir dir_;
  ScriptedFileSystem files_;
};

TEST_F(SaveFaultTest, ExistingFileKeepsItsFormerBytesUnlessSaved) {
  for (const FaultRow& row : Rows()) {
    SCOPED_TRACE(row.what);
    WriteFileBytes(Hosts(), kFormer);
    EXPECT_EQ(SaveShowing(row), Expected(row));
    EXPECT_TRUE(ReadFileBytes(Hosts()) == (row.outcome == Outcome::kSaved ? kNew : kFormer));
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

TEST_F(SaveFaultTest, MissingFileStaysMissingUnlessSaved) {
  for (const FaultRow& row : Rows()) {
    if (row.needs_existing) continue;
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SaveShowing(row), Expected(row));
    if (row.outcome == Outcome::kSaved) {
      EXPECT_TRUE(ReadFileBytes(Hosts()) == kNew);
      EXPECT_EQ(dir_.Names(), Names{"hosts"});
      std::remove(Hosts().c_str());
    }
    EXPECT_EQ(dir_.Names(), Names{});
  }
}

TEST_F(SaveFaultTest, TheNextSaveAfterAFailureWritesEverything) {
  WriteFileBytes(Hosts(), kFormer);
  files_.FailNextWrite(support::DiskFullCode(), 1);
  EXPECT_THROW(files_.SaveReplacing(Hosts(), kNew), EWriteError);
  files_.SaveReplacing(Hosts(), kNew);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kNew);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
  EXPECT_EQ(files_.CallNames(), (Names{"SaveReplacing", "SaveReplacing"}));
}

// The waits grow and stop at the total: a few short ones for a lock of a moment, no more than
// about two seconds for one that stays.
TEST(ShareRetryWaitsTest, GrowToTheLongestAndStopAtTheTotal) {
  EXPECT_EQ(WaitsFor(1), kShareRetryFirstWaitMs);
  EXPECT_LT(WaitsFor(4), 200u);
  EXPECT_EQ(WaitsFor(1000), kShareRetryTotalMs);
}

#ifndef _WIN32

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Written in place means the same file: same inode, new bytes.
TEST_F(SaveFaultTest, RenameRefusedWritesInPlace) {
  WriteFileBytes(Hosts(), kFormer);
  const ino_t inode = InodeOf(Hosts());
  files_.FailNextReplace(EBUSY);
  files_.SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(InodeOf(Hosts()), inode);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == kNew);
}

#endif  // _WIN32

}  // namespace
}  // namespace lindavar::platform
