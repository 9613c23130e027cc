// Tests of the ANSI text helpers: lower-casing per code page, entry clean-up, decimal numbers.
#include "core/AnsiText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace lindavar {
namespace {

constexpr unsigned kCodePageWestern = 1252;

struct LowerCase {
  const char* name;
  unsigned code_page;
  std::string input;
  std::string expected;
};

// Hex dump, so that a failure shows which byte went wrong.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

// One byte from 0x80 anywhere makes a text other than ASCII: in a whole word of eight, in the
// bytes after the last whole word, with 0x7F, the highest ASCII byte, everywhere else.
TEST(IsAsciiTest, OneHighByteAnywhereIsSeen) {
  EXPECT_TRUE(IsAscii(""));
  EXPECT_TRUE(IsAscii(std::string(21, '\x7F')));
  for (const char high : {'\x80', '\xFF'}) {
    for (std::size_t at = 0; at < 21; ++at) {
      std::string text(21, '\x7F');
      text[at] = high;
      EXPECT_FALSE(IsAscii(text)) << "at " << at;
      EXPECT_FALSE(IsAscii(std::string_view(text).substr(at))) << "from " << at;
      EXPECT_TRUE(IsAscii(std::string_view(text).substr(0, at))) << "before " << at;
    }
  }
}

TEST(AnsiLowerCaseTest, TableOfCases) {
  // clang-format off
  const std::vector<LowerCase> cases = {
      // Every code page: ASCII only, everything else byte for byte.
      {"ascii 936", kCodePageGbk, "Hello WORLD 127.0.0.1 @[`{", "hello world 127.0.0.1 @[`{"},
      {"ascii utf8", kCodePageUtf8, "AZaz09 *?", "azaz09 *?"},
      {"ascii other", kCodePageWestern, "WWW.Example.COM", "www.example.com"},
      {"empty", kCodePageGbk, "", ""},

      // GBK: full-width Latin, Greek, Cyrillic and Roman numeral capitals.
      {"gbk full-width A Z", kCodePageGbk, "\xA3\xC1\xA3\xDA", "\xA3\xE1\xA3\xFA"},
      {"gbk greek alpha omega", kCodePageGbk, "\xA6\xA1\xA6\xB8", "\xA6\xC1\xA6\xD8"},
      {"gbk cyrillic A YO YA", kCodePageGbk, "\xA7\xA1\xA7\xA7\xA7\xC1",
                                              "\xA7\xD1\xA7\xD7\xA7\xF1"},
      {"gbk roman one ten", kCodePageGbk, "\xA2\xF1\xA2\xFA", "\xA2\xA1\xA2\xAA"},
      // Roman eleven and twelve have no small forms in GBK: left alone.
      {"gbk roman eleven twelve", kCodePageGbk, "\xA2\xFB\xA2\xFC", "\xA2\xFB\xA2\xFC"},
      {"gbk small letters stay", kCodePageGbk, "\xA3\xE1\xA6\xC1\xA7\xD1",
                                                "\xA3\xE1\xA6\xC1\xA7\xD1"},
      {"gbk chinese and ascii", kCodePageGbk, "\xD6\xD0\xCE\xC4" "ABC", "\xD6\xD0\xCE\xC4" "abc"},
      // Trail bytes in 'A' to 'Z' belong to the character: 0x81 0x41, 0xB0 0x41, 0x81 0x5A.
      {"gbk trail A", kCodePageGbk, "\x81\x41", "\x81\x41"},
      {"gbk trail A then A", kCodePageGbk, "\xB0\x41" "A", "\xB0\x41" "a"},
      {"gbk trail Z among ascii", kCodePageGbk, "X\x81\x5AY", "x\x81\x5Ay"},
      {"gbk lead lead ascii", kCodePageGbk, "\x81\x81" "A", "\x81\x81" "a"},
      {"gbk lone lead at end", kCodePageGbk, "AB\x81", "ab\x81"},
      {"gbk lone lead only", kCodePageGbk, "\xFE", "\xFE"},
      {"gbk 0x80 and 0xFF are single", kCodePageGbk, "\x80" "A\xFF" "B", "\x80" "a\xFF" "b"},
      // Elsewhere the same bytes are single-byte characters.
      {"other: no lead bytes", kCodePageWestern, "\x81\x41\xA3\xC1", "\x81\x61\xA3\xC1"},
      {"utf8: gbk bytes are invalid", kCodePageUtf8, "\xB0" "A\xA3\xC1", "\xB0" "a\xA3\xC1"},

      // UTF-8: capitals of every sequence length.
      {"utf8 E acute", kCodePageUtf8, "\xC3\x89", "\xC3\xA9"},      // É é
      {"utf8 omega", kCodePageUtf8, "\xCE\xA9", "\xCF\x89"},        // Ω ω
      {"utf8 cyrillic", kCodePageUtf8, "\xD0\x96\xD0\xAF", "\xD0\xB6\xD1\x8F"},  // ЖЯ жя
      {"utf8 full-width A", kCodePageUtf8, "\xEF\xBC\xA1", "\xEF\xBD\x81"},      // Ａ ａ
      {"utf8 deseret", kCodePageUtf8, "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},   // U+10400
      {"utf8 A with macron", kCodePageUtf8, "\xC4\x80\xC4\x81", "\xC4\x81\xC4\x81"},
      {"utf8 Y diaeresis", kCodePageUtf8, "\xC5\xB8", "\xC3\xBF"},  // Ÿ ÿ
      {"utf8 mixed", kCodePageUtf8, "Caf\xC3\x89 \xE4\xB8\xAD", "caf\xC3\xA9 \xE4\xB8\xAD"},
      // Capitals whose small letter has another length stay as they are.
      {"utf8 dotted I", kCodePageUtf8, "\xC4\xB0", "\xC4\xB0"},            // İ
      {"utf8 A stroke", kCodePageUtf8, "\xC8\xBA", "\xC8\xBA"},            // Ⱥ to ⱥ (3 bytes)
      {"utf8 ohm sign", kCodePageUtf8, "\xE2\x84\xA6", "\xE2\x84\xA6"},    // Ω to ω (2 bytes)
      {"utf8 kelvin sign", kCodePageUtf8, "\xE2\x84\xAA", "\xE2\x84\xAA"}, // K to k (1 byte)
      // Invalid UTF-8 is left alone, and the text around it is still lower-cased.
      {"utf8 cut at end", kCodePageUtf8, "A\xC3", "a\xC3"},
      {"utf8 cut before ascii", kCodePageUtf8, "\xC3" "A", "\xC3" "a"},
      {"utf8 stray continuation", kCodePageUtf8, "\x89" "B", "\x89" "b"},
      {"utf8 overlong", kCodePageUtf8, "\xC0\x81\xE0\x83\x89", "\xC0\x81\xE0\x83\x89"},
      {"utf8 surrogate", kCodePageUtf8, "\xED\xA0\x80", "\xED\xA0\x80"},
      {"utf8 beyond 10FFFF", kCodePageUtf8, "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"utf8 bad then good", kCodePageUtf8, "\xC3\xC3\x89", "\xC3\xC3\xA9"},
      {"utf8 cut 4-byte then E", kCodePageUtf8, "\xF0\x90\x90\xC3\x89", "\xF0\x90\x90\xC3\xA9"},
  };
  // clang-format on
  for (const LowerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = AnsiLowerCase(c.input, c.code_page);
    EXPECT_EQ(Hex(got), Hex(c.expected));
    std::string in_place = c.input;
    AnsiLowerCaseInPlace(in_place.data(), in_place.size(), c.code_page);
    EXPECT_EQ(in_place, got);
  }
}

// No lead byte with a trail byte in 'A' to 'Z' changes: those trails are not letters.
TEST(AnsiLowerCaseTest, GbkTrailBytesInCapitalRangeNeverChange) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 'A'; trail <= 'Z'; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(AnsiLowerCase(pair, kCodePageGbk), pair) << Hex(pair);
    }
  }
}

