// The choice between saving the hosts file directly and through pkexec and the writer, and every
// answer of the writer's way turned into the error a direct save would raise.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KilledSave.h"
#include "PosixScopes.h"
#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "platform/posix/ElevatedSave.h"
#include "platform/posix/HostsWriterProtocol.h"
#include "support/RoutedFiles.h"
#include "support/ScopedLocale.h"
#include "support/ScriptedFileSystem.h"
#include "support/ScriptedRunner.h"
#include "support/TempDir.h"
#include "vcl/SysUtils.h"

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::ScriptedRunner;
using support::TempDir;
using support::WriteFileBytes;

// The former text ends its line with LF and the new one with CRLF, 20 bytes against 48, so a save
// that was skipped, cut short or had its line ends changed shows up in a plain comparison of
// bytes.
const std::string kFormer = "127.0.0.1 localhost\n";
const std::string kNew = "127.0.0.1 localhost\r\n127.0.0.1 blocked.example\r\n";
const char* kPkexec = "/usr/bin/pkexec";
const char* kWriter = "/usr/libexec/lindavar/lindavar-hosts-writer";

// The message as the exception carries it, with no period after the reason. The period in the
// expected box texts comes from ErrorBoxText.
std::string CreateError(const std::string& path, const std::string& reason) {
  return "Cannot create file \"" + path + "\". " + reason;
}

// Runs the routed file system against a real temporary folder, while the runs of pkexec and the
// writer are only scripted. A scripted run never touches the folder, so the hosts file keeps
// kFormer unless the program itself wrote it, and runner_.calls shows what would have been started
// and with what input.
class ElevatedSaveTest : public ::testing::Test {
 protected:
  // Both programs start out runnable, because the route looks for them before it runs anything. A
  // test of a missing program takes one out of the set.
  ElevatedSaveTest() {
    WriteFileBytes(Hosts(), kFormer);
    runner_.runnable = {kPkexec, kWriter};
  }

  std::string Hosts() const { return dir_.File("hosts"); }

  // The hosts file system as the program makes it, over the scripted disk and runner; `direct`:
  // whether this process may write the file itself.
  FileSystem& Files(bool direct) {
    // Only the route is made anew. The disk and the runner stay, with their scripted answers and
    // recorded calls, so a test may queue outcomes before it calls this. A reference returned by
    // an earlier call must not be used after this one.
    routed_.reset();
    routed_.emplace(disk_, runner_, WriterRoute::Writer{kPkexec, kWriter, Hosts()},
                    [direct](const std::string&) { return direct; });
    return routed_->files;
  }

  // The save's error text, or "" when it succeeded.
  std::string SaveError(FileSystem& files, std::string_view bytes) {
    // Only the program's own Exception is turned into text. Anything else thrown leaves the helper
    // and fails the test, so it can't pass for a save error.
    try {
      files.SaveReplacing(Hosts(), bytes);
    } catch (const Exception& error) {
      return error.Message();
    }
    return "";
  }

  // The names come in the order of the calls, so comparing the whole list also proves that nothing
  // else was asked of the disk.
  std::vector<std::string> DiskCalls() const { return disk_.CallNames(); }

  // The error box's whole text for a failed save of the hosts file.
  std::string BoxOf(const std::string& reason) const {
    return "Cannot create file \"" + Hosts() + "\". " + reason;
  }

  TempDir dir_;
  support::ScriptedFileSystem disk_;
  ScriptedRunner runner_;
  // Declared last so that it is destroyed first: it works on disk_ and runner_, which must outlive
  // it.
  std::optional<support::RoutedFiles> routed_;
};

