// Adding a typed entry and deleting the selected ones, as the user does it: the message shown,
// the entry list, the hosts file's bytes, the count panel and the edit box afterwards.
#include <gtest/gtest.h>

#include <optional>

#include "FormDriver.h"
#include "platform/Platform.h"
#include "support/ScopedLocale.h"
#include "support/SystemErrors.h"
#include "vcl/Idle.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests here write a hosts file, type into hostsData or select rows, press Add or Delete, and
// compare what the user and the disk end up with. A save that succeeds turns the panel from
// LoadText into CountText, so LoadText after a press means that no save was completed. Boxes()
// forgets what it returns, so each check of it covers just the presses since the previous one. The
// files end their lines in CR LF unless a test is about line ends, since the fixture starts the
// form with keep_file_line_end_ off.
constexpr const char* kStartFile = "127.0.0.1 localhost\r\n127.0.0.1 a.com # ads\r\n";

struct AddCase {
  const char* name;
  std::string typed;
  std::optional<std::string> message;  // none: the text is added
  std::string added;                   // the new last entry, when added
  // Holds text just for SampleEntry: that refusal leaves the typed text in place, while a
  // duplicate empties the box as a successful add does.
  std::string edit_after;              // hostsData afterwards
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddCase; without it a failure would print the struct's raw bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

// FormTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in Test a second time.
class AddOutcomes : public FormTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddOutcomes, ShowsTheMessageOrAppendsTheNormalisedTextAndSaves) {
  const AddCase& c = GetParam();
  StartWithFile(kStartFile);
  const std::vector<std::string> before = Entries();
  Type(form().hostsData, c.typed);
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(form().hostsData->Text(), c.edit_after);
  if (c.message) {
    EXPECT_THAT(Boxes(), ElementsAre(Message(*c.message)));
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(FileBytes(), kStartFile);
    // A refused text must not renew the panel, which still shows the load message for the two
    // lines of kStartFile.
    EXPECT_EQ(Panel(), LoadText(2));
  } else {
    EXPECT_THAT(Boxes(), IsEmpty());
    std::vector<std::string> after = before;
    after.push_back(c.added);
    EXPECT_EQ(Entries(), after);
    // The old bytes must stay as an untouched prefix, with one more line after them, even when the
    // added entry is empty.
    EXPECT_EQ(FileBytes(), std::string(kStartFile) + c.added + "\r\n");
    EXPECT_EQ(Panel(), CountText(3));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddOutcomes,
    ::testing::Values(
        AddCase{"Empty", "", kAskForAddress, "", ""},
        AddCase{"SampleEntry", "127.0.0.1 www.***.com", kSampleIsExample, "",
                "127.0.0.1 www.***.com"},
        AddCase{"DuplicateInOtherCase", "127.0.0.1 LOCALHOST", kAlreadyThere, "", ""},
        AddCase{"DuplicateAfterNormalising", "http://127.0.0.1 localhost/", kAlreadyThere, "", ""},
        AddCase{"New", "127.0.0.1 b.com", std::nullopt, "127.0.0.1 b.com", ""},
        AddCase{"SpacesOnlyAreNotEmpty", "   ", std::nullopt, "   ", ""},
        AddCase{"ComparesWholeLines", "127.0.0.1 a.com", std::nullopt, "127.0.0.1 a.com", ""},
        AddCase{"PathJoinedAndTrailingSlashDropped", "127.0.0.1 http://www.b.com/path/to/",
                std::nullopt, "127.0.0.1 www.b.compathto", ""},
        AddCase{"CapitalPrefixLosesOnlyItsSlashes", "HTTP://b.com", std::nullopt, "HTTP:b.com", ""},
        AddCase{"SecurePrefixLosesOnlyItsSlashes", "https://b.com", std::nullopt, "https:b.com",
                ""},
        AddCase{"JoinedPrefixIsNotSearchedAgain", "hthttp://tp://b.com", std::nullopt, "http:b.com",
                ""},
        AddCase{"PrefixAloneLeavesAnEmptyEntry", "http://", std::nullopt, "", ""},
        AddCase{"SlashesAloneLeaveAnEmptyEntry", "///", std::nullopt, "", ""},
        AddCase{"SampleWithPrefixIsAdded", "http://127.0.0.1 www.***.com", std::nullopt,
                "127.0.0.1 www.***.com", ""},
        AddCase{"SampleWithLeadingSpaceIsAdded", " 127.0.0.1 www.***.com", std::nullopt,
                " 127.0.0.1 www.***.com", ""},
        AddCase{"SampleInCapitalsIsAdded", "127.0.0.1 WWW.***.COM", std::nullopt,
                "127.0.0.1 WWW.***.COM", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FormTest, TheDuplicateMessageShowsWhileTheNormalisedTextIsInTheBox) {
  StartWithFile(kStartFile);
  std::string shown_with;
  // A front end would show the box now; the edit box then holds the normalised text.
  struct Spy : WidgetSet {
    std::string* seen;
    void AttachForm(TForm&) override {}
    // Reads the box while the message is up; once Press returns, the duplicate has been cleared
    // and the normalised text can no longer be seen.
    void ShowMessage(const std::string&) override { *seen = Form1->hostsData->Text(); }
    void ShowErrorBox(const std::string&) override {}
    int Run(TForm&) override { return 0; }
  } spy;
  spy.seen = &shown_with;
  Application().SetWidgetSet(&spy);
  Type(form().hostsData, "http://127.0.0.1 LOCALHOST/");
  Press(form().ButtonSeQingWangZhiTianJia);
  // The spy is a local, so it is taken out before the function ends and Application is left with a
  // dangling pointer.
  Application().SetWidgetSet(nullptr);
  EXPECT_EQ(shown_with, "127.0.0.1 LOCALHOST");
  EXPECT_EQ(form().hostsData->Text(), "");
}

// Load leaves the duplicate test's index to the idle time; built there (or not yet), Add finds
// a duplicate in another case and takes a new entry.
TEST_F(FormTest, LoadBuildsTheDuplicateIndexInIdleTime) {
  // Each pass writes the file again and makes a new form, so the entry added in the first pass is
  // not there in the second.
  for (const bool idle_first : {true, false}) {
    SCOPED_TRACE(idle_first);
    StartWithFile(kStartFile);
    // Load itself must have queued the work; otherwise both passes would take the same path and
    // the test would prove nothing.
    EXPECT_FALSE(Idle().Empty());
    if (idle_first) {
      // Runs slices until one returns false, so that Add meets a finished index in this pass and
      // an unfinished one in the other.
      while (Idle().RunSlice()) {
      }
    }
    // Differs from the second line only in case. The comment "# ads" has to be typed too, because
    // whole lines are compared.
    Type(form().hostsData, "127.0.0.1 A.COM # ADS");
    Press(form().ButtonSeQingWangZhiTianJia);
    EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere)));
    Application().ClearRecordedBoxes();
    Type(form().hostsData, "127.0.0.1 b.com");
    Press(form().ButtonSeQingWangZhiTianJia);
    EXPECT_THAT(Boxes(), IsEmpty());
    EXPECT_EQ(FileBytes(), std::string(kStartFile) + "127.0.0.1 b.com\r\n");
  }
  form_.reset();  // a form closed before its index was built takes its work off the queue
  EXPECT_TRUE(Idle().Empty());
}

