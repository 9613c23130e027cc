// The choice between saving the hosts file directly and through pkexec and the writer, and every
// answer of the writer's way turned into the error a direct save would raise.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PosixScopes.h"
#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "platform/posix/ElevatedSave.h"
#include "platform/posix/HostsWriterProtocol.h"
#include "support/ScriptedFileSystem.h"
#include "support/ScriptedRunner.h"
#include "support/TempDir.h"

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::ScriptedRunner;
using support::TempDir;
using support::WriteFileBytes;

const std::string kFormer = "127.0.0.1 localhost\n";
const std::string kNew = "127.0.0.1 localhost\r\n127.0.0.1 blocked.example\r\n";
const char* kPkexec = "/usr/bin/pkexec";
const char* kWriter = "/usr/libexec/lindavar/lindavar-hosts-writer";

std::string CreateError(const std::string& path, const std::string& reason) {
  return "Cannot create file \"" + path + "\". " + reason;
}

class ElevatedSaveTest : public ::testing::Test {
 protected:
  ElevatedSaveTest() {
    WriteFileBytes(Hosts(), kFormer);
    runner_.runnable = {kPkexec, kWriter};
  }

  std::string Hosts() const { return dir_.File("hosts"); }

  ElevatingFileSystem Files(bool direct) {
    return ElevatingFileSystem(disk_, runner_, {kPkexec, kWriter, Hosts()},
                               [direct](const std::string&) { return direct; });
  }

  // The save's error text, or "" when it succeeded.
  std::string SaveError(ElevatingFileSystem& files, std::string_view bytes) {
    try {
      files.SaveReplacing(Hosts(), bytes);
    } catch (const Exception& error) {
      return error.Message();
    }
    return "";
  }

  std::vector<std::string> DiskCalls() const { return disk_.CallNames(); }

  TempDir dir_;
  support::ScriptedFileSystem disk_;
  ScriptedRunner runner_;
};

TEST_F(ElevatedSaveTest, WhereItMayWriteItSavesDirectlyAndStartsNothing) {
  ElevatingFileSystem files = Files(/*direct=*/true);
  files.SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(DiskCalls(), std::vector<std::string>{"SaveReplacing"});
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(ElevatedSaveTest, AFileOtherThanTheWritersIsNeverHandedToIt) {
  ElevatingFileSystem files = Files(/*direct=*/false);
  const std::string other = dir_.File("other");
  files.SaveReplacing(other, kNew);
  EXPECT_EQ(ReadFileBytes(other), kNew);
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(ElevatedSaveTest, OtherwiseItHandsTheBytesToTheWriterThroughPkexec) {
  ElevatingFileSystem files = Files(/*direct=*/false);
  files.SaveReplacing(Hosts(), kNew);
  ASSERT_EQ(runner_.calls.size(), 1u);
  const ScriptedRunner::Call& call = runner_.calls[0];
  EXPECT_EQ(call.argv, (std::vector<std::string>{kPkexec, kWriter}));
  EXPECT_EQ(call.input, std::to_string(kNew.size()) + "\n" + kNew);
  EXPECT_EQ(call.timeout.count(), 0) << "the user may take long over the password";
  EXPECT_TRUE(DiskCalls().empty());
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer) << "only the writer writes";
}

TEST_F(ElevatedSaveTest, AnEmptyListIsHandedOverAsNoBytes) {
  ElevatingFileSystem files = Files(/*direct=*/false);
  files.SaveReplacing(Hosts(), "");
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].input, "0\n");
}