TEST_F(ElevatedSaveTest, WhereItMayWriteItSavesDirectlyAndStartsNothing) {
  FileSystem& files = Files(/*direct=*/true);
  files.SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(DiskCalls(), std::vector<std::string>{"SaveReplacing"});
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(ElevatedSaveTest, AFileOtherThanTheWritersIsNeverHandedToIt) {
  // The answer is "may not write" for every path here, so only the comparison with the writer's
  // own path can send this save the direct way.
  FileSystem& files = Files(/*direct=*/false);
  const std::string other = dir_.File("other");
  files.SaveReplacing(other, kNew);
  EXPECT_EQ(ReadFileBytes(other), kNew);
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(ElevatedSaveTest, OtherwiseItHandsTheBytesToTheWriterThroughPkexec) {
  FileSystem& files = Files(/*direct=*/false);
  // The values all differ, so a field lost or swapped between the writer's line and the result
  // would not compare equal below.
  const FileState said{true, 8, 1234, kNew.size(), 1700000000123456789u, 42};
  runner_.outcomes.push_back(ScriptedRunner::Exit(kWriterDone, WriterStateLine(said) + "\n"));
  const SaveResult result = files.SaveReplacing(Hosts(), kNew);
  ASSERT_EQ(runner_.calls.size(), 1u);
  const ScriptedRunner::Call& call = runner_.calls[0];
  EXPECT_EQ(call.argv, (std::vector<std::string>{kPkexec, kWriter}));
  // The writer's whole input is one stream: the header, which announces the number of bytes, then
  // exactly those bytes. With no options given, the header asks for no backup and carries no state
  // to check.
  EXPECT_EQ(call.input, WriterInputHeader({kNew.size(), false, std::nullopt}) + kNew);
  EXPECT_EQ(call.timeout.count(), 0) << "the user may take long over the password";
  EXPECT_TRUE(DiskCalls().empty());
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer) << "only the writer writes";
  EXPECT_TRUE(result.saved);
  EXPECT_TRUE(result.state.SameStamp(said) && result.state.SameBytes(said));
}

// The state to check and the backup to make go to the writer, which does both; its answers
// come back as the direct way gives them: nothing saved, or a backup that could not be made.
TEST_F(ElevatedSaveTest, TheWriterChecksTheStateAndMakesTheBackup) {
  FileSystem& files = Files(/*direct=*/false);
  // A true state of the file on disk, so that the window's own check finds no change and both
  // saves get as far as the writer.
  const FileState read = disk_.ReadWhole(Hosts()).state;
  // The read that fetched the state is setup. Without this it would be counted among the calls
  // compared at the end.
  disk_.ClearCalls();
  const std::string backup = Hosts() + ".lindavar-backup-20240309-070504";
  // Outcomes are used up in order, one for each run. The first save gets "changed" and must return
  // with saved false and no exception. The second gets "cannot create" with two lines, the reason
  // and then the file it is about.
  runner_.outcomes = {
      ScriptedRunner::Exit(kWriterFileChanged, "changed by another program\n"),
      ScriptedRunner::Exit(kWriterCannotCreate, "No space left on device\n" + backup + "\n")};
  EXPECT_FALSE(files.SaveReplacing(Hosts(), kNew, {&read, true}).saved);
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].input, WriterInputHeader({kNew.size(), true, read}) + kNew);
  try {
    files.SaveReplacing(Hosts(), kNew, {&read, true});
    ADD_FAILURE() << "a backup that was not made went unsaid";
  } catch (const EFCreateError& error) {
    // The path in the error is the one from the second line of the writer's answer. Without that
    // line it would be the hosts file, and the user would be told that the wrong file failed.
    EXPECT_EQ(error.Message(), "Cannot create file \"" + backup + "\". No space left on device");
  }
  EXPECT_EQ(DiskCalls(), (std::vector<std::string>{"ReadWhole", "ReadWhole"}))
      << "the window reads the file before each run, and writes nothing itself";
}

// The window checks the file before the writer is run (and the password asked for): a change
// another program made ends the save at once, so one consent serves the save after the reload.
// Where the window cannot tell, the writer's own check decides.
TEST_F(ElevatedSaveTest, AChangeTheWindowCanSeeEndsTheSaveBeforeAnyConsent) {
  const std::string elsewhere = "127.0.0.1 localhost\n10.0.0.1 added.elsewhere\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& hosts)> change;  // after the state was read
    bool file_existed = true;                              // when the state was read
    // Also the expected value of saved: the scripted run counts as a success, so the save succeeds
    // exactly when the writer was started.
    bool writer_runs;
  };
  // A change is judged by the bytes and by whether the file exists. Writing the same bytes again
  // therefore still runs the writer, while a file that vanished or appeared ends the save. The
  // failed open is armed after the state was read, so it hits the window's check and not the read
  // before it.
  const std::vector<Case> cases = {
      {"other bytes", [&](const std::string& hosts) { WriteFileBytes(hosts, elsewhere); }, true,
       false},
      {"removed", [](const std::string& hosts) { ::unlink(hosts.c_str()); }, true, false},
      {"made where there was none", [](const std::string& hosts) { WriteFileBytes(hosts, "x\n"); },
       false, false},
      {"touched, the same bytes",
       [](const std::string& hosts) { WriteFileBytes(hosts, kFormer + ""); }, true, true},
      {"still missing", [](const std::string&) {}, false, true},
      {"unreadable to the window", [this](const std::string&) { disk_.FailNextOpen(EACCES); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.file_existed) ::unlink(Hosts().c_str());
    // A default FileState stands for "there was no file". It is what the window knows in the cases
    // that begin with the file removed.
    const FileState known = c.file_existed ? disk_.ReadWhole(Hosts()).state : FileState{};
    c.change(Hosts());
    runner_.calls.clear();
    FileSystem& files = Files(/*direct=*/false);
    const SaveResult result = files.SaveReplacing(Hosts(), kNew, {&known, false});
    EXPECT_EQ(runner_.calls.size(), c.writer_runs ? 1u : 0u);
    EXPECT_EQ(result.saved, c.writer_runs) << "the scripted writer saves when it runs";
    // The cases remove or rewrite the file, and the next one expects to begin with the former
    // bytes in place.
    WriteFileBytes(Hosts(), kFormer);
  }
}

