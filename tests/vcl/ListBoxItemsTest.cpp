// The list box's items: the exact search that ignores case, deleting the selected rows in one
// pass, and the selection kept in step with every change of the items.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/AnsiText.h"
#include "vcl/ListInput.h"
#include "vcl/StdCtrls.h"

namespace lindavar {
namespace {

std::vector<std::string> ItemsOf(const TListBox& list) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < list.Count(); ++i) items.emplace_back(list.Items()[i]);
  return items;
}

class ListBoxItemsTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) list_.Items().Add(line);
  }
  TListBox list_{"ListBoxhosts"};
};

TEST_F(ListBoxItemsTest, FindStringExactIgnoresCaseAndFindsTheFirst) {
  Fill({"127.0.0.1 www.Example.com", "beta", "127.0.0.1 WWW.EXAMPLE.COM", "", "  ", "beta"});
  struct Case {
    std::string text;
    long long found;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1 www.example.com", 0},  // the first of two equal when case is ignored
      {"BETA", 1},
      {"Beta", 1},
      {"", 3},  // an empty text equals a blank item
      {"  ", 4},
      {" ", -1},
      {"bet", -1},  // whole lines only
      {"beta ", -1},
      {"127.0.0.1 www.example.co", -1},
      {"gamma", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_.FindStringExact(c.text), c.found) << "\"" << c.text << "\"";
  }
}

TEST_F(ListBoxItemsTest, FindStringExactFollowsEveryChange) {
  Fill({"Alpha", "beta", "ALPHA", "gamma"});
  list_.Items().Delete(0);
  EXPECT_EQ(list_.FindStringExact("alpha"), 1);  // the second one now comes first
  list_.Items().Delete(1);
  EXPECT_EQ(list_.FindStringExact("alpha"), -1);
  EXPECT_EQ(list_.FindStringExact("GAMMA"), 1);

  list_.Items().Add("Delta");
  EXPECT_EQ(list_.FindStringExact("delta"), 2);

  list_.SetMultiSelect(true);
  list_.SetSelected(0, true);
  list_.DeleteSelected();
  EXPECT_EQ(list_.FindStringExact("beta"), -1);
  EXPECT_EQ(list_.FindStringExact("delta"), 1);

  list_.Items().SetText("one\r\ntwo\r\n");
  EXPECT_EQ(list_.FindStringExact("delta"), -1);
  EXPECT_EQ(list_.FindStringExact("TWO"), 1);

  list_.Clear();
  EXPECT_EQ(list_.FindStringExact("one"), -1);
  EXPECT_EQ(list_.FindStringExact(""), -1);
  list_.Items().Add("One");
  EXPECT_EQ(list_.FindStringExact("ONE"), 0);
}

// A whole file goes in inside one update and joins the index at its end; removals made while
// lines still wait for the index must leave it exact as well.
TEST_F(ListBoxItemsTest, FindStringExactAfterLinesAddedInsideAnUpdate) {
  Fill({"Kept", "gone"});
  list_.Items().BeginUpdate();
  for (int i = 0; i < 3000; ++i) list_.Items().Add("0.0.0.0 Host" + std::to_string(i));
  list_.Items().Delete(1);     // an indexed line
  list_.Items().Delete(2000);  // one still waiting: "0.0.0.0 Host1999"
  EXPECT_EQ(list_.FindStringExact("0.0.0.0 HOST2999"), 2999);  // asked inside the update
  list_.Items().Add("Last");
  list_.SetMultiSelect(true);
  list_.SetSelected(0, true);                  // indexed
  list_.SetSelected(list_.Count() - 1, true);  // waiting
  list_.DeleteSelected();
  list_.Items().EndUpdate();
  EXPECT_EQ(list_.FindStringExact("kept"), -1);
  EXPECT_EQ(list_.FindStringExact("gone"), -1);
  EXPECT_EQ(list_.FindStringExact("last"), -1);
  EXPECT_EQ(list_.FindStringExact("0.0.0.0 host1999"), -1);
  EXPECT_EQ(list_.FindStringExact("0.0.0.0 host0"), 0);
  EXPECT_EQ(list_.FindStringExact("0.0.0.0 HOST2000"), 1999);
  EXPECT_EQ(list_.FindStringExact("0.0.0.0 host2999"), 2998);
  list_.Items().Add("New");
  EXPECT_EQ(list_.FindStringExact("NEW"), 2999);
}

