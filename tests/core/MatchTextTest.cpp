// The wildcard matcher, against its tables and against the plain recursive definition.
#include "core/ZiFuChuanSouSuo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar {
namespace {

using namespace std::string_literals;  // NUL bytes inside literals

// The matcher's defining form: plain recursion over two NUL-ended strings, trying a star first
// on no byte and then on one more. Exponential and deep, so it only ever sees short strings.
bool MatchPatternReference(const char* text, const char* pattern) {
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  if (*text == '\0') return *pattern == '\0';
  if (*pattern == '*') {
    return MatchPatternReference(text, pattern + 1) || MatchPatternReference(text + 1, pattern);
  }
  if (*pattern == '?') return MatchPatternReference(text + 1, pattern + 1);
  return *pattern == *text && MatchPatternReference(text + 1, pattern + 1);
}

// Like the strings the search used to copy: each ends at its first NUL.
bool MatchTextReference(const std::string& text, const std::string& pattern) {
  return MatchPatternReference(text.c_str(), pattern.c_str());
}

struct MatchCase {
  std::string text;
  std::string pattern;
  bool matches;
};

const MatchCase kMatchCases[] = {
    // The empty text matches "" and "*" and nothing else.
    {"", "", true},
    {"", "*", true},
    {"", "**", false},
    {"", "***", false},
    {"", "?", false},
    {"", "*x*", false},
    {"", "a", false},
    // A text of one byte or more never matches the empty pattern.
    {"a", "", false},
    {" ", "", false},
    // One star takes anything; two or more alone take at least one byte.
    {"a", "*", true},
    {"anything at all", "*", true},
    {"a", "**", true},
    {"abc", "*****", true},
    // The telling pairs.
    {"a", "a*", true},
    {"abc", "a*", true},
    {"ab", "a**", true},
    {"a", "a**", false},
    {"ab", "a**b", true},
    {"ab", "a?", true},
    {"a", "a?", false},
    {"abc", "a?", false},
    {"Ab", "a*", false},
    {"abcd", "*abc**", true},
    {"xabcy", "*abc**", true},
    {"abc", "*abc**", false},
    {"xabc", "*abc**", false},
    // Inner stars may take nothing, also where the text is used up right before them.
    {"abc", "*abc*", true},
    {"abc", "a*b*c", true},
    {"abc", "a**b***c", true},
    {"ab", "a*?", true},
    {"a", "a*?", false},
    {"ab", "**ab*", true},
    // Whole text against whole pattern, bytes compared exactly.
    {"abc", "abc", true},
    {"abcd", "abc", false},
    {"abc", "abcd", false},
    {"abc", "ABC", false},
    {"a b", "a?b", true},
    {"a*b", "a?b", true},
    {"a?b", "a*b", true},
    {"axxb", "a?b", false},
    // Search-shaped patterns: leftmost placement of each piece must not miss a later fit.
    {"aab", "*ab*", true},
    {"abab", "*ab*ab*", true},
    {"abaab", "*aab*", true},
    {"xyz.ads.example", "*ads*", true},
    {"xyz.ad.example", "*ads*", false},
    {"adsads", "*ads*ads*", true},
    {"adsad", "*ads*ads*", false},
    {"aXbXc", "*a?b*c", true},
    {"abcabd", "*ab?*", true},
    {"abcabd", "*ab?", true},
    {"abcabd", "a*b?", true},
    {"abcabd", "*c?d", false},
    {"abcabd", "*?bd**", false},
    {"abcabdx", "*?bd**", true},
    {"abd", "*?bd**", false},
};

TEST(MatchTextTest, GivesTheResultsOfItsTable) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE("text \"" + c.text + "\", pattern \"" + c.pattern + "\"");
    EXPECT_EQ(MatchText(c.text, c.pattern), c.matches);
    // The table is the defining routine's too, so a slip in the reference would show here.
    EXPECT_EQ(MatchTextReference(c.text, c.pattern), c.matches);
  }
}

TEST(MatchTextTest, TakesADoubleByteCharacterAsTwoBytes) {
  const std::string zhong = "\xD6\xD0";  // 中 in GBK
  EXPECT_FALSE(MatchText(zhong, "?"));
  EXPECT_TRUE(MatchText(zhong, "??"));
  EXPECT_FALSE(MatchText(zhong, "???"));
  EXPECT_TRUE(MatchText(zhong, "\xD6?"));
  EXPECT_TRUE(MatchText(zhong, "*\xD0*"));  // a trail byte alone is a byte like any other
  EXPECT_TRUE(MatchText("127.0.0.1 \xD6\xD0\xCE\xC4.example", "*\xD6\xD0*"));
  EXPECT_FALSE(MatchText(zhong, "\xD6\xD1"));
}

TEST(MatchTextTest, EndsEachStringAtItsFirstNul) {
  EXPECT_TRUE(MatchText("ab\0cd"s, "ab"));
  EXPECT_TRUE(MatchText("ab", "ab\0cd"s));
  EXPECT_FALSE(MatchText("ab\0cd"s, "*cd*"));
  EXPECT_TRUE(MatchText("\0a"s, ""));
  EXPECT_FALSE(MatchText("\0a"s, "**"));
  EXPECT_TRUE(MatchText("abc", "*\0x"s));
}