TEST_F(FormTest, AddToAnEmptyListMakesTheOnlyEntryAndAnEmptyTextCanBeAddedOnce) {
  StartWithFile("");
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(Panel(), CountText(1));
  // "/" normalises to an empty text and is added as an empty entry; "//" below normalises to the
  // same text and is therefore a duplicate.
  Type(form().hostsData, "/");
  Press(form().ButtonSeQingWangZhiTianJia);
  Type(form().hostsData, "//");
  Press(form().ButtonSeQingWangZhiTianJia);
  // Covers all three presses: the first two showed nothing, the third showed the only box.
  EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere)));
  EXPECT_THAT(Entries(), ElementsAre("127.0.0.1 a.com", ""));
  // The first CR LF ends the address line, the second is the empty entry.
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.com\r\n\r\n");
  EXPECT_EQ(Panel(), CountText(2));
}

TEST_F(FormTest, AddKeepsTheSelectionOfTheEntryList) {
  StartWithFile("a\r\nb\r\n");
  ClickRow(form().ListBoxhosts, 1);
  Type(form().hostsData, "c");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_FALSE(form().ListBoxhosts->Selected(0));
  EXPECT_TRUE(form().ListBoxhosts->Selected(1));
  // Row 2 is the new entry: it must neither be selected itself nor take the selection from row 1.
  EXPECT_FALSE(form().ListBoxhosts->Selected(2));
}

