// The text helpers of the Win32 front end. Text changes form (UTF-16 for the W functions, UTF-8
// for the program's own texts, the ANSI code page for the user's) in platform/win32/Wide.h alone.
#pragma once

#include <string>

namespace lindavar::win32 {

// The character set to ask a font for when it shows the program's Chinese texts: as asked on a
// system whose ANSI code page is the Chinese one; elsewhere a font of the ANSI or default
// character set would lack the Chinese characters, and the Chinese character set is asked for.
unsigned char CharsetForChineseText(unsigned char requested);

// The text of a window, as the W function gives it.
std::wstring WindowText(void* hwnd);

}  // namespace lindavar::win32
