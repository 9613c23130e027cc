// Conversions between UTF-16 and the program's two 8-bit forms of text: the platform's own, so
// that typed text and the file layer's paths agree byte for byte.
#include "vcl/win32/Win32Text.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace lindavar::win32 {

std::wstring Utf8ToWide(std::string_view utf8) { return platform::WideFromUtf8(utf8); }
std::string WideToUtf8(std::wstring_view wide) { return platform::Utf8FromWide(wide); }
std::wstring AnsiToWide(std::string_view ansi) { return platform::WideFromAnsi(ansi); }
std::string WideToAnsi(std::wstring_view wide) { return platform::AnsiFromWide(wide); }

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
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace lindavar::win32