// A random string of up to max_size bytes drawn from `alphabet`.
std::string RandomString(std::mt19937& random, std::string_view alphabet, std::size_t max_size) {
  std::string s(random() % (max_size + 1), ' ');
  for (char& c : s) c = alphabet[random() % alphabet.size()];
  return s;
}

TEST(MatchTextTest, AgreesWithTheReferenceOnRandomShortPairs) {
  std::mt19937 random(1234567);
  // Texts may hold the star and the question mark too; there they are plain bytes. NUL turns up
  // in one pair in a few.
  const std::string text_letters = "ab*?";
  const std::string pattern_letters = "ab*??**";
  const std::string rare_letters = "ab*?\0"s;
  int mismatches = 0;
  for (int round = 0; round < 1'000'000; ++round) {
    const bool rare = round % 16 == 0;
    const std::string text = RandomString(random, rare ? rare_letters : text_letters, 8);
    const std::string pattern = RandomString(random, rare ? rare_letters : pattern_letters, 8);
    if (MatchText(text, pattern) != MatchTextReference(text, pattern) && ++mismatches <= 10) {
      ADD_FAILURE() << "text \"" << text << "\", pattern \"" << pattern << "\": reference says "
                    << MatchTextReference(text, pattern);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(MatchTextTest, AgreesWithTheReferenceOnEveryTinyPair) {
  // Every text of up to 5 bytes over a, b, * and every pattern of up to 5 bytes over a, b, *, ?.
  auto all_strings = [](std::string_view letters, std::size_t max_size) {
    std::vector<std::string> out{""};
    for (std::size_t from = 0; out.back().size() < max_size;) {
      const std::size_t to = out.size();
      for (std::size_t i = from; i < to; ++i) {
        for (char c : letters) out.push_back(out[i] + c);
      }
      from = to;
    }
    return out;
  };
  const std::vector<std::string> texts = all_strings("ab*", 5);
  const std::vector<std::string> patterns = all_strings("ab*?", 5);
  int mismatches = 0;
  for (const std::string& pattern : patterns) {
    for (const std::string& text : texts) {
      if (MatchText(text, pattern) != MatchTextReference(text, pattern) && ++mismatches <= 10) {
        ADD_FAILURE() << "text \"" << text << "\", pattern \"" << pattern << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(MatchTextTest, AgreesWithTheReferenceOnSearchShapedPatterns) {
  // The search's own shape, a star, a keyword and a star, over longer entries: here the
  // keyword's pieces are found by substring search, and a piece found too early or too late
  // shows up as a difference.
  std::mt19937 random(99);
  int mismatches = 0;
  for (int round = 0; round < 100'000; ++round) {
    const std::string text = RandomString(random, "aab.", 40);
    const std::string keyword = RandomString(random, round % 2 ? "aab*" : "ab*?", 6);
    const std::string pattern = "*" + keyword + (round % 3 ? "*" : "**");
    if (MatchText(text, pattern) != MatchTextReference(text, pattern) && ++mismatches <= 10) {
      ADD_FAILURE() << "text \"" << text << "\", pattern \"" << pattern << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(MatchTextTest, AnswersAManyStarPatternAgainstALongText) {
  // 40 stars around single letters: backtracking would never finish on a failing text.
  std::string pattern = "*";
  for (int i = 0; i < 39; ++i) pattern += std::string(1, static_cast<char>('a' + i % 26)) + "*";
  std::string text;
  while (text.size() < 50'000) text += "abcdefghijklmnopqrstuvwxy";  // no z
  EXPECT_FALSE(MatchText(text, pattern));
  text.back() = 'z';
  text += "abcdefghijklm";
  EXPECT_TRUE(MatchText(text, pattern));
  EXPECT_FALSE(MatchText(text, pattern + "*"));  // ...m is the last byte, nothing left for **
  EXPECT_TRUE(MatchText(text + "!", pattern + "*"));
}

TEST(MatchTextTest, HandlesTenMegabyteTextsAndPatterns) {
  constexpr std::size_t kSize = 10'000'000;
  const std::string text(kSize, 'a');

  std::string exact(kSize, 'a');
  EXPECT_TRUE(MatchText(text, exact));
  exact.back() = '?';
  EXPECT_TRUE(MatchText(text, exact));
  exact.back() = 'b';
  EXPECT_FALSE(MatchText(text, exact));
  EXPECT_FALSE(MatchText(text, exact.substr(0, kSize - 1)));

  EXPECT_TRUE(MatchText(text, std::string(kSize, '?')));
  EXPECT_FALSE(MatchText(text, std::string(kSize + 1, '?')));
  EXPECT_TRUE(MatchText(text, std::string(kSize, '*')));
  EXPECT_FALSE(MatchText("", std::string(kSize, '*')));

  // Five million one-byte pieces between stars.
  std::string pieces;
  pieces.reserve(kSize);
  for (std::size_t i = 0; i < kSize / 2; ++i) pieces += "*a";
  EXPECT_TRUE(MatchText(text, pieces));
  EXPECT_TRUE(MatchText(text, pieces + "**"));
  EXPECT_FALSE(MatchText(text.substr(0, kSize / 2 - 1), pieces));
  pieces[kSize / 2 + 1] = 'b';  // one piece no byte of the text can take
  EXPECT_FALSE(MatchText(text, pieces));
}

}  // namespace
}  // namespace lindavar
