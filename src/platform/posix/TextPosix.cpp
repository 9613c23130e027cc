// POSIX text: the "ANSI code page" is UTF-8, so the conversions are identities; error texts come
// from strerror_r.
#include <string.h>

#include "platform/Platform.h"
#include "platform/SystemText.h"

namespace lindavar::platform {

namespace {

// strerror_r comes in two shapes: GNU returns the text, XSI fills the buffer and returns 0.
[[maybe_unused]] const char* ErrorTextOf(char* gnu_result, const char* /*buffer*/) {
  return gnu_result;
}
[[maybe_unused]] const char* ErrorTextOf(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : "";
}

}  // namespace

unsigned AnsiCodePage() { return 65001; }

std::string Utf8ToAnsi(std::string_view utf8) { return std::string(utf8); }

std::string AnsiToUtf8(std::string_view ansi) { return std::string(ansi); }

std::string SystemErrorText(unsigned long code) {
  char buffer[512] = {};
  return TrimSystemText(
      ErrorTextOf(strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer));
}

}  // namespace lindavar::platform
