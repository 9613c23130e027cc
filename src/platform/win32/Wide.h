// Conversions between the program's byte strings and the UTF-16 of the W functions, done only
// where a Win32 call is made.
#pragma once

#include <string>
#include <string_view>

namespace lindavar::platform {

std::wstring WideFromAnsi(std::string_view ansi);  // the ANSI code page (CP_ACP)
std::wstring WideFromUtf8(std::string_view utf8);
std::string AnsiFromWide(std::wstring_view wide);  // '?' for what the code page lacks
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace lindavar::platform
