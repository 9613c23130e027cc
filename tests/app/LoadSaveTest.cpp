// Start, Load and Save through the form: what the entry list, the count panel and the hosts file
// hold after start and after each save, and that a failed or refused save keeps the file's bytes.
#include <gtest/gtest.h>

#include "FormDriver.h"
#include "platform/Platform.h"
#include "support/SystemErrors.h"
#include "vcl/SysUtils.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using LoadSaveTest = FormTest;

// Follows the start from the shell's folder to the file's path, the entries and the panel.
TEST_F(LoadSaveTest, StartFindsTheHostsFileInTheSystemFolderAndLoadsIt) {
  StartWithFile("127.0.0.1 localhost\r\n# comment\r\n");
  EXPECT_EQ(Application().Title(), "Lindavar");
  // The exact list also proves that the folder is asked for once.
  EXPECT_THAT(shell_.asked_folders(), ElementsAre(platform::kCsidlSystem));
  EXPECT_EQ(form().HostsPath, hosts_path_);
  EXPECT_THAT(Entries(), ElementsAre("127.0.0.1 localhost", "# comment"));
  // LoadText is the panel's wording after a load, CountText the one after a save; the tests use
  // the difference to tell which of the two last reached the panel.
  EXPECT_EQ(Panel(), LoadText(2));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Saves(), 0);  // nothing is written at start
}

struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> entries;
  // Differs from bytes where a line end is not CR LF or the last line has none.
  std::string saved;  // what the first save writes
};
// GoogleTest finds this by its name and prints the case's short name in place of raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadCases : public FormTest, public ::testing::WithParamInterface<LoadCase> {};

// Each file is loaded, then saved unchanged by a Delete with no entry selected.
TEST_P(LoadCases, LoadsTheEntriesAndSavesThemBackWithCrLf) {
  const LoadCase& c = GetParam();
  StartWithFile(c.bytes);
  EXPECT_EQ(Entries(), c.entries);
  EXPECT_EQ(Panel(), LoadText(static_cast<int>(c.entries.size())));
  // With nothing selected Delete removes no entry but still saves, which gives a plain load and
  // save without touching the list.
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), c.saved);
  EXPECT_EQ(Panel(), CountText(static_cast<int>(c.entries.size())));
}

