// Single- and multi-line edit boxes. Their text is the user's, bytes in the ANSI code page,
// converted at this boundary only; typing updates the control's text, the program's changes
// go to the window without coming back as typing. A box framed by a tile bevel instead of a
// border has the bevel drawn on its parent around it.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/Wide.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/FormPeer.h"
#include "vcl/win32/ImeSwitcher.h"
#include "vcl/win32/Win32Text.h"

namespace lindavar::win32 {

namespace {

// The tile bevel: one raised and one lowered line on each side.
constexpr int kTileBevelWidth = 2;

class EditPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;

  void OnCommand(UINT code) override {
    auto& edit = static_cast<TEdit&>(control());
    switch (code) {
      case EN_CHANGE: {
        if (setting_text_) return;
        const std::wstring wide = WindowText(hwnd());
        const std::string text =
            edit.TextIsUtf8() ? platform::Utf8FromWide(wide) : platform::AnsiFromWide(wide);
        edit.SetTextFromUser(text);
        break;
      }
      case EN_SETFOCUS:
        form().ime().FocusGained(edit.ImeName());
        break;
      case EN_KILLFOCUS:
        form().ime().FocusLost(edit.ImeName());
        break;
      default:
        break;
    }
  }

  void PaintOnParent(HDC dc) override {
    if (!Tiled()) return;
    const Rect& at = place();
    RECT area{at.left, at.top, at.left + at.width, at.top + at.height};
    DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    const auto& edit = static_cast<const TEdit&>(control());
    DWORD style = WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT;
    if (edit.Kind() == ControlKind::kMemo) {
      style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      if (!static_cast<const TMemo&>(edit).WordWrap()) style |= ES_AUTOHSCROLL;
    } else {
      style |= ES_AUTOHSCROLL;
    }
    const DWORD ex_style = edit.BorderStyle() == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0;
    Rect inner = place;
    if (Tiled()) {
      inner = {place.left + kTileBevelWidth, place.top + kTileBevelWidth,
               place.width - 2 * kTileBevelWidth, place.height - 2 * kTileBevelWidth};
    }
    return CreateChild(WC_EDITW, L"", style, ex_style, parent, inner);
  }

  void ApplyState() override {
    SendMessageW(hwnd(), EM_SETLIMITTEXT, 0, 0);  // no limit of the box's own
    ShowText();
  }

  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText) {
      if (hwnd() != nullptr) ShowText();
      return;
    }
    Win32Peer::Update(change);
  }

 private:
  bool Tiled() const {
    const auto& edit = static_cast<const TEdit&>(control());
    return edit.BevelKind() == TBevelKind::bkTile;
  }

  void ShowText() {
    setting_text_ = true;
    const auto& edit = static_cast<const TEdit&>(control());
    const std::wstring wide = edit.TextIsUtf8() ? platform::WideFromUtf8(edit.Text())
                                                : platform::WideFromAnsi(edit.Text());
    SetWindowTextW(hwnd(), wide.c_str());
    setting_text_ = false;
  }

  bool setting_text_ = false;
};

}  // namespace

std::unique_ptr<Win32Peer> MakeEditPeer(TControl& control, FormPeer& form) {
  return std::make_unique<EditPeer>(control, form);
}

}  // namespace lindavar::win32
