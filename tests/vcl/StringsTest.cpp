// The string list: lines in and out, its errors, and the batching of an update.
#include "vcl/Classes.h"

#include <gtest/gtest.h>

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
  list.SetText("a\r\nb\rc\nd");
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  list.SetText("only\r\n");
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"only"}));
  list.SetText("");
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Text(), "");
}

TEST(StringsTest, IndexOutOfRangeRaisesListError) {
  TStringList list;
  list.Add("x");
  try {
    list.Strings(5);
    ADD_FAILURE() << "no error";
  } catch (const EListError& error) {
    EXPECT_EQ(error.Message(), "List index out of bounds (5)");
  }
  EXPECT_THROW(list.Delete(1), EListError);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Strings(0), "x");
}

TEST(StringsTest, FullListRefusesTheLineWithoutChangingIt) {
  TStringList list;
  list.SetCapacityLimit(2);
  list.Add("a");
  list.Add("b");
  try {
    list.Add("c");
    ADD_FAILURE() << "no error";
  } catch (const EOutOfResources& error) {
    EXPECT_EQ(error.Message(), "Unable to insert a line");
  }
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringsTest, DeleteFlaggedKeepsTheOrderOfTheRest) {
  TStringList list;
  for (const char* line : {"0", "1", "2", "3", "4"}) list.Add(line);
  list.DeleteFlagged({1, 0, 0, 1, 1});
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

  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.update_ends, 1);
  list.Add("c");
  EXPECT_EQ(list.update_ends, 1);
}

// A hosts file read whole becomes the list in its own buffer, told to the owner as one reset.
TEST(StringsTest, TakeHostsTextKeepsTheBytesBuffer) {
  CountingStrings list;
  list.Add("before");
  ByteBlock bytes(std::string_view("# header\r\n\r\n127.0.0.1 a.example\rlone cr\nlf only"));
  const char* const buffer = bytes.data();
  const HostsDecodeResult result = list.TakeHostsText(std::move(bytes));
  EXPECT_FALSE(result.stopped_at_nul);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"# header", "", "127.0.0.1 a.example",
                                                     "lone cr", "lf only"}));
  EXPECT_EQ(list[2].data(), buffer + 12);  // in place, not copied
  EXPECT_EQ(list.resets, 1);
  EXPECT_EQ(list.appended, 1);  // the Add before only
  list.Add("added");
  list.Delete(0);
  EXPECT_EQ(list.Text(), "\r\n127.0.0.1 a.example\r\nlone cr\r\nlf only\r\nadded\r\n");

  EXPECT_TRUE(list.TakeHostsText(ByteBlock(std::string_view("a\r\nb\0c\r\n", 9))).stopped_at_nul);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b"}));
  list.TakeHostsText(ByteBlock());
  EXPECT_EQ(list.Count(), 0u);
}

TEST(StringsTest, TakeHostsTextIntoAFullListKeepsWhatFits) {
  CountingStrings list;
  list.SetCapacityLimit(2);
  EXPECT_THROW(list.TakeHostsText(ByteBlock("a\r\nb\r\nc\r\n")), EOutOfResources);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.resets, 1);  // the owner still learns of the lines that came in
}