TEST_F(ListBoxItemsTest, FindStringExactKeepsTrackOfDuplicates) {
  // The index holds each line as often as the list does: removing one copy keeps the other.
  Fill({"dup", "DUP", "x"});
  list_.Items().Delete(0);
  EXPECT_EQ(list_.FindStringExact("dup"), 0);
  list_.Items().Delete(0);
  EXPECT_EQ(list_.FindStringExact("dup"), -1);
}

TEST_F(ListBoxItemsTest, FindStringExactFoldsInTheListsCodePage) {
  // GBK: full-width capitals fold to their small letters; a trail byte that reads like an
  // ASCII capital is not a letter and must not fold.
  const std::string full_width_upper = "\xA3\xC1\xA3\xC2";  // "ＡＢ"
  const std::string full_width_lower = "\xA3\xE1\xA3\xE2";  // "ａｂ"
  const std::string trail_upper = "\x81\x41";
  const std::string trail_lower = "\x81\x61";
  ASSERT_EQ(AnsiLowerCase(full_width_upper, kCodePageGbk), full_width_lower);
  ASSERT_EQ(AnsiLowerCase(trail_upper, kCodePageGbk), trail_upper);

  Fill({"x", full_width_upper, trail_upper, "Host"});
  list_.SetCodePage(kCodePageGbk);  // set after the fill: the index is rebuilt
  EXPECT_EQ(list_.FindStringExact(full_width_lower), 1);
  EXPECT_EQ(list_.FindStringExact(trail_upper), 2);
  EXPECT_EQ(list_.FindStringExact(trail_lower), -1);
  EXPECT_EQ(list_.FindStringExact("HOST"), 3);
  list_.Items().Add("\xA3\xC3");  // "Ｃ", after the code page is set
  EXPECT_EQ(list_.FindStringExact("\xA3\xE3"), 4);

  // An ASCII text is placed without folding a copy of each line: the lines of its length with a
  // byte from 0x80 before it equal no ASCII text, in GBK (0x41 after 0x81 is a trail byte) and in
  // UTF-8; the ASCII line in another case is the one found.
  for (const unsigned code_page : {kCodePageGbk, kCodePageUtf8}) {
    TListBox list("ListBoxhosts");
    list.SetCodePage(code_page);
    for (const char* line : {"\x81\x41"
                             "B",
                             "\xC3\x81"
                             "B",
                             "X\x81\x41", "aAb"})
      list.Items().Add(line);
    EXPECT_EQ(list.FindStringExact("AAB"), 3) << code_page;
    EXPECT_EQ(list.FindStringExact("xab"), -1) << code_page;
  }
}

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
  EXPECT_EQ(list_.FindStringExact("a"), -1);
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

TEST_F(ListBoxItemsTest, AMillionItemsWithAThousandSelected) {
  constexpr std::size_t kItems = 1'000'000;
  list_.SetMultiSelect(true);
  list_.Items().BeginUpdate();
  for (std::size_t i = 0; i < kItems; ++i) list_.Items().Add("127.0.0.1 host" + std::to_string(i));
  list_.Items().EndUpdate();
  for (std::size_t i = 0; i < kItems; i += 1000) list_.SetSelected(i + 7, true);
  ASSERT_EQ(list_.SelCount(), 1000u);

  list_.DeleteSelected();
  ASSERT_EQ(list_.Count(), kItems - 1000);
  EXPECT_EQ(list_.SelCount(), 0u);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < kItems; ++i) {
    if (i % 1000 == 7) continue;
    ASSERT_EQ(list_.Items()[kept], "127.0.0.1 host" + std::to_string(i)) << kept;
    ++kept;
  }
  EXPECT_EQ(list_.FindStringExact("127.0.0.1 HOST7"), -1);
  EXPECT_EQ(list_.FindStringExact("127.0.0.1 HOST999999"), static_cast<long long>(kItems - 1001));
  EXPECT_EQ(list_.FindStringExact("127.0.0.1 host8"), 7);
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
      list.Items().TakeHostsText(ByteBlock("a\r\nb\r\nc"));  // a reload: nothing selected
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
