// Tests of the search's bulk pass: it must find exactly the lines that folding each line and
// matching it alone finds, whatever lies between the lines in the block.
#include "core/LineSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/AnsiText.h"
#include "core/ZiFuChuanSouSuo.h"

namespace lindavar {
namespace {

std::vector<std::size_t> Found(const LineList& lines, std::string_view keyword,
                               unsigned code_page) {
  const std::string pattern = AnsiLowerCase("*" + std::string(keyword) + "*", code_page);
  std::vector<std::size_t> found;
  FindMatchingLines(lines, pattern, code_page, [&found](std::span<const std::size_t> run) {
    EXPECT_FALSE(run.empty());
    found.insert(found.end(), run.begin(), run.end());
  });
  return found;
}

// The search as defined: each line lower-cased on its own and matched against the pattern.
std::vector<std::size_t> Expected(const LineList& lines, std::string_view keyword,
                                  unsigned code_page) {
  const std::string pattern = AnsiLowerCase("*" + std::string(keyword) + "*", code_page);
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (MatchText(AnsiLowerCase(lines[i], code_page), pattern)) found.push_back(i);
  }
  return found;
}

LineList ListOf(const std::vector<std::string>& lines) {
  LineList list;
  for (const std::string& line : lines) list.Append(line);
  return list;
}

using Rows = std::vector<std::size_t>;

TEST(LineSearchTest, FindsEachLineOnceInItsOwnCase) {
  const LineList lines = ListOf({"127.0.0.1 ADS.example", "0.0.0.0 www.x", "", "ads ads ads",
                                 "0.0.0.0 leads.example # Ads", "a", "ds"});
  EXPECT_EQ(Found(lines, "ads", kCodePageUtf8), (Rows{0, 3, 4}));
  EXPECT_EQ(Found(lines, "ADS", kCodePageUtf8), (Rows{0, 3, 4}));
  EXPECT_EQ(Found(lines, "a", kCodePageUtf8), (Rows{0, 3, 4, 5}));
  EXPECT_EQ(Found(lines, " ", kCodePageUtf8), (Rows{0, 1, 3, 4}));
  EXPECT_EQ(Found(lines, "a?s", kCodePageUtf8), (Rows{0, 3, 4}));
  EXPECT_EQ(Found(lines, "*", kCodePageUtf8), (Rows{0, 1, 3, 4, 5, 6}));  // all but the blank
  EXPECT_EQ(Found(lines, "zzz", kCodePageUtf8), Rows{});
}

// Stars around a keyword are looked for by the keyword; two or more final stars also need a byte
// after it, which each line holding the keyword is then matched for.
TEST(LineSearchTest, RunsOfStarsAroundAKeywordGiveWhatMatchingEachLineGives) {
  const LineList lines = ListOf({"0.0.0.0 ads", "0.0.0.0 ads.x", "ADS", "adsads",
                                 "x\xB0\xA1"
                                 "ads",
                                 "\xB0\xA1"
                                 "ADS!",
                                 ""});
  const std::vector<std::string> keywords = {"ads",
                                             "**ads",
                                             "ads**",
                                             "***ads***",
                                             "*ads*",
                                             std::string(500, '*') + "ads",
                                             "ads" + std::string(500, '*'),
                                             "\xB0\xA1*ads*"};
  for (const unsigned code_page : {kCodePageUtf8, kCodePageGbk}) {
    for (const std::string& keyword : keywords) {
      SCOPED_TRACE(keyword.substr(0, 12));
      EXPECT_EQ(Found(lines, keyword, code_page), Expected(lines, keyword, code_page));
    }
  }
  EXPECT_EQ(Found(lines, "ads**", kCodePageUtf8), (Rows{1, 3, 5}));  // a byte after "ads"
}

// Only empty lines: the list's store was never made, and no scan may hand its null to the C
// library (an empty file, then Add of "http://", then a search).
TEST(LineSearchTest, ALineListOfOnlyEmptyLinesHasNoStoreAndFindsNothing) {
  const LineList lines = ListOf({"", ""});
  for (const unsigned code_page : {kCodePageUtf8, kCodePageGbk}) {
    for (const char* keyword : {"http", "h", "a?", "*", "\xB0\xA1"}) {
      SCOPED_TRACE(keyword);
      EXPECT_EQ(Found(lines, keyword, code_page), Rows{});
    }
  }
}

// The lines lie back to back in the block: a keyword must never be found across two of them,
// in the line ends of a block read whole, or in the space a removed line left behind.
TEST(LineSearchTest, NeverFindsAKeywordAcrossLinesOrInUnusedSpace) {
  LineList lines = ListOf({"xa", "ds", "adsremoved", "x", "ad", "s"});
  lines.Erase(2);  // its bytes stay in the block until it is compacted
  EXPECT_EQ(Found(lines, "ads", kCodePageUtf8), Rows{});
  EXPECT_EQ(Found(lines, "removed", kCodePageUtf8), Rows{});
  EXPECT_EQ(Found(lines, "a*d*s", kCodePageUtf8), Rows{});

  LineList file;
  file.Adopt(ByteBlock("0.0.0.0 a\r\nds.example\r\nads\r\n"));
  file.AppendStored(0, 9);
  file.AppendStored(11, 10);
  file.AppendStored(23, 3);
  EXPECT_EQ(Found(file, "ads", kCodePageUtf8), Rows{2});
  EXPECT_EQ(Found(file, "a\r\nds", kCodePageUtf8), Rows{});
  EXPECT_EQ(Found(file, "\n", kCodePageUtf8), Rows{});
}

// ASCII bytes fold alike in every code page, except where a GBK trail byte stands.
TEST(LineSearchTest, FoldsByTheCodePage) {
  const LineList lines = ListOf({"\x81\x41", "A", "\xA3\xC1 full-width A", "CAF\xC3\x89"});
  EXPECT_EQ(Found(lines, "a", kCodePageGbk), (Rows{1, 2, 3}));  // 0x41 after 0x81 is no letter
  EXPECT_EQ(Found(lines, "\x81\x41", kCodePageGbk), Rows{0});
  EXPECT_EQ(Found(lines, "\xA3\xE1", kCodePageGbk), Rows{2});  // its small letter
  EXPECT_EQ(Found(lines, "caf\xC3\xA9", kCodePageUtf8), Rows{3});
  EXPECT_EQ(Found(lines, "caf\xC3\xA9", 1252), Rows{});
  EXPECT_EQ(Found(lines, "caf\xC3\x89", 1252), Rows{3});

  // A capital that is a trail byte looks like a letter to a search that ignores ASCII case in
  // the raw bytes; in GBK it is none, and a real hit later in the same line still counts.
  const LineList trails =
      ListOf({"\x81\x41"
              "DS.example",
              "x\x81\x41"
              "ds \x81\x41"
              "ads",
              "\x81"
              "ADS"});
  EXPECT_EQ(Found(trails, "ads", kCodePageGbk), (Rows{1}));
  EXPECT_EQ(Found(trails, "ads", kCodePageUtf8), (Rows{0, 1, 2}));
}

// A long ASCII list is searched a piece at a time, its ASCII capitals lowered in one pass. One line
// whose trail byte is a capital, wherever it stands (at either end of the list, in the middle of
// a piece, about the seam between two pieces), must still be folded by its code page: its raw
// bytes hold "ADS", the line folded in GBK does not. Both ways of
// matching are tried: a keyword looked for in the bytes, a pattern with '?' matched line by line.
TEST(LineSearchTest, AGbkLineAnywhereInALongAsciiListIsFoldedByItsCodePage) {
  std::vector<std::string> ascii;
  std::vector<std::size_t> ends;  // of each line, counting its bytes only
  for (std::size_t i = 0; i < 20000; ++i) {
    ascii.push_back("0.0.0.0 host" + std::to_string(i) +
                    (i % 7 == 0 ? ".ads.example" : ".example"));
    ends.push_back((ends.empty() ? 0 : ends.back()) + ascii.back().size());
  }
  // The line where the first piece of 256 KiB ends.
  const std::size_t seam = static_cast<std::size_t>(
      std::lower_bound(ends.begin(), ends.end(), 256 * 1024) - ends.begin());
  ASSERT_LT(seam + 2, ascii.size());
  const std::string trail_line =
      "\x81"
      "ADS.trail.example";
  for (const char* keyword : {"ads", "a?s"}) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{5000}, seam - 1, seam,
                                 seam + 1, ascii.size() - 2, ascii.size() - 1}) {
      SCOPED_TRACE(testing::Message() << keyword << " line " << at);
      std::vector<std::string> with_trail = ascii;
      with_trail[at] = trail_line;
      const LineList lines = ListOf(with_trail);
      const Rows found = Found(lines, keyword, kCodePageGbk);
      EXPECT_EQ(found, Expected(lines, keyword, kCodePageGbk));
      EXPECT_EQ(std::count(found.begin(), found.end(), at), 0);
      // Its raw bytes do match with ASCII case ignored.
      EXPECT_EQ(Found(lines, keyword, kCodePageUtf8).size(), found.size() + 1);
    }
    // The trail byte at the end of the last line, at every distance from the list's start.
    for (std::size_t pad = 0; pad < 80; ++pad) {
      SCOPED_TRACE(testing::Message() << keyword << " pad " << pad);
      std::vector<std::string> ending(ascii.begin(), ascii.begin() + 100);
      ending.push_back(std::string(pad, 'x') +
                       "\x81"
                       "ADS");
      const LineList lines = ListOf(ending);
      EXPECT_EQ(Found(lines, keyword, kCodePageGbk), Expected(lines, keyword, kCodePageGbk));
      EXPECT_EQ(Found(ListOf({ending.back()}), keyword, kCodePageGbk), Rows{});
    }
  }
}