// The program saves its list piece by piece: each way gets the very bytes.
TEST_F(ElevatedSaveTest, ASaveFromPiecesTakesTheSameWays) {
  {
    FileSystem& files = Files(/*direct=*/true);
    ViewSource source(kNew);
    files.SaveReplacingFrom(Hosts(), source, {});
    EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
    EXPECT_TRUE(runner_.calls.empty());
  }
  // The direct save above has just written kNew. Without the former bytes back in place, the last
  // check could not tell whether the second save wrote the file itself.
  WriteFileBytes(Hosts(), kFormer);
  FileSystem& files = Files(/*direct=*/false);
  ViewSource source(kNew);
  files.SaveReplacingFrom(Hosts(), source, {});
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].input, WriterInputHeader({kNew.size(), false, std::nullopt}) + kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer) << "only the writer writes";
}

TEST_F(ElevatedSaveTest, AnEmptyListIsHandedOverAsNoBytes) {
  FileSystem& files = Files(/*direct=*/false);
  files.SaveReplacing(Hosts(), "");
  ASSERT_EQ(runner_.calls.size(), 1u);
  // Spelled out on purpose: the other tests build the expected header with WriterInputHeader and
  // would follow a change of its format, while this one fails. No bytes come after the line, since
  // the announced size is 0.
  EXPECT_EQ(runner_.calls[0].input, "0 0 0 0 0 0 0 0 0\n");
}

