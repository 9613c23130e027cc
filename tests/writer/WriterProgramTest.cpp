// lindavar-hosts-writer as pkexec starts it: the content on standard input, the hosts file
// saved exactly with its owner and mode, and every refusal with its own exit code and reason,
// the file keeping its former bytes. The tests' build saves the file LINDAVAR_TEST_HOSTS_PATH
// names; it is the installed program's code in every other respect.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../platform/PosixScopes.h"
#include "core/ContentHash.h"
#include "platform/KeptFiles.h"
#include "platform/Platform.h"
#include "platform/posix/HostsWriterProtocol.h"
#include "platform/posix/ProgramRunner.h"
#include "support/TempDir.h"

extern char** environ;

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::WriteFileBytes;
using Names = std::vector<std::string>;

const std::string kFormer = "# former\n127.0.0.1 localhost\n";
const std::string kNew = "127.0.0.1 localhost\r\n127.0.0.1 blocked.example\r\n";

std::string Framed(const std::string& content) {
  return WriterInputHeader({content.size(), false, std::nullopt}) + content;
}

class WriterProgramTest : public ::testing::Test {
 protected:
  WriterProgramTest() { ::setenv("LINDAVAR_TEST_HOSTS_PATH", Hosts().c_str(), 1); }
  ~WriterProgramTest() override { ::unsetenv("LINDAVAR_TEST_HOSTS_PATH"); }

  std::string Hosts() const { return dir_.File("hosts"); }

  ProgramOutcome Write(const std::string& input, std::vector<std::string> arguments = {}) {
    std::vector<std::string> argv = {LINDAVAR_TEST_WRITER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProgramOutcome outcome = runner_->Run(argv, {input}, std::chrono::seconds(60));
    EXPECT_EQ(outcome.start_error, 0);
    EXPECT_TRUE(outcome.exited);
    return outcome;
  }

  support::TempDir dir_;
  std::unique_ptr<ProgramRunner> runner_ = MakeProgramRunner();
};

TEST_F(WriterProgramTest, SavesTheContentExactly) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const std::string cases[] = {kNew, "", every_byte, std::string(3 * kFileChunk + 5, 'h')};
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.size());
    WriteFileBytes(Hosts(), kFormer);
    const ProgramOutcome outcome = Write(Framed(content));
    EXPECT_EQ(outcome.exit_code, kWriterDone);
    // It tells the file's state as it saved it: what the program compares with at its next save.
    EXPECT_EQ(outcome.standard_error,
              WriterStateLine(MakeFileSystem()->ReadWhole(Hosts()).state) + "\n");
    EXPECT_TRUE(ReadFileBytes(Hosts()) == content);
    EXPECT_EQ(dir_.Names(), Names{"hosts"}) << "a temporary file left behind";
  }
}

