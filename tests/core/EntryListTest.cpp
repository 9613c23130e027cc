// The entry list: a hosts file's bytes taken in, entries added and removed, and the exact search
// that ignores case following every one of those changes.
#include "core/EntryList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AnsiText.h"
#include "core/Exceptions.h"

namespace lindavar {
namespace {

std::vector<std::string> EntriesOf(const EntryList& list) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

class EntryListTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) list_.Add(line);
  }
  EntryList list_{kCodePageUtf8};
};

TEST_F(EntryListTest, TakesTheEntriesOfAHostsFileAsTheCodecCutsThem) {
  Fill({"before"});
  const HostsDecodeResult result = list_.TakeHostsText(
      ByteBlock(std::string_view("# header\r\n\r\n127.0.0.1 a.example\rlone cr\nlf only")));
  EXPECT_FALSE(result.stopped_at_nul);
  EXPECT_EQ(EntriesOf(list_), (std::vector<std::string>{"# header", "", "127.0.0.1 a.example",
                                                        "lone cr", "lf only"}));
  list_.Add("added");
  list_.Delete(0);
  EXPECT_EQ(EncodeHosts(list_.lines()),
            "\r\n127.0.0.1 a.example\r\nlone cr\r\nlf only\r\nadded\r\n");

  EXPECT_TRUE(list_.TakeHostsText(ByteBlock(std::string_view("a\r\nb\0c\r\n", 9))).stopped_at_nul);
  EXPECT_EQ(EntriesOf(list_), (std::vector<std::string>{"a", "b"}));
  list_.TakeHostsText(ByteBlock());
  EXPECT_EQ(list_.size(), 0u);
}

