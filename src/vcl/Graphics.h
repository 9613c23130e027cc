// Colours, cursors and fonts as the controls describe them; a front end maps them to its own.
#pragma once

#include <cstdint>
#include <string>

namespace lindavar {

// 0x00BBGGRR for plain colours; the system colours carry the high bit and the system's index.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0xFF0000;   // RGB 0, 0, 255
inline constexpr TColor clGreen = 0x008000;  // RGB 0, 128, 0
inline constexpr TColor clRed = 0x0000FF;    // RGB 255, 0, 0
inline constexpr TColor kSystemColor = 0x80000000;
inline constexpr TColor clWindowText = kSystemColor | 8;  // COLOR_WINDOWTEXT
inline constexpr TColor clBtnFace = kSystemColor | 15;    // COLOR_BTNFACE
inline constexpr TColor clBtnText = kSystemColor | 18;    // COLOR_BTNTEXT
inline constexpr TColor clWindow = kSystemColor | 5;      // COLOR_WINDOW

enum class TCursor { crDefault, crHandPoint, crHelp };

// <windows.h> defines these two names as macros; the enum and the font below keep them whichever
// header comes first.
#pragma push_macro("ANSI_CHARSET")
#pragma push_macro("DEFAULT_CHARSET")
#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
enum class TFontCharset : std::uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1 };

struct TFont {
  std::string name = "宋体";  // UTF-8
  int height = -12;           // negative: character height in pixels
  TFontCharset charset = TFontCharset::ANSI_CHARSET;
  TColor color = clWindowText;
  bool bold = false, italic = false, underline = false;
  bool operator==(const TFont&) const = default;
};
#pragma pop_macro("DEFAULT_CHARSET")
#pragma pop_macro("ANSI_CHARSET")

}  // namespace lindavar