TEST(LineSearchTest, LinesLongerThanAPieceAndHitsAtTheirEnds) {
  const std::string huge = std::string(700000, 'x') + "ADS";
  const LineList lines = ListOf({"ads", huge, "y" + std::string(300000, 'Y'), "adsx", huge});
  EXPECT_EQ(Found(lines, "ads", kCodePageUtf8), (Rows{0, 1, 3, 4}));
  EXPECT_EQ(Found(lines, "x*ads", kCodePageUtf8), (Rows{1, 4}));
  EXPECT_EQ(Found(lines, "yy", kCodePageUtf8), Rows{2});
}

// A NUL ends a line for the matcher, as it ends the C strings the search has always compared.
TEST(LineSearchTest, ANulEndsTheLineForTheMatch) {
  const LineList lines = ListOf({std::string("ab\0ads", 6), "ads"});
  EXPECT_EQ(Found(lines, "ads", kCodePageUtf8), Expected(lines, "ads", kCodePageUtf8));
  EXPECT_EQ(Found(lines, "ads", kCodePageUtf8), Rows{1});
  for (const char* keyword : {"a?s", "a*s", "b", "*"}) {
    EXPECT_EQ(Found(lines, keyword, kCodePageUtf8), Expected(lines, keyword, kCodePageUtf8))
        << keyword;
  }

  // A file cut at a NUL keeps the bytes after it in its block, between its last line and the
  // lines added later: they are no line, and the lines around them are found as usual.
  LineList file;
  bool all_taken = false;
  file.AdoptHostsText(ByteBlock(std::string("0.0.0.0 ads\r\nx\0yy ads\r\n", 24)), 100, &all_taken);
  file.Append("0.0.0.0 more.ads");
  EXPECT_EQ(Found(file, "ads", kCodePageUtf8), (Rows{0, 2}));
  EXPECT_EQ(Found(file, "y", kCodePageUtf8), Rows{});
}