// Every pair stays a pair with the same lead byte range, and lowering twice changes nothing
// more: a table slip that produced a capital or a single byte would show here.
TEST(AnsiLowerCaseTest, GbkPairsStayPairsAndFoldOnce) {
  int changed = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string once = AnsiLowerCase(pair, kCodePageGbk);
      ASSERT_EQ(once.size(), 2u);
      ASSERT_TRUE(IsLeadByte(static_cast<unsigned char>(once[0]), kCodePageGbk)) << Hex(pair);
      ASSERT_EQ(AnsiLowerCase(once, kCodePageGbk), once) << Hex(pair);
      if (once != pair) ++changed;
    }
  }
  // 26 full-width Latin, 24 Greek, 33 Cyrillic and 10 Roman numeral capitals.
  EXPECT_EQ(changed, 26 + 24 + 33 + 10);
}

std::string EncodeUtf8ForTest(std::uint32_t code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | code >> 6);
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    s += static_cast<char>(0xE0 | code >> 12);
    s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | code >> 18);
    s += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

// The code point of a string that is exactly one well-formed UTF-8 sequence, or -1.
long DecodeOneForTest(const std::string& s) {
  const auto c = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  long code = -1;
  if (s.size() == 1 && c(0) < 0x80) code = c(0);
  if (s.size() == 2 && (c(0) & 0xE0) == 0xC0) code = (c(0) & 0x1F) << 6;
  if (s.size() == 3 && (c(0) & 0xF0) == 0xE0) code = (c(0) & 0x0F) << 12;
  if (s.size() == 4 && (c(0) & 0xF8) == 0xF0) code = static_cast<long>(c(0) & 0x07) << 18;
  if (code < 0) return -1;
  for (std::size_t k = 1; k < s.size(); ++k) {
    if ((c(k) & 0xC0) != 0x80) return -1;
    code |= static_cast<long>(c(k) & 0x3F) << (6 * (s.size() - 1 - k));
  }
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  // Overlong forms do not encode back to themselves.
  return EncodeUtf8ForTest(static_cast<std::uint32_t>(code)) == s ? code : -1;
}

