// Controls that hold others: a page (a plain panel) and a group box (a panel with the system's
// group frame at the bottom of its children). Panels pass their children's notifications to
// the form and let the dialog manager tab into them.
#include <windows.h>

#include <commctrl.h>

#include "vcl/ComCtrls.h"
#include "vcl/win32/FormPeer.h"
#include "vcl/win32/Win32Text.h"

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

  void ChildrenPlaced() override {
    if (frame_ != nullptr) {
      SetWindowPos(frame_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    HWND panel = PanelPeer::MakeWindow(parent, place);
    if (panel == nullptr) return nullptr;
    // The frame is the system's group box, lying beneath the controls it frames.
    frame_ =
        CreateWindowExW(0, WC_BUTTONW, Utf8ToWide(control().Caption()).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, place.width,
                        place.height, panel, nullptr, GetModuleHandleW(nullptr), nullptr);
    return panel;
  }

  void ApplyState() override {
    if (frame_ != nullptr) {
      SendMessageW(frame_, WM_SETFONT, reinterpret_cast<WPARAM>(form().FontFor(control().Font())),
                   FALSE);
    }
  }

  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText && frame_ != nullptr) {
      SetWindowTextW(frame_, Utf8ToWide(control().Caption()).c_str());
      return;
    }
    PanelPeer::Update(change);
  }

 private:
  HWND frame_ = nullptr;
};

}  // namespace

std::unique_ptr<Win32Peer> MakeTabSheetPeer(TControl& control, FormPeer& form) {
  return std::make_unique<TabSheetPeer>(control, form);
}

std::unique_ptr<Win32Peer> MakeGroupBoxPeer(TControl& control, FormPeer& form) {
  return std::make_unique<GroupBoxPeer>(control, form);
}

}  // namespace lindavar::win32