// Each answer of pkexec or the writer, the error box it ends in, and the line the program
// writes to its standard error.
TEST_F(ElevatedSaveTest, EveryFailureOfTheWritersWayEndsAsAFailedSaveThatSaysWhy) {
  // Three ways to end without an exit code to go by: killed in silence, killed with some words on
  // standard error, and never started. The last one carries the error number of the start, which
  // becomes the reason after pkexec's path.
  ProgramOutcome killed;
  killed.exited = false;
  ProgramOutcome killed_saying = killed;
  killed_saying.standard_error = "Killed\n";
  ProgramOutcome not_started;
  not_started.start_error = EACCES;
  // Only the first line counts, both for the box and for the log. The blank line and the sentence
  // about the incident must appear in neither.
  const std::string not_authorized =
      "Error executing command as another user: Not authorized\n\nThis incident has been "
      "reported.\n";
  // Here pkexec's own words would mean little to the user, so the box says that no agent was
  // found, while the log keeps the original line.
  const std::string no_tty =
      "Error creating textual authentication agent: Error opening current controlling terminal "
      "for the process (`/dev/tty'): No such device or address\n";
  struct Case {
    const char* what;
    ProgramOutcome outcome;
    std::string box;     // the error box's text after the path; "" for the write error
    std::string logged;  // what the program writes to its standard error
  };
  const std::string w = kWriter;
  // The box shows the first line that is not blank, without pkexec's lead-in. "Error executing
  // command as another user: Not authorized" becomes "Not authorized.", and "Error accessing" goes
  // from before the writer's path. A line with no known lead-in stays whole, as with "Error
  // getting authority". Without words, 126 means dismissed and the other codes end as "Permission
  // denied.". A reason that already ends in a period gets no second one.
  const std::vector<Case> cases = {
      {"dismissed",
       ScriptedRunner::Exit(126, "Error executing command as another user: Request dismissed\n"),
       "Request dismissed.", "Error executing command as another user: Request dismissed\n"},
      {"dismissed, saying nothing", ScriptedRunner::Exit(126), "Request dismissed.", ""},
      {"not authorised", ScriptedRunner::Exit(127, not_authorized), "Not authorized.",
       "Error executing command as another user: Not authorized\n"},
      {"no agent, no terminal for pkexec's own", ScriptedRunner::Exit(127, no_tty),
       "No authentication agent found.", no_tty},
      {"no agent",
       ScriptedRunner::Exit(
           127, "Error executing command as another user: No authentication agent found.\n"),
       "No authentication agent found.",
       "Error executing command as another user: No authentication agent found.\n"},
      {"the writer gone by the time pkexec looks",
       ScriptedRunner::Exit(127, "Error accessing " + w + ": No such file or directory\n"),
       w + ": No such file or directory.",
       "Error accessing " + w + ": No such file or directory\n"},
      {"the writer will not start",
       ScriptedRunner::Exit(127, "Error executing " + w + ": Permission denied\n"),
       w + ": Permission denied.", "Error executing " + w + ": Permission denied\n"},
      {"no polkitd", ScriptedRunner::Exit(127, "Error getting authority: Could not connect\n"),
       "Error getting authority: Could not connect.",
       "Error getting authority: Could not connect\n"},
      {"pkexec ends saying nothing", ScriptedRunner::Exit(127), "Permission denied.", ""},
      {"pkexec does not start", not_started, std::string(kPkexec) + ": Permission denied.", ""},
      {"killed", killed, "Permission denied.", ""},
      {"killed, saying why", killed_saying, "Killed.", "Killed\n"},
      {"cannot create", ScriptedRunner::Exit(kWriterCannotCreate, "Read-only file system\n"),
       "Read-only file system.", "Read-only file system\n"},
      {"cannot create, no reason", ScriptedRunner::Exit(kWriterCannotCreate), "Permission denied.",
       ""},
      {"reason after blank lines", ScriptedRunner::Exit(kWriterCannotCreate, "\n  \nNo space.\n"),
       "No space.", "No space.\n"},
      {"write failed", ScriptedRunner::Exit(kWriterWriteFailed, "No space left on device\n"), "",
       "No space left on device\n"},
      {"arguments", ScriptedRunner::Exit(kWriterArguments, "Argument list too long\n"),
       "Argument list too long.", "Argument list too long\n"},
      {"bad header", ScriptedRunner::Exit(kWriterBadHeader, "Bad message\n"), "Bad message.",
       "Bad message\n"},
      {"too large", ScriptedRunner::Exit(kWriterTooLarge, "File too large\n"), "File too large.",
       "File too large\n"},
      {"input short", ScriptedRunner::Exit(kWriterInputShort, "No data available\n"),
       "No data available.", "No data available\n"},
      {"input long", ScriptedRunner::Exit(kWriterInputLong, "Message too long\n"),
       "Message too long.", "Message too long\n"},
      {"input failed", ScriptedRunner::Exit(kWriterInputFailed, "Input/output error\n"),
       "Input/output error.", "Input/output error\n"},
      {"out of memory", ScriptedRunner::Exit(kWriterOutOfMemory, "Cannot allocate memory\n"),
       "Cannot allocate memory.", "Cannot allocate memory\n"},
      {"unexpected", ScriptedRunner::Exit(kWriterUnexpected, "odd\n"), "odd.", "odd\n"},
      {"a code of its own", ScriptedRunner::Exit(1), "Permission denied.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned, not appended, so each case begins with just its own answer. The calls are not
    // cleared, which lets the check after the loop prove one run for each case and no second try.
    runner_.outcomes = {c.outcome};
    FileSystem& files = Files(/*direct=*/false);
    ::testing::internal::CaptureStderr();
    const std::string box = ErrorBoxText(SaveError(files, kNew));
    // The capture has to end in the same round: gtest allows one at a time, and the next case
    // starts another.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.logged);
    // A failed write ends in the stream error, which names no file. The other failures are create
    // errors with the path in front of the reason.
    EXPECT_EQ(box, c.box.empty() ? "Stream write error." : BoxOf(c.box));
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
    // The folder holds the hosts file alone, so a failed save on the writer's way leaves no
    // temporary file or backup from this process.
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
  }
  EXPECT_EQ(runner_.calls.size(), cases.size());
}

// pkexec's words come in the locale's code set, GBK here: the box shows them as the characters
// they are.
TEST_F(ElevatedSaveTest, WhatPkexecSaysInTheLocalesCodeSetIsShownAsItsCharacters) {
  support::ScopedLocale gbk(support::kGbkLocale);
  if (!gbk.ok()) GTEST_SKIP() << "no " << support::kGbkLocale << " locale";
  // Six characters of two bytes each. The box must convert them, while the standard error gets the
  // very same bytes, since whoever reads it expects the locale's code set.
  const std::string said_gbk =
      "\xD6\xBB\xB6\xC1\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\n";  // 只读文件系统
  runner_.outcomes = {ScriptedRunner::Exit(kWriterCannotCreate, said_gbk)};
  FileSystem& files = Files(/*direct=*/false);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ErrorBoxText(SaveError(files, kNew)), BoxOf("只读文件系统."));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), said_gbk) << "as it was said";
}