// Over every code point: the result is one well-formed code point of the same encoded length,
// and a second lowering changes nothing more.
TEST(AnsiLowerCaseTest, Utf8EveryCodePointKeepsItsShape) {
  int changed = 0;
  for (std::uint32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const std::string in = EncodeUtf8ForTest(code);
    const std::string once = AnsiLowerCase(in, kCodePageUtf8);
    if (once == in) continue;
    ++changed;
    ASSERT_NE(DecodeOneForTest(once), -1) << std::hex << code;
    ASSERT_EQ(AnsiLowerCase(once, kCodePageUtf8), once) << std::hex << code;
  }
  // ASCII's 26 and, beyond it, well over a thousand capitals: a table cut short would show.
  EXPECT_GT(changed, 1300);
  EXPECT_LT(changed, 1500);
}

TEST(AnsiLowerCaseTest, OtherCodePagesFoldOnlyAscii) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string lower = AnsiLowerCase(all, kCodePageWestern);
  for (int c = 0; c < 256; ++c) {
    const int expected = c >= 'A' && c <= 'Z' ? c + 32 : c;
    EXPECT_EQ(static_cast<unsigned char>(lower[c]), expected) << c;
  }
}

TEST(IsLeadByteTest, OnlyGbkHasLeadBytes) {
  EXPECT_FALSE(IsLeadByte(0x80, kCodePageGbk));
  EXPECT_TRUE(IsLeadByte(0x81, kCodePageGbk));
  EXPECT_TRUE(IsLeadByte(0xFE, kCodePageGbk));
  EXPECT_FALSE(IsLeadByte(0xFF, kCodePageGbk));
  EXPECT_FALSE(IsLeadByte('A', kCodePageGbk));
  EXPECT_FALSE(IsLeadByte(0xC3, kCodePageUtf8));
  EXPECT_FALSE(IsLeadByte(0x81, kCodePageWestern));
}

struct NormaliseCase {
  const char* name;
  unsigned code_page;
  std::string input;
  std::string expected;
};

TEST(NormaliseEntryTest, TableOfCases) {
  const std::vector<NormaliseCase> cases = {
      {"prefix alone", kCodePageGbk, "http://", ""},
      {"one slash", kCodePageGbk, "/", ""},
      {"slashes only", kCodePageGbk, "////", ""},
      {"empty", kCodePageGbk, "", ""},
      {"plain entry unchanged", kCodePageGbk, "127.0.0.1 www.a.example", "127.0.0.1 www.a.example"},
      {"prefix and trailing slash", kCodePageGbk, "127.0.0.1 http://www.a.example/",
       "127.0.0.1 www.a.example"},
      {"path joins the host", kCodePageGbk, "http://www.a.example/x/y.html",
       "www.a.examplexy.html"},
      {"capital prefix keeps letters", kCodePageGbk, "HTTP://x", "HTTP:x"},
      {"mixed-case prefix", kCodePageGbk, "Http://x", "Http:x"},
      {"secure prefix keeps letters", kCodePageGbk, "https://x", "https:x"},
      {"joined occurrence survives", kCodePageGbk, "htthttp://p://x", "http:x"},
      {"joined after a leading h", kCodePageGbk, "hhttp://ttp://x", "http:x"},
      {"two in a row both go", kCodePageGbk, "http://http://x", "x"},
      {"several places", kCodePageGbk, "a http://b http://c", "a b c"},
      {"spaces stay", kCodePageGbk, " http://x ", " x "},
      {"sample behind the prefix", kCodePageGbk, "http://127.0.0.1 www.***.com",
       "127.0.0.1 www.***.com"},
      // 0x81 0x68 is one character, so its 'h' cannot start "http://"; only the slashes go.
      {"gbk trail h cannot start", kCodePageGbk, "\x81\x68ttp://x", "\x81\x68ttp:x"},
      {"gbk trail h mid text", kCodePageGbk, "a\xB0\x68ttp://x/", "a\xB0\x68ttp:x"},
      // Outside GBK the same bytes are two characters and the 'h' starts a match.
      {"utf8 same bytes match", kCodePageUtf8, "\x81\x68ttp://x", "\x81x"},
      {"gbk chars around", kCodePageGbk, "\xD6\xD0http://\xCE\xC4/", "\xD6\xD0\xCE\xC4"},
      {"gbk full-width then prefix", kCodePageGbk, "\xA3\xC1http://x", "\xA3\xC1x"},
      // A lead byte takes whatever byte follows as its trail, a slash included.
      {"gbk lead hides a slash", kCodePageGbk, "\x81/x/", "\x81/x"},
      {"gbk lone lead at end", kCodePageGbk, "x/\x81", "x\x81"},
      {"utf8 letters", kCodePageUtf8, "http://caf\xC3\xA9.example/", "caf\xC3\xA9.example"},
  };
  for (const NormaliseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(NormaliseEntry(c.input, c.code_page)), Hex(c.expected));
  }
}

