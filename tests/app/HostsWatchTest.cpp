// The window follows the hosts file: a change another program makes while the window is idle is
// loaded as Load loads the file, without a box; the program's own saves, a file touched but not
// changed, and a file that cannot be read whole change nothing; a change that comes while a
// handler runs or a box is open is taken once it has ended. The tests fire the watch's event as
// the front end does when the system reports a change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FormDriver.h"
#include "support/SystemErrors.h"
#include "vcl/Forms.h"
#include "vcl/Peer.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

const std::string kAtStart = "# hosts\r\n127.0.0.1 localhost\r\n0.0.0.0 removed.example\r\n";
const std::string kOther = "# hosts\r\n127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n";

class HostsWatchTest : public FormTest {
 protected:
  void OtherProgramWrites(const std::string& bytes) { support::WriteFileBytes(hosts_path_, bytes); }
  // What the front end does when the system reports a change of the file's folder entry.
  void SystemReportsChange() { form().HostsWatch.Changed(); }
};

TEST_F(HostsWatchTest, AnotherProgramsChangeIsLoadedWithItsLoadTextAndNoBox) {
  StartWithFile(kAtStart);
  ASSERT_EQ(form().HostsWatch.Path(), hosts_path_);
  OtherProgramWrites(kOther);
  SystemReportsChange();
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example"));
  EXPECT_EQ(Panel(), LoadText(3));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kOther);  // read, never written

  // What was loaded is what the next save checks against: an Add goes on without a word.
  Type(form().hostsData, "127.0.0.1 b.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kOther + "127.0.0.1 b.example\r\n");
}

TEST_F(HostsWatchTest, TheResultAndThePickGoTheKeywordStays) {
  StartWithFile(kAtStart);
  Type(form().EditSearch, "example");
  Press(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);
  ASSERT_EQ(form().EditNum->Text(), "2");
  OtherProgramWrites(kOther);
  SystemReportsChange();
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_THAT(Numbers(), IsEmpty());
  EXPECT_EQ(form().EditNum->Text(), "");
  EXPECT_EQ(form().EditSearch->Text(), "example");
  // The row picked before showed an entry that is gone: nothing of the new list is deleted.
  Press(form().Button1);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kNothingToDelete)));
  Press(form().ButtonSearch);
  EXPECT_THAT(Rows(), ElementsAre("10.8.0.1 vpn.example"));
  EXPECT_EQ(FileBytes(), kOther);
}

// The program's own save, and a file written again with the same bytes, are no change: the
// count text, the result and the pick stay, and a deletion of the pick goes on.
TEST_F(HostsWatchTest, TheProgramsOwnSaveAndAFileOnlyTouchedChangeNothing) {
  StartWithFile(kAtStart);
  Type(form().EditSearch, "example");
  Press(form().ButtonSearch);
  Type(form().hostsData, "127.0.0.1 b.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  ClickRow(form().ListBoxSearch, 0);
  const std::string saved = kAtStart + "127.0.0.1 b.example\r\n";
  ASSERT_EQ(FileBytes(), saved);
  for (const bool touched : {false, true}) {
    SCOPED_TRACE(touched ? "written again with the same bytes" : "the program's own save");
    if (touched) OtherProgramWrites(saved);
    SystemReportsChange();
    EXPECT_EQ(Panel(), CountText(4));
    EXPECT_THAT(Rows(), ElementsAre("0.0.0.0 removed.example"));
    EXPECT_EQ(form().EditNum->Text(), "2");
    EXPECT_THAT(Boxes(), IsEmpty());
  }
  Press(form().Button1);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "# hosts\r\n127.0.0.1 localhost\r\n127.0.0.1 b.example\r\n");
}

