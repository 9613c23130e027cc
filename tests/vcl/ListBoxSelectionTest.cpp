// Extended selection of a list box driven as a user would (clicks with Shift and Ctrl, arrow
// keys), the caret index, and which changes fire the list's click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/ListInput.h"
#include "vcl/StdCtrls.h"

namespace lindavar {
namespace {

using Key = ListKey;

// Rows are asked for in ascending order, so the result can be compared with a sorted list whatever
// the order of the clicks.
std::vector<std::size_t> SelectedRows(const TListBox& list) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (list.Selected(i)) rows.push_back(i);
  }
  return rows;
}

// One step of user input: a click on a row, or a key.
struct Input {
  // The field order matters, because the helpers below fill this struct by position. For a click
  // the key is ignored, and kDown is passed only to reach the two modifiers after it.
  enum { kClick, kKey } what;
  std::size_t row = 0;
  Key key = Key::kDown;
  bool shift = false, ctrl = false;
};
Input Click(std::size_t row) { return {Input::kClick, row}; }
Input ShiftClick(std::size_t row) { return {Input::kClick, row, Key::kDown, true, false}; }
Input CtrlClick(std::size_t row) { return {Input::kClick, row, Key::kDown, false, true}; }
Input ShiftCtrlClick(std::size_t row) { return {Input::kClick, row, Key::kDown, true, true}; }
Input Press(Key key, bool shift = false, bool ctrl = false) {
  return {Input::kKey, 0, key, shift, ctrl};
}

// Each test starts with six rows, "a" to "f", in a single-select list; tests of extended selection
// switch it on themselves.
class ListBoxSelectionTest : public ::testing::Test {
 protected:
  ListBoxSelectionTest() {
    for (const char* line : {"a", "b", "c", "d", "e", "f"}) list_.Items().Add(line);
    // The index is read inside the handler, which shows whether the list had already made its
    // change when it fired the click.
    list_.OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, &list_);
      ++clicks_;
      index_seen_in_click_ = list_.ItemIndex();
    };
  }
  void Apply(const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
      if (input.what == Input::kClick) {
        ClickItem(list_, input.row, input.shift, input.ctrl);
      } else {
        KeyDown(list_, input.key, input.shift, input.ctrl);
      }
    }
  }

  TListBox list_{"ListBoxhosts"};
  int clicks_ = 0;
  // -2 means that no click has been seen; -1 would not do, since ItemIndex returns it when nothing
  // is selected.
  int index_seen_in_click_ = -2;
};

TEST_F(ListBoxSelectionTest, ExtendedSelectionSequences) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::size_t> selected;
    int caret;
  };
  // Three things are tracked: the selected rows, the caret and the anchor from which Shift
  // extends. Plain and Ctrl clicks move the anchor, Shift leaves it. In "shift replaces other
  // rows" the Ctrl click puts the anchor on 5, so Shift on 3 selects 3 to 5 and drops row 0. With
  // Shift and Ctrl together the range is added and row 0 stays. Ctrl with an arrow moves the caret
  // but not the anchor: from 2 the caret goes to 3, and Shift+Down then selects 2 to 4.
  const std::vector<Case> cases = {
      {"click selects only it", {Click(2), Click(4)}, {4}, 4},
      {"shift extends downwards", {Click(1), ShiftClick(4)}, {1, 2, 3, 4}, 4},
      {"shift extends upwards", {Click(4), ShiftClick(1)}, {1, 2, 3, 4}, 1},
      {"shift again keeps the anchor", {Click(1), ShiftClick(4), ShiftClick(2)}, {1, 2}, 2},
      {"shift replaces other rows", {Click(0), CtrlClick(5), ShiftClick(3)}, {3, 4, 5}, 3},
      {"ctrl adds", {Click(1), CtrlClick(3)}, {1, 3}, 3},
      {"ctrl deselects, caret stays", {Click(1), CtrlClick(3), CtrlClick(1)}, {3}, 1},
      {"ctrl moves the anchor", {Click(1), CtrlClick(3), ShiftClick(5)}, {3, 4, 5}, 5},
      {"shift+ctrl adds the range", {Click(0), CtrlClick(4), ShiftCtrlClick(2)}, {0, 2, 3, 4}, 2},
      {"shift on a fresh list anchors at the caret", {ShiftClick(3)}, {0, 1, 2, 3}, 3},
      {"down selects only the next", {Click(2), Press(Key::kDown)}, {3}, 3},
      {"up selects only the previous", {CtrlClick(4), CtrlClick(1), Press(Key::kUp)}, {0}, 0},
      {"shift+down extends",
       {Click(2), Press(Key::kDown, true), Press(Key::kDown, true)},
       {2, 3, 4},
       4},
      {"shift+up extends upwards", {Click(2), Press(Key::kUp, true)}, {1, 2}, 1},
      {"shift+key back over the anchor",
       {Click(2), Press(Key::kDown, true), Press(Key::kUp, true), Press(Key::kUp, true)},
       {1, 2},
       1},
      {"ctrl+arrow moves the caret alone",
       {Click(2), Press(Key::kDown, false, true), Press(Key::kDown, false, true)},
       {2},
       4},
      {"shift after ctrl+arrow extends from the anchor",
       {Click(2), Press(Key::kDown, false, true), Press(Key::kDown, true)},
       {2, 3, 4},
       4},
      {"end and home", {Click(2), Press(Key::kEnd)}, {5}, 5},
      {"shift+home", {Click(2), Press(Key::kHome, true)}, {0, 1, 2}, 0},
      {"down stops at the last row", {Click(5), Press(Key::kDown)}, {5}, 5},
      {"up stops at the first row", {Click(0), Press(Key::kUp)}, {0}, 0},
  };
  for (const Case& c : cases) {
    // The fixture's list is made once per test, not per case, so each case builds its own;
    // otherwise the anchor and caret of one sequence would carry over into the next.
    TListBox list("ListBoxSearch");
    for (const char* line : {"a", "b", "c", "d", "e", "f"}) list.Items().Add(line);
    list.SetMultiSelect(true);
    for (const Input& input : c.inputs) {
      if (input.what == Input::kClick) {
        ClickItem(list, input.row, input.shift, input.ctrl);
      } else {
        KeyDown(list, input.key, input.shift, input.ctrl);
      }
    }
    EXPECT_EQ(SelectedRows(list), c.selected) << c.name;
    EXPECT_EQ(list.SelCount(), c.selected.size()) << c.name;
    EXPECT_EQ(list.ItemIndex(), c.caret) << c.name;
  }
}

