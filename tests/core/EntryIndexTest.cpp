// The exact search's index over a list's lines: whatever mix of appends, removals, resets and
// idle slices came before, it finds what a plain scan finds.
#include "core/EntryIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CollidingLines.h"
#include "core/AnsiText.h"
#include "core/LineList.h"

namespace lindavar {
namespace {

long long Scan(const LineList& lines, const std::string& text, unsigned code_page) {
  const std::string wanted = AnsiLowerCase(text, code_page);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (AnsiLowerCase(lines[i], code_page) == wanted) return static_cast<long long>(i);
  }
  return -1;
}

TEST(EntryIndexTest, FindsWhatAScanFindsThroughAnyMixOfChanges) {
  std::mt19937 rng(2010);
  const auto random_line = [&] {
    const std::string host = "h" + std::to_string(rng() % 200);
    return rng() % 3 ? "0.0.0.0 " + host + ".example" : "0.0.0.0 " + host + ".EXAMPLE";
  };
  for (int round = 0; round < 30; ++round) {
    LineList lines;
    EntryIndex index;
    for (int i = 0; i < 150; ++i) lines.Append(random_line());
    for (int step = 0; step < 400; ++step) {
      switch (rng() % 7) {
        case 0:
        case 1:
          index.IndexSlice(lines, 1 + rng() % 9);
          break;
        case 2:
          lines.Append(random_line());
          break;
        case 3:
          if (!lines.empty()) {
            const std::size_t at = rng() % lines.size();
            index.Removing(lines, at, 1);
            lines.Erase(at);
          }
          break;
        case 4: {
          std::vector<std::uint8_t> flags(lines.size());
          for (auto& flag : flags) flag = rng() % 8 == 0;
          index.RemovingFlagged(lines, flags);
          lines.EraseFlagged(flags);
          break;
        }
        case 5:
          if (rng() % 20 == 0) {  // a reload
            lines.Clear();
            index.Reset();
            lines.Append("0.0.0.0 h1.example");
          }
          break;
        default: {
          const std::string wanted = random_line();
          ASSERT_EQ(index.FindExact(lines, wanted), Scan(lines, wanted, kCodePageUtf8))
              << "round " << round << " step " << step << " " << wanted;
        }
      }
    }
    while (index.IndexSlice(lines, 5)) {
    }
    EXPECT_TRUE(index.Complete(lines));
    for (int k = 0; k < 200; ++k) {
      const std::string wanted = "0.0.0.0 H" + std::to_string(k) + ".Example";
      ASSERT_EQ(index.FindExact(lines, wanted), Scan(lines, wanted, kCodePageUtf8)) << k;
    }
  }
}

TEST(EntryIndexTest, SlicesTakeTheLinesAddedMeanwhileAndEndWhenAllAreIn) {
  LineList lines;
  EntryIndex index;
  EXPECT_FALSE(index.IndexSlice(lines, 4));  // nothing to do
  for (int i = 0; i < 10; ++i) lines.Append("line " + std::to_string(i));
  EXPECT_TRUE(index.IndexSlice(lines, 4));
  EXPECT_TRUE(index.IndexSlice(lines, 4));
  lines.Append("LINE 10");
  EXPECT_FALSE(index.Complete(lines));
  EXPECT_FALSE(index.IndexSlice(lines, 4));  // the last 3 of the 11
  EXPECT_TRUE(index.Complete(lines));
  EXPECT_EQ(index.FindExact(lines, "line 10"), 10);
  lines.Append("late");  // an append after the build joins at the next search
  EXPECT_FALSE(index.Complete(lines));
  EXPECT_EQ(index.FindExact(lines, "LATE"), 11);
  EXPECT_TRUE(index.Complete(lines));
}

// The folded set answers "may be there" for a line that only shares a fingerprint with a listed
// one: the search confirms against the lines, so such a line is not found, is found once
// listed, and stays found when the other goes.
TEST(EntryIndexTest, ALineSharingOnlyAFingerprintIsNoMatch) {
  for (const auto& [first, second] : testing::kCollidingLines) {
    SCOPED_TRACE(first);
    LineList lines;
    lines.Append("0.0.0.0 other.example");
    lines.Append(first);
    EntryIndex index;
    while (index.IndexSlice(lines, 1)) {
    }
    EXPECT_EQ(index.FindExact(lines, second), -1);
    lines.Append(second);
    EXPECT_EQ(index.FindExact(lines, second), 2);
    index.Removing(lines, 1, 1);
    lines.Erase(1);
    EXPECT_EQ(index.FindExact(lines, first), -1);
    EXPECT_EQ(index.FindExact(lines, second), 1);
  }
}

TEST(EntryIndexTest, ANewCodePageFoldsAgain) {
  LineList lines;
  lines.Append("\xA3\xE1 full-width a");  // in GBK, the small of \xA3\xC1
  EntryIndex index;
  EXPECT_EQ(index.FindExact(lines, "\xA3\xC1 full-width a"), -1);  // not a capital in UTF-8
  index.SetCodePage(kCodePageGbk);
  EXPECT_EQ(index.code_page(), kCodePageGbk);
  EXPECT_EQ(index.FindExact(lines, "\xA3\xC1 FULL-WIDTH A"), 0);
}

}  // namespace
}  // namespace lindavar