TEST_F(WriterProgramTest, CreatesAMissingFileReadableByAll) {
  EXPECT_EQ(Write(Framed(kNew)).exit_code, kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  struct stat info {};
  ASSERT_EQ(::stat(Hosts().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u) << "the writer's own mask must not narrow it";
}

TEST_F(WriterProgramTest, KeepsTheFilesOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  WriteFileBytes(Hosts(), kFormer);
  ASSERT_EQ(::chown(Hosts().c_str(), Unprivileged::kNobody, Unprivileged::kNobody), 0);
  ASSERT_EQ(::chmod(Hosts().c_str(), 0640), 0);
  EXPECT_EQ(Write(Framed(kNew)).exit_code, kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  struct stat info {};
  ASSERT_EQ(::stat(Hosts().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, Unprivileged::kNobody);
  EXPECT_EQ(info.st_gid, Unprivileged::kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(WriterProgramTest, RefusesEveryWrongInputAndKeepsTheFormerBytes) {
  struct Case {
    const char* what;
    std::string input;
    int code;
    std::string reason;
  };
  const std::string limit = std::to_string(kMaxHostsContent);
  const std::string rest = " 0 0 0 0 0 0 0 0\n";  // no backup, no check
  const std::string bad = SystemErrorText(EBADMSG);
  const Case cases[] = {
      {"nothing at all", "", kWriterBadHeader, bad},
      {"no line feed", "3 0 0 0 0 0 0 0 0", kWriterBadHeader, bad},
      {"not a number", "abc" + rest + "abc", kWriterBadHeader, bad},
      {"a sign", "+3" + rest + "abc", kWriterBadHeader, bad},
      {"a leading zero", "03" + rest + "abc", kWriterBadHeader, bad},
      {"a space at the end", "3 0 0 0 0 0 0 0 0 \nabc", kWriterBadHeader, bad},
      {"two spaces", "3  0 0 0 0 0 0 0 0\nabc", kWriterBadHeader, bad},
      {"the length alone", "3\nabc", kWriterBadHeader, bad},
      {"a number too many", "3 0 0 0 0 0 0 0 0 0\nabc", kWriterBadHeader, bad},
      {"a flag of 2", "3 2 0 0 0 0 0 0 0\nabc", kWriterBadHeader, bad},
      {"a hash of 2^64", "3 0 1 1 0 0 0 0 18446744073709551616\nabc", kWriterBadHeader, bad},
      {"a header too long", std::string(kMaxWriterHeader, '1') + "\nabc", kWriterBadHeader, bad},
      {"over the limit by one", std::to_string(kMaxHostsContent + 1) + rest + "abc",
       kWriterTooLarge, SystemErrorText(EFBIG)},
      {"far over the limit", "9999999999" + rest, kWriterTooLarge, SystemErrorText(EFBIG)},
      {"the limit, cut short", limit + rest + kNew, kWriterInputShort, SystemErrorText(ENODATA)},
      {"cut short", "100" + rest + kNew, kWriterInputShort, SystemErrorText(ENODATA)},
      {"cut short, no content", "1" + rest, kWriterInputShort, SystemErrorText(ENODATA)},
      {"more than announced", Framed(kNew) + "x", kWriterInputLong, SystemErrorText(EMSGSIZE)},
      {"a resolution with content", "resolve\n" + kNew, kWriterInputLong,
       SystemErrorText(EMSGSIZE)},
      {"a resolution without a line feed", "resolve", kWriterBadHeader, bad},
      {"a resolution and a space", "resolve \n", kWriterBadHeader, bad},
      {"a resolution with a length", "resolve 0\n", kWriterBadHeader, bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Hosts(), kFormer);
    const ProgramOutcome outcome = Write(c.input);
    EXPECT_EQ(outcome.exit_code, c.code);
    EXPECT_EQ(outcome.standard_error, c.reason + "\n");
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

TEST_F(WriterProgramTest, TakesNoArgument) {
  WriteFileBytes(Hosts(), kFormer);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/tmp/elsewhere"}, std::vector<std::string>{"--", "x"},
        std::vector<std::string>{""}}) {
    const ProgramOutcome outcome = Write(Framed(kNew), arguments);
    EXPECT_EQ(outcome.exit_code, kWriterArguments);
    EXPECT_EQ(outcome.standard_error, SystemErrorText(E2BIG) + "\n");
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  }
  EXPECT_FALSE(support::PathExists("/tmp/elsewhere"));
}

TEST_F(WriterProgramTest, AFileThatCannotBeCreatedGivesTheSystemsReason) {
  const std::string missing = dir_.File("missing") + "/hosts";
  ::setenv("LINDAVAR_TEST_HOSTS_PATH", missing.c_str(), 1);
  ProgramOutcome outcome = Write(Framed(kNew));
  EXPECT_EQ(outcome.exit_code, kWriterCannotCreate);
  EXPECT_EQ(outcome.standard_error, SystemErrorText(ENOENT) + "\n" + missing + "\n");
  EXPECT_FALSE(support::PathExists(dir_.File("missing")));

  support::MakeDirectory(Hosts());  // a folder where the file should be
  ::setenv("LINDAVAR_TEST_HOSTS_PATH", Hosts().c_str(), 1);
  outcome = Write(Framed(kNew));
  EXPECT_EQ(outcome.exit_code, kWriterCannotCreate);
  EXPECT_EQ(outcome.standard_error, SystemErrorText(EISDIR) + "\n" + Hosts() + "\n");
  EXPECT_TRUE(support::IsDirectory(Hosts()));
}

TEST_F(WriterProgramTest, AWriteThatFailsGivesTheSystemsReasonAndKeepsTheFile) {
  WriteFileBytes(Hosts(), kFormer);
  FileSizeLimit limit(4096);  // inherited by the writer: its writes past it fail with EFBIG
  ASSERT_TRUE(limit.ok());
  const ProgramOutcome outcome = Write(Framed(std::string(10000, 'y')));
  EXPECT_EQ(outcome.exit_code, kWriterWriteFailed);
  EXPECT_EQ(outcome.standard_error, SystemErrorText(EFBIG) + "\n");
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

TEST_F(WriterProgramTest, AFileThatIsAMountPointIsWrittenWhereItIs) {
  // A file bind-mounted over another (as a container's /etc/hosts) cannot be renamed over; the
  // writer writes it in place (its restoring of the former bytes on a failure is the save's own,
  // tested with the save).
  if (::geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
  WriteFileBytes(Hosts(), kFormer);
  const std::string source = dir_.File("source");
  WriteFileBytes(source, kFormer);
  BindMount mount(source, Hosts());
  if (!mount.ok()) GTEST_SKIP() << "no bind mounts here";
  // The writer runs in this process's mount table, which holds the bind mount.
  EXPECT_EQ(Write(Framed(kNew)).exit_code, kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(ReadFileBytes(source), kNew) << "the mounted file itself was written";
}

// The writer checks the file's state itself, as late as the program's own save would, and
// writes nothing over another program's change; a file only touched is no change.
TEST_F(WriterProgramTest, ASaveThatChecksWritesNothingOverAnotherProgramsChange) {
  WriteFileBytes(Hosts(), kFormer);
  const FileState read = MakeFileSystem()->ReadWhole(Hosts()).state;
  auto checked = [](const FileState& expected, const std::string& content) {
    return WriterInputHeader({content.size(), false, expected}) + content;
  };
  ProgramOutcome outcome = Write(checked(read, kNew));
  ASSERT_EQ(outcome.exit_code, kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  const std::optional<FileState> saved =
      ParseWriterStateLine(outcome.standard_error.substr(0, outcome.standard_error.find('\n')));
  ASSERT_TRUE(saved.has_value());

  const std::string other = kNew + "0.0.0.0 vpn.example\n";
  WriteFileBytes(Hosts(), other);
  outcome = Write(checked(*saved, kNew + "127.0.0.1 mine.example\r\n"));
  EXPECT_EQ(outcome.exit_code, kWriterFileChanged);
  EXPECT_EQ(ReadFileBytes(Hosts()), other);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});

  // The same bytes written again by another program (a new time of last write): no change.
  const FileState now = MakeFileSystem()->ReadWhole(Hosts()).state;
  WriteFileBytes(Hosts(), other);
  EXPECT_EQ(Write(checked(now, kNew)).exit_code, kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
}

// The run's backup is the writer's to make: beside the file, of its bytes before the save.
TEST_F(WriterProgramTest, TheFirstSaveOfARunKeepsABackupBesideTheFile) {
  WriteFileBytes(Hosts(), kFormer);
  EXPECT_EQ(Write(WriterInputHeader({kNew.size(), true, std::nullopt}) + kNew).exit_code,
            kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  const Names names = dir_.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[1].starts_with("hosts.lindavar-backup-")) << names[1];
  EXPECT_EQ(ReadFileBytes(dir_.File(names[1])), kFormer);
}

// A resolution alone, as the program asks at start where the user may not mend the file: the
// writer says what it found and saves nothing.
TEST_F(WriterProgramTest, AResolutionAloneSaysWhatItFoundAndWritesNothing) {
  WriteFileBytes(Hosts(), kFormer);
  WriterRequest asked;
  asked.resolve_only = true;
  const ProgramOutcome outcome = Write(WriterInputHeader(asked));
  EXPECT_EQ(outcome.exit_code, kWriterDone);
  EXPECT_EQ(outcome.standard_error, "none\n");
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

// A save cut short in place leaves a record and whole copies beside the file: the writer's save
// resolves it first (the file finished from the new copy, the bytes before kept as a backup,
// never the torn ones), and so does its resolution alone.
TEST_F(WriterProgramTest, TheWritersSaveAndResolutionFinishASaveCutShortFirst) {
  const std::string former(2 * kFileChunk + 10, 'f');
  const std::string written(3 * kFileChunk, 'w');
  const std::string torn = written.substr(0, kFileChunk) + former.substr(kFileChunk);
  const auto leave_torn = [&] {
    WriteFileBytes(Hosts(), torn);
    WriteFileBytes(dir_.File("hosts.lindavar-old-20240301-101010"), former);
    WriteFileBytes(dir_.File("hosts.lindavar-new-20240301-101010"), written);
    WriteFileBytes(
        dir_.File(SaveRecordName("hosts")),
        SaveRecordText(
            {{former.size(), ContentHash::Of(former), "hosts.lindavar-old-20240301-101010"},
             {written.size(), ContentHash::Of(written), "hosts.lindavar-new-20240301-101010"}}));
  };
  const auto only_a_backup_of_the_former_bytes = [&] {
    const Names names = dir_.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[1].starts_with("hosts.lindavar-backup-")) << names[1];
    EXPECT_TRUE(ReadFileBytes(dir_.File(names[1])) == former);
  };

  leave_torn();
  EXPECT_EQ(Write(Framed(kNew)).exit_code, kWriterDone);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  only_a_backup_of_the_former_bytes();

  for (const std::string& name : dir_.Names()) std::remove(dir_.File(name).c_str());
  leave_torn();
  WriterRequest asked;
  asked.resolve_only = true;
  EXPECT_EQ(Write(WriterInputHeader(asked)).exit_code, kWriterDone);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == written);
  only_a_backup_of_the_former_bytes();
}

TEST(WriterResolvedLinesTest, EveryOutcomeComesBackAsItWasSaid) {
  using Outcome = InterruptedSave::Outcome;
  const InterruptedSave outcomes[] = {
      {Outcome::kNone, "", "", "", ""},
      {Outcome::kTidied, "", "", "", ""},
      {Outcome::kRecovered, "/etc/hosts.lindavar-backup-20270104-212216", "", "", ""},
      {Outcome::kNotRecovered, "", "Read-only file system", "/etc/hosts.lindavar-old-1",
       "/etc/hosts.lindavar-new-1"},
  };
  for (const InterruptedSave& found : outcomes) {
    const std::string said = WriterResolvedLines(found) + "\n";  // as the writer says it
    SCOPED_TRACE(said);
    const std::optional<InterruptedSave> heard = ParseWriterResolvedLines(said);
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->outcome, found.outcome);
    EXPECT_EQ(heard->backup, found.backup);
    EXPECT_EQ(heard->reason, found.reason);
    EXPECT_EQ(heard->old_copy, found.old_copy);
    EXPECT_EQ(heard->new_copy, found.new_copy);
  }
  EXPECT_EQ(WriterResolvedLines(outcomes[2]),
            "recovered\n/etc/hosts.lindavar-backup-20270104-212216");
  // Anything else is not an answer: the program then looks for itself.
  for (const char* said : {"", "\n", "recovered\n", "none\nmore\n", "not recovered\nwhy\nold\n",
                           "Recovered\n/x\n", "tidied \n", "127 0 9 0 1\n"}) {
    SCOPED_TRACE(said);
    EXPECT_FALSE(ParseWriterResolvedLines(said).has_value());
  }
}

// Starts the writer with a folder as its standard input, so that its first read fails.
int ExitWithAFolderForInput(const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, folder.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = LINDAVAR_TEST_WRITER;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(WriterProgramTest, AnInputThatCannotBeReadAndAMissingPathHaveCodesOfTheirOwn) {
  WriteFileBytes(Hosts(), kFormer);
  EXPECT_EQ(ExitWithAFolderForInput(dir_.path()), kWriterInputFailed);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);

  // The tests' build with no file named: it writes nothing anywhere.
  ::unsetenv("LINDAVAR_TEST_HOSTS_PATH");
  const ProgramOutcome outcome = Write(Framed(kNew));
  EXPECT_EQ(outcome.exit_code, kWriterUnexpected);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
}

}  // namespace
}  // namespace lindavar::platform
