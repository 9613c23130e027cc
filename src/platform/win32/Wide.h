// Conversions between the program's byte strings and the UTF-16 of the W functions, done only
// where a Win32 call is made, by the file layer and the front end alike, so that typed text and
// the file layer's paths agree byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace lindavar::platform {

std::wstring WideFromAnsi(std::string_view ansi);  // the ANSI code page (CP_ACP)
std::wstring WideFromUtf8(std::string_view utf8);
// Characters that the ANSI code page lacks become its default character ('?'), never a
// look-alike that the code page has (no "best fit": a full-width solidus typed where the code
// page has none must not become the "/" that Add strips, nor a full-width letter a working
// host name).
std::string AnsiFromWide(std::wstring_view wide);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace lindavar::platform
