// Saving when the system refuses one step: every refusal leaves the file with exactly its former
// bytes (or still missing) and no temporary file beside it, and raises the error of its step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "support/ScriptedFileSystem.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

#ifndef _WIN32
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

struct Fault {
  const char* what;
  FileStep step;
  unsigned long (*code)();
  int skip;
  bool create_error;  // EFCreateError with the path and the code's text, else EWriteError
};

const Fault kFaults[] = {
    {"the file is not writable", FileStep::kOpenForWrite, support::AccessDeniedCode, 0, true},
    {"no temporary file", FileStep::kCreateTemporary, support::AccessDeniedCode, 0, true},
    {"the first write", FileStep::kWrite, support::DiskFullCode, 0, false},
    {"a write part-way", FileStep::kWrite, support::DiskFullCode, 1, false},
    {"the last write", FileStep::kWrite, support::IoErrorCode, 2, false},
    {"the flush", FileStep::kFlush, support::IoErrorCode, 0, false},
    {"the replacement", FileStep::kReplace, support::AccessDeniedCode, 0, false},
};

class SaveFaultTest : public ::testing::Test {
 protected:
  std::string Hosts() const { return dir_.File("hosts"); }

  // Saves with the fault scripted and checks the error raised.
  void SaveExpectingFailure(const Fault& fault) {
    files_.FailStep(fault.step, fault.code(), fault.skip);
    try {
      files_.SaveReplacing(Hosts(), kNew);
      ADD_FAILURE() << "the save went through";
    } catch (const EFCreateError& error) {
      EXPECT_TRUE(fault.create_error) << error.Message();
      EXPECT_EQ(error.Message(),
                "Cannot create file \"" + Hosts() + "\". " + SystemErrorText(fault.code()));
    } catch (const EWriteError& error) {
      EXPECT_FALSE(fault.create_error) << error.Message();
      EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(files_.PendingScript(), 0) << "the scripted step never came";
  }

  TempDir dir_;
  ScriptedFileSystem files_;
};

TEST_F(SaveFaultTest, ExistingFileKeepsItsFormerBytes) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    WriteFileBytes(Hosts(), kFormer);
    SaveExpectingFailure(fault);
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

TEST_F(SaveFaultTest, MissingFileStaysMissing) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    SaveExpectingFailure(fault);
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

#ifndef _WIN32

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Where no rename can take the file's place (a mount point, another file system), the file is
// written where it is: same inode, new bytes, nothing left beside it.
TEST_F(SaveFaultTest, RenameRefusedWritesInPlace) {
  for (int code : {EBUSY, EXDEV}) {
    SCOPED_TRACE(code);
    WriteFileBytes(Hosts(), kFormer);
    const ino_t inode = InodeOf(Hosts());
    files_.FailNextReplace(static_cast<unsigned long>(code));
    files_.SaveReplacing(Hosts(), kNew);
    EXPECT_EQ(files_.PendingScript(), 0);
    EXPECT_EQ(InodeOf(Hosts()), inode);
    EXPECT_TRUE(ReadFileBytes(Hosts()) == kNew);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

// A write in place that fails puts the former bytes back.
TEST_F(SaveFaultTest, FailedWriteInPlaceRestoresTheFormerBytes) {
  const int temporary_writes = static_cast<int>((kNew.size() + kFileChunk - 1) / kFileChunk);
  struct InPlaceFault {
    const char* what;
    FileStep step;
    int skip;  // counting the steps of the temporary file, which come first
  };
  const InPlaceFault faults[] = {
      {"the first write in place", FileStep::kWrite, temporary_writes},
      {"a write in place part-way", FileStep::kWrite, temporary_writes + 1},
      {"the flush in place", FileStep::kFlush, 1},
  };
  for (const InPlaceFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    WriteFileBytes(Hosts(), kFormer);
    files_.FailNextReplace(EBUSY);
    files_.FailStep(fault.step, ENOSPC, fault.skip);
    EXPECT_THROW(files_.SaveReplacing(Hosts(), kNew), EWriteError);
    EXPECT_EQ(files_.PendingScript(), 0);
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace lindavar::platform