TEST(RemoveAllTest, OnePassWithoutOverlap) {
  EXPECT_EQ(RemoveAll("aaaa", "aa", kCodePageGbk), "");
  EXPECT_EQ(RemoveAll("aaa", "aa", kCodePageGbk), "a");
  EXPECT_EQ(RemoveAll("abcabc", "abc", kCodePageGbk), "");
  EXPECT_EQ(RemoveAll("aabb", "ab", kCodePageGbk), "ab");  // the join is not searched again
  EXPECT_EQ(RemoveAll("xyz", "", kCodePageGbk), "xyz");
  EXPECT_EQ(RemoveAll("", "a", kCodePageGbk), "");
  EXPECT_EQ(RemoveAll("ab", "abc", kCodePageGbk), "ab");   // a match cut off by the end
  EXPECT_EQ(RemoveAll("ABab", "ab", kCodePageGbk), "AB");  // case-sensitive
}

TEST(RemoveAllTest, GbkMatchesStartAtCharacters) {
  // 0x81 0x41 is one character whose trail byte is 'A'.
  EXPECT_EQ(RemoveAll("\x81\x41\x42", "AB", kCodePageGbk), "\x81\x41\x42");
  EXPECT_EQ(RemoveAll("\x81\x41\x42", "AB", kCodePageWestern), "\x81");
  // The same double-byte character as the thing to remove, once as a character, once split.
  EXPECT_EQ(RemoveAll("\xD6\xD0\xD6\xD0", "\xD6\xD0", kCodePageGbk), "");
  EXPECT_EQ(RemoveAll("\xB0\xD6\xD0", "\xD6\xD0", kCodePageGbk), "\xB0\xD6\xD0");
}

TEST(IntToStrTest, Decimal) {
  const std::vector<std::pair<long long, std::string>> cases = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {1000000, "1000000"},
      {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {LLONG_MAX, "9223372036854775807"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(IntToStr(value), text);
}

TEST(TryStrToIntTest, TableOfCases) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"0", 0},
      {"42", 42},
      {"+5", 5},
      {"-0", 0},
      {"-17", -17},
      {"007", 7},
      {"000000000000000000000012", 12},
      {" 12", 12},
      {"   -12", -12},
      {"2147483647", 2147483647},
      {"-2147483648", INT_MIN},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"12 ", std::nullopt},
      {"1 2", std::nullopt},
      {"- 12", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"\t12", std::nullopt},
      {"0x10", std::nullopt},
      {"$10", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967296", std::nullopt},  // wraps to 0 in 32 bits
      {"99999999999999999999999999", std::nullopt},
      {"\xA3\xB1\xA3\xB2", std::nullopt},  // full-width digits in GBK
      {std::string("12\0", 3), std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(TryStrToInt(text), expected) << "'" << text << "'";
  }
}

TEST(TryStrToIntTest, RoundTripsIntToStr) {
  for (long long v : {0LL, 1LL, -1LL, 99LL, 123456789LL, 2147483647LL, -2147483648LL}) {
    EXPECT_EQ(TryStrToInt(IntToStr(v)), static_cast<int>(v));
  }
}

TEST(InvalidIntegerMessageTest, QuotesTheText) {
  EXPECT_EQ(InvalidIntegerMessage(""), "'' is not a valid integer value");
  EXPECT_EQ(InvalidIntegerMessage("abc"), "'abc' is not a valid integer value");
  EXPECT_EQ(InvalidIntegerMessage("\xD6\xD0"), "'\xD6\xD0' is not a valid integer value");
}

}  // namespace
}  // namespace lindavar