// The line ends are read from left to right: CR LF together is one, a CR or LF alone is one. So
// "a\n\rb" ends "a" at the LF and an empty entry at the CR, giving three entries. An end at the
// close of the file opens no further entry. The byte order mark stays part of the first entry; its
// literals are split because a hex escape would otherwise swallow the following "a" as another
// digit.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadCases,
    ::testing::Values(LoadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
                      LoadCase{"LfOnly", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
                      LoadCase{"LoneCr", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
                      LoadCase{"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      LoadCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      LoadCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
                      LoadCase{"TwoLineEndsAtTheEnd", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
                      LoadCase{"OnlyCrLf", "\r\n", {""}, "\r\n"},
                      LoadCase{"Utf8ByteOrderMark",
                               "\xEF\xBB\xBF"
                               "a\r\nb\r\n",
                               {"\xEF\xBB\xBF"
                                "a",
                                "b"},
                               "\xEF\xBB\xBF"
                               "a\r\nb\r\n"},
                      LoadCase{"TabsAndSpacesStay",
                               " \t127.0.0.1\t a.com  \r\n",
                               {" \t127.0.0.1\t a.com  "},
                               " \t127.0.0.1\t a.com  \r\n"},
                      // Bytes that are no valid character of the code page go back unchanged too.
                      LoadCase{"HighBytes",
                               "\x81\r\n\xFF\xFE\x80 x\x81\r\n",
                               {"\x81", "\xFF\xFE\x80 x\x81"},
                               "\x81\r\n\xFF\xFE\x80 x\x81\r\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// An empty file counts as loaded and shows a count of 0, unlike a missing one, which leaves the
// panel blank.
TEST_F(LoadSaveTest, AnEmptyFileShowsTheLoadTextWithNoughtAndSavesNoBytes) {
  StartWithFile("");
  EXPECT_THAT(Entries(), IsEmpty());
  // Spelled out in full here, so the wording is pinned independently of the LoadText helper.
  EXPECT_EQ(Panel(), "Hosts文件大约有0条数据 【WinVista/Win7 下用户请以管理员身份运行.】");
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  Press(form().ButtonSeQingWangZhiShanChu);  // none selected: saved again
  // Only now is the entry selected; the Delete before this had nothing to remove and saved the one
  // entry again.
  ClickRow(form().ListBoxhosts, 0);
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  // An empty list gives a file of no bytes, not a single line end.
  EXPECT_EQ(FileBytes(), "");
  EXPECT_EQ(Panel(), CountText(0));
}

TEST_F(LoadSaveTest, AMissingFileLeavesThePanelEmptyAndTheFirstAddCreatesIt) {
  StartWithoutFile();
  EXPECT_THAT(Entries(), IsEmpty());
  EXPECT_EQ(Panel(), "");
  EXPECT_THAT(Boxes(), IsEmpty());
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.com\r\n");
  EXPECT_EQ(Panel(), CountText(1));
  // No backup stands beside the new file, since there were no former contents to keep.
  EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts"));
}

TEST_F(LoadSaveTest, EachSaveWritesTheWholeListAndLeavesNoTemporaryBehind) {
  StartWithFile("# one\n");
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  Type(form().hostsData, "127.0.0.1 b.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  // The line that was read with LF is written with CR LF as well: a save writes all entries anew
  // instead of appending to the file.
  EXPECT_EQ(FileBytes(), "# one\r\n127.0.0.1 a.com\r\n127.0.0.1 b.com\r\n");
  EXPECT_EQ(Saves(), 2);
  // Beside it only the run's backup, made by the first save: the file as it was found.
  const std::vector<std::string> names = HostsFolderNames();
  // Two saves leave one backup. The assertion stops the test on a mismatch because names[1] is
  // read next.
  ASSERT_THAT(names, ElementsAre("hosts", StartsWith("hosts.lindavar-backup-")));
  // The backup still has the LF of the file as found, so it was taken before the first save
  // changed anything.
  EXPECT_EQ(support::ReadFileBytes(hosts_folder_ + support::kPathSeparator + names[1]), "# one\n");
}

// --- Files that Load cannot take in whole: Save must not write over them ---

std::string NotReadWhole(const std::string& path) {
  // Paths are kept in the ANSI code page while messages are UTF-8, so the path is converted before
  // it is joined to the text.
  return "Hosts文件 \"" + platform::AnsiToUtf8(path) +
         "\" 没有被完整读取, 为了不丢失其中未读取的内容, 程序不会覆盖它.";
}

TEST_F(LoadSaveTest, AUtf16FileStopsAtItsFirstNulAndIsNeverOverwritten) {
  // The length has to be given, as a string built from the pointer alone would end at the first
  // NUL: 2 bytes for the mark, 6 for the digits, 4 for the line end and 2 for "#" make 14. The
  // literals are split so that "\0" and a following digit are not read as one octal escape.
  const std::string utf16(
      "\xFF\xFE"
      "1\0"
      "2\0"
      "7\0"
      "\r\0\n\0"
      "#\0",
      14);
  StartWithFile(utf16);
  // The reading ends at the first NUL; nothing is shown for it.
  EXPECT_THAT(Entries(), ElementsAre("\xFF\xFE"
                                     "1"));
  // A reading cut short still shows its count; the refusal comes only when something is to be
  // saved.
  EXPECT_EQ(Panel(), LoadText(1));
  EXPECT_THAT(Boxes(), IsEmpty());

  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  // Boxes() gives what was shown since it was last asked, so the same single error can be expected
  // again after the Delete below.
  EXPECT_THAT(Boxes(), ElementsAre(Error(NotReadWhole(hosts_path_))));
  EXPECT_EQ(FileBytes(), utf16);
  // As after any failed save: the entry is in the list, the panel and the edit box as they were.
  EXPECT_THAT(Entries(), ElementsAre("\xFF\xFE"
                                     "1",
                                     "127.0.0.1 a.com"));
  EXPECT_EQ(Panel(), LoadText(1));
  EXPECT_EQ(form().hostsData->Text(), "127.0.0.1 a.com");

  ClickRow(form().ListBoxhosts, 0);
  // Here a row is selected, so the list does change before the save is refused; the file must stay
  // as it was all the same.
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), ElementsAre(Error(NotReadWhole(hosts_path_))));
  EXPECT_EQ(FileBytes(), utf16);
  // Covers both attempts: a refused save does not count as one.
  EXPECT_EQ(Saves(), 0);
}

TEST_F(LoadSaveTest, ANulInTheMiddleKeepsTheEntriesBeforeItAndTheFileUntouched) {
  // The length of 11 includes the NUL after "b"; without it the string would stop there and the
  // case would be lost.
  const std::string bytes("a\r\nb\0c\r\nd\r\n", 11);
  StartWithFile(bytes);
  // The line holding the NUL is kept up to it, so "b" is an entry, while "c" and the later "d" are
  // not.
  EXPECT_THAT(Entries(), ElementsAre("a", "b"));
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), ElementsAre(Error(NotReadWhole(hosts_path_))));
  EXPECT_EQ(FileBytes(), bytes);
  // The refusal is the program's own error, raised out of Save itself to whoever fired it.
  try {
    // Click is called directly instead of through Press, so the exception arrives here rather than
    // ending in an error box.
    form().ButtonSeQingWangZhiBaoCun->Click();
    // Reached only when nothing was thrown; without it a save that went through would pass
    // unnoticed.
    ADD_FAILURE() << "Save wrote over a file not read whole";
  } catch (const EIncompleteLoad& error) {
    EXPECT_EQ(error.Message(), NotReadWhole(hosts_path_));
  }
  EXPECT_EQ(FileBytes(), bytes);
}

struct UnreadCase {
  const char* name;
  // The step of the file access that is made to fail while the form loads.
  platform::FileStep step;
};
void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class UnreadFiles : public FormTest, public ::testing::WithParamInterface<UnreadCase> {};

// To the user the start looks the same as with a missing file, but the form remembers the
// difference: a missing file may be created by the first Add, an unread one may not be replaced.
TEST_P(UnreadFiles, AFileThatCouldNotBeReadIsNeitherShownNorOverwritten) {
  // Set before the form starts, because the load happens during the start.
  files_.FailStep(GetParam().step, support::AccessDeniedCode());
  StartWithFile("127.0.0.1 a.com\r\n");
  // Shows that the prepared failure was used up by the load; otherwise it would strike at a later
  // step and the test would prove something else.
  EXPECT_EQ(files_.PendingScript(), 0);
  EXPECT_EQ(Panel(), "");
  EXPECT_THAT(Boxes(), IsEmpty());
  Type(form().hostsData, "127.0.0.1 b.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Error(NotReadWhole(hosts_path_))));
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.com\r\n");
  EXPECT_EQ(Panel(), "");
  EXPECT_EQ(form().hostsData->Text(), "127.0.0.1 b.com");
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadFiles,
                         ::testing::Values(UnreadCase{"OpenRefused",
                                                      platform::FileStep::kOpenForRead},
                                           UnreadCase{"ReadFailed", platform::FileStep::kRead}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LoadSaveTest, AListThatRefusesALineLeavesTheFileUnwritable) {
  StartWithFile("a\r\nb\r\nc\r\n");
  // The limit is set after a full first load, so the second load meets it at the third line.
  form().Entries().SetCapacityLimit(2);
  Press(form().ButtonJiaZai);  // Load again: the list takes two of the three lines
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_THAT(Entries(), ElementsAre("a", "b"));
  EXPECT_EQ(Panel(), LoadText(3));  // from the first Load: a failed one shows nothing
  // Lifted again so that the refusal below can come only from the incomplete load, not from a list
  // that is still full.
  form().Entries().SetCapacityLimit(100);
  // Saving now would write "a" and "b" and lose "c".
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), ElementsAre(Error(NotReadWhole(hosts_path_))));
  EXPECT_EQ(FileBytes(), "a\r\nb\r\nc\r\n");
}

TEST_F(LoadSaveTest, AHostsPathThatIsAFolderIsNotLoadedAndNotReplaced) {
  // The folder is there before the start, so the load fails on it and the later save is refused as
  // for an unread file. In the test further down it appears after the start, and the save gets as
  // far as a create error.
  support::MakeDirectory(hosts_path_);
  Start();
  EXPECT_EQ(Panel(), "");
  EXPECT_THAT(Boxes(), IsEmpty());
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Error(NotReadWhole(hosts_path_))));
  EXPECT_TRUE(support::IsDirectory(hosts_path_));
}

// --- Save's own failures ---

// What the default error box shows when the file cannot be created.
std::string CannotCreate(const std::string& path, unsigned long code) {
  return ErrorBoxText("Cannot create file \"" + platform::AnsiToUtf8(path) + "\". " +
                      platform::SystemErrorText(code));
}

// After a failed save: the error box, the file's former bytes, no temporary, the entry in the
// list, the old count, and the normalised text still in the edit box.
TEST_F(LoadSaveTest, AFolderThatDoesNotExistGivesTheCreateErrorAndWritesNothing) {
  // Must precede the start, which is when the form asks for the folder and fixes its path.
  shell_.set_system_folder(tmp_.File("missing"));
  StartWithoutFile();
  EXPECT_EQ(form().HostsPath, tmp_.File("missing") + shell_.HostsPathInSystemFolder());
  EXPECT_EQ(Panel(), "");
  Type(form().hostsData, "http://a.com/");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(),
              ElementsAre(Error(CannotCreate(form().HostsPath, support::PathNotFoundCode()))));
  // A save does not create missing folders on the way to the file.
  EXPECT_FALSE(support::PathExists(tmp_.File("missing")));
  EXPECT_THAT(Entries(), ElementsAre("a.com"));
  EXPECT_EQ(Panel(), "");
  // The typed address was reduced to "a.com" before the save, and the box keeps that form after
  // the failure.
  EXPECT_EQ(form().hostsData->Text(), "a.com");
}

