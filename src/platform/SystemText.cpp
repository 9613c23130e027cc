// The trimming of the system's error descriptions.
#include "platform/SystemText.h"

namespace lindavar::platform {

std::string TrimSystemText(std::string text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kMaxSystemTextChars) {
      text.resize(i);
      break;
    }
    ++chars;
  }
  // Every byte of a multi-byte character is 0x80 or above, so this never splits one.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.' ||
                           text.back() == '\x7F')) {
    text.pop_back();
  }
  return text;
}

}  // namespace lindavar::platform
