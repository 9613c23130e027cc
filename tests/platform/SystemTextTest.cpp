// The system's texts: error descriptions shaped for the error box, and the ANSI code page.
#include <gtest/gtest.h>

#include <string>

#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "platform/SystemText.h"
#include "support/ScopedLocale.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"
#include "vcl/SysUtils.h"

#ifndef _WIN32
#include <errno.h>
#include <string.h>

#include <memory>

#include "PosixScopes.h"
#endif

namespace lindavar::platform {
namespace {

TEST(TrimSystemTextTest, DropsSpacesControlsAndStopsAtTheEnd) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"Access is denied.\r\n", "Access is denied"},
      {"No such file or directory", "No such file or directory"},
      {"Ends in dots . . .\t\x7F", "Ends in dots"},
      {"v1.2 is not 1.2.", "v1.2 is not 1.2"},
      {" . \r\n", ""},
      {"", ""},
      {"\xE6\x8B\x92\xE7\xBB\x9D\xE8\xAE\xBF\xE9\x97\xAE\xE3\x80\x82\r\n",  // ideographic stop kept
       "\xE6\x8B\x92\xE7\xBB\x9D\xE8\xAE\xBF\xE9\x97\xAE\xE3\x80\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimSystemText(c.text), c.trimmed) << c.text;
}

TEST(TrimSystemTextTest, KeepsAtMost255CharactersWhole) {
  EXPECT_EQ(TrimSystemText(std::string(300, 'a')), std::string(255, 'a'));
  // Three-byte characters: 255 of them, not 255 bytes, and none cut in half.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xE4\xB8\xAD";
  EXPECT_EQ(TrimSystemText(wide), wide.substr(0, 3 * 255));
  // The cut comes first, then the trimming of what ends the cut text.
  EXPECT_EQ(TrimSystemText(std::string(254, 'a') + ".  b"), std::string(254, 'a'));
}

TEST(SystemErrorTextTest, DescribesTheCodesSaveReports) {
  for (unsigned long code : {support::AccessDeniedCode(), support::PathNotFoundCode(),
                             support::DiskFullCode(), support::FileNotFoundCode()}) {
    const std::string text = SystemErrorText(code);
    SCOPED_TRACE(text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, TrimSystemText(text)) << "not trimmed";
  }
  EXPECT_NE(SystemErrorText(support::AccessDeniedCode()), SystemErrorText(support::DiskFullCode()));
#ifndef _WIN32
  EXPECT_EQ(SystemErrorText(support::AccessDeniedCode()), "Permission denied");
  EXPECT_EQ(SystemErrorText(support::FileNotFoundCode()), "No such file or directory");
#endif
}

#ifndef _WIN32
// The C library gives its texts in the locale's code set: under zh_CN.GBK, GBK bytes that the
// window would show as mojibake were they taken for UTF-8.
class GbkSystemTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gbk_.ok()) GTEST_SKIP() << "no " << support::kGbkLocale << " locale";
    // Chinese texts where the C library has its translations (libc-l10n).
    char buffer[256];
    if (std::string_view(strerror_r(EROFS, buffer, sizeof buffer)) == "Read-only file system") {
      GTEST_SKIP() << "the C library has no Chinese texts here";
    }
  }

  support::ScopedLocale gbk_{support::kGbkLocale};
};

TEST_F(GbkSystemTextTest, AnErrorCodesTextIsUtf8) {
  EXPECT_EQ(SystemErrorText(EROFS), "只读文件系统");
  EXPECT_EQ(SystemErrorText(EACCES), "权限不够");
}

TEST_F(GbkSystemTextTest, ASaveOntoAReadOnlyFileSystemSaysSoInChinese) {
  support::TempDir dir;
  const std::string folder = dir.File("etc");
  support::MakeDirectory(folder);
  const std::string hosts = folder + "/hosts";
  support::WriteFileBytes(hosts, "127.0.0.1 localhost\n");
  ReadOnlyMount read_only(folder);
  if (!read_only.ok()) GTEST_SKIP() << "cannot mount here (needs root)";
  const std::unique_ptr<FileSystem> files = MakeFileSystem();
  ViewSource bytes("127.0.0.1 localhost\n127.0.0.1 a.test\n");
  try {
    files->SaveReplacingFrom(hosts, bytes, {});
    ADD_FAILURE() << "saved onto a read-only file system";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(ErrorBoxText(error.Message()), "Cannot create file \"" + hosts + "\". 只读文件系统.");
  }
  EXPECT_EQ(support::ReadFileBytes(hosts), "127.0.0.1 localhost\n");
}
#endif  // _WIN32

TEST(AnsiTextTest, ConvertsThroughTheCodePage) {
  const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // "中文" in UTF-8
  if (AnsiCodePage() == 65001) {
    const std::string odd = "\xD6\xD0\xFF\x80 not UTF-8";
    EXPECT_EQ(Utf8ToAnsi(chinese), chinese);
    EXPECT_EQ(AnsiToUtf8(odd), odd);
  } else if (AnsiCodePage() == 936) {
    EXPECT_EQ(Utf8ToAnsi(chinese), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(AnsiToUtf8("\xD6\xD0\xCE\xC4"), chinese);
    EXPECT_EQ(Utf8ToAnsi("a\xE0\xB8\x81z"), "a?z") << "a Thai letter GBK lacks";
    EXPECT_EQ(Utf8ToAnsi("C:\\x"), "C:\\x");
  } else {
    GTEST_SKIP() << "code page " << AnsiCodePage() << " has no cases here";
  }
}

}  // namespace
}  // namespace lindavar::platform