TEST_F(LoadSaveTest, AFolderThatAppearsAtTheHostsPathCannotBeWrittenOver) {
  StartWithoutFile();
  support::MakeDirectory(hosts_path_);
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  // Taken once into a variable, because a second call would no longer return the same box.
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Only the beginning is compared; the system's reason that follows is left open, apart from the
  // closing full stop.
  EXPECT_EQ(boxes[0].rfind(
                Error("Cannot create file \"" + platform::AnsiToUtf8(hosts_path_) + "\". "), 0),
            0u)
      << boxes[0];
  EXPECT_EQ(boxes[0].back(), '.');
  EXPECT_TRUE(support::IsDirectory(hosts_path_));
  EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts"));
}

struct SaveFault {
  const char* name;
  platform::FileStep step;
  // Decides both the error code fed to the step and the message expected from it.
  bool create_error;  // "Cannot create file ..." rather than "Stream write error"
};
void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.name; }

class SaveFaults : public FormTest, public ::testing::WithParamInterface<SaveFault> {};

// Takes one failure through its whole course: the refused save, a repeated entry, and the next
// save that succeeds.
TEST_P(SaveFaults, AFailedSaveKeepsTheFileAndTheCountAndShowsTheError) {
  const SaveFault& fault = GetParam();
  StartWithFile("# hosts\n127.0.0.1 a.com\n");
  // Prepared after the start, so the load is not affected and the first save meets the failure.
  files_.FailStep(fault.step,
                  fault.create_error ? support::AccessDeniedCode() : support::DiskFullCode());
  // The scheme and the slashes are dropped on Add, which turns this into "b.comx".
  Type(form().hostsData, "http://b.com/x");
  Press(form().ButtonSeQingWangZhiTianJia);
  // The step was really reached and failed; a leftover here would mean that the save never came to
  // it.
  EXPECT_EQ(files_.PendingScript(), 0);
  EXPECT_THAT(
      Boxes(),
      ElementsAre(Error(fault.create_error ? CannotCreate(hosts_path_, support::AccessDeniedCode())
                                           : "Stream write error.")));
  EXPECT_EQ(FileBytes(), "# hosts\n127.0.0.1 a.com\n");
  // Neither a temporary file nor a backup is left after a failed save.
  EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts"));
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 a.com", "b.comx"));
  // The panel still tells of the two loaded entries although the list now has three: it changes
  // only after a save that succeeds.
  EXPECT_EQ(Panel(), LoadText(2));
  EXPECT_EQ(form().hostsData->Text(), "b.comx");

  // The entry is in the list now, so typing it again finds it there.
  Type(form().hostsData, "b.comx");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere)));
  // A repeated entry clears the box, whereas the failed save above left its text there.
  EXPECT_EQ(form().hostsData->Text(), "");

  // The next save that succeeds writes the list as it stands.
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  // The entry from the failed save is written now, together with the older lines, whose LF becomes
  // CR LF.
  EXPECT_EQ(FileBytes(), "# hosts\r\n127.0.0.1 a.com\r\nb.comx\r\n");
  EXPECT_EQ(Panel(), CountText(3));
}