TEST_F(ElevatedSaveTest, AMissingPkexecOrWriterIsNamedWithoutAskingForThePassword) {
  for (const char* missing : {kPkexec, kWriter}) {
    SCOPED_TRACE(missing);
    // Both are put back first. Otherwise the second round would run with neither program, and
    // could not show that the writer's absence alone is noticed.
    runner_.runnable = {kPkexec, kWriter};
    runner_.runnable.erase(missing);
    FileSystem& files = Files(/*direct=*/false);
    EXPECT_EQ(ErrorBoxText(SaveError(files, kNew)),
              BoxOf(std::string(missing) + ": No such file or directory."));
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  }
}

// --- A save cut short, resolved at start ---

class ElevatedResolveTest : public ElevatedSaveTest {
 protected:
  using Outcome = InterruptedSave::Outcome;

  // The copies and the backup are only names in these tests. No such files are made, so the folder
  // can still be checked to hold the hosts file alone.
  std::string OldCopy() const { return Hosts() + ".lindavar-old-4711"; }
  std::string NewCopy() const { return Hosts() + ".lindavar-new-4711"; }
  std::string Backup() const { return Hosts() + ".lindavar-backup-20270104-212216"; }

  // The direct look's next answer: `outcome`, with the copies where it could not recover.
  void DirectFinds(Outcome outcome) {
    // Each call queues one more answer, taken in order. A look with no answer queued for it would
    // not get this one, so a test that resolves several times must queue as many.
    disk_.ResolveNextBy([this, outcome](const std::string&) {
      InterruptedSave found;
      found.outcome = outcome;
      if (outcome == Outcome::kRecovered) found.backup = Backup();
      if (outcome == Outcome::kNotRecovered) {
        found.reason = "Permission denied";
        found.old_copy = OldCopy();
        found.new_copy = NewCopy();
      }
      return found;
    });
  }

  // The backup is not compared here. A test that expects one has to check it separately.
  static void ExpectFound(const InterruptedSave& found, Outcome outcome, const std::string& reason,
                          const std::string& old_copy, const std::string& new_copy) {
    EXPECT_EQ(found.outcome, outcome);
    EXPECT_EQ(found.reason, reason);
    EXPECT_EQ(found.old_copy, old_copy);
    EXPECT_EQ(found.new_copy, new_copy);
  }
};

// The password is asked only for a torn file that this process may not mend itself.
TEST_F(ElevatedResolveTest, OnlyATornFileTheUserMayNotWriteAsksForConsent) {
  // Each case takes away one of the reasons to ask for consent: the file is not torn, or the user
  // may write it, or it isn't the writer's file. The direct look's finding must then come back
  // unchanged.
  struct Case {
    const char* what;
    Outcome direct_found;
    bool may_write;
    bool other_file;
  };
  const Case cases[] = {
      {"no record", Outcome::kNone, false, false},
      {"a whole file, the record tidied", Outcome::kTidied, false, false},
      {"recovered directly", Outcome::kRecovered, false, false},
      {"torn, but the user may write", Outcome::kNotRecovered, true, false},
      {"torn, a file the writer does not save", Outcome::kNotRecovered, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk_.ClearCalls();
    DirectFinds(c.direct_found);
    FileSystem& files = Files(c.may_write);
    const std::string path = c.other_file ? dir_.File("other") : Hosts();
    const InterruptedSave found = files.ResolveInterruptedSave(path);
    EXPECT_EQ(found.outcome, c.direct_found);
    EXPECT_EQ(found.backup, c.direct_found == Outcome::kRecovered ? Backup() : "");
    EXPECT_EQ(DiskCalls(), std::vector<std::string>{"Resolve"});
    // The calls were cleared at the top of the round, so the first one belongs to this case.
    EXPECT_EQ(disk_.calls().at(0).path, path);
  }
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(ElevatedResolveTest, ATornFileIsResolvedByTheWriterThroughPkexec) {
  DirectFinds(Outcome::kNotRecovered);
  runner_.outcomes = {ScriptedRunner::Exit(kWriterDone, "recovered\n" + Backup() + "\n")};
  FileSystem& files = Files(/*direct=*/false);
  const InterruptedSave found = files.ResolveInterruptedSave(Hosts());
  // The direct look had given a reason and both copies. None of them may be left in the result
  // once the writer reports the file recovered.
  ExpectFound(found, Outcome::kRecovered, "", "", "");
  EXPECT_EQ(found.backup, Backup());
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].argv, (std::vector<std::string>{kPkexec, kWriter}));
  // One word in place of the header, with no bytes after it, asks the writer to resolve and not to
  // save.
  EXPECT_EQ(runner_.calls[0].input, "resolve\n");
  EXPECT_EQ(runner_.calls[0].timeout.count(), 0) << "the user may take long over the password";
  EXPECT_EQ(DiskCalls(), std::vector<std::string>{"Resolve"});
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer) << "only the writer writes";
}