// Rows and numbers of a search are added a run at a time: one change for the owner, and no
// line added when they do not all fit.
TEST(StringsTest, AddLinesOfAndAddDecimalsAreOneChangeEach) {
  CountingStrings source;
  for (const char* line : {"0.0.0.0 ads.example", "# note", "0.0.0.0 x.ads"}) source.Add(line);
  CountingStrings rows;
  CountingStrings numbers;
  const std::vector<std::size_t> found = {0, 2};
  rows.AddLinesOf(source, found);
  numbers.AddDecimals(found);
  EXPECT_EQ(LinesOf(rows), (std::vector<std::string>{"0.0.0.0 ads.example", "0.0.0.0 x.ads"}));
  EXPECT_EQ(LinesOf(numbers), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(rows.appended, 1);
  EXPECT_EQ(numbers.appended, 1);

  const std::vector<std::size_t> beyond = {1, 3};
  EXPECT_THROW(rows.AddLinesOf(source, beyond), EListError);
  CountingStrings limited;
  limited.SetCapacityLimit(2);
  limited.Add("one");
  EXPECT_THROW(limited.AddLinesOf(source, found), EOutOfResources);
  EXPECT_THROW(limited.AddDecimals(found), EOutOfResources);
  EXPECT_EQ(LinesOf(limited), (std::vector<std::string>{"one"}));
  EXPECT_EQ(limited.appended, 1);
}

// The rows a search found name the entries' lines by index and their numbers are kept as values;
// whatever then happens to either list, each reads as the copies it stands for would.
std::vector<std::string> Found(const std::vector<std::string>& all,
                               const std::vector<std::size_t>& at) {
  std::vector<std::string> lines;
  for (const std::size_t i : at) lines.push_back(all[i]);
  return lines;
}

TEST(StringsTest, FoundRowsReadAsCopiesWhateverTheEntriesDo) {
  const std::vector<std::string> entries = {"0.0.0.0 a.ads", "# note", "0.0.0.0 b.ads", "",
                                            "127.0.0.1 c.ads"};
  const std::vector<std::size_t> at = {0, 2, 3, 4};
  struct Case {
    const char* what;
    void (*change)(TStrings& source);
  };
  const Case cases[] = {
      {"a found entry deleted", [](TStrings& s) { s.Delete(2); }},
      {"the first entry deleted", [](TStrings& s) { s.Delete(0); }},
      {"entries deleted by flags",
       [](TStrings& s) {
         s.DeleteFlagged({1, 0, 1, 1, 0});
       }},
      {"cleared", [](TStrings& s) { s.Clear(); }},
      {"set anew", [](TStrings& s) { s.SetText("x\r\ny\r\n"); }},
      {"reloaded", [](TStrings& s) { s.TakeHostsText(ByteBlock("z\r\n")); }},
      // Lines added at the end move the block but change no index.
      {"many lines added",
       [](TStrings& s) {
         for (int i = 0; i < 5000; ++i) s.Add("0.0.0.0 added-" + std::to_string(i));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStringList source;
    for (const std::string& line : entries) source.Add(line);
    CountingStrings rows;
    TStringList numbers;
    rows.AddLinesOf(source, at);
    numbers.AddDecimals(at);
    c.change(source);
    EXPECT_EQ(LinesOf(rows), Found(entries, at));
    EXPECT_EQ(LinesOf(numbers), (std::vector<std::string>{"0", "2", "3", "4"}));
    EXPECT_EQ(rows.appended, 1);
    EXPECT_EQ(rows.resets, 0);  // taking a copy is no change to the rows' owner
    EXPECT_EQ(rows.lines().size(), at.size());
  }
}

TEST(StringsTest, FoundRowsOutliveTheirEntriesAndTheEntriesOutliveThem) {
  const std::vector<std::size_t> at = {1, 0};
  CountingStrings rows;
  {
    TStringList source;
    source.Add("first");
    source.Add("second");
    rows.AddLinesOf(source, at);
    {
      TStringList gone;
      gone.AddLinesOf(source, at);  // goes first: the source must not reach it later
    }
    source.Delete(0);
  }
  EXPECT_EQ(LinesOf(rows), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(rows.resets, 0);
}

TEST(StringsTest, FoundRowsChangedThemselvesHoldTheirOwnLines) {
  TStringList source;
  for (const char* line : {"a", "b", "c", "d"}) source.Add(line);
  TStringList other;
  other.Add("other");
  const std::vector<std::size_t> ac = {0, 2};
  const std::vector<std::size_t> d = {3};
  const std::vector<std::size_t> first = {0};

  TStringList rows;
  rows.AddLinesOf(source, ac);
  rows.AddLinesOf(source, d);  // more of the same list
  EXPECT_EQ(LinesOf(rows), (std::vector<std::string>{"a", "c", "d"}));
  rows.AddLinesOf(other, first);  // another list's
  rows.Add("typed");
  rows.Delete(0);
  EXPECT_EQ(LinesOf(rows), (std::vector<std::string>{"c", "d", "other", "typed"}));
  rows.AddLinesOf(rows, first);  // its own
  EXPECT_EQ(LinesOf(rows), (std::vector<std::string>{"c", "d", "other", "typed", "c"}));
  source.Clear();
  other.Clear();
  EXPECT_EQ(rows.Count(), 5u);
  EXPECT_EQ(rows.Text(), "c\r\nd\r\nother\r\ntyped\r\nc\r\n");

  // A list naming rows that themselves name lines reads them too.
  TStringList entries;
  for (const char* line : {"x", "y"}) entries.Add(line);
  TStringList named;
  const std::vector<std::size_t> yx = {1, 0};
  named.AddLinesOf(entries, yx);
  TStringList again;
  again.AddLinesOf(named, first);
  entries.Delete(1);
  EXPECT_EQ(LinesOf(again), (std::vector<std::string>{"y"}));
  EXPECT_EQ(LinesOf(named), (std::vector<std::string>{"y", "x"}));
}

TEST(StringsTest, NumbersReadTogetherStayValidUntilTheListChanges) {
  TStringList numbers;
  const std::vector<std::size_t> values = {7, 4294967295u, 12, 0};
  numbers.AddDecimals(values);
  const std::string_view a = numbers[0];
  const std::string_view b = numbers[1];
  const std::string_view c = numbers.Strings(2);
  EXPECT_EQ(a, "7");
  EXPECT_EQ(b, "4294967295");
  EXPECT_EQ(c, "12");
  EXPECT_EQ(numbers[0], "7");
  EXPECT_THROW(numbers.Strings(4), EListError);
  numbers.AddDecimals(std::vector<std::size_t>{99});
  numbers.Add("typed");
  numbers.Delete(3);
  EXPECT_EQ(LinesOf(numbers), (std::vector<std::string>{"7", "4294967295", "12", "99", "typed"}));
  // A value past 32 bits (where a size holds one) is written out at once.
  if constexpr (sizeof(std::size_t) > 4) {
    TStringList big;
    big.AddDecimals(std::vector<std::size_t>{5, static_cast<std::size_t>(1ull << 40)});
    EXPECT_EQ(LinesOf(big), (std::vector<std::string>{"5", "1099511627776"}));
  }
  // The limit counts named lines and values as any other.
  TStringList limited;
  limited.SetCapacityLimit(2);
  EXPECT_THROW(limited.AddDecimals(values), EOutOfResources);
  limited.AddDecimals(std::vector<std::size_t>{1, 2});
  EXPECT_THROW(limited.AddDecimals(std::vector<std::size_t>{3}), EOutOfResources);
  EXPECT_EQ(LinesOf(limited), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace lindavar
