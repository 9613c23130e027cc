// The arithmetic of the window's layout, apart from any window: the scaling of design pixels to
// the screen's font, the place of the window on the desktop, and the aligned children.
#pragma once

#include <vector>

#include "vcl/Controls.h"

namespace lindavar {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// a * b / c rounded to the nearest integer, halves away from zero (as Windows' MulDiv).
int MulDivRound(int a, int b, int c);

// The form was designed on a screen of 96 pixels per inch where its font is 12 pixels high.
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 12;

// A character height of the design (pixels at 96 DPI) on a screen of `dpi`.
int FontHeightAtDpi(int design_height, int dpi);

// Positions and sizes scale by the ratio of the font's measured text height to the design's.
class Scaling {
 public:
  Scaling() = default;
  explicit Scaling(int measured_text_height)
      : measured_(measured_text_height > 0 ? measured_text_height : kDesignTextHeight) {}
  int operator()(int design_pixels) const {
    return MulDivRound(design_pixels, measured_, kDesignTextHeight);
  }
  Rect operator()(const Rect& r) const {
    return {(*this)(r.left), (*this)(r.top), (*this)(r.width), (*this)(r.height)};
  }
  // The least design length that scales to at least `screen_pixels` (0 for none): a measured
  // extent in the design's pixels, which scaled back is never shorter than what was measured.
  int Unscale(int screen_pixels) const;
  int measured() const { return measured_; }

 private:
  int measured_ = kDesignTextHeight;
};

// Where a window of the given outer size goes when centred on the whole desktop (all monitors):
// half the room left over on each axis, rounded down, and never before the desktop's start.
struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
Point DesktopCentre(const Rect& desktop, int outer_width, int outer_height);

// Places children in a client area by their alignment, as the class library's forms do: those
// at the top and bottom edges first (in creation order), then the client-filling ones take what
// is left; unaligned children keep their own bounds.
struct AlignedChild {
  TAlign align = TAlign::alNone;
  Rect bounds;
};
std::vector<Rect> AlignChildren(int client_width, int client_height,
                                const std::vector<AlignedChild>& children);

}  // namespace lindavar
