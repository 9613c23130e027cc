// POSIX text: the "ANSI code page" is that of the program's locale (UTF-8 or GBK), read each time
// it is asked for, so that it follows setlocale; the program's own UTF-8 texts are converted to
// it through iconv. Error texts come from strerror_r, converted from the locale's code set.
#include <iconv.h>
#include <langinfo.h>
#include <string.h>

#include <algorithm>
#include <cerrno>

#include "core/AnsiText.h"
#include "platform/Platform.h"
#include "platform/SystemText.h"
#include "platform/posix/AnsiCodeset.h"

namespace lindavar::platform {

namespace {

// strerror_r comes in two shapes: GNU returns the text, XSI fills the buffer and returns 0.
[[maybe_unused]] const char* ErrorTextOf(char* gnu_result, const char* /*buffer*/) {
  return gnu_result;
}
[[maybe_unused]] const char* ErrorTextOf(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : "";
}

// The name as the C library spells it, without case or punctuation ("utf8", "euccn", "gbk").
std::string Squeezed(std::string_view name) {
  std::string squeezed;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') {
      squeezed += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      squeezed += c;
    }
  }
  return squeezed;
}

std::size_t Utf8CharLength(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  return lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

bool IsUtf8Codeset(const char* codeset) { return CodePageOfCodeset(codeset) == kCodePageUtf8; }

}  // namespace

unsigned CodePageOfCodeset(std::string_view codeset) {
  const std::string name = Squeezed(codeset);
  if (name == "gbk" || name == "cp936" || name == "ms936" || name == "windows936" ||
      name == "gb2312" || name == "euccn" || name == "csgb2312") {
    return kCodePageGbk;
  }
  return kCodePageUtf8;
}

const char* CodesetOfCodePage(unsigned code_page) {
  return code_page == kCodePageGbk ? "GBK" : "UTF-8";
}

std::string ConvertCodeset(std::string_view in, const char* to, const char* from,
                           std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  const bool from_utf8 = IsUtf8Codeset(from);
  std::string out;
  out.reserve(in.size() * 2);
  char buffer[4096];
  auto* source = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* target = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(cd, &source, &left, &target, &room);
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut short at the end.
    out.append(replacement);
    const std::size_t step =
        std::min(left, from_utf8 ? Utf8CharLength(std::string_view(source, left)) : 1);
    source += step;
    left -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

// QApplication sets the program's locale from the environment (setlocale(LC_ALL, "")) before
// the form is made; before that, and in the C locale, this is 65001 (ASCII is UTF-8).
unsigned AnsiCodePage() { return CodePageOfCodeset(nl_langinfo(CODESET)); }

std::string Utf8ToAnsi(std::string_view utf8) {
  const unsigned code_page = AnsiCodePage();
  if (code_page == kCodePageUtf8 || IsAscii(utf8)) return std::string(utf8);
  return ConvertCodeset(utf8, CodesetOfCodePage(code_page), "UTF-8", "?");
}

std::string AnsiToUtf8(std::string_view ansi) {
  const unsigned code_page = AnsiCodePage();
  if (code_page == kCodePageUtf8 || IsAscii(ansi)) return std::string(ansi);
  return ConvertCodeset(ansi, "UTF-8", CodesetOfCodePage(code_page), "\xEF\xBF\xBD");
}

std::string LocaleTextToUtf8(std::string_view text) {
  const char* codeset = nl_langinfo(CODESET);
  if (IsAscii(text) || Squeezed(codeset) == "utf8") return std::string(text);
  return ConvertCodeset(text, "UTF-8", codeset, "\xEF\xBF\xBD");
}

std::string SystemErrorText(unsigned long code) {
  char buffer[512] = {};
  // The C library gives its text in the locale's code set (GBK under zh_CN.GBK).
  return TrimSystemText(LocaleTextToUtf8(
      ErrorTextOf(strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer)));
}

}  // namespace lindavar::platform
