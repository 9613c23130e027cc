// Another program's change to the hosts file while the window is open (a VPN client, a blocklist
// updater, another editor, the program itself a second time): the next Add goes into what the
// file holds now, a Delete deletes nothing, and the user is told; a file only touched is no
// change. Each test ends with the file's exact bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FormDriver.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kAtStart = "# hosts\r\n127.0.0.1 localhost\r\n0.0.0.0 removed.example\r\n";
// What the other program leaves: one line added, one removed.
const std::string kOther = "# hosts\r\n127.0.0.1 localhost\r\n10.8.0.1 vpn.example\r\n";

class ChangedElsewhereTest : public FormTest {
 protected:
  void OtherProgramWrites(const std::string& bytes) { support::WriteFileBytes(hosts_path_, bytes); }
};

TEST_F(ChangedElsewhereTest, AnAddGoesIntoWhatTheFileHoldsNowAndSaysSo) {
  StartWithFile(kAtStart);
  OtherProgramWrites(kOther);
  Type(form().hostsData, "http://ads.example/x");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), kOther + "ads.examplex\r\n");
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example",
                                     "ads.examplex"));
  EXPECT_EQ(Panel(), CountText(4));
  EXPECT_EQ(form().hostsData->Text(), "");

  // From then on the file is as the window knows it: the next Add says nothing more.
  Type(form().hostsData, "127.0.0.1 b.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kOther + "ads.examplex\r\n127.0.0.1 b.example\r\n");
}

// The duplicate test runs against what the file holds now, with its usual message.
TEST_F(ChangedElsewhereTest, AnAddOfWhatTheOtherProgramAddedIsTheUsualDuplicate) {
  StartWithFile(kAtStart);
  OtherProgramWrites(kOther);
  Type(form().hostsData, "10.8.0.1 vpn.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kAlreadyThere), Message(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), kOther);
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example"));
  EXPECT_EQ(Panel(), CountText(3));
  EXPECT_EQ(form().hostsData->Text(), "");
}

TEST_F(ChangedElsewhereTest, ADeleteDeletesNothingAndAsksForANewChoice) {
  StartWithFile(kAtStart);
  ClickRow(form().ListBoxhosts, 0);
  OtherProgramWrites(kOther);
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kChangedElsewhereChooseAgain)));
  EXPECT_EQ(FileBytes(), kOther);
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example"));
  EXPECT_EQ(Panel(), CountText(3));
}

TEST_F(ChangedElsewhereTest, ADeleteOfAFoundEntryDeletesNothingAndEmptiesTheResult) {
  StartWithFile(kAtStart);
  Type(form().EditSearch, "example");
  Press(form().ButtonSearch);
  ASSERT_THAT(Rows(), ElementsAre("0.0.0.0 removed.example"));
  ClickRow(form().ListBoxSearch, 0);
  OtherProgramWrites(kOther);
  Press(form().Button1);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kChangedElsewhereChooseAgain)));
  EXPECT_EQ(FileBytes(), kOther);
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost", "10.8.0.1 vpn.example"));
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_THAT(Numbers(), IsEmpty());
  EXPECT_EQ(Panel(), CountText(3));
  // The pick is gone with the result.
  Press(form().Button1);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kNothingToDelete)));
  EXPECT_EQ(FileBytes(), kOther);
}

// Written again with the same bytes (a tool that rewrites the file as it was): no change.
TEST_F(ChangedElsewhereTest, AFileOnlyTouchedIsNoChange) {
  StartWithFile(kAtStart);
  OtherProgramWrites(kAtStart);
  Type(form().hostsData, "127.0.0.1 a.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kAtStart + "127.0.0.1 a.example\r\n");
  EXPECT_EQ(Panel(), CountText(4));
}

TEST_F(ChangedElsewhereTest, AFileAnotherProgramDeletedHoldsTheAddAlone) {
  StartWithFile(kAtStart);
  std::remove(hosts_path_.c_str());
  Type(form().hostsData, "127.0.0.1 a.example");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.example\r\n");
  EXPECT_EQ(Panel(), CountText(1));
}

// The program opened twice on one file: each window's Add keeps the other's.
TEST_F(ChangedElsewhereTest, TwoWindowsOnOneFileEachAddAnEntryAndBothStay) {
  StartWithFile(kAtStart);
  std::unique_ptr<TForm1> first = std::move(form_);
  Start();
  TForm1& second = form();
  Type(first->hostsData, "127.0.0.1 first.example");
  Press(first->ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), IsEmpty());
  Type(second.hostsData, "127.0.0.1 second.example");
  Press(second.ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), kAtStart + "127.0.0.1 first.example\r\n127.0.0.1 second.example\r\n");
  // And back in the first window.
  Type(first->hostsData, "127.0.0.1 third.example");
  Press(first->ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), kAtStart +
                             "127.0.0.1 first.example\r\n127.0.0.1 second.example\r\n"
                             "127.0.0.1 third.example\r\n");
  EXPECT_THAT(Lines(first->ListBoxhosts),
              ElementsAre("# hosts", "127.0.0.1 localhost", "0.0.0.0 removed.example",
                          "127.0.0.1 first.example", "127.0.0.1 second.example",
                          "127.0.0.1 third.example"));
}

}  // namespace
}  // namespace lindavar::apptest
