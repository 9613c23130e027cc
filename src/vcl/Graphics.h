// Colours, cursors and fonts as the controls describe them, in the class library's own terms; a
// front end maps them to its own (GDI's system colours and logical fonts, Qt's palette roles and
// pixel sizes).
#pragma once

#include <cstdint>
#include <string>

namespace lindavar {

// A plain colour is 0x00BBGGRR (red in the lowest byte). A system colour carries kSystemColor
// and one of the TSystemColor values: the desktop's own colour for that part, whatever it is.
using TColor = std::uint32_t;
inline constexpr TColor kSystemColor = 0x80000000;

enum class TSystemColor : std::uint8_t {
  kWindowText,  // text on a window or dialog
  kBtnFace,     // the face of buttons and dialogs
  kBtnText,     // text on buttons
  kWindow,      // the background of edit boxes and lists
};

constexpr TColor SystemColor(TSystemColor which) {
  return kSystemColor | static_cast<TColor>(which);
}
constexpr bool IsSystemColor(TColor color) { return (color & kSystemColor) != 0; }
constexpr TSystemColor SystemColorOf(TColor color) {
  return static_cast<TSystemColor>(color & 0xFF);
}
constexpr int RedOf(TColor color) { return static_cast<int>(color & 0xFF); }
constexpr int GreenOf(TColor color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int BlueOf(TColor color) { return static_cast<int>((color >> 16) & 0xFF); }

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0xFF0000;   // RGB 0, 0, 255
inline constexpr TColor clGreen = 0x008000;  // RGB 0, 128, 0
inline constexpr TColor clRed = 0x0000FF;    // RGB 255, 0, 0
inline constexpr TColor clWindowText = SystemColor(TSystemColor::kWindowText);
inline constexpr TColor clBtnFace = SystemColor(TSystemColor::kBtnFace);
inline constexpr TColor clBtnText = SystemColor(TSystemColor::kBtnText);
inline constexpr TColor clWindow = SystemColor(TSystemColor::kWindow);

enum class TCursor { crDefault, crHandPoint, crHelp };

// The character set a font was designed for: the one of Western text (which, for a face such as
// 宋体, a front end widens to the one that holds the Chinese texts where needed) or whatever the
// system takes as its default.
enum class TFontCharset : std::uint8_t { kAnsi, kDefault };

struct TFont {
  std::string name = "宋体";  // UTF-8
  int pixel_height = 12;      // the characters' height in pixels on a screen of 96 DPI
  TFontCharset charset = TFontCharset::kAnsi;
  TColor color = clWindowText;
  bool bold = false, italic = false, underline = false;
  bool operator==(const TFont&) const = default;
};

}  // namespace lindavar
