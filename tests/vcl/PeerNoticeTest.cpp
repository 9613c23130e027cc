// What a front end is told: a recording peer sees each real change once, and a mirror that
// applies the notices as a native list would ends up with the list box's items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

namespace lindavar {

// GoogleTest prints a notice in a failure through this (found by argument lookup).
void PrintTo(const ChangeInfo& c, std::ostream* out) {
  *out << "{" << static_cast<int>(c.what) << ", " << c.first << ", " << c.count << "}";
}

namespace {

using Log = std::vector<ChangeInfo>;

// Copies each notice into a log that belongs to the test. SetPeer takes ownership of the peer, so
// the log is kept outside it and stays readable whatever happens to the peer. The log must outlive
// the control, so the tests declare it before the control it listens to.
class RecordingPeer : public ControlPeer {
 public:
  explicit RecordingPeer(Log& log) : log_(log) {}
  void Changed(const ChangeInfo& change) override { log_.push_back(change); }
  void* NativeHandle() const override { return nullptr; }

 private:
  Log& log_;
};

// Plays a list box's notices onto a copy of its rows, as a native list box would be updated.
class MirrorPeer : public ControlPeer {
 public:
  explicit MirrorPeer(const TListBox& list) : list_(list) {}
  void Changed(const ChangeInfo& change) override {
    switch (change.what) {
      // A reset carries no rows of its own, so the copy is rebuilt by reading the whole list back.
      // This and the append case need the list to be in its new state before it sends the notice.
      case Change::kItemsReset:
        rows.clear();
        for (std::size_t i = 0; i < list_.Count(); ++i) rows.emplace_back(list_.Row(i));
        ++resets;
        break;
      case Change::kItemsAppended:
        for (std::size_t i = change.first; i < change.first + change.count; ++i) {
          rows.emplace_back(list_.Row(i));
        }
        break;
      case Change::kItemsDeleted:
        // The assertion returns from Changed when the range runs past the copy, so the erase below
        // is not reached with bad iterators. With 5 rows, first 4 and count 2 give 6, which stops
        // here.
        ASSERT_LE(change.first + change.count, rows.size());
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(change.first),
                   rows.begin() + static_cast<std::ptrdiff_t>(change.first + change.count));
        break;
      // Notices that don't alter rows, such as the selection changes of the multi-select test,
      // leave the copy as it is.
      default:
        break;
    }
  }
  void* NativeHandle() const override { return nullptr; }

  std::vector<std::string> rows;
  int resets = 0;

 private:
  const TListBox& list_;
};

std::vector<std::string> ItemsOf(const TListBox& list) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < list.Count(); ++i) items.emplace_back(list.Row(i));
  return items;
}

TEST(PeerNoticeTest, ListBoxAnnouncesAppendsDeletesAndResets) {
  Log log;
  TListBox list("ListBoxhosts");
  list.SetPeer(std::make_unique<RecordingPeer>(log));
  list.Items().Add("a");
  list.Items().Add("b");
  list.Items().Delete(0);
  list.Clear();
  list.Clear();  // already empty: nothing to say
  // Two lines set at once make one reset, not two appends. It is the last entry of the log; the
  // reset before it comes from the first Clear.
  list.Items().SetText("x\r\ny\r\n");
  EXPECT_EQ(log, (Log{{Change::kItemsAppended, 0, 1},
                      {Change::kItemsAppended, 1, 1},
                      {Change::kItemsDeleted, 0, 1},
                      {Change::kItemsReset},
                      {Change::kItemsReset}}));
}