// What the writer found is the answer, also where it could not mend the file either, or found
// the record gone (another run resolved it meanwhile); a writer that says nothing is checked
// by looking again.
TEST_F(ElevatedResolveTest, TheWritersOwnFindingIsTheAnswer) {
  // Four answers for three calls. Each call looks directly once and finds the file torn. The first
  // two then take the writer's finding. The third run ends well but says nothing, so the disk is
  // asked again and the fourth answer, tidied, is the result.
  DirectFinds(Outcome::kNotRecovered);
  DirectFinds(Outcome::kNotRecovered);
  DirectFinds(Outcome::kNotRecovered);
  DirectFinds(Outcome::kTidied);
  runner_.outcomes = {
      ScriptedRunner::Exit(kWriterDone, "not recovered\nRead-only file system\n/o\n/n\n"),
      ScriptedRunner::Exit(kWriterDone, "none\n"), ScriptedRunner::Exit(kWriterDone)};
  FileSystem& files = Files(/*direct=*/false);
  // The reason and the copies are the writer's "/o" and "/n", not the ones the direct look had
  // named.
  ExpectFound(files.ResolveInterruptedSave(Hosts()), Outcome::kNotRecovered,
              "Read-only file system", "/o", "/n");
  ExpectFound(files.ResolveInterruptedSave(Hosts()), Outcome::kNone, "", "", "");
  ExpectFound(files.ResolveInterruptedSave(Hosts()), Outcome::kTidied, "", "", "");
  EXPECT_EQ(runner_.calls.size(), 3u);
  EXPECT_EQ(DiskCalls(), (std::vector<std::string>{"Resolve", "Resolve", "Resolve", "Resolve"}));
}

// Consent refused or pkexec failing: not recovered, for the reason a save would give, with the
// copies the direct look found; nothing is written.
TEST_F(ElevatedResolveTest, ConsentRefusedOrFailingLeavesItNotRecoveredSayingWhy) {
  ProgramOutcome killed;
  killed.exited = false;
  ProgramOutcome not_started;
  not_started.start_error = EACCES;
  struct Case {
    const char* what;
    ProgramOutcome outcome;
    std::string reason;
    std::string logged;
  };
  const std::string dismissed = "Error executing command as another user: Request dismissed\n";
  const std::string not_authorized =
      "Error executing command as another user: Not authorized\n\nThis incident has been "
      "reported.\n";
  // The reasons are those of a failed save, but without the closing period, because they go into
  // InterruptedSave::reason and not through ErrorBoxText. A writer that takes "resolve" for a bad
  // header also ends here, as one more failure with its own words.
  const std::vector<Case> cases = {
      {"dismissed", ScriptedRunner::Exit(kPkexecDismissed, dismissed), kDismissedText, dismissed},
      {"not authorised", ScriptedRunner::Exit(kPkexecFailed, not_authorized), kNotAuthorizedText,
       "Error executing command as another user: Not authorized\n"},
      {"no agent",
       ScriptedRunner::Exit(kPkexecFailed,
                            "Error creating textual authentication agent: no terminal\n"),
       kNoAgentText, "Error creating textual authentication agent: no terminal\n"},
      {"pkexec does not start", not_started, std::string(kPkexec) + ": Permission denied", ""},
      {"killed", killed, "Permission denied", ""},
      {"a writer that knows no resolution", ScriptedRunner::Exit(kWriterBadHeader, "Bad message\n"),
       "Bad message", "Bad message\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Queued in every round, since each look uses up one answer.
    DirectFinds(Outcome::kNotRecovered);
    runner_.outcomes = {c.outcome};
    FileSystem& files = Files(/*direct=*/false);
    ::testing::internal::CaptureStderr();
    const InterruptedSave found = files.ResolveInterruptedSave(Hosts());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.logged);
    ExpectFound(found, Outcome::kNotRecovered, c.reason, OldCopy(), NewCopy());
    EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
  }
  EXPECT_EQ(runner_.calls.size(), cases.size()) << "one consent asked per start";
}

