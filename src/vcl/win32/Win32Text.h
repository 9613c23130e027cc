// The one place where text changes form on its way to and from the W functions: the program's
// own texts are UTF-8, the user's texts (entries, keywords) bytes in the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace lindavar::win32 {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::wstring AnsiToWide(std::string_view ansi);
// Characters that the ANSI code page lacks become its default character ('?'), never a
// look-alike that the code page has (no "best fit": a full-width solidus typed where the code
// page has none must not become the "/" that Add strips, nor a full-width letter a working
// host name).
std::string WideToAnsi(std::wstring_view wide);

// The character set to ask a font for when it shows the program's Chinese texts: as asked on a
// system whose ANSI code page is the Chinese one; elsewhere a font of the ANSI or default
// character set would lack the Chinese characters, and the Chinese character set is asked for.
unsigned char CharsetForChineseText(unsigned char requested);

// The text of a window, as the W function gives it.
std::wstring WindowText(void* hwnd);

}  // namespace lindavar::win32