TEST_F(EntryListTest, AFullListRefusesWhatDoesNotFitAndKeepsTheRest) {
  list_.SetCapacityLimit(2);
  try {
    list_.TakeHostsText(ByteBlock("a\r\nb\r\nc\r\n"));
    ADD_FAILURE() << "no error";
  } catch (const EOutOfResources& error) {
    EXPECT_EQ(error.Message(), "Unable to insert a line");
  }
  EXPECT_EQ(EntriesOf(list_), (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(list_.Add("c"), EOutOfResources);
  EXPECT_EQ(EntriesOf(list_), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list_.FindExact("C"), -1);
  list_.Delete(0);
  list_.Add("c");
  EXPECT_EQ(EntriesOf(list_), (std::vector<std::string>{"b", "c"}));
}

TEST_F(EntryListTest, ErrorsOfRemovalsChangeNothing) {
  Fill({"a", "b"});
  EXPECT_THROW(list_.Delete(2), EListError);
  EXPECT_THROW(list_.DeleteFlagged({1}), std::invalid_argument);
  EXPECT_EQ(EntriesOf(list_), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list_.FindExact("B"), 1);
}

TEST_F(EntryListTest, FindExactIgnoresCaseAndFindsTheFirst) {
  Fill({"127.0.0.1 www.Example.com", "beta", "127.0.0.1 WWW.EXAMPLE.COM", "", "  ", "beta"});
  struct Case {
    std::string text;
    long long found;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1 www.example.com", 0},  // the first of two equal when case is ignored
      {"BETA", 1},
      {"Beta", 1},
      {"", 3},  // an empty text equals a blank entry
      {"  ", 4},
      {" ", -1},
      {"bet", -1},  // whole lines only
      {"beta ", -1},
      {"127.0.0.1 www.example.co", -1},
      {"gamma", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_.FindExact(c.text), c.found) << "\"" << c.text << "\"";
  }
}

TEST_F(EntryListTest, FindExactFollowsEveryChange) {
  Fill({"Alpha", "beta", "ALPHA", "gamma"});
  list_.Delete(0);
  EXPECT_EQ(list_.FindExact("alpha"), 1);  // the second one now comes first
  list_.Delete(1);
  EXPECT_EQ(list_.FindExact("alpha"), -1);
  EXPECT_EQ(list_.FindExact("GAMMA"), 1);

  list_.Add("Delta");
  EXPECT_EQ(list_.FindExact("delta"), 2);
  list_.DeleteFlagged({1, 0, 0});
  EXPECT_EQ(list_.FindExact("beta"), -1);
  EXPECT_EQ(list_.FindExact("delta"), 1);

  list_.TakeHostsText(ByteBlock("one\r\ntwo\r\n"));
  EXPECT_EQ(list_.FindExact("delta"), -1);
  EXPECT_EQ(list_.FindExact("TWO"), 1);

  list_.Clear();
  EXPECT_EQ(list_.FindExact("one"), -1);
  EXPECT_EQ(list_.FindExact(""), -1);
  list_.Add("One");
  EXPECT_EQ(list_.FindExact("ONE"), 0);
}

// The index is built a slice at a time while the user is idle; changes between the slices and
// before the last must leave it exact, and a duplicate removed keeps its other copy found.
TEST_F(EntryListTest, FindExactWithTheIndexBuiltInSlicesBetweenChanges) {
  Fill({"Kept", "gone", "dup", "DUP"});
  for (int i = 0; i < 3000; ++i) list_.Add("0.0.0.0 Host" + std::to_string(i));
  EXPECT_FALSE(list_.Indexed());
  EXPECT_TRUE(list_.IndexSlice(1000));
  list_.Delete(1);     // an indexed line
  list_.Delete(2002);  // one still waiting: "0.0.0.0 Host1999"
  EXPECT_TRUE(list_.IndexSlice(1000));
  list_.Delete(1);  // "dup": its copy in another case stays
  std::vector<std::uint8_t> flags(list_.size(), 0);
  flags[0] = flags.back() = 1;  // indexed, and waiting
  list_.DeleteFlagged(flags);
  while (list_.IndexSlice(1000)) {
  }
  EXPECT_TRUE(list_.Indexed());
  EXPECT_EQ(list_.FindExact("kept"), -1);
  EXPECT_EQ(list_.FindExact("gone"), -1);
  EXPECT_EQ(list_.FindExact("0.0.0.0 host2999"), -1);
  EXPECT_EQ(list_.FindExact("0.0.0.0 host1999"), -1);
  EXPECT_EQ(list_.FindExact("Dup"), 0);
  EXPECT_EQ(list_.FindExact("0.0.0.0 host0"), 1);
  EXPECT_EQ(list_.FindExact("0.0.0.0 HOST2000"), 2000);
  EXPECT_EQ(list_.FindExact("0.0.0.0 host2998"), 2998);
  list_.Add("New");
  EXPECT_EQ(list_.FindExact("NEW"), 2999);
}

TEST(EntryListCodePageTest, FindExactFoldsInTheListsCodePage) {
  // GBK: full-width capitals fold to their small letters; a trail byte that reads like an
  // ASCII capital is not a letter and must not fold.
  const std::string full_width_upper = "\xA3\xC1\xA3\xC2";  // "ＡＢ"
  const std::string full_width_lower = "\xA3\xE1\xA3\xE2";  // "ａｂ"
  const std::string trail_upper = "\x81\x41";
  const std::string trail_lower = "\x81\x61";
  ASSERT_EQ(AnsiLowerCase(full_width_upper, kCodePageGbk), full_width_lower);
  ASSERT_EQ(AnsiLowerCase(trail_upper, kCodePageGbk), trail_upper);

  EntryList list(kCodePageGbk);
  for (const std::string& line :
       {std::string("x"), full_width_upper, trail_upper, std::string("Host")}) {
    list.Add(line);
  }
  EXPECT_EQ(list.FindExact(full_width_lower), 1);
  EXPECT_EQ(list.FindExact(trail_upper), 2);
  EXPECT_EQ(list.FindExact(trail_lower), -1);
  EXPECT_EQ(list.FindExact("HOST"), 3);
  list.Add("\xA3\xC3");  // "Ｃ"
  EXPECT_EQ(list.FindExact("\xA3\xE3"), 4);

  // An ASCII text equals no line with a byte from 0x80, in GBK (0x41 after 0x81 is a trail
  // byte) and in UTF-8; the ASCII line in another case is the one found.
  for (const unsigned code_page : {kCodePageGbk, kCodePageUtf8}) {
    EntryList lines(code_page);
    for (const char* line : {"\x81\x41"
                             "B",
                             "\xC3\x81"
                             "B",
                             "X\x81\x41", "aAb"}) {
      lines.Add(line);
    }
    EXPECT_EQ(lines.FindExact("AAB"), 3) << code_page;
    EXPECT_EQ(lines.FindExact("xab"), -1) << code_page;
  }
}

TEST(EntryListBigTest, AMillionEntriesWithAThousandRemoved) {
  constexpr std::size_t kEntries = 1'000'000;
  std::string file;
  for (std::size_t i = 0; i < kEntries; ++i) file += "127.0.0.1 host" + std::to_string(i) + "\r\n";
  EntryList list(kCodePageUtf8);
  list.TakeHostsText(ByteBlock(file));
  ASSERT_EQ(list.size(), kEntries);
  std::vector<std::uint8_t> flags(kEntries, 0);
  for (std::size_t i = 7; i < kEntries; i += 1000) flags[i] = 1;
  list.DeleteFlagged(flags);
  ASSERT_EQ(list.size(), kEntries - 1000);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < kEntries; ++i) {
    if (i % 1000 == 7) continue;
    ASSERT_EQ(list[kept], "127.0.0.1 host" + std::to_string(i)) << kept;
    ++kept;
  }
  EXPECT_EQ(list.FindExact("127.0.0.1 HOST7"), -1);
  EXPECT_EQ(list.FindExact("127.0.0.1 HOST999999"), static_cast<long long>(kEntries - 1001));
  EXPECT_EQ(list.FindExact("127.0.0.1 host8"), 7);
}

}  // namespace
}  // namespace lindavar