TEST_F(ElevatedResolveTest, AMissingPkexecOrWriterIsNamedWithoutAskingForThePassword) {
  for (const char* missing : {kPkexec, kWriter}) {
    SCOPED_TRACE(missing);
    runner_.runnable = {kPkexec, kWriter};
    runner_.runnable.erase(missing);
    DirectFinds(Outcome::kNotRecovered);
    FileSystem& files = Files(/*direct=*/false);
    // The program that is missing replaces the direct look's "Permission denied" as the reason,
    // while the copies that look found are kept, so the user can still be told where they are.
    ExpectFound(files.ResolveInterruptedSave(Hosts()), Outcome::kNotRecovered,
                std::string(missing) + ": No such file or directory", OldCopy(), NewCopy());
  }
  EXPECT_TRUE(runner_.calls.empty());
}

// The real test of rights, under an unprivileged user (root passes every check).
TEST(CanWriteDirectlyTest, FollowsTheRightsOfTheFileAndItsFolder) {
  // The test makes files that belong to root and then acts as another user, and only root can do
  // both.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_TRUE(CanWriteDirectly("/nonexistent-folder/hosts")) << "root may write anything";
  TempDir dir;
  // The other user must be able to pass through this folder. Without the search right on it, every
  // path below would be refused and the two cases that expect true would fail.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string open_folder = dir.File("open");
  const std::string shut_folder = dir.File("shut");
  support::MakeDirectory(open_folder);
  support::MakeDirectory(shut_folder);
  // Set by chmod, because the umask may take rights away from a folder when it is made.
  ASSERT_EQ(::chmod(open_folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shut_folder.c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string path;
    int mode;  // -1: no such file
    bool direct;
  };
  // Both rights are needed: to write the file, if there is one, and to write its folder, where a
  // save makes its other files. So 0666 in a folder of 0755 is refused, and so is root's 0644 in a
  // folder of 0777, while a missing file needs only the folder.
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
  // Only now, after all the files are made: they have to belong to root, and this user could not
  // create anything in the shut folder.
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
    // Skipping here also skips the test's body, but TearDown still runs. Unsetting a variable that
    // was never set does no harm.
    if (!runner_->CanRun("/usr/bin/env")) GTEST_SKIP() << "no /usr/bin/env";
    ::setenv("LINDAVAR_TEST_HOSTS_PATH", Hosts().c_str(), 1);
  }
  // The environment belongs to the whole test process, so a path left in it would reach the tests
  // that run later.
  void TearDown() override { ::unsetenv("LINDAVAR_TEST_HOSTS_PATH"); }

  std::string Hosts() const { return dir_.File("hosts"); }
  FileSystem& Files() { return Files(*disk_, Hosts()); }
  FileSystem& Files(FileSystem& disk, const std::string& hosts) {
    routed_.reset();
    // The direct way is always refused, so the save goes through the writer even when the tests
    // run as root, who could write the file directly.
    routed_.emplace(disk, *runner_,
                    WriterRoute::Writer{"/usr/bin/env", LINDAVAR_TEST_WRITER, hosts},
                    [](const std::string&) { return false; });
    return routed_->files;
  }

  TempDir dir_;
  std::unique_ptr<FileSystem> disk_ = MakeFileSystem();
  std::unique_ptr<ProgramRunner> runner_ = MakeProgramRunner();
  std::optional<support::RoutedFiles> routed_;
};

TEST_F(WriterWayTest, TheWriterSavesTheBytesExactly) {
  WriteFileBytes(Hosts(), kFormer);
  FileSystem& files = Files();
  // Longer than three chunks and no multiple of one, so the bytes pass through several full chunks
  // and end with a short one.
  std::string large(3 * kFileChunk + 11, 'x');
  for (const std::string& bytes : {kNew, std::string(), large}) {
    files.SaveReplacing(Hosts(), bytes);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole of the large text.
    EXPECT_TRUE(ReadFileBytes(Hosts()) == bytes);
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
  }
}

