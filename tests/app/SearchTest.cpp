// Searching the entries, picking a result row and deleting its entry, as the user does it; and
// that a press never deletes an entry other than the one the picked row showed.
#include <gtest/gtest.h>

#include <algorithm>

#include "FormDriver.h"
#include "support/SystemErrors.h"

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The index of an entry here is the number the program shows for it, and the tests below write
// those numbers out. Moving or inserting an entry shifts nearly every expected list; entries 1 and
// 5 must keep the same text, and entry 4 its mixed case.
const std::vector<std::string> kEntries = {
    "# hosts for tests",          // 0
    "127.0.0.1 www.example.com",  // 1
    "",                           // 2
    "127.0.0.1 ads.example.net",  // 3
    "127.0.0.1 WWW.Example.ORG",  // 4
    "127.0.0.1 www.example.com",  // 5, the same as 1
    "::1\tlocalhost",             // 6
};

// Every entry, the last one too, ends in CR LF, so the empty entry 2 becomes a bare line end in
// the file. An empty list gives an empty string.
std::string FileOf(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const std::string& entry : entries) bytes += entry + "\r\n";
  return bytes;
}

class SearchTest : public FormTest {
 protected:
  // The form is started and the seven entries are loaded before each test body, so a test needing
  // another file derives from FormTest directly.
  void SetUp() override { StartWithFile(FileOf(kEntries)); }

  // The keyword stays in EditSearch afterwards, and a successful delete through Button1 searches
  // again with whatever stands there at that moment.
  void Search(std::string_view keyword) {
    Type(form().EditSearch, keyword);
    Press(form().ButtonSearch);
  }
  // The row is a position among the results, not an entry number: after a search for "example" the
  // rows are entries 1, 3, 4 and 5, so Pick(1) picks entry 3.
  void Pick(std::size_t row) { ClickRow(form().ListBoxSearch, row); }
  // The press acts on the pick held from an earlier click on a result row, whose number EditNum
  // shows, and not on the rows listed at the time of the press.
  void DeletePicked() { Press(form().Button1); }

  // The numbers in gone are those of kEntries, not the shifted ones after a delete. Deleting entry
  // 3 and then the entry that took its number is therefore {3, 4}, not {3, 3}.
  std::vector<std::string> EntriesWithout(std::initializer_list<std::size_t> gone) const {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) rest.push_back(kEntries[i]);
    }
    return rest;
  }
};

// The numbers in found must be in ascending order, as the rows are compared in the order they are
// listed.
struct SearchCase {
  const char* name;
  std::string keyword;
  std::vector<std::size_t> found;
};
// googletest finds this overload by the argument's type and prints the case name in place of a
// dump of the struct's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchCases : public SearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, ListsEveryEntryThatHoldsTheKeywordWithItsNumber) {
  const SearchCase& c = GetParam();
  Search(c.keyword);
  std::vector<std::string> rows, numbers;
  for (std::size_t i : c.found) {
    rows.push_back(kEntries[i]);
    numbers.push_back(std::to_string(i));
  }
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Numbers(), numbers);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(form().ListBoxSearch->SelCount(), 0u);
  EXPECT_EQ(Saves(), 0);
}