// Creating the temporary file is the only step with an error text of its own; a failure in any of
// the four later ones shows the stream error.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFaults,
    ::testing::Values(SaveFault{"CreateRefused", platform::FileStep::kCreateTemporary, true},
                      SaveFault{"WriteFails", platform::FileStep::kWrite, false},
                      SaveFault{"FlushFails", platform::FileStep::kFlush, false},
                      SaveFault{"CloseFails", platform::FileStep::kClose, false},
                      SaveFault{"ReplaceFails", platform::FileStep::kReplace, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LoadSaveTest, SaveSetsTheArchiveAttributeBeforeItWrites) {
  StartWithFile("a\r\n");
  // Drops the calls made during the start, so the list below holds those of the save alone.
  files_.ClearCalls();
  Press(form().ButtonSeQingWangZhiShanChu);
  // The matcher checks the order as well as the names, and that the save makes no further call.
  EXPECT_THAT(files_.CallNames(), ElementsAre("SetArchiveAttribute", "SaveReplacing"));
  EXPECT_EQ(files_.calls().at(0).path, hosts_path_);
  EXPECT_EQ(files_.calls().at(1).path, hosts_path_);
}

// --- Start when the shell fails ---

TEST_F(LoadSaveTest, WithoutASystemFolderNothingIsReadAndNothingWritten) {
  shell_.set_system_folder("");
  Start();
  EXPECT_EQ(form().HostsPath, "");
  EXPECT_EQ(Panel(), "");
  EXPECT_THAT(Boxes(), IsEmpty());
  Type(form().hostsData, "127.0.0.1 a.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Only the kind of box is fixed here, not the wording of the error.
  EXPECT_EQ(boxes[0].rfind("error: ", 0), 0u);
  EXPECT_EQ(Saves(), 0);
  // With an empty path the form asks the file system for nothing at all, neither at the start nor
  // on Add.
  EXPECT_THAT(files_.calls(), IsEmpty());
}

// A shell whose folder query throws, which makes the creation of the form fail partway.
class ThrowingShell : public support::RecordingShell {
 public:
  using RecordingShell::RecordingShell;
  std::string SpecialFolderPath(int) override { throw EConvertError("no shell today"); }
};

// Uses no fixture, since the form is built here with a shell of its own; the test must therefore
// clean up the globals itself.
TEST(FormCreateTest, AnErrorLeavingFormCreateIsShownAndTheFormStillStarts) {
  support::ScriptedFileSystem files;
  ThrowingShell shell("", "/hosts");
  // The boxes are recorded in the one Application object, so those of earlier tests have to go
  // before they are counted.
  Application().ClearRecordedBoxes();
  std::unique_ptr<TForm1> form = CreateForm1(FormServices{files, shell, 65001});
  ASSERT_NE(form, nullptr);
  // The global pointer is set although the start raised an error.
  EXPECT_EQ(Form1, form.get());
  ASSERT_EQ(Application().RecordedBoxes().size(), 1u);
  // The box adds the full stop: the exception's own text has none.
  EXPECT_EQ(Application().RecordedBoxes()[0].text, "no shell today.");
  EXPECT_EQ(Application().RecordedBoxes()[0].kind, ShownBox::Kind::kError);
  EXPECT_EQ(form->StatusBar1->Panels().at(0).text, "");
  Application().ClearRecordedBoxes();
  // The form is destroyed while files and shell, declared before it, still exist. The global
  // pointer is cleared afterwards because it would otherwise refer to a deleted form.
  form.reset();
  Form1 = nullptr;
}

}  // namespace
}  // namespace lindavar::apptest