TEST_F(FormTest, AnEntryTheListRefusesIsNotWritten) {
  StartWithFile("a\r\n");
  // The list already holds one entry, so the limit makes the next insert fail.
  form().Entries().SetCapacityLimit(1);
  Type(form().hostsData, "http://b");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Error("Unable to insert a line.")));
  EXPECT_THAT(Entries(), ElementsAre("a"));
  // The entry goes into the list before the file is saved, so a refused insert must stop Add
  // before the save.
  EXPECT_EQ(Saves(), 0);
  EXPECT_EQ(Panel(), LoadText(1));
  // The normalised text was put back into the box before the insert failed, and the step that
  // empties the box was not reached.
  EXPECT_EQ(form().hostsData->Text(), "b");
}

// --- Delete ---

constexpr const char* kFiveLines = "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n";

TEST_F(FormTest, DeleteWithNoneSelectedRewritesTheFileUnchanged) {
  StartWithFile("l0\nl1\n");
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(Entries(), ElementsAre("l0", "l1"));
  EXPECT_EQ(Saves(), 1);
  // The entries stay the same but the line ends do not: the LF file is saved with CR LF.
  EXPECT_EQ(FileBytes(), "l0\r\nl1\r\n");
  EXPECT_EQ(Panel(), CountText(2));
}

TEST_F(FormTest, DeleteRemovesExactlyTheSeparatelySelectedEntries) {
  StartWithFile(kFiveLines);
  // Separate rows show whether the delete allows for rows moving up: once row 0 is gone, index 2
  // holds l3, so using the old indexes from the front would remove the wrong entry.
  SelectRows(form().ListBoxhosts, {0, 2, 4});
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(Entries(), ElementsAre("l1", "l3"));
  EXPECT_EQ(FileBytes(), "l1\r\nl3\r\n");
  EXPECT_EQ(Panel(), CountText(2));
  EXPECT_EQ(form().ListBoxhosts->SelCount(), 0u);
}

TEST_F(FormTest, DeleteTakesAShiftRangeAndACtrlToggle) {
  StartWithFile(kFiveLines);
  ClickRow(form().ListBoxhosts, 1);
  // The plain click on row 1 is the anchor, so this selects rows 1 to 3; the Ctrl click then
  // leaves 1 and 3.
  ClickRow(form().ListBoxhosts, 3, /*shift=*/true);
  ClickRow(form().ListBoxhosts, 2, false, /*ctrl=*/true);  // takes 2 out of the range again
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Entries(), ElementsAre("l0", "l2", "l4"));
  EXPECT_EQ(FileBytes(), "l0\r\nl2\r\nl4\r\n");
}

TEST_F(FormTest, DeletingEveryEntryLeavesAnEmptyFileAndThenThereIsNothingToDelete) {
  StartWithFile(kFiveLines);
  ClickRow(form().ListBoxhosts, 0);
  ClickRow(form().ListBoxhosts, 4, /*shift=*/true);
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(Entries(), IsEmpty());
  // An empty list is saved as no bytes at all, not as one blank line.
  EXPECT_EQ(FileBytes(), "");
  EXPECT_EQ(Panel(), CountText(0));

  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kNothingToDelete)));
  // Counts both presses: the first saved, the second was refused before reaching the file system.
  EXPECT_EQ(Saves(), 1);
  EXPECT_EQ(Panel(), CountText(0));
}

TEST_F(FormTest, BlankLinesAreEntriesThatCanBeDeleted) {
  StartWithFile("\r\n\r\n");
  EXPECT_THAT(Entries(), ElementsAre("", ""));
  ClickRow(form().ListBoxhosts, 1);
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "\r\n");
}

