// The UTF-16 form of a path in the ANSI code page, for the tests' own Win32 calls.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace lindavar::platform {

inline std::wstring WidePath(const std::string& ansi) {
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  return wide;
}

}  // namespace lindavar::platform
#endif