// A file that cannot be read whole is never taken: the list stays as it was, and the next
// save's check finds the change as it would without the watch.
TEST_F(HostsWatchTest, AFileNotReadWholeIsNotTaken) {
  struct Case {
    const char* what;
    std::string bytes;
    bool fail_open;
    bool fail_read;
  };
  const std::vector<Case> cases = {
      {"a NUL byte ends the reading", "# hosts\r\n10.8.0.1 vpn\0.example\r\n"s, false, false},
      {"the file cannot be opened", kOther, true, false},
      {"a read fails part-way", kOther, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWithFile(kAtStart);
    OtherProgramWrites(c.bytes);
    if (c.fail_open) files_.FailNextOpen(support::AccessDeniedCode());
    if (c.fail_read) files_.FailNextRead(support::IoErrorCode());
    SystemReportsChange();
    EXPECT_EQ(files_.PendingScript(), 0);
    EXPECT_THAT(Entries(),
                ElementsAre("# hosts", "127.0.0.1 localhost", "0.0.0.0 removed.example"));
    EXPECT_EQ(Panel(), LoadText(3));
    EXPECT_THAT(Boxes(), IsEmpty());
    EXPECT_EQ(FileBytes(), c.bytes);
  }
}

// A front end whose box, while it is open, delivers the system's report of a change, as the box's
// own loop does.
class ReportingInsideBoxes final : public WidgetSet {
 public:
  void AttachForm(TForm& /*form*/) override {}
  void ShowMessage(const std::string& text) override { Report("message: " + text); }
  void ShowErrorBox(const std::string& text) override { Report("error: " + text); }
  int Run(TForm& /*main_form*/) override { return 0; }

  std::function<void()> report;
  std::vector<std::string> boxes;

 private:
  void Report(const std::string& box) {
    boxes.push_back(box);
    if (report) report();
  }
};

TEST_F(HostsWatchTest, AChangeWhileABoxIsOpenIsTakenOnceItCloses) {
  ReportingInsideBoxes widgets;
  Application().SetWidgetSet(&widgets);
  StartWithFile(kAtStart);
  std::vector<std::vector<std::string>> entries_under_box;
  widgets.report = [&] {
    OtherProgramWrites(kOther);
    SystemReportsChange();
    entries_under_box.push_back(Entries());
  };
  Press(form().ButtonSeQingWangZhiTianJia);  // the sample entry refused
  Application().SetWidgetSet(nullptr);
  ASSERT_THAT(widgets.boxes, ElementsAre(Message(kSampleIsExample)));
  EXPECT_THAT(entries_under_box, ElementsAre(ElementsAre("# hosts", "127.0.0.1 localhost",
                                                         "0.0.0.0 removed.example")));
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example"));
  EXPECT_EQ(Panel(), LoadText(3));
}

// Inside a handler (here between an Add's save and its count text) the change waits for the
// handler's end: the handler finishes on the list it started with.
TEST_F(HostsWatchTest, AChangeWhileAHandlerRunsIsTakenAfterIt) {
  StartWithFile(kAtStart);
  bool reported = false;
  form().ButtonSeQingWangZhiBaoCun->OnClick = [this, &reported](TObject* sender) {
    form().ButtonSeQingWangZhiBaoCunClick(sender);
    OtherProgramWrites(kOther);
    SystemReportsChange();
    reported = true;
    EXPECT_EQ(Entries().size(), 4u) << "taken in the middle of the Add";
  };
  Type(form().hostsData, "127.0.0.1 b.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  ASSERT_TRUE(reported);
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example"));
  EXPECT_EQ(Panel(), LoadText(3));
  EXPECT_EQ(form().hostsData->Text(), "");
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(HostsWatchTest, AFileRemovedByAnotherProgramEmptiesTheListAndALaterAddCreatesIt) {
  StartWithFile(kAtStart);
  ASSERT_EQ(std::remove(hosts_path_.c_str()), 0);
  SystemReportsChange();
  EXPECT_THAT(Entries(), IsEmpty());
  EXPECT_THAT(Boxes(), IsEmpty());
  Type(form().hostsData, "127.0.0.1 b.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), "127.0.0.1 b.example\r\n");
}

}  // namespace
}  // namespace lindavar::apptest