// Random lists (appended, read whole, with removals) and random keywords against the definition.
TEST(LineSearchModelTest, AgreesWithMatchingEachLineAlone) {
  std::mt19937 rng(2010);
  const std::vector<std::string> pieces = {"a",  "A", "d",        "D",        "s",        "S",
                                           ".",  " ", "\xA3\xC1", "\xA3\xE1", "\x81\x41", "\x81",
                                           "\r", "*", "\xC3\x89", "\xC3\xA9", "@",        "[",
                                           "Z",  "`", "{"};  // around A to Z and a to z
  // Every fourth round takes ASCII pieces alone: lists with no byte from 0x80, whose lines are
  // folded by the one pass that lowers ASCII.
  bool ascii_only = false;
  bool with_nul = false;  // some rounds put a NUL into a few lines (and keywords)
  const auto random_text = [&](unsigned most) {
    std::string text;
    const unsigned n = rng() % (most + 1);
    for (unsigned k = 0; k < n; ++k) {
      if (with_nul && rng() % 24 == 0) text += '\0';
      const std::string& piece = pieces[rng() % pieces.size()];
      if (ascii_only && static_cast<unsigned char>(piece[0]) >= 0x80) continue;
      text += piece;
    }
    return text;
  };
  for (const unsigned code_page : {kCodePageGbk, kCodePageUtf8, 1252u}) {
    SCOPED_TRACE(testing::Message() << code_page);
    for (int round = 0; round < 200; ++round) {
      ascii_only = round % 4 == 0;
      with_nul = round % 10 == 5;
      LineList lines;
      if (round % 2 == 0) {
        for (int i = 0; i < 200; ++i) lines.Append(random_text(8));
      } else {
        std::string block;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (int i = 0; i < 200; ++i) {
          const std::string line = random_text(8);
          spans.emplace_back(block.size(), line.size());
          block += line + (rng() % 2 ? "\r\n" : "\n");
        }
        lines.Adopt(ByteBlock(block));
        for (const auto& [offset, length] : spans) lines.AppendStored(offset, length);
      }
      for (int k = 0; k < 30; ++k) lines.Erase(rng() % lines.size());
      for (int k = 0; k < 20; ++k) {
        std::string keyword = random_text(4);
        if (keyword.empty()) keyword = "a";
        ASSERT_EQ(Found(lines, keyword, code_page), Expected(lines, keyword, code_page))
            << "round " << round << " keyword \"" << keyword << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace lindavar
