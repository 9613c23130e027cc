// Shapes the system's description of an error for the error texts: at most 255 characters,
// nothing after its last word. Shared by the POSIX and the Windows code.
#pragma once

#include <string>

namespace lindavar::platform {

inline constexpr std::size_t kMaxSystemTextChars = 255;

// Cuts UTF-8 `text` to kMaxSystemTextChars characters, then drops every space, control
// character and full stop from its end.
std::string TrimSystemText(std::string text);

}  // namespace lindavar::platform