TEST_F(FormTest, AFailedDeleteKeepsTheEntriesGoneAndTheOldCount) {
  StartWithFile(kFiveLines);
  SelectRows(form().ListBoxhosts, {1, 3});
  // Has to be set after the start and just before the press, so that the failure falls on the save
  // made by Delete.
  files_.FailNextWrite(support::DiskFullCode());
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), ElementsAre(Error("Stream write error.")));
  // The rows are removed before the save and are not put back when it fails, so the list and the
  // file now differ: three entries shown, five lines on disk.
  EXPECT_THAT(Entries(), ElementsAre("l0", "l2", "l4"));
  EXPECT_EQ(FileBytes(), kFiveLines);
  EXPECT_EQ(Panel(), LoadText(5));
}

TEST_F(FormTest, AChineseEntryGoesToTheFileAsTheCodePagesBytesAndIsFoundAgain) {
  StartWithFile("127.0.0.1 a.com\r\n");
  // The literal is UTF-8, while the form and the file hold bytes of the code page, so the text is
  // converted before it is typed or compared.
  const std::string entry = platform::Utf8ToAnsi("127.0.0.1 www.中文网站.com # 屏蔽");
  Type(form().hostsData, entry);
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.com\r\n" + entry + "\r\n");
  Type(form().EditSearch, platform::Utf8ToAnsi("中文"));
  Press(form().ButtonSearch);
  EXPECT_THAT(Rows(), ElementsAre(entry));
  // Numbers count from 0, so "1" is the second entry.
  EXPECT_THAT(Numbers(), ElementsAre("1"));
}

#ifndef _WIN32
// On POSIX the program takes its code page from the locale: under GBK it adds, refuses a
// duplicate and searches by GBK's rules (its double-byte capitals, a trail byte never folded).
TEST_F(FormTest, UnderAGbkLocaleEntriesAreGbkBytesFoldedByGbksRules) {
  support::ScopedLocale gbk(support::kGbkLocale);
  if (!gbk.ok()) GTEST_SKIP() << "no zh_CN.GBK locale here (scripts/install-deps.sh makes it)";
  // The fixture's constructor filled code_page_ under the former locale, and StartWithFile hands
  // this member to the form, so it must be replaced before the start.
  code_page_ = platform::AnsiCodePage();  // read after the locale is set, as the program does
  // The byte literals below hold for this code page only, so the test stops here under another
  // one.
  ASSERT_EQ(code_page_, 936u);
  const std::string trail_a = "127.0.0.1 \x81\x41.test";  // U+4E04, its trail byte an 'A'
  StartWithFile(trail_a + "\r\n");
  const std::string entry = platform::Utf8ToAnsi("127.0.0.1 ＡＢ中.test");
  // Pins the conversion: two bytes for each of the three wide characters, so the checks below
  // really run on GBK text.
  ASSERT_EQ(entry, "127.0.0.1 \xA3\xC1\xA3\xC2\xD6\xD0.test");
  Type(form().hostsData, entry);
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), trail_a + "\r\n" + entry + "\r\n");
  // The same entry with full-width small letters is already there.
  Type(form().hostsData, platform::Utf8ToAnsi("127.0.0.1 ａｂ中.TEST"));
  // The full-width pair differs from the entry in its trail bytes, and ".TEST" in plain ASCII
  // case; both must fold for the box to appear.
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere)));
  Type(form().EditSearch, platform::Utf8ToAnsi("ａｂ"));
  Press(form().ButtonSearch);
  EXPECT_THAT(Rows(), ElementsAre(entry));
  // U+4E64's trail byte is an 'a': another character, not U+4E04 in small letters.
  Type(form().EditSearch, "\x81\x61");
  // Folding byte by byte would turn the trail byte 0x41 of the first entry into 0x61 and find it
  // here; folding by character finds nothing.
  Press(form().ButtonSearch);
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_THAT(Boxes(), IsEmpty());
}
#endif

}  // namespace
}  // namespace lindavar::apptest