// Letter case is ignored, and ? takes exactly one byte: "exa?ple.c" matches "example.c" in entries
// 1 and 5, but not "example.n" in entry 3. Entry 6 ends right after "localhost", so a final * has
// no byte left to take. The case names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keywords, SearchCases,
    ::testing::Values(SearchCase{"CapitalsFindEveryCase", "WWW", {1, 4, 5}},
                      SearchCase{"ASpaceFindsEntriesWithASpace", " ", {0, 1, 3, 4, 5}},
                      SearchCase{"AStarFindsEveryEntryButTheEmpty", "*", {0, 1, 3, 4, 5, 6}},
                      SearchCase{
                          "AQuestionMarkFindsEveryEntryButTheEmpty", "?", {0, 1, 3, 4, 5, 6}},
                      SearchCase{"QuestionMarkForOneByte", "exa?ple.c", {1, 5}},
                      SearchCase{"IdenticalEntriesGiveTwoRows", "www.example.com", {1, 5}},
                      SearchCase{"ATab", "\t", {6}},
                      SearchCase{"FinalStarNeedsAByteAfterTheMatch", "localhost*", {}},
                      SearchCase{"AtTheEndOfAnEntry", "localhost", {6}},
                      SearchCase{"NothingFound", "zzz", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SearchTest, AnEmptyKeywordIsRefusedAndTheRowsStay) {
  Search("WWW");
  Search("");
  EXPECT_THAT(Boxes(), ElementsAre(Message(kEmptyKeyword)));
  EXPECT_THAT(Numbers(), ElementsAre("1", "4", "5"));
}

TEST_F(SearchTest, WithNoRowsThereIsNothingToDelete) {
  Search("zzz");
  // Nothing has been picked either, so the check for rows has to come before the held number is
  // read; otherwise this would give the conversion error of the next test.
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kNothingToDelete)));
  EXPECT_EQ(Entries(), kEntries);
}

TEST_F(SearchTest, APressBeforeAnyPickIsTheConversionErrorAndDeletesNothing) {
  Search("example");
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Error("'' is not a valid integer value.")));
  EXPECT_EQ(Entries(), kEntries);
  EXPECT_EQ(Saves(), 0);
}

// A successful delete removes the entry, saves the file, and repeats the search, so old entries 4
// and 5 come back as 3 and 4. EditNum still reads 3, which now names another entry, so the number
// alone cannot tell whether a pick is still good.
TEST_F(SearchTest, APickAndAPressDeleteThatEntrySaveAndSearchAgain) {
  Search("example");
  ASSERT_THAT(Numbers(), ElementsAre("1", "3", "4", "5"));
  Pick(1);
  EXPECT_EQ(form().EditNum->Text(), "3");
  DeletePicked();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Entries(), EntriesWithout({3}));
  EXPECT_EQ(FileBytes(), FileOf(EntriesWithout({3})));
  EXPECT_EQ(Panel(), CountText(6));
  // The entry that had number 4 comes back with number 3.
  EXPECT_THAT(Numbers(), ElementsAre("1", "3", "4"));
  EXPECT_THAT(Rows(), ElementsAre(kEntries[1], kEntries[4], kEntries[5]));
  EXPECT_EQ(form().EditNum->Text(), "3");  // the held pick is not cleared
}

TEST_F(SearchTest, ASecondPressWithoutANewPickDeletesNothing) {
  Search("example");
  Pick(1);
  DeletePicked();
  ASSERT_THAT(Boxes(), IsEmpty());
  // Taken after the first delete has saved, so the check below proves that the refused press wrote
  // nothing.
  const int saves = Saves();
  DeletePicked();  // number 3 now names the entry that the row below showed
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_EQ(Entries(), EntriesWithout({3}));
  EXPECT_EQ(Saves(), saves);
  EXPECT_EQ(Panel(), CountText(6));
  // A new pick from the new rows works again.
  Pick(1);
  DeletePicked();
  EXPECT_THAT(Boxes(), IsEmpty());
  // Row 1 of the repeated search has number 3, which is entry 4 of the original list.
  EXPECT_EQ(Entries(), EntriesWithout({3, 4}));
}

TEST_F(SearchTest, AfterADeleteOfSelectedEntriesAnOlderPickDeletesNothing) {
  Search("example");
  Pick(2);  // entry 4
  ClickRow(form().ListBoxhosts, 0);
  Press(form().ButtonSeQingWangZhiShanChu);
  ASSERT_EQ(Entries(), EntriesWithout({0}));
  // With entry 0 gone, the held number 4 names original entry 5, which the user did not pick.
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_EQ(Entries(), EntriesWithout({0}));
  EXPECT_EQ(FileBytes(), FileOf(EntriesWithout({0})));
}