TEST(PeerNoticeTest, VirtualListAnnouncesWhatItsOwnerTellsIt) {
  Log log;
  std::vector<std::string> rows;
  TListBox list("ListBoxSearch");
  list.SetStyle(TListBoxStyle::lbVirtual);
  // The virtual list holds no text and asks this handler for each row. The vector is captured by
  // reference, so the test has to change it before telling the list: the mirror reads the rows
  // while the notice is being delivered.
  list.OnData = [&rows](std::size_t row) { return rows[row]; };
  auto mirror_owned = std::make_unique<MirrorPeer>(list);
  // Moving the unique_ptr leaves the peer where it is, so this reference stays good until SetPeer
  // puts another peer in its place.
  MirrorPeer& mirror = *mirror_owned;
  list.SetPeer(std::move(mirror_owned));
  rows = {"a", "b", "c", "d", "e"};
  list.RowsReset(rows.size());
  rows.push_back("f");
  list.RowsAppended(1);
  rows.erase(rows.begin() + 1);
  // Row 1 was "b", already gone from the vector. The mirror drops its own row 1 and holds a, c, d,
  // e, f.
  list.RowsDeleted(1, 1);
  EXPECT_EQ(mirror.rows, rows);
  rows = {"a", "e"};
  // One flag for each row held before the deletion, nonzero meaning deleted: of a, c, d, e, f the
  // second, third and fifth go, leaving a and e. The reset count below stays at 1, so this arrives
  // as deletions.
  list.RowsDeleted(std::vector<std::uint8_t>{0, 1, 1, 0, 1});
  EXPECT_EQ(mirror.rows, rows);
  EXPECT_EQ(mirror.resets, 1);

  list.SetPeer(std::make_unique<RecordingPeer>(log));
  list.RowsAppended(0);  // nothing to say
  // Two flags for the two rows left, none set: nothing is deleted and nothing is announced.
  list.RowsDeleted(std::vector<std::uint8_t>{0, 0});
  rows.clear();
  list.RowsReset(0);
  EXPECT_EQ(log, (Log{{Change::kItemsReset}}));
}

TEST(PeerNoticeTest, UpdateIsAnnouncedAsOneResetAtItsEnd) {
  Log log;
  TListBox list("ListBoxhosts");
  list.SetPeer(std::make_unique<RecordingPeer>(log));
  list.Items().BeginUpdate();
  list.Items().EndUpdate();
  EXPECT_TRUE(log.empty());

  list.Items().BeginUpdate();
  list.Items().BeginUpdate();
  for (const char* line : {"a", "b", "c"}) list.Items().Add(line);
  list.Items().Delete(1);
  // Closes the inner update only. The three adds and the delete stay unannounced until the outer
  // EndUpdate, which sends one reset for all four.
  list.Items().EndUpdate();
  EXPECT_TRUE(log.empty());
  list.Items().EndUpdate();
  EXPECT_EQ(log, (Log{{Change::kItemsReset}}));
}

TEST(PeerNoticeTest, DeleteSelectedReportsRunsFromTheLastSoAMirrorStaysRight) {
  TListBox list("ListBoxhosts");
  list.SetMultiSelect(true);
  auto mirror_owned = std::make_unique<MirrorPeer>(list);
  MirrorPeer& mirror = *mirror_owned;
  list.SetPeer(std::move(mirror_owned));
  for (int i = 0; i < 12; ++i) list.Items().Add("line " + std::to_string(i));
  // Three runs: 0-1, 4-6 and 11. Reported from the last, they are (11, 1), (4, 3) and (0, 2), each
  // still at its old index. Starting from the front, removing 0-1 would have moved the second run
  // to 2-4 in the mirror.
  for (std::size_t row : {0u, 1u, 4u, 5u, 6u, 11u}) list.SetSelected(row, true);
  list.DeleteSelected();
  EXPECT_EQ(mirror.resets, 0);  // three runs: removed one by one
  EXPECT_EQ(mirror.rows, ItemsOf(list));
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"line 2", "line 3", "line 7", "line 8",
                                                     "line 9", "line 10"}));
}

TEST(PeerNoticeTest, DeleteSelectedOfManyRunsIsOneReset) {
  Log log;
  TListBox list("ListBoxhosts");
  list.SetMultiSelect(true);
  for (int i = 0; i < 1000; ++i) list.Items().Add(std::to_string(i));
  // Every second row makes 500 runs of one row, and the list answers with a single reset instead
  // of 500 deletions.
  for (std::size_t row = 0; row < 1000; row += 2) list.SetSelected(row, true);
  // Attached after the filling and selecting, so the log holds just what DeleteSelected sends.
  list.SetPeer(std::make_unique<RecordingPeer>(log));
  list.DeleteSelected();
  EXPECT_EQ(log, (Log{{Change::kItemsReset}}));
  EXPECT_EQ(list.Count(), 500u);
  EXPECT_EQ(list.Row(0), "1");
}