TEST_F(ListBoxSelectionTest, SingleSelectListSelectsOneRowWhateverTheKeys) {
  Apply({Click(1)});
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{1});
  Apply({CtrlClick(3)});
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{3});
  Apply({ShiftClick(0)});
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{0});
  EXPECT_EQ(list_.ItemIndex(), 0);
  // Shift has no range to extend here: the one selection simply moves from row 0 to row 1.
  Apply({Press(Key::kDown, true)});
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{1});
  EXPECT_EQ(list_.ItemIndex(), 1);
}

TEST_F(ListBoxSelectionTest, SingleSelectDownWithNothingSelectedSelectsTheFirstRow) {
  EXPECT_EQ(list_.ItemIndex(), -1);
  // Down goes one on from the current index, and from -1 that is row 0.
  Apply({Press(Key::kDown)});
  EXPECT_EQ(list_.ItemIndex(), 0);
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{0});
}

TEST_F(ListBoxSelectionTest, ItemIndexOfSingleSelectIsTheSelectedRow) {
  EXPECT_EQ(list_.ItemIndex(), -1);
  list_.SetItemIndex(3);
  EXPECT_EQ(list_.ItemIndex(), 3);
  EXPECT_TRUE(list_.Selected(3));
  list_.SetSelected(1, true);  // a single-select list moves its one selection
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{1});
  EXPECT_EQ(list_.ItemIndex(), 1);
  // The selection belongs to the item, not to the position: with row 1 selected, deleting row 0
  // leaves the same item selected at index 0. Deleting that item then selects no neighbour in its
  // place.
  list_.Items().Delete(0);  // the selected row moves up with its item
  EXPECT_EQ(list_.ItemIndex(), 0);
  list_.Items().Delete(0);  // the selected row itself goes
  EXPECT_EQ(list_.ItemIndex(), -1);
  list_.SetItemIndex(2);
  list_.SetItemIndex(-1);
  EXPECT_EQ(list_.ItemIndex(), -1);
  EXPECT_EQ(list_.SelCount(), 0u);
  // Row 1 is selected first so that the bad index has something to clear. Four rows are left by
  // now, so 99 is out of range, and it acts like -1 instead of throwing.
  list_.SetItemIndex(1);
  list_.SetItemIndex(99);  // no such row: none selected
  EXPECT_EQ(list_.ItemIndex(), -1);
}

TEST_F(ListBoxSelectionTest, CaretOfMultiSelectIsTheFocusedRowSelectedOrNot) {
  list_.SetMultiSelect(true);
  EXPECT_EQ(list_.ItemIndex(), 0);  // a fresh list focuses its first row
  // The second Ctrl click on row 2 takes it out of the selection again but leaves the caret there,
  // so the caret can stand on a row that is not selected.
  Apply({Click(4), CtrlClick(2), CtrlClick(2)});
  EXPECT_FALSE(list_.Selected(2));
  EXPECT_EQ(list_.ItemIndex(), 2);
  // In a single-select list this same call would move the selection.
  list_.SetItemIndex(5);  // moves the caret, keeps the selection
  EXPECT_EQ(list_.ItemIndex(), 5);
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{4});
  // Caret and selection react differently to a deletion. The selected row moves from 4 to 3 with
  // its item, while the caret would stay at 5 and is brought to 4 only because five rows are left.
  list_.Items().Delete(0);  // the caret keeps its index, clamped to the new last row
  EXPECT_EQ(list_.ItemIndex(), 4);
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{3});
  list_.Clear();
  EXPECT_EQ(list_.ItemIndex(), 0);
  EXPECT_EQ(list_.SelCount(), 0u);
}

