// The string list: lines in and out, its errors, and the batching of an update.
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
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

// A search's numbers are the indices its rows name their entries by, read from the rows. Whatever
// then happens to the entries, the rows or the numbers themselves, each list reads as the copies
// it stands for would, and a view of a number read before stays valid while the numbers list
// does not change.
TEST(StringsTest, NumbersReadFromTheRowsStayTheirsWhateverEitherListDoes) {
  const std::vector<std::string> entries = {"0.0.0.0 a.ads", "# note", "0.0.0.0 b.ads", "",
                                            "127.0.0.1 c.ads"};
  const std::vector<std::size_t> first_run = {0, 2};
  const std::vector<std::size_t> second_run = {3, 4};
  const std::vector<std::string> numbered = {"0", "2", "3", "4"};
  struct Lists {
    std::unique_ptr<TStringList> source = std::make_unique<TStringList>();
    std::unique_ptr<CountingStrings> rows = std::make_unique<CountingStrings>();
    CountingStrings numbers;
    CountingStrings other_numbers;  // a second list reading the same rows
  };
  struct Case {
    const char* what;
    void (*change)(Lists& lists);
    std::vector<std::string> numbers_after;
  };
  const Case cases[] = {
      {"nothing", [](Lists&) {}, numbered},
      {"the rows cleared", [](Lists& l) { l.rows->Clear(); }, numbered},
      {"the rows found anew",
       [](Lists& l) {
         l.rows->Clear();
         l.rows->AddLinesOf(*l.source, std::vector<std::size_t>{1, 1, 1, 1});
       },
       numbered},
      {"a row deleted", [](Lists& l) { l.rows->Delete(0); }, numbered},
      {"rows deleted by flags",
       [](Lists& l) {
         l.rows->DeleteFlagged({0, 1, 1, 0});
       },
       numbered},
      {"the rows set anew", [](Lists& l) { l.rows->SetText("x\r\n"); }, numbered},
      {"the rows reloaded", [](Lists& l) { l.rows->TakeHostsText(ByteBlock("z\r\n")); }, numbered},
      {"a line typed into the rows", [](Lists& l) { l.rows->Add("typed"); }, numbered},
      {"rows of other entries added",
       [](Lists& l) {
         TStringList elsewhere;
         elsewhere.Add("elsewhere");
         l.rows->AddLinesOf(elsewhere, std::vector<std::size_t>{0});
       },
       numbered},
      {"more rows added, not numbered",
       [](Lists& l) {
         l.rows->AddLinesOf(*l.source, std::vector<std::size_t>{1, 1});
       },
       numbered},
      {"the rows gone", [](Lists& l) { l.rows.reset(); }, numbered},
      {"an entry deleted", [](Lists& l) { l.source->Delete(2); }, numbered},
      {"the entries gone", [](Lists& l) { l.source.reset(); }, numbered},
      {"the entries and then the rows gone",
       [](Lists& l) {
         l.source.reset();
         l.rows.reset();
       },
       numbered},
      {"a number deleted", [](Lists& l) { l.numbers.Delete(0); }, {"2", "3", "4"}},
      {"a number typed", [](Lists& l) { l.numbers.Add("9"); }, {"0", "2", "3", "4", "9"}},
      {"the numbers cleared, then the rows",
       [](Lists& l) {
         l.numbers.Clear();
         l.rows->Clear();
       },
       {}},
      {"values not the rows' indices added",
       [](Lists& l) { l.numbers.AddIndicesOf(*l.rows, std::vector<std::size_t>{7}); },
       {"0", "2", "3", "4", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists lists;
    for (const std::string& line : entries) lists.source->Add(line);
    for (const auto* run : {&first_run, &second_run}) {
      lists.rows->AddLinesOf(*lists.source, *run);
      lists.numbers.AddIndicesOf(*lists.rows, *run);
      lists.other_numbers.AddIndicesOf(*lists.rows, *run);
    }
    const std::string_view seen = lists.other_numbers[1];
    c.change(lists);
    EXPECT_EQ(LinesOf(lists.numbers), c.numbers_after);
    EXPECT_EQ(LinesOf(lists.other_numbers), numbered);
    EXPECT_EQ(seen, "2");
    EXPECT_EQ(lists.other_numbers.appended, 2);
    EXPECT_EQ(lists.other_numbers.resets, 0);  // being given the values is no change
    EXPECT_EQ(lists.other_numbers.Text(), "0\r\n2\r\n3\r\n4\r\n");
  }
}

// Indices that are not what the rows were just given are kept as values, and what the numbers
// held before stays: the list reads as AddDecimals would have made it.
TEST(StringsTest, NumbersNotTheRowsNewIndicesAreKeptAsValues) {
  TStringList source;
  for (const char* line : {"a", "b", "c", "d"}) source.Add(line);
  const std::vector<std::size_t> ac = {0, 2};
  const std::vector<std::size_t> ca = {2, 0};
  const std::vector<std::size_t> a = {0};
  const std::vector<std::size_t> acd = {0, 2, 3};

  TStringList rows;
  rows.AddLinesOf(source, ac);
  TStringList reordered, shorter, longer, typed_first, of_own_rows, of_itself;
  reordered.AddIndicesOf(rows, ca);
  shorter.AddIndicesOf(rows, a);
  longer.AddIndicesOf(rows, acd);
  typed_first.Add("typed");
  typed_first.AddIndicesOf(rows, ac);
  TStringList own_rows;
  own_rows.Add("x");
  own_rows.Add("y");
  of_own_rows.AddIndicesOf(own_rows, ac);
  of_itself.AddDecimals(ac);
  of_itself.AddIndicesOf(of_itself, ac);
  rows.Clear();
  source.Clear();
  EXPECT_EQ(LinesOf(reordered), (std::vector<std::string>{"2", "0"}));
  EXPECT_EQ(LinesOf(shorter), (std::vector<std::string>{"0"}));
  EXPECT_EQ(LinesOf(longer), (std::vector<std::string>{"0", "2", "3"}));
  EXPECT_EQ(LinesOf(typed_first), (std::vector<std::string>{"typed", "0", "2"}));
  EXPECT_EQ(LinesOf(of_own_rows), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(LinesOf(of_itself), (std::vector<std::string>{"0", "2", "0", "2"}));

  // The limit counts them as any other lines: none are added when they do not all fit.
  for (const char* line : {"a", "b", "c"}) source.Add(line);
  TStringList rows_again;
  rows_again.AddLinesOf(source, ac);
  CountingStrings limited;
  limited.SetCapacityLimit(1);
  EXPECT_THROW(limited.AddIndicesOf(rows_again, ac), EOutOfResources);
  EXPECT_EQ(limited.Count(), 0u);
  EXPECT_EQ(limited.appended, 0);
}

// Searches, edits and lists going away in a random order, against plain copies: the entries, the
// rows found in them and the rows' numbers read as the copies would, whatever names or reads what.
TEST(StringsTest, EntriesRowsAndNumbersInAnyOrderReadAsCopies) {
  std::mt19937 rng(2026);
  auto below = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto entries = std::make_unique<TStringList>();
  auto rows = std::make_unique<TStringList>();
  auto numbers = std::make_unique<TStringList>();
  std::vector<std::string> entries_model, rows_model, numbers_model;
  int added = 0;
  auto delete_one = [&below](TStrings& list, std::vector<std::string>& model) {
    if (model.empty()) return;
    const std::size_t at = below(model.size());
    list.Delete(at);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
  };
  for (int step = 0; step < 3000; ++step) {
    switch (below(11)) {
      case 0:
      case 1: {  // a search: the lists cleared (numbers or rows first), then runs of matches
        if (below(2) == 0) {
          numbers->Clear();
          rows->Clear();
        } else {
          rows->Clear();
          numbers->Clear();
        }
        rows_model.clear();
        numbers_model.clear();
        for (std::size_t first = 0; first < entries_model.size(); first += 1 + below(4)) {
          std::vector<std::size_t> run;
          for (std::size_t i = first; i < entries_model.size() && run.size() < 3;
               i += 1 + below(2)) {
            run.push_back(i);
          }
          rows->AddLinesOf(*entries, run);
          numbers->AddIndicesOf(*rows, run);
          for (const std::size_t i : run) {
            rows_model.push_back(entries_model[i]);
            numbers_model.push_back(std::to_string(i));
          }
          first = run.back();
        }
        break;
      }
      case 2:
      case 3:
        entries->Add("0.0.0.0 host-" + std::to_string(++added));
        entries_model.push_back("0.0.0.0 host-" + std::to_string(added));
        break;
      case 4:
        delete_one(*entries, entries_model);
        break;
      case 5:
        delete_one(*rows, rows_model);
        break;
      case 6:
        delete_one(*numbers, numbers_model);
        break;
      case 7: {  // one of the three lists goes and a new empty one takes its place
        const std::size_t which = below(3);
        (which == 0 ? entries : which == 1 ? rows : numbers) = std::make_unique<TStringList>();
        (which == 0 ? entries_model : which == 1 ? rows_model : numbers_model).clear();
        break;
      }
      case 8:
        rows->Add("typed");
        rows_model.push_back("typed");
        break;
      case 9:  // rows found anew, the numbers left as they are
        rows->Clear();
        rows_model.clear();
        if (!entries_model.empty()) {
          const std::vector<std::size_t> last = {entries_model.size() - 1};
          rows->AddLinesOf(*entries, last);
          rows_model.push_back(entries_model.back());
        }
        break;
      default:
        numbers->Add("7");
        numbers_model.push_back("7");
        break;
    }
    ASSERT_EQ(LinesOf(*entries), entries_model) << "step " << step;
    ASSERT_EQ(LinesOf(*rows), rows_model) << "step " << step;
    ASSERT_EQ(LinesOf(*numbers), numbers_model) << "step " << step;
  }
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
