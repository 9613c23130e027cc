// A start that finds a save cut short while it wrote the file in place: the record is resolved
// before the file is loaded, the list shows the file as it then stands, and the message box says
// what became of it.
#include <gtest/gtest.h>

#include "FormDriver.h"
#include "platform/Platform.h"
#include "support/ScopedLocale.h"
#include "vcl/SysUtils.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Outcome = platform::InterruptedSave::Outcome;

constexpr const char* kRecoveredText =
    "Hosts文件上次保存时被中断, 已按当时要保存的内容恢复. 保存前的内容在: ";
constexpr const char* kNotRecoveredText = "Hosts文件上次保存时被中断, 未能恢复: ";

// A save of "a b c" over "a b" cut short: the new bytes cut after "a\r\nb".
const std::string kOldBytes = "a\r\nb\r\n";
const std::string kNewBytes = "a\r\nb\r\nc\r\n";
const std::string kTornBytes = "a\r\nb";

// What a save of these entries writes (CR LF after each).
std::string SavedBytes(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const std::string& entry : entries) bytes += entry + "\r\n";
  return bytes;
}

class InterruptedSaveTest : public FormTest {
 protected:
  std::string Backup() const { return hosts_path_ + ".lindavar-backup-20270104-212216"; }
  std::string OldCopy() const { return hosts_path_ + ".lindavar-old-4711"; }
  std::string NewCopy() const { return hosts_path_ + ".lindavar-new-4711"; }

