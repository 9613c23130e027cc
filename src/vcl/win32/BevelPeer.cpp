// A bevel: a rule drawn on its parent, with no window of its own.
#include "vcl/ExtCtrls.h"
#include "vcl/win32/FormPeer.h"

namespace lindavar::win32 {

namespace {

class BevelPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;

  void PaintOnParent(HDC dc) override {
    const Rect& at = place();
    RECT area{at.left, at.top, at.left + at.width, at.top + at.height};
    if (static_cast<const TBevel&>(control()).Shape() == TBevelShape::bsBottomLine) {
      // A lowered line along the lower edge: shadow above, highlight below.
      area.top = area.bottom - 2;
      DrawEdge(dc, &area, EDGE_ETCHED, BF_TOP);
    } else {
      DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
    }
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    (void)parent, (void)place;
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<Win32Peer> MakeBevelPeer(TControl& control, FormPeer& form) {
  return std::make_unique<BevelPeer>(control, form);
}

}  // namespace lindavar::win32