TEST(PeerNoticeTest, SelectionByTheProgramIsAnnouncedAndByANativeFrontEndNot) {
  Log log;
  TListBox list("ListBoxSearch");
  list.SetMultiSelect(true);
  for (const char* line : {"a", "b", "c"}) list.Items().Add(line);
  list.SetPeer(std::make_unique<RecordingPeer>(log));
  list.SetSelected(1, true);
  list.SetSelected(1, true);  // no change
  list.SetItemIndex(2);
  // The native list already shows a choice made by the user, so this leaves no entry. SetItemIndex
  // above is logged without a row, unlike SetSelected, which names row 1.
  list.SetSelectionFromUser({0}, 0);
  EXPECT_EQ(log, (Log{{Change::kSelection, 1, 1}, {Change::kSelection}}));
}

TEST(PeerNoticeTest, ControlStateIsAnnouncedOnlyOnRealChange) {
  Log log;
  TEdit edit("hostsData");
  edit.SetPeer(std::make_unique<RecordingPeer>(log));
  edit.SetText("127.0.0.1 a");
  edit.SetText("127.0.0.1 a");
  edit.SetTextFromUser("typed");  // the native box already shows it
  // There is something to clear because SetTextFromUser stored "typed" without a notice. The
  // second Clear finds the text empty.
  edit.Clear();
  edit.Clear();
  edit.SetCaption("c");
  edit.SetCaption("c");
  edit.SetVisible(false);
  edit.SetVisible(false);
  edit.SetBounds(1, 2, 3, 4);
  edit.SetBounds(1, 2, 3, 4);
  edit.SetColor(clRed);
  edit.SetColor(clRed);
  edit.SetCursor(TCursor::crHandPoint);
  // A copy of the current font, so handing it straight back changes nothing. Underlining the copy
  // makes the next SetFont a real change.
  TFont font = edit.Font();
  edit.SetFont(font);
  font.underline = true;
  edit.SetFont(font);
  EXPECT_EQ(log, (Log{{Change::kText},
                      {Change::kText},
                      {Change::kText},
                      {Change::kVisible},
                      {Change::kBounds},
                      {Change::kFont},
                      {Change::kFont},
                      {Change::kFont}}));
  EXPECT_EQ(edit.Text(), "");
}

TEST(PeerNoticeTest, StatusPanelTextAndActivePage) {
  Log log;
  TStatusBar bar("StatusBar1");
  // Sized before the peer is attached, so it leaves no entry. Valid panel indexes are 0 and 1;
  // index 2 below throws and is not logged.
  bar.Panels().resize(2);
  bar.SetPeer(std::make_unique<RecordingPeer>(log));
  bar.SetPanelText(1, "3条数据");
  bar.SetPanelText(1, "3条数据");
  bar.SetPanelText(0, "");  // already empty
  EXPECT_THROW(bar.SetPanelText(2, "x"), EListError);
  EXPECT_EQ(log, (Log{{Change::kPanels, 1, 1}}));
  EXPECT_EQ(bar.Panels()[1].text, "3条数据");

  Log page_log;
  TPageControl pages("PageControl1");
  TTabSheet first("TabSheet1"), second("TabSheet2"), stranger("TabSheet9");
  first.SetParent(&pages);
  second.SetParent(&pages);
  pages.SetPeer(std::make_unique<RecordingPeer>(page_log));
  pages.SetActivePage(&second);
  pages.SetActivePage(&second);
  pages.SetActivePage(&stranger);  // not one of its pages
  // The user's own switch takes effect, as ActivePage shows, but sends no notice. The one entry in
  // the log comes from the first SetActivePage.
  pages.SetActivePageFromUser(&first);
  EXPECT_EQ(pages.ActivePage(), &first);
  EXPECT_EQ(page_log, (Log{{Change::kActivePage}}));
}

}  // namespace
}  // namespace lindavar