  // The next resolution leaves `bytes` in the file (none: the file untouched) and gives
  // `outcome` with this fixture's paths; it fails the test if the file was read before it.
  void ResolveTo(Outcome outcome, std::optional<std::string> bytes) {
    files_.ResolveNextBy([this, outcome, bytes](const std::string& path) {
      EXPECT_EQ(path, hosts_path_);
      for (const auto& call : files_.calls()) {
        EXPECT_NE(call.name, "ReadWhole") << "the file was loaded before it was resolved";
      }
      if (bytes) support::WriteFileBytes(path, *bytes);
      platform::InterruptedSave found;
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
};

struct StartCase {
  const char* name;
  std::string on_disk;                  // the file at start
  Outcome outcome;                      // what the resolution found
  std::optional<std::string> resolved;  // what it left in the file (none: untouched)
  std::vector<std::string> entries;     // the list after the start
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartCases : public InterruptedSaveTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCases, TheStartResolvesBeforeItLoadsAndTellsOnlyOfATornFile) {
  const StartCase& c = GetParam();
  ResolveTo(c.outcome, c.resolved);
  StartWithFile(c.on_disk);
  EXPECT_THAT(files_.CallNames(), ElementsAre("Resolve", "ReadWhole"));
  EXPECT_EQ(Entries(), c.entries);
  EXPECT_EQ(Panel(), LoadText(static_cast<int>(c.entries.size())));
  std::vector<std::string> expected_boxes;
  if (c.outcome == Outcome::kRecovered) {
    expected_boxes.push_back(Message(kRecoveredText + Backup()));
  }
  if (c.outcome == Outcome::kNotRecovered) {
    expected_boxes.push_back(Message(std::string(kNotRecoveredText) +
                                     "Permission denied. 完整的副本在: " + OldCopy() + " 和 " +
                                     NewCopy()));
  }
  EXPECT_EQ(Boxes(), expected_boxes);
  EXPECT_EQ(Saves(), 0) << "a start writes nothing itself";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, StartCases,
    ::testing::Values(
        StartCase{"NoRecord", kOldBytes, Outcome::kNone, std::nullopt, {"a", "b"}},
        // The record went, the file held the new bytes whole already.
        StartCase{"TidiedNew", kNewBytes, Outcome::kTidied, std::nullopt, {"a", "b", "c"}},
        StartCase{"TidiedOld", kOldBytes, Outcome::kTidied, std::nullopt, {"a", "b"}},
        StartCase{"Recovered", kTornBytes, Outcome::kRecovered, kNewBytes, {"a", "b", "c"}},
        // The torn lines are shown as they are: the user sees what the file holds.
        StartCase{"NotRecovered", kTornBytes, Outcome::kNotRecovered, std::nullopt, {"a", "b"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Where only the former bytes were left whole (a replacement cut short on Windows, its new
// bytes gone), the box names that one copy and no empty second one.
TEST_F(InterruptedSaveTest, AFileNotRecoveredFromOneWholeCopyNamesThatCopyAlone) {
  files_.ResolveNextBy([this](const std::string& /*path*/) {
    platform::InterruptedSave found;
    found.outcome = Outcome::kNotRecovered;
    found.reason = "Access is denied";
    found.old_copy = OldCopy();
    return found;
  });
  StartWithFile("");
  EXPECT_THAT(Boxes(), ElementsAre(Message(std::string(kNotRecoveredText) +
                                           "Access is denied. 完整的副本在: " + OldCopy())));
}

// The paths are the file system's (ANSI); the box shows them in the program's own UTF-8.
TEST_F(InterruptedSaveTest, PathsInTheMessageAreShownInUtf8WhateverTheCodePage) {
#ifndef _WIN32
  support::ScopedLocale gbk(support::kGbkLocale);
  if (!gbk.ok()) GTEST_SKIP() << "no zh_CN.GBK locale here (scripts/install-deps.sh makes it)";
#endif
  if (platform::AnsiCodePage() != 936) GTEST_SKIP() << "the code page is not GBK here";
  const std::string backup_utf8 = hosts_path_ + "-备份";
  files_.ResolveNextBy([&](const std::string&) {
    platform::InterruptedSave found;
    found.outcome = Outcome::kRecovered;
    found.backup = platform::Utf8ToAnsi(backup_utf8);
    return found;
  });
  StartWithFile(kNewBytes);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kRecoveredText + backup_utf8)));
}

TEST_F(InterruptedSaveTest, WithoutAPathNothingIsResolved) {
  shell_.set_system_folder("");
  Start();
  EXPECT_THAT(files_.calls(), IsEmpty());
  EXPECT_THAT(Boxes(), IsEmpty());
}

// A save that follows a start that resolved the record (or found none) resolves nothing itself
// in the form; after a start that could not, it tries again first (the file layer finding no
// record here: the save goes on).
TEST_P(StartCases, ASaveResolvesFirstOnlyWhereTheStartCouldNot) {
  const StartCase& c = GetParam();
  ResolveTo(c.outcome, c.resolved);
  StartWithFile(c.on_disk);
  Boxes();
  files_.ClearCalls();
  Type(form().hostsData, "127.0.0.1 x.test");
  Press(form().ButtonSeQingWangZhiTianJia);
  std::vector<std::string> expected_calls = {"SetArchiveAttribute", "SaveReplacing"};
  if (c.outcome == Outcome::kNotRecovered) expected_calls.insert(expected_calls.begin(), "Resolve");
  EXPECT_EQ(files_.CallNames(), expected_calls);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Entries().back(), "127.0.0.1 x.test");
}

// After a start that could not make a torn file whole (consent refused), the next Add or Delete
// resolves the record first. Made whole, the file is loaded in the list's place and the box tells
// of the recovery and where the bytes before are, not of another program's change; the Add then
// goes into the recovered lines, the Delete deletes nothing. Still torn, the save fails as any save
// that cannot write: nothing written, the change kept in the list.
enum class Action { kAdd, kDelete };

struct RetryCase {
  const char* name;
  Action action;
  Outcome retry;                        // what the save's resolution found
  std::optional<std::string> resolved;  // what it left in the file (none: untouched)
  std::vector<std::string> calls;       // the file system's calls of the action
  std::vector<std::string> entries;     // the list after the action
  std::string file;                     // the file after it
  std::string panel;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class RetryCases : public InterruptedSaveTest, public ::testing::WithParamInterface<RetryCase> {
 protected:
  void SetUp() override {
    ResolveTo(Outcome::kNotRecovered, std::nullopt);
    StartWithFile(kTornBytes);
    Boxes();
    files_.ClearCalls();
  }
};

TEST_P(RetryCases, TheNextAddOrDeleteResolvesFirst) {
  const RetryCase& c = GetParam();
  ResolveTo(c.retry, c.resolved);
  if (c.action == Action::kAdd) {
    Type(form().hostsData, "127.0.0.1 x.test");
    Press(form().ButtonSeQingWangZhiTianJia);
  } else {
    ClickRow(form().ListBoxhosts, 1);
    Press(form().ButtonSeQingWangZhiShanChu);
  }
  EXPECT_EQ(files_.CallNames(), c.calls);
  EXPECT_EQ(Entries(), c.entries);
  EXPECT_EQ(FileBytes(), c.file);
  EXPECT_EQ(Panel(), c.panel);
  std::vector<std::string> expected_boxes;
  if (c.retry == Outcome::kRecovered) {
    expected_boxes.push_back(Message(kRecoveredText + Backup()));
  }
  if (c.retry == Outcome::kNotRecovered) {
    expected_boxes.push_back(
        Error(ErrorBoxText("Cannot create file \"" + hosts_path_ + "\". Permission denied")));
    if (c.action == Action::kAdd) {
      EXPECT_EQ(form().hostsData->Text(), "127.0.0.1 x.test") << "kept for another try";
    }
  }
  EXPECT_EQ(Boxes(), expected_boxes);

  // Once the record is resolved, a save goes straight on; while it is not, it tries again (the
  // file layer here finds no record, and the save goes on).
  files_.ClearCalls();
  Type(form().hostsData, "127.0.0.1 y.test");
  Press(form().ButtonSeQingWangZhiTianJia);
  std::vector<std::string> expected_calls = {"SetArchiveAttribute", "SaveReplacing"};
  if (c.retry == Outcome::kNotRecovered) expected_calls.insert(expected_calls.begin(), "Resolve");
  EXPECT_EQ(files_.CallNames(), expected_calls);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), SavedBytes(Entries()));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RetryCases,
    ::testing::Values(
        RetryCase{"AddRecovered",
                  Action::kAdd,
                  Outcome::kRecovered,
                  kNewBytes,
                  {"Resolve", "ReadWhole", "SetArchiveAttribute", "SaveReplacing"},
                  {"a", "b", "c", "127.0.0.1 x.test"},
                  kNewBytes + "127.0.0.1 x.test\r\n",
                  CountText(4)},
        RetryCase{"DeleteRecovered",
                  Action::kDelete,
                  Outcome::kRecovered,
                  kNewBytes,
                  {"Resolve", "ReadWhole"},
                  {"a", "b", "c"},
                  kNewBytes,
                  CountText(3)},
        RetryCase{"AddRefusedAgain",
                  Action::kAdd,
                  Outcome::kNotRecovered,
                  std::nullopt,
                  {"Resolve"},
                  {"a", "b", "127.0.0.1 x.test"},
                  kTornBytes,
                  LoadText(2)},
        RetryCase{"DeleteRefusedAgain",
                  Action::kDelete,
                  Outcome::kNotRecovered,
                  std::nullopt,
                  {"Resolve"},
                  {"a"},
                  kTornBytes,
                  LoadText(2)},
        // Resolved meanwhile by someone else (the file holds one side whole): a save as any.
        RetryCase{"AddTidied",
                  Action::kAdd,
                  Outcome::kTidied,
                  std::nullopt,
                  {"Resolve", "SetArchiveAttribute", "SaveReplacing"},
                  {"a", "b", "127.0.0.1 x.test"},
                  "a\r\nb\r\n127.0.0.1 x.test\r\n",
                  CountText(3)},
        RetryCase{"DeleteNoRecord",
                  Action::kDelete,
                  Outcome::kNone,
                  std::nullopt,
                  {"Resolve", "SetArchiveAttribute", "SaveReplacing"},
                  {"a"},
                  "a\r\n",
                  CountText(1)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

#ifdef _WIN32
// The real file layer over what a replacement cut short between its two renames leaves: no hosts
// file, the bytes before under the temporary's ".old" name, the flushed temporary beside them.
// The start finishes that save, tells of it, and the list holds its lines; an Add goes into them.
TEST_F(InterruptedSaveTest, AReplacementCutShortIsFinishedAtTheStart) {
  const std::string temp = hosts_folder_ + "\\.hosts.lindavar-k3x9qa";
  support::WriteFileBytes(temp, kNewBytes);
  support::WriteFileBytes(temp + ".old", kOldBytes);
  Start();
  std::string backup;
  for (const std::string& name : HostsFolderNames()) {
    if (name.starts_with("hosts.lindavar-backup-")) backup = hosts_folder_ + "\\" + name;
  }
  ASSERT_FALSE(backup.empty());
  EXPECT_THAT(Boxes(), ElementsAre(Message(kRecoveredText + backup)));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(support::ReadFileBytes(backup), kOldBytes);
  EXPECT_EQ(FileBytes(), kNewBytes);

  Type(form().hostsData, "127.0.0.1 x.test");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kNewBytes + "127.0.0.1 x.test\r\n");
}
#endif

}  // namespace
}  // namespace lindavar::apptest
