// The real program runner with harmless programs of the system: the input arrives whole, what
// the program says on standard error comes back, and neither a program that stops reading nor
// one that hangs can stall or end the caller.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "platform/posix/ProgramRunner.h"
#include "support/TempDir.h"

namespace lindavar::platform {
namespace {

using std::chrono::milliseconds;

class ProgramRunnerTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProgramRunner> runner_ = MakeProgramRunner();
};

TEST_F(ProgramRunnerTest, TheInputArrivesWholeAndTheErrorsAndExitCodeComeBack) {
  // More than a pipe holds both ways, so that feeding and reading must go on together.
  std::string first(300 * 1024, 'a');
  std::string second = "\nand a tail\n";
  const ProgramOutcome outcome =
      runner_->Run({"/bin/sh", "-c", "head -c 60000 >&2; cat >/dev/null; exit 3"}, {first, second},
                   milliseconds(0));
  EXPECT_EQ(outcome.start_error, 0);
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_code, 3);
  EXPECT_EQ(outcome.standard_error, std::string(60000, 'a'));

  const ProgramOutcome all =
      runner_->Run({"/bin/sh", "-c", "cat >&2"}, {first, second}, milliseconds(0));
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_EQ(all.standard_error.size(), kMaxKeptStandardError) << "kept to its limit";
  EXPECT_EQ(all.standard_error, first.substr(0, kMaxKeptStandardError));
}

TEST_F(ProgramRunnerTest, StandardOutputGoesNowhere) {
  const ProgramOutcome outcome =
      runner_->Run({"/bin/sh", "-c", "echo out; echo err >&2"}, {}, milliseconds(0));
  EXPECT_EQ(outcome.standard_error, "err\n");
}

TEST_F(ProgramRunnerTest, AProgramThatReadsNothingEndsTheRunQuietly) {
  // Writing to it fails with EPIPE; SIGPIPE must not end this test program.
  std::string input(4 << 20, 'z');
  const ProgramOutcome outcome = runner_->Run({"/bin/true"}, {input}, milliseconds(0));
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_code, 0);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE left waiting";
}

TEST_F(ProgramRunnerTest, AProgramPastItsTimeIsKilled) {
  const auto start = std::chrono::steady_clock::now();
  const ProgramOutcome outcome = runner_->Run({"/bin/sleep", "20"}, {}, milliseconds(200));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_FALSE(outcome.exited);
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(ProgramRunnerTest, AProgramThatIsNotThereIsNotStarted) {
  for (const char* path : {"/nonexistent/pkexec", "sh", ""}) {
    SCOPED_TRACE(path);
    const ProgramOutcome outcome = runner_->Run({path}, {"x"}, milliseconds(0));
    EXPECT_NE(outcome.start_error, 0);
    EXPECT_FALSE(outcome.exited);
  }
}

TEST_F(ProgramRunnerTest, CanRunOnlyAnExecutableFileByItsAbsolutePath) {
  support::TempDir dir;
  const std::string plain = dir.File("plain");
  support::WriteFileBytes(plain, "x");
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
  EXPECT_TRUE(runner_->CanRun("/bin/sh"));
  EXPECT_FALSE(runner_->CanRun("sh")) << "never searched for";
  EXPECT_FALSE(runner_->CanRun(plain));
  EXPECT_FALSE(runner_->CanRun(dir.path()));
  EXPECT_FALSE(runner_->CanRun(dir.File("missing")));
}

}  // namespace
}  // namespace lindavar::platform

#endif  // _WIN32
