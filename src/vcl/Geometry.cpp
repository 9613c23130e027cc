// Layout arithmetic: rounding, scaling, centring and alignment.
#include "vcl/Geometry.h"

#include <cstdint>
#include <cstdlib>

namespace lindavar {

// Layout arithmetic on plain integers and rectangles, with no window involved. Scaling and
// FontHeightAtDpi both round through MulDivRound, whose 64-bit product cannot overflow, and
// Unscale inverts that rounding by a short search. DesktopCentre and AlignChildren only add,
// subtract and halve.
int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  // Half the divisor is added to the magnitude and the sign put back afterwards, so halves move
  // away from zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3, hence -3.
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// With a measured height of 16 and 10 screen pixels, the guess is 120 / 16 = 7; 7 scales to 9, too
// short, so the result is 8, which scales to 11.
int Scaling::Unscale(int screen_pixels) const {
  if (screen_pixels <= 0) return 0;
  // A first guess from below, then up to the least length that reaches the measure.
  int design =
      static_cast<int>(static_cast<long long>(screen_pixels) * kDesignTextHeight / measured_);
  while (design > 0 && (*this)(design - 1) >= screen_pixels) --design;
  while ((*this)(design) < screen_pixels) ++design;
  return design;
}

int FontHeightAtDpi(int design_height, int dpi) {
  return MulDivRound(design_height, dpi, kDesignDpi);
}

Point DesktopCentre(const Rect& desktop, int outer_width, int outer_height) {
  auto half_room = [](int room) {
    if (room < 0) return 0;  // larger than the desktop: start at its edge
    return room / 2;
  };
  // The desktop's start may be negative: left -1920, width 3840 and a window 800 wide give -1920 +
  // 1520 = -400.
  return {desktop.left + half_room(desktop.width - outer_width),
          desktop.top + half_room(desktop.height - outer_height)};
}

std::vector<Rect> AlignChildren(int client_width, int client_height,
                                const std::vector<AlignedChild>& children) {
  std::vector<Rect> placed(children.size());
  int top = 0, bottom = client_height;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const AlignedChild& child = children[i];
    if (child.align == TAlign::alTop) {
      placed[i] = {0, top, client_width, child.bounds.height};
      top += child.bounds.height;
    } else if (child.align == TAlign::alBottom) {
      bottom -= child.bounds.height;
      placed[i] = {0, bottom, client_width, child.bounds.height};
    } else if (child.align == TAlign::alNone) {
      placed[i] = child.bounds;
    }
  }
  // A second pass, so that a client child listed before an edge child still gets only what is
  // left. In a height of 300 with 40 taken at the top and 20 at the bottom, it gets top 40 and
  // height 240; several client children share the same rectangle.
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].align == TAlign::alClient) {
      placed[i] = {0, top, client_width, bottom > top ? bottom - top : 0};
    }
  }
  return placed;
}

}  // namespace lindavar
