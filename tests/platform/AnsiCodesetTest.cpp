// The ANSI code page on POSIX: the locale's code set, and the conversions through it.
#ifndef _WIN32

#include "platform/posix/AnsiCodeset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "support/ScopedLocale.h"

namespace lindavar::platform {
namespace {

using support::ScopedLocale;

TEST(CodePageOfCodesetTest, GbkAndItsSubsetsAre936AndEverythingElseUtf8) {
  struct Case {
    const char* codeset;
    unsigned code_page;
  };
  const Case cases[] = {
      {"UTF-8", 65001},
      {"utf8", 65001},
      {"GBK", 936},
      {"gbk", 936},
      {"GB2312", 936},
      {"EUC-CN", 936},
      {"eucCN", 936},
      {"CP936", 936},
      {"WINDOWS-936", 936},
      // Four-byte sequences that code page 936's double-byte rules would cut apart.
      {"GB18030", 65001},
      // Code sets the core has no rules for stay UTF-8, as does the C locale's ASCII.
      {"ISO-8859-1", 65001},
      {"BIG5", 65001},
      {"ANSI_X3.4-1968", 65001},
      {"", 65001},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageOfCodeset(c.codeset), c.code_page) << c.codeset;
}

TEST(AnsiCodesetTest, UnderAGbkLocaleTheCodePageIs936AndTextIsConvertedBothWays) {
  ASSERT_EQ(AnsiCodePage(), 65001u) << "the tests run in a UTF-8 or the C locale";
  {
    ScopedLocale gbk(support::kGbkLocale);
    if (!gbk.ok()) GTEST_SKIP() << "no zh_CN.GBK locale here (scripts/install-deps.sh makes it)";
    EXPECT_EQ(AnsiCodePage(), 936u);
    struct Case {
      std::string utf8;
      std::string gbk;
    };
    const Case both_ways[] = {
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},            // 中文
        {"127.0.0.1 \xEF\xBC\xA1.test", "127.0.0.1 \xA3\xC1.test"},  // full-width A
        {"\xE4\xB8\x84", "\x81\x41"},  // U+4E04, its trail byte an 'A'
        {"\xE2\x82\xAC", "\x80"},      // the euro sign
        {"plain ASCII / \\ ~", "plain ASCII / \\ ~"},
        {"", ""},
    };
    for (const Case& c : both_ways) {
      EXPECT_EQ(Utf8ToAnsi(c.utf8), c.gbk) << c.utf8;
      EXPECT_EQ(AnsiToUtf8(c.gbk), c.utf8) << c.utf8;
    }
    // Characters GBK lacks become '?', one each, never a look-alike.
    EXPECT_EQ(Utf8ToAnsi("a\xE0\xB8\x81z"), "a?z") << "a Thai letter";
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80\xE4\xB8\xAD"), "?\xD6\xD0") << "an emoji";
    // Bytes that are no GBK character show as U+FFFD, one each; the rest is read on.
    EXPECT_EQ(AnsiToUtf8("\xFF"
                         "a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(AnsiToUtf8("a\xD6"), "a\xEF\xBF\xBD") << "a lead byte at the end";
  }
  // The former locale is back, and with it the identity.
  EXPECT_EQ(AnsiCodePage(), 65001u);
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
  EXPECT_EQ(AnsiToUtf8("\xD6\xD0"), "\xD6\xD0");
}

TEST(AnsiCodesetTest, UnderAUtf8LocaleTheConversionsAreIdentities) {
  ScopedLocale utf8("zh_CN.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no zh_CN.UTF-8 locale here (scripts/install-deps.sh makes it)";
  EXPECT_EQ(AnsiCodePage(), 65001u);
  const std::string odd = "\xD6\xD0\xFF\x80 not UTF-8";
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
  EXPECT_EQ(AnsiToUtf8(odd), odd);
}

}  // namespace
}  // namespace lindavar::platform

#endif  // _WIN32
