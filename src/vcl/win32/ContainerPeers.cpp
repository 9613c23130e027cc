// Controls that hold others: a page (a plain panel) and a group box (a panel that draws a group
// frame beneath its children). Panels pass their children's notifications to the form and let
// the dialog manager tab into them.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include "platform/win32/Wide.h"
#include "vcl/ComCtrls.h"
#include "vcl/win32/FormPeer.h"

namespace lindavar::win32 {

namespace {

class PanelPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;

  HWND ChildParent() const override { return hwnd(); }
  Point ChildOrigin() const override { return {}; }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    return CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, nullptr,
                           WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, place.left, place.top,
                           place.width, place.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id())),
                           GetModuleHandleW(nullptr), &form());
  }
};

class TabSheetPeer : public PanelPeer {
 public:
  using PanelPeer::PanelPeer;

 protected:
  // The page control shows the active page.
  bool ShowsWhenMade() const override { return false; }

  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText) {
      if (TWinControl* pages = control().Parent(); pages != nullptr && pages->Peer() != nullptr) {
        static_cast<Win32Peer*>(pages->Peer())->ChildCaptionChanged(control());
      }
      return;
    }
    if (change.what == Change::kVisible) return;  // a page is shown by being the active one
    PanelPeer::Update(change);
  }
};

class GroupBoxPeer : public PanelPeer {
 public:
  using PanelPeer::PanelPeer;

  // The frame is drawn beneath the controls it holds: the system's themed group box where the
  // program runs with visual styles, an etched rectangle otherwise. A caption, when there is
  // one, interrupts the frame's top line.
  void PaintOwn(HDC dc) override {
    HFONT font = form().FontFor(control().Font());
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame{0, metrics.tmHeight / 2, place().width, place().height};
    if (HTHEME theme = IsAppThemed() ? OpenThemeData(hwnd(), L"BUTTON") : nullptr) {
      DrawThemeBackground(theme, dc, BP_GROUPBOX, GBS_NORMAL, &frame, nullptr);
      CloseThemeData(theme);
    } else {
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }
    const std::wstring caption = platform::WideFromUtf8(control().Caption());
    if (!caption.empty()) {
      RECT text{metrics.tmAveCharWidth, 0, place().width, metrics.tmHeight};
      SetBkColor(dc, ToColorRef(control().Color()));
      SetTextColor(dc, ToColorRef(control().Font().color));
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
    SelectObject(dc, previous);
  }

 protected:
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText) {
      Repaint();
      return;
    }
    PanelPeer::Update(change);
  }
};

}  // namespace

std::unique_ptr<Win32Peer> MakeTabSheetPeer(TControl& control, FormPeer& form) {
  return std::make_unique<TabSheetPeer>(control, form);
}

std::unique_ptr<Win32Peer> MakeGroupBoxPeer(TControl& control, FormPeer& form) {
  return std::make_unique<GroupBoxPeer>(control, form);
}

}  // namespace lindavar::win32