// The pick is newer than the delete here, but its row is older: whether a pick is good depends on
// the list its row was built from, not on when the click came.
TEST_F(SearchTest, APickFromRowsBuiltBeforeADeleteOfSelectedEntriesDeletesNothing) {
  Search("example");
  ClickRow(form().ListBoxhosts, 0);
  Press(form().ButtonSeQingWangZhiShanChu);
  Pick(2);  // the row still shows entry 4, which has number 3 now
  EXPECT_EQ(form().EditNum->Text(), "4");
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_EQ(Entries(), EntriesWithout({0}));
}

// Here the entry at the held number even shows the same text, but it is another entry.
TEST_F(FormTest, AfterADeleteAnIdenticalEntryAtTheHeldNumberIsNotDeletedEither) {
  StartWithFile("a\r\nx\r\nx\r\n");
  Type(form().EditSearch, "x");
  Press(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);  // entry 1
  ClickRow(form().ListBoxhosts, 0);
  Press(form().ButtonSeQingWangZhiShanChu);
  // The held number 1 now names the second "x", so comparing the row's text with the entry's would
  // let the wrong one go.
  Press(form().Button1);
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_THAT(Entries(), ElementsAre("x", "x"));
  EXPECT_EQ(FileBytes(), "x\r\nx\r\n");
}

TEST_F(SearchTest, APickFromBeforeTheListWasLoadedAgainDeletesNothing) {
  Search("example");
  Pick(0);  // entry 1
  // Another program rewrote the file: number 1 shows the same text, in another list.
  support::WriteFileBytes(hosts_path_, "new\r\n127.0.0.1 www.example.com\r\n");
  Press(form().ButtonJiaZai);
  ASSERT_THAT(Entries(), ElementsAre("new", "127.0.0.1 www.example.com"));
  // The rows still show the entries they were found as, and their numbers.
  EXPECT_THAT(Rows(), ElementsAre(kEntries[1], kEntries[3], kEntries[4], kEntries[5]));
  EXPECT_THAT(Numbers(), ElementsAre("1", "3", "4", "5"));
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_THAT(Entries(), ElementsAre("new", "127.0.0.1 www.example.com"));
}

TEST_F(FormTest, ASecondPressAmongIdenticalEntriesDeletesNothing) {
  StartWithFile("x\r\nx\r\nx\r\n");
  Type(form().EditSearch, "x");
  Press(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);
  Press(form().Button1);
  ASSERT_THAT(Entries(), ElementsAre("x", "x"));
  Press(form().Button1);  // number 0 is the next "x" now: not the one picked
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_THAT(Entries(), ElementsAre("x", "x"));
  EXPECT_EQ(FileBytes(), "x\r\nx\r\n");
}

TEST_F(SearchTest, ADeleteThatRemovedNothingLeavesThePickGood) {
  Search("example");
  Pick(2);
  // Only a delete that removes something may make a pick stale, since only that moves numbers.
  Press(form().ButtonSeQingWangZhiShanChu);  // no entry selected
  DeletePicked();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Entries(), EntriesWithout({4}));
}

TEST_F(SearchTest, AnAddedEntryMovesNoNumberAndIsFoundOnlyByTheNextSearch) {
  Search("example");
  Pick(3);  // entry 5
  Type(form().hostsData, "127.0.0.1 new.example.com");
  Press(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(Numbers(), ElementsAre("1", "3", "4", "5"));
  DeletePicked();
  EXPECT_THAT(Boxes(), IsEmpty());
  std::vector<std::string> expected = EntriesWithout({5});
  expected.push_back("127.0.0.1 new.example.com");
  EXPECT_EQ(Entries(), expected);
  // The new entry was appended as number 7, then moved to 6 when entry 5 went.
  EXPECT_THAT(Numbers(), ElementsAre("1", "3", "4", "6"));
}

// The pick is held apart from the rows: entry 3 goes although the new rows show only entry 6,
// which then becomes number 5.
TEST_F(SearchTest, ThePickOutlivesANewSearchAndStillDeletesItsOwnEntry) {
  Search("example");
  Pick(1);  // entry 3
  Search("localhost");
  DeletePicked();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Entries(), EntriesWithout({3}));
  EXPECT_THAT(Numbers(), ElementsAre("5"));  // the search repeated with "localhost"
}