// With multi-select on, the caret is 0 even without rows, where a single-select list gives -1.
// Code that uses ItemIndex as a row must therefore check Count first.
TEST_F(ListBoxSelectionTest, EmptyMultiSelectListHasCaretZero) {
  TListBox list("ListBoxSearch");
  list.SetMultiSelect(true);
  EXPECT_EQ(list.ItemIndex(), 0);
  list.Items().Add("x");
  ClickItem(list, 0, false, false);
  list.Items().Delete(0);
  EXPECT_EQ(list.ItemIndex(), 0);
}

TEST_F(ListBoxSelectionTest, UserInputFiresClickAfterTheChange) {
  list_.SetMultiSelect(true);
  Apply({Click(3)});
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(index_seen_in_click_, 3);
  Apply({Click(3)});  // the same row again is still a click
  EXPECT_EQ(clicks_, 2);
  // Each of the three inputs fires once, taking the count from 2 to 5. The caret goes to 1, to 4
  // and then down to 5, which is what the handler saw last.
  Apply({CtrlClick(1), ShiftClick(4), Press(Key::kDown)});
  EXPECT_EQ(clicks_, 5);
  EXPECT_EQ(index_seen_in_click_, 5);
  // This call hands over a whole selection and its caret at once. It counts as user input, so it
  // fires the click, but once for the call and not once per row.
  list_.SetSelectionFromUser({0, 2}, 2);
  EXPECT_EQ(clicks_, 6);
  EXPECT_EQ(index_seen_in_click_, 2);
  EXPECT_EQ(SelectedRows(list_), (std::vector<std::size_t>{0, 2}));
}

// Setters and item changes stay silent even when they alter the selection or the caret, so a
// handler can change the list without calling itself again.
TEST_F(ListBoxSelectionTest, ProgramChangesFireNothing) {
  list_.SetMultiSelect(true);
  list_.Items().Add("g");
  list_.Items().Delete(0);
  list_.SetSelected(1, true);
  list_.SetItemIndex(2);
  list_.DeleteSelected();
  list_.Items().SetText("x\r\ny\r\n");
  list_.Clear();
  list_.Items().Add("z");
  EXPECT_EQ(clicks_, 0);
}

TEST_F(ListBoxSelectionTest, InputOnNoRowFiresNothing) {
  list_.SetMultiSelect(true);
  // Row 6 is one past the last of the six rows. Such a click is dropped without an error, unlike
  // Selected(6), which throws.
  Apply({Click(6)});
  TListBox empty("ListBoxSearch");
  int empty_clicks = 0;
  empty.OnClick = [&](TObject*) { ++empty_clicks; };
  ClickItem(empty, 0, false, false);
  // An empty list has no row for the caret to move to, so the key fires nothing either.
  KeyDown(empty, Key::kDown, false, false);
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(empty_clicks, 0);
}

TEST_F(ListBoxSelectionTest, SelectionFromUserRejectsRowsThatDoNotExist) {
  list_.SetMultiSelect(true);
  Apply({Click(1)});
  // Row 2 exists and row 6 does not. The rows must be checked before anything is changed: the old
  // selection of row 1 survives whole, and the click count stays at the one from the setup.
  EXPECT_THROW(list_.SetSelectionFromUser({2, 6}, 2), EListError);
  EXPECT_EQ(SelectedRows(list_), std::vector<std::size_t>{1});
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ListBoxSelectionTest, SelectedOutOfRangeRaisesListError) {
  EXPECT_THROW(list_.Selected(6), EListError);
  EXPECT_THROW(list_.SetSelected(6, true), EListError);
}

TEST_F(ListBoxSelectionTest, AppendKeepsTheSelection) {
  list_.SetMultiSelect(true);
  Apply({Click(1), ShiftClick(2)});
  list_.Items().Add("g");
  // An appended row comes in unselected at the end, so the flags of the rows before it and the
  // caret need no shifting.
  EXPECT_EQ(SelectedRows(list_), (std::vector<std::size_t>{1, 2}));
  EXPECT_FALSE(list_.Selected(6));
  EXPECT_EQ(list_.ItemIndex(), 2);
}

}  // namespace
}  // namespace lindavar
