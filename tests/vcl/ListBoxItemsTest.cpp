// The list box's rows, its own or its owner's: deleting the selected rows in one pass, and the
// selection kept in step with every change of the rows.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/ListInput.h"
#include "vcl/StdCtrls.h"

namespace lindavar {
namespace {

std::vector<std::string> ItemsOf(const TListBox& list) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < list.Count(); ++i) items.push_back(list.Row(i));
  return items;
}

class ListBoxItemsTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) list_.Items().Add(line);
  }
  TListBox list_{"ListBoxhosts"};
};

TEST_F(ListBoxItemsTest, DeleteSelectedKeepsOrderAndClearsTheSelection) {
  Fill({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
  list_.SetMultiSelect(true);
  ClickItem(list_, 1, false, false);
  ClickItem(list_, 2, false, true);
  ClickItem(list_, 5, false, true);
  ClickItem(list_, 9, false, true);
  EXPECT_EQ(list_.ItemIndex(), 9);
  list_.DeleteSelected();
  EXPECT_EQ(ItemsOf(list_), (std::vector<std::string>{"0", "3", "4", "6", "7", "8"}));
  EXPECT_EQ(list_.SelCount(), 0u);
  for (std::size_t i = 0; i < list_.Count(); ++i) EXPECT_FALSE(list_.Selected(i)) << i;
  EXPECT_EQ(list_.ItemIndex(), 5);  // the caret was on row 9: clamped to the new last row

  ClickItem(list_, 2, false, false);
  ClickItem(list_, 0, false, true);
  ClickItem(list_, 2, false, true);  // caret 2, only row 0 selected
  list_.DeleteSelected();
  EXPECT_EQ(ItemsOf(list_), (std::vector<std::string>{"3", "4", "6", "7", "8"}));
  EXPECT_EQ(list_.ItemIndex(), 2);  // within range: the caret keeps its index
}

TEST_F(ListBoxItemsTest, DeleteSelectedWithNothingSelectedChangesNothing) {
  Fill({"a", "b"});
  list_.SetMultiSelect(true);
  list_.DeleteSelected();
  EXPECT_EQ(ItemsOf(list_), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ListBoxItemsTest, DeleteSelectedOfEveryRowEmptiesTheList) {
  Fill({"a", "b", "c"});
  list_.SetMultiSelect(true);
  ClickItem(list_, 0, false, false);
  ClickItem(list_, 2, true, false);
  list_.DeleteSelected();
  EXPECT_EQ(list_.Count(), 0u);
  EXPECT_EQ(list_.SelCount(), 0u);
  EXPECT_EQ(list_.ItemIndex(), 0);
}

TEST_F(ListBoxItemsTest, FlaggedDeleteOfTheItemsKeepsTheSurvivorsSelection) {
  Fill({"a", "b", "c", "d"});
  list_.SetMultiSelect(true);
  list_.SetSelected(1, true);
  list_.SetSelected(3, true);
  list_.Items().DeleteFlagged({1, 0, 1, 0});
  EXPECT_EQ(ItemsOf(list_), (std::vector<std::string>{"b", "d"}));
  EXPECT_TRUE(list_.Selected(0));
  EXPECT_TRUE(list_.Selected(1));
  EXPECT_EQ(list_.SelCount(), 2u);
}

TEST_F(ListBoxItemsTest, DeleteOfOneItemShiftsTheSelectionFlags) {
  Fill({"a", "b", "c", "d"});
  list_.SetMultiSelect(true);
  list_.SetSelected(0, true);
  list_.SetSelected(2, true);
  list_.Items().Delete(0);
  EXPECT_EQ(list_.SelCount(), 1u);
  EXPECT_FALSE(list_.Selected(0));
  EXPECT_TRUE(list_.Selected(1));  // "c"
  EXPECT_EQ(list_.Items()[1], "c");
  EXPECT_THROW(list_.Items().Delete(3), EListError);
  EXPECT_EQ(list_.Count(), 3u);
}

// A virtual list: the rows are its owner's, asked for when read; the owner tells it of each
// change after making it, and the selection follows as with rows of the list's own.
class VirtualListTest : public ::testing::Test {
 protected:
  VirtualListTest() {
    list_.SetStyle(TListBoxStyle::lbVirtual);
    list_.SetMultiSelect(true);
    list_.OnData = [this](std::size_t row) { return rows_[row]; };
  }
  void Reset(std::vector<std::string> rows) {
    rows_ = std::move(rows);
    list_.RowsReset(rows_.size());
  }
  std::vector<std::string> rows_;
  TListBox list_{"ListBoxhosts"};
};

TEST_F(VirtualListTest, RowsAreAskedOfTheOwner) {
  Reset({"a", "b", "c"});
  EXPECT_EQ(list_.Count(), 3u);
  EXPECT_EQ(list_.Items().Count(), 0u);
  EXPECT_EQ(ItemsOf(list_), (std::vector<std::string>{"a", "b", "c"}));
  rows_[1] = "B";  // a row changed in place is read as it is now
  EXPECT_EQ(list_.Row(1), "B");
  try {
    list_.Row(3);
    ADD_FAILURE() << "no error";
  } catch (const EListError& error) {
    EXPECT_EQ(error.Message(), "List index out of bounds (3)");
  }
  list_.Clear();
  EXPECT_EQ(list_.Count(), 0u);
}

TEST_F(VirtualListTest, TheSelectionFollowsTheOwnersChanges) {
  Reset({"0", "1", "2", "3", "4", "5"});
  ClickItem(list_, 1, false, false);
  ClickItem(list_, 3, false, true);
  ClickItem(list_, 5, false, true);
  rows_.push_back("6");
  list_.RowsAppended(1);
  EXPECT_FALSE(list_.Selected(6));
  EXPECT_EQ(list_.SelectionFlags(), (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1, 0}));

  rows_.erase(rows_.begin());
  list_.RowsDeleted(0, 1);
  EXPECT_EQ(list_.SelectionFlags(), (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(list_.ItemIndex(), 5);  // the caret keeps its index, as a native list's focus does

  const std::vector<std::uint8_t> flags = list_.SelectionFlags();
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (flags[i] == 0) kept.push_back(rows_[i]);
  }
  rows_ = kept;
  list_.RowsDeleted(flags);
  EXPECT_EQ(ItemsOf(list_), (std::vector<std::string>{"2", "4", "6"}));
  EXPECT_EQ(list_.SelCount(), 0u);
  EXPECT_EQ(list_.ItemIndex(), 2);  // clamped to the new last row
  EXPECT_THROW(list_.RowsDeleted(3, 1), EListError);
  EXPECT_THROW(list_.RowsDeleted(std::vector<std::uint8_t>{1}), std::invalid_argument);

  ClickItem(list_, 1, false, false);
  Reset({"x"});
  EXPECT_EQ(list_.SelCount(), 0u);
  EXPECT_EQ(list_.SelectionFlags(), (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(list_.ItemIndex(), 0);
}

TEST_F(VirtualListTest, AMillionRowsWithAThousandSelectedRemoved) {
  constexpr std::size_t kRows = 1'000'000;
  list_.OnData = [](std::size_t row) { return std::to_string(row); };
  list_.RowsReset(kRows);
  for (std::size_t i = 7; i < kRows; i += 1000) list_.SetSelected(i, true);
  ASSERT_EQ(list_.SelCount(), 1000u);
  list_.SetSelected(kRows - 1, true);
  list_.SetSelected(kRows - 1, false);
  const std::vector<std::uint8_t> flags = list_.SelectionFlags();
  ASSERT_EQ(flags.size(), kRows);
  list_.RowsDeleted(flags);
  EXPECT_EQ(list_.Count(), kRows - 1000);
  EXPECT_EQ(list_.SelCount(), 0u);
  EXPECT_FALSE(list_.Selected(kRows - 1001));
}

// The selection against a model through random changes of items and selection: the flags are
// made at the first selection after a reset and must follow every later change.
TEST(ListBoxSelectionModelTest, SelectionFollowsEveryChangeOfTheItems) {
  std::mt19937 rng(1215);
  TListBox list("ListBoxhosts");
  list.SetMultiSelect(true);
  std::vector<bool> model;
  auto check = [&](int step) {
    ASSERT_EQ(list.Count(), model.size()) << step;
    std::size_t selected = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(list.Selected(i), model[i]) << "step " << step << " row " << i;
      selected += model[i] ? 1 : 0;
    }
    ASSERT_EQ(list.SelCount(), selected) << step;
    EXPECT_THROW(list.Selected(model.size()), EListError);
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = rng() % 100;
    const std::size_t count = model.size();
    if (op < 30 || count == 0) {
      list.Items().Add("line " + std::to_string(step));
      model.push_back(false);
    } else if (op < 45) {
      const std::size_t row = rng() % count;
      ClickItem(list, row, false, true);  // Ctrl: toggles the row
      model[row] = !model[row];
    } else if (op < 55) {
      const std::size_t row = rng() % count;
      const bool on = rng() % 2 == 0;
      list.SetSelected(row, on);
      model[row] = on;
    } else if (op < 65) {
      const std::size_t row = rng() % count;
      ClickItem(list, row, false, false);  // plain: only this row
      model.assign(count, false);
      model[row] = true;
    } else if (op < 78) {
      const std::size_t row = rng() % count;
      list.Items().Delete(row);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(row));
    } else if (op < 88) {
      list.DeleteSelected();
      std::vector<bool> kept;
      for (bool on : model) {
        if (!on) kept.push_back(false);
      }
      model = kept;
    } else if (op < 92) {
      std::vector<std::size_t> rows;
      for (std::size_t i = 0; i < count; ++i) {
        if (rng() % 3 == 0) rows.push_back(i);
      }
      list.SetSelectionFromUser(rows, 0);
      model.assign(count, false);
      for (std::size_t row : rows) model[row] = true;
    } else if (op < 96) {
      list.Items().SetText("a\r\nb\r\nc");  // a reload: nothing selected
      model.assign(3, false);
    } else {
      list.Clear();
      model.clear();
    }
    check(step);
  }
}

}  // namespace
}  // namespace lindavar