TEST_F(WriterWayTest, TheWritersReasonReachesTheError) {
  // The folder is never made. The route and the writer's environment must name the same path: the
  // route compares it with the file being saved, and the writer takes it as its target.
  const std::string missing = dir_.File("missing") + "/hosts";
  ::setenv("LINDAVAR_TEST_HOSTS_PATH", missing.c_str(), 1);
  FileSystem& files = Files(*disk_, missing);
  try {
    files.SaveReplacing(missing, kNew);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EFCreateError& error) {
    // The reason is asked of the system and not spelled out, as its wording is the C library's.
    EXPECT_EQ(error.Message(), CreateError(missing, SystemErrorText(ENOENT)));
  }
}

// A save written in place (the file bind-mounted) killed part-way, then a start by a user who
// may not mend it: the writer makes the file whole from the new copy and names the backup.
TEST_F(WriterWayTest, ATornFileIsMadeWholeByTheWriter) {
  const std::string mounted = dir_.File("mounted");
  WriteFileBytes(mounted, "");
  WriteFileBytes(Hosts(), "");
  // A file that is a mount point can't be replaced by a rename, which forces the save to write in
  // place, the only way a kill can leave it torn. Both files are made first, because a bind mount
  // needs an existing file at each end.
  BindMount mount(mounted, Hosts());
  if (!mount.ok()) GTEST_SKIP() << "no right to mount here";
  // Each line carries the offset at which it begins: f0, then f13, since the first line is 13
  // bytes long. No two lines are alike, so a mix of the two texts can't pass for either. The
  // sizes, at least two and three chunks, give the save several writes to be killed between.
  std::string former, saved;
  while (former.size() < 2 * kFileChunk)
    former += "127.0.0.1 f" + std::to_string(former.size()) + "\n";
  while (saved.size() < 3 * kFileChunk) saved += "0.0.0.0 n" + std::to_string(saved.size()) + "\n";
  // Kills the save one step later each time until the file holds neither the old text nor the new.
  // Before the first write it is still the former text, and after the last it is already the saved
  // one. The loop can't run forever: a save that reaches its end is not kKilled, and the ASSERT
  // stops the test.
  for (int at = 1;; ++at) {
    WriteFileBytes(mounted, former);
    ASSERT_EQ(SaveKilledAt(at, Hosts(), saved), SaveEnd::kKilled) << "no step left the file torn";
    const auto now = ReadFileBytes(Hosts());
    if (now != former && now != saved) break;
    // The dead save's copies and record would mislead the next attempt, so they go. After the
    // break they stay, since the writer needs them to mend the file.
    for (const std::string& name : dir_.Names()) {
      if (name != "hosts" && name != "mounted") std::remove(dir_.File(name).c_str());
    }
  }
  support::ScriptedFileSystem user;  // the user's own look, which may not write
  user.ResolveNextBy([](const std::string&) {
    InterruptedSave found;
    found.outcome = InterruptedSave::Outcome::kNotRecovered;
    found.reason = SystemErrorText(EACCES);
    return found;
  });
  FileSystem& files = Files(user, Hosts());
  const InterruptedSave found = files.ResolveInterruptedSave(Hosts());
  EXPECT_EQ(found.outcome, InterruptedSave::Outcome::kRecovered);
  EXPECT_TRUE(found.backup.starts_with(Hosts() + ".lindavar-backup-")) << found.backup;
  // The backup holds the text from before the save that was cut short, and the hosts file the text
  // that save meant to write.
  EXPECT_TRUE(ReadFileBytes(found.backup) == former);
  EXPECT_TRUE(ReadFileBytes(Hosts()) == saved);
  std::vector<std::string> names = dir_.Names();
  // The three are the hosts file, the mounted file behind it and the backup.
  EXPECT_EQ(names.size(), 3u) << "the copies and the record go";
}

TEST_F(WriterWayTest, AWriteThatFailsInTheWriterIsTheStreamWriteErrorAndKeepsTheFile) {
  WriteFileBytes(Hosts(), kFormer);
  FileSystem& files = Files();
  // Set before the save, because a child process takes over the limits in force when it starts.
  // The 10000 bytes don't fit into 4096, so the write fails part-way, while the 20 bytes of the
  // former file must stay as they were.
  FileSizeLimit limit(4096);  // the writer inherits it
  ASSERT_TRUE(limit.ok());
  EXPECT_THROW(files.SaveReplacing(Hosts(), std::string(10000, 'y')), EWriteError);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"hosts"});
}

}  // namespace
}  // namespace lindavar::platform

#endif  // _WIN32