TEST_F(ElevatedSaveTest, EveryFailureOfTheWritersWayEndsAsAFailedSave) {
  const std::string denied = SystemErrorText(EACCES);
  ProgramOutcome killed;
  killed.exited = false;
  ProgramOutcome killed_saying = killed;
  killed_saying.standard_error = "Killed\n";
  ProgramOutcome not_started;
  not_started.start_error = ENOENT;
  struct Case {
    const char* what;
    ProgramOutcome outcome;
    std::string error;  // "" for the write error
  };
  const std::string h = Hosts();
  const std::vector<Case> cases = {
      {"refused",
       ScriptedRunner::Exit(126, "Error executing command as another user: Not authorized\n"),
       CreateError(h, denied)},
      {"dismissed", ScriptedRunner::Exit(126), CreateError(h, denied)},
      {"pkexec cannot run it", ScriptedRunner::Exit(127, "Cannot run program x\n"),
       CreateError(h, denied)},
      {"pkexec does not start", not_started, CreateError(h, denied)},
      {"killed", killed, CreateError(h, denied)},
      {"killed, saying why", killed_saying, CreateError(h, "Killed")},
      {"cannot create", ScriptedRunner::Exit(kWriterCannotCreate, "Read-only file system\n"),
       CreateError(h, "Read-only file system")},
      {"cannot create, no reason", ScriptedRunner::Exit(kWriterCannotCreate),
       CreateError(h, denied)},
      {"reason after blank lines", ScriptedRunner::Exit(kWriterCannotCreate, "\n  \nNo space.\n"),
       CreateError(h, "No space")},
      {"write failed", ScriptedRunner::Exit(kWriterWriteFailed, "No space left on device\n"), ""},
      {"arguments", ScriptedRunner::Exit(kWriterArguments, "Argument list too long\n"),
       CreateError(h, "Argument list too long")},
      {"bad header", ScriptedRunner::Exit(kWriterBadHeader, "Bad message\n"),
       CreateError(h, "Bad message")},
      {"too large", ScriptedRunner::Exit(kWriterTooLarge, "File too large\n"),
       CreateError(h, "File too large")},
      {"input short", ScriptedRunner::Exit(kWriterInputShort, "No data available\n"),
       CreateError(h, "No data available")},
      {"input long", ScriptedRunner::Exit(kWriterInputLong, "Message too long\n"),
       CreateError(h, "Message too long")},
      {"input failed", ScriptedRunner::Exit(kWriterInputFailed, "Input/output error\n"),
       CreateError(h, "Input/output error")},
      {"out of memory", ScriptedRunner::Exit(kWriterOutOfMemory, "Cannot allocate memory\n"),
       CreateError(h, "Cannot allocate memory")},
      {"unexpected", ScriptedRunner::Exit(kWriterUnexpected, "odd\n"), CreateError(h, "odd")},
      {"a code of its own", ScriptedRunner::Exit(1), CreateError(h, denied)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runner_.outcomes = {c.outcome};
    ElevatingFileSystem files = Files(/*direct=*/false);
    EXPECT_EQ(SaveError(files, kNew), c.error.empty() ? "Stream write error" : c.error);
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
  }
  EXPECT_EQ(runner_.calls.size(), cases.size());
}

TEST_F(ElevatedSaveTest, AMissingPkexecOrWriterIsRefusedWithoutAskingForThePassword) {
  for (const char* missing : {kPkexec, kWriter}) {
    SCOPED_TRACE(missing);
    runner_.runnable = {kPkexec, kWriter};
    runner_.runnable.erase(missing);
    ElevatingFileSystem files = Files(/*direct=*/false);
    EXPECT_EQ(SaveError(files, kNew), CreateError(Hosts(), SystemErrorText(EACCES)));
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  }
}

// The real test of rights, under an unprivileged user (root passes every check).
TEST(CanWriteDirectlyTest, FollowsTheRightsOfTheFileAndItsFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_TRUE(CanWriteDirectly("/nonexistent-folder/hosts")) << "root may write anything";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string open_folder = dir.File("open");
  const std::string shut_folder = dir.File("shut");
  support::MakeDirectory(open_folder);
  support::MakeDirectory(shut_folder);
  ASSERT_EQ(::chmod(open_folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shut_folder.c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string path;
    int mode;  // -1: no such file
    bool direct;
  };
  const Case cases[] = {
      {"root's file, 0644, root's folder", shut_folder + "/a", 0644, false},
      {"a file for all, root's folder", shut_folder + "/b", 0666, false},
      {"missing, root's folder", shut_folder + "/c", -1, false},
      {"a file for all, a folder for all", open_folder + "/d", 0666, true},
      {"root's file, a folder for all", open_folder + "/e", 0644, false},
      {"missing, a folder for all", open_folder + "/f", -1, true},
  };
  for (const Case& c : cases) {
    if (c.mode >= 0) {
      WriteFileBytes(c.path, kFormer);
      ASSERT_EQ(::chmod(c.path.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
  }
  Unprivileged nobody;
  ASSERT_TRUE(nobody.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CanWriteDirectly(c.path), c.direct);
  }
}

// The whole way with real programs: /usr/bin/env stands in for pkexec (it starts the program
// it is given) and the writer is the tests' build of it, saving into a temporary folder.
class WriterWayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runner_->CanRun("/usr/bin/env")) GTEST_SKIP() << "no /usr/bin/env";
    ::setenv("LINDAVAR_TEST_HOSTS_PATH", Hosts().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("LINDAVAR_TEST_HOSTS_PATH"); }

  std::string Hosts() const { return dir_.File("hosts"); }
  ElevatingFileSystem Files() {
    return ElevatingFileSystem(*disk_, *runner_, {"/usr/bin/env", LINDAVAR_TEST_WRITER, Hosts()},
                               [](const std::string&) { return false; });
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> disk_ = MakeFileSystem();
  std::unique_ptr<ProgramRunner> runner_ = MakeProgramRunner();
};

TEST_F(WriterWayTest, TheWriterSavesTheBytesExactly) {
  WriteFileBytes(Hosts(), kFormer);
  ElevatingFileSystem files = Files();
  std::string large(3 * kFileChunk + 11, 'x');
  for (const std::string& bytes : {kNew, std::string(), large}) {
    files.SaveReplacing(Hosts(), bytes);
    EXPECT_TRUE(ReadFileBytes(Hosts()) == bytes);
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
  }
}

TEST_F(WriterWayTest, TheWritersReasonReachesTheError) {
  const std::string missing = dir_.File("missing") + "/hosts";
  ::setenv("LINDAVAR_TEST_HOSTS_PATH", missing.c_str(), 1);
  ElevatingFileSystem files(*disk_, *runner_, {"/usr/bin/env", LINDAVAR_TEST_WRITER, missing},
                            [](const std::string&) { return false; });
  try {
    files.SaveReplacing(missing, kNew);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), CreateError(missing, SystemErrorText(ENOENT)));
  }
}

TEST_F(WriterWayTest, AWriteThatFailsInTheWriterIsTheStreamWriteErrorAndKeepsTheFile) {
  WriteFileBytes(Hosts(), kFormer);
  ElevatingFileSystem files = Files();
  FileSizeLimit limit(4096);  // the writer inherits it
  ASSERT_TRUE(limit.ok());
  EXPECT_THROW(files.SaveReplacing(Hosts(), std::string(10000, 'y')), EWriteError);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
}

}  // namespace
}  // namespace lindavar::platform

#endif  // _WIN32
