// Text conversion at the Qt boundary: UTF-8 by Qt itself, the locale's other code set (GBK)
// through the platform's conversion, the one the program's own texts and paths take too.
#include "vcl/qt/QtText.h"

#include "core/AnsiText.h"
#include "platform/Platform.h"

namespace lindavar::qt {

QString Utf8ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString AnsiToQString(std::string_view ansi) {
  // Qt shows a byte that is not UTF-8 as U+FFFD itself; the platform does so for GBK.
  if (platform::AnsiCodePage() == kCodePageUtf8) return Utf8ToQString(ansi);
  return Utf8ToQString(platform::AnsiToUtf8(ansi));
}

std::string QStringToAnsi(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return platform::Utf8ToAnsi(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace lindavar::qt
