// The character set for the program's Chinese texts and a window's text.
#include "vcl/win32/Win32Text.h"

#include <windows.h>

namespace lindavar::win32 {

// Replaces an ANSI or default request with GB2312 when the ANSI code page is not 936, and copies a
// window's text after asking its length.
unsigned char CharsetForChineseText(unsigned char requested) {
  constexpr UINT kChineseCodePage = 936;
  if (GetACP() == kChineseCodePage) return requested;
  if (requested == ANSI_CHARSET || requested == DEFAULT_CHARSET) return GB2312_CHARSET;
  return requested;
}

std::wstring WindowText(void* hwnd) {
  const auto window = static_cast<HWND>(hwnd);
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  // The copy can be shorter than the length first reported, and this also drops the terminator's
  // slot.
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace lindavar::win32
