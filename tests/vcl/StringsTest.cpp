// The string list: lines in and out, its errors, and the batching of an update.
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar {
namespace {

std::vector<std::string> LinesOf(const TStrings& strings) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < strings.Count(); ++i) lines.emplace_back(strings[i]);
  return lines;
}

TEST(StringsTest, AddDeleteClear) {
  TStringList list;
  list.Add("one");
  list.Add("");
  list.Add("three");
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"one", "", "three"}));
  list.Delete(0);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"", "three"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(StringsTest, SetTextCutsAtEveryLineEndAndTextEndsEachWithCrLf) {
  TStringList list;
  // All three kinds of line end are mixed here. "\r\n" counts as one, so no empty line appears
  // between a and b, and d is a line although nothing ends it. Text then gives d an end as well.
  list.SetText("a\r\nb\rc\nd");
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  // A line end at the very end opens no further, empty line.
  list.SetText("only\r\n");
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"only"}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Text(), "");
}

TEST(StringsTest, IndexOutOfRangeRaisesListError) {
  TStringList list;
  list.Add("x");
  // Caught by hand because the message is checked too. Without the ADD_FAILURE, a call that
  // doesn't throw would pass unnoticed.
  try {
    list.Strings(5);
    ADD_FAILURE() << "no error";
  } catch (const EListError& error) {
    EXPECT_EQ(error.Message(), "List index out of bounds (5)");
  }
  // With one line, index 1 equals Count and is the first invalid one.
  EXPECT_THROW(list.Delete(1), EListError);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Strings(0), "x");
}

TEST(StringsTest, DeleteFlaggedKeepsTheOrderOfTheRest) {
  TStringList list;
  for (const char* line : {"0", "1", "2", "3", "4"}) list.Add(line);
  list.DeleteFlagged({1, 0, 0, 1, 1});
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"1", "2"}));
  // The flags must match the line count. One flag for two lines is refused before anything is
  // removed, as the next check shows.
  EXPECT_THROW(list.DeleteFlagged({1}), std::invalid_argument);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"1", "2"}));
}

// Counts the hooks' calls, to see what an owner is told.
class CountingStrings : public TStrings {
 public:
  int appended = 0, deleted = 0, resets = 0, update_ends = 0;

 protected:
  void Appended(std::size_t, std::size_t) override { ++appended; }
  void Deleted(std::size_t, std::size_t) override { ++deleted; }
  void Reset() override { ++resets; }
  void UpdateEnded() override { ++update_ends; }
};

TEST(StringsTest, UpdateEndsOnceAtTheOutermostEndAndOnlyAfterAChange) {
  CountingStrings list;
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(list.update_ends, 0);  // nothing changed

  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("a");
  list.Add("b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(list.update_ends, 0);
  EXPECT_TRUE(list.Updating());
  list.EndUpdate();
  EXPECT_EQ(list.update_ends, 1);
  EXPECT_FALSE(list.Updating());
  // The owner's state hooks ran for every change all the same.
  EXPECT_EQ(list.appended, 2);
  EXPECT_EQ(list.deleted, 1);

  // The depth must not drop below zero. The Add that follows is outside any update and so must not
  // reach UpdateEnded.
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.update_ends, 1);
  list.Add("c");
  EXPECT_EQ(list.update_ends, 1);
}

}  // namespace
}  // namespace lindavar