TEST_F(SearchTest, WithSeveralRowsSelectedOnlyTheFocusedRowIsDeleted) {
  Search("example");
  ClickRow(form().ListBoxSearch, 0);
  // The shift click selects rows 0 to 2 and leaves the focus on row 2, which is entry 4.
  ClickRow(form().ListBoxSearch, 2, /*shift=*/true);
  EXPECT_EQ(form().ListBoxSearch->SelCount(), 3u);
  EXPECT_EQ(form().EditNum->Text(), "4");
  DeletePicked();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Entries(), EntriesWithout({4}));
}

TEST_F(SearchTest, ACtrlClickThatDeselectsARowStillPicksIt) {
  Search("example");
  ClickRow(form().ListBoxSearch, 0);
  ClickRow(form().ListBoxSearch, 3, false, /*ctrl=*/true);
  // The second ctrl click takes the selection off row 3 again, yet the click still sets the pick
  // to entry 5.
  ClickRow(form().ListBoxSearch, 3, false, /*ctrl=*/true);
  EXPECT_FALSE(form().ListBoxSearch->Selected(3));
  EXPECT_EQ(form().EditNum->Text(), "5");
  DeletePicked();
  EXPECT_EQ(Entries(), EntriesWithout({5}));
}

TEST_F(SearchTest, OfTwoIdenticalEntriesThePickedOneGoes) {
  Search("www.example.com");
  Pick(1);
  DeletePicked();
  // Entries 1 and 5 have the same text, so only the order of what remains shows which of them
  // went.
  EXPECT_EQ(Entries(), EntriesWithout({5}));
  EXPECT_THAT(Numbers(), ElementsAre("1"));
}

// The entry leaves the list in memory before the save is tried, so after the failure the list has
// six entries while the file still has seven. The search is not repeated, and the old pick must
// not delete a second entry.
TEST_F(SearchTest, AFailedSaveLeavesTheRowsAndMakesThePickStale) {
  Search("example");
  Pick(0);  // entry 1
  files_.FailNextCreate(support::AccessDeniedCode());
  DeletePicked();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Entries(), EntriesWithout({1}));
  EXPECT_EQ(FileBytes(), FileOf(kEntries));
  EXPECT_EQ(Panel(), LoadText(7));
  EXPECT_THAT(Numbers(), ElementsAre("1", "3", "4", "5"));  // not searched again
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_EQ(Entries(), EntriesWithout({1}));
}

// The delete itself succeeds, and it is the repeated search that refuses the empty keyword. The
// rows therefore keep their old numbers, and a fresh pick from them is stale too.
TEST_F(SearchTest, AnEmptiedKeywordAfterAPickLeavesOldRowsThatCanNoLongerBeUsed) {
  Search("example");
  Pick(1);  // entry 3
  Type(form().EditSearch, "");
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kEmptyKeyword)));
  EXPECT_EQ(Entries(), EntriesWithout({3}));
  EXPECT_THAT(Rows(), ElementsAre(kEntries[1], kEntries[3], kEntries[4], kEntries[5]));
  Pick(2);  // shows entry 4, which has number 3 now
  DeletePicked();
  EXPECT_THAT(Boxes(), ElementsAre(Message(kPickIsStale)));
  EXPECT_EQ(Entries(), EntriesWithout({3}));
}

TEST_F(SearchTest, APickWithoutANumberIsAListErrorAndKeepsTheHeldPick) {
  Search("example");
  Pick(1);
  form().ListBoxSearchNum->RowsDeleted(3, 1);  // a number list one row short
  // Row 3 still exists in ListBoxSearch, but the number list now ends at row 2, so reading the
  // number fails before EditNum is changed from the earlier pick.
  Pick(3);
  EXPECT_THAT(Boxes(), ElementsAre(Error("List index out of bounds (3)")));
  EXPECT_EQ(form().EditNum->Text(), "3");
}

}  // namespace
}  // namespace lindavar::apptest
