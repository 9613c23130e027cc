// Windows text: the ANSI code page, the UTF-8 of the program's own texts, and the system's
// descriptions of error codes.
#include <windows.h>

#include "platform/Platform.h"
#include "platform/SystemText.h"
#include "platform/win32/Wide.h"

namespace lindavar::platform {

namespace {

std::wstring ToWide(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string FromWide(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return {};
  // No "best fit": a character the code page lacks becomes '?' rather than a look-alike. UTF-8
  // takes no flags.
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(code_page, flags, wide.data(), size, text.data(), n, nullptr, nullptr);
  }
  return text;
}

UINT AnsiCodePageId() {
  UINT acp = GetACP();
  return acp == CP_UTF8 ? CP_UTF8 : CP_ACP;
}

}  // namespace

std::wstring WideFromAnsi(std::string_view ansi) { return ToWide(AnsiCodePageId(), ansi); }
std::wstring WideFromUtf8(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string AnsiFromWide(std::wstring_view wide) { return FromWide(AnsiCodePageId(), wide); }
std::string Utf8FromWide(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

unsigned AnsiCodePage() { return GetACP(); }

std::string Utf8ToAnsi(std::string_view utf8) { return AnsiFromWide(WideFromUtf8(utf8)); }

std::string AnsiToUtf8(std::string_view ansi) { return Utf8FromWide(WideFromAnsi(ansi)); }

std::string SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // Language 0: the system's own language, as the user reads it.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n > 0 && buffer != nullptr) text = Utf8FromWide(std::wstring_view(buffer, n));
  if (buffer != nullptr) LocalFree(buffer);
  return TrimSystemText(std::move(text));
}

}  // namespace lindavar::platform
