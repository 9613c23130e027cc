// The one place where text changes form on its way to and from Qt: the program's own texts are
// UTF-8, the user's texts (entries, keywords) bytes in the ANSI code page (the locale's).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lindavar::qt {

QString Utf8ToQString(std::string_view utf8);
// A byte sequence the code page cannot show becomes U+FFFD; the bytes themselves stay as they
// are in the control, so that they are saved unchanged.
QString AnsiToQString(std::string_view ansi);
// Typed text back to the code page, character by character: one the code page lacks becomes
// '?', never a look-alike of another.
std::string QStringToAnsi(const QString& text);

}  // namespace lindavar::qt
