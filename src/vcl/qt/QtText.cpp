// Text conversion at the Qt boundary: UTF-8 by Qt itself, any other code set of the locale by
// iconv (Qt 6 converts only the Unicode encodings on its own).
#include "vcl/qt/QtText.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace lindavar::qt {

namespace {

bool IsUtf8(const std::string& codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// Converts through iconv; at a sequence the target lacks (or the source holds wrongly) writes
// `replacement` and steps over one unit of the source (`unit` gives its length).
template <class UnitLength>
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, UnitLength unit) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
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
    // EILSEQ or EINVAL (a sequence cut short at the end): one replacement, one unit further.
    out.append(replacement);
    const std::size_t step = std::min(left, unit(std::string_view(source, left)));
    source += step;
    left -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

std::size_t Utf8CharLength(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return n;
}

}  // namespace

const std::string& LocaleCodeset() {
  static std::once_flag once;
  static std::string codeset;
  std::call_once(once, [] {
    const char* name = nl_langinfo(CODESET);
    codeset = name != nullptr && *name != '\0' ? name : "UTF-8";
    // The C locale's "ANSI_X3.4-1968": ASCII, which UTF-8 holds.
    if (codeset == "ANSI_X3.4-1968") codeset = "UTF-8";
  });
  return codeset;
}

QString Utf8ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString AnsiToQString(std::string_view ansi) {
  if (IsUtf8(LocaleCodeset())) return Utf8ToQString(ansi);
  const std::string utf8 = Convert("UTF-8", LocaleCodeset().c_str(), ansi, "\xEF\xBF\xBD",
                                   [](std::string_view) { return std::size_t{1}; });
  return Utf8ToQString(utf8);
}

std::string QStringToAnsi(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const std::string_view in(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  if (IsUtf8(LocaleCodeset())) return std::string(in);
  return Convert(LocaleCodeset().c_str(), "UTF-8", in, "?", Utf8CharLength);
}

}  // namespace lindavar::qt
