// The page control: a tab control whose pages are panels standing over its display area, as
// its siblings, so that the dialog manager tabs through the page's controls and the tabs alike.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/Wide.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/win32/FormPeer.h"

namespace lindavar::win32 {

namespace {

class PageControlPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;

  LRESULT OnNotify(const NMHDR& header) override {
    if (header.code != TCN_SELCHANGE) return 0;
    auto& pages = static_cast<TPageControl&>(control());
    if (Application().Busy()) {  // refused as a click is: the control's page stays
      SelectTab(pages.ActivePage());
      return 0;
    }
    const LRESULT index = SendMessageW(hwnd(), TCM_GETCURSEL, 0, 0);
    const std::vector<TTabSheet*> sheets = pages.Pages();
    if (index < 0 || static_cast<std::size_t>(index) >= sheets.size()) return 0;
    TTabSheet* page = sheets[static_cast<std::size_t>(index)];
    ShowPage(page);
    pages.SetActivePageFromUser(page);
    return 0;
  }

  HWND ChildParent() const override { return native_parent(); }
  Point ChildOrigin() const override { return {place().left, place().top}; }

  Rect PlaceChild(const TControl& child, const Rect& aligned) const override {
    if (child.Kind() != ControlKind::kTabSheet || hwnd() == nullptr) {
      return Win32Peer::PlaceChild(child, aligned);
    }
    // A page covers the tab control's display area, whatever the tabs' height in this font.
    RECT display{0, 0, place().width, place().height};
    SendMessageW(hwnd(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    return {place().left + display.left, place().top + display.top, display.right - display.left,
            display.bottom - display.top};
  }

  void ChildrenPlaced() override {
    // The tabs lie beneath their pages, so that they never paint over them.
    HWND last_page = nullptr;
    for (TTabSheet* sheet : static_cast<TPageControl&>(control()).Pages()) {
      if (sheet->Peer() != nullptr && sheet->Peer()->NativeHandle() != nullptr) {
        last_page = static_cast<HWND>(sheet->Peer()->NativeHandle());
      }
    }
    if (last_page != nullptr && hwnd() != nullptr) {
      SetWindowPos(hwnd(), last_page, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ShowPage(static_cast<TPageControl&>(control()).ActivePage());
  }

  void ChildCaptionChanged(TControl& child) override {
    if (hwnd() == nullptr) return;
    const std::vector<TTabSheet*> sheets = static_cast<TPageControl&>(control()).Pages();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      if (sheets[i] != &child) continue;
      std::wstring caption = platform::WideFromUtf8(child.Caption());
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageW(hwnd(), TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    return CreateChild(WC_TABCONTROLW, nullptr, WS_TABSTOP | WS_CLIPSIBLINGS | TCS_TABS, 0, parent,
                       place);
  }

  void ApplyState() override {
    const std::vector<TTabSheet*> sheets = static_cast<TPageControl&>(control()).Pages();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      // No image list: a page's image number shows nothing, the tab its caption alone.
      std::wstring caption = platform::WideFromUtf8(sheets[i]->Caption());
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageW(hwnd(), TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    SelectTab(static_cast<TPageControl&>(control()).ActivePage());
  }

  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kActivePage) {
      TTabSheet* page = static_cast<TPageControl&>(control()).ActivePage();
      SelectTab(page);
      ShowPage(page);
      return;
    }
    Win32Peer::Update(change);
  }

 private:
  void SelectTab(TTabSheet* page) {
    if (hwnd() == nullptr) return;
    const std::vector<TTabSheet*> sheets = static_cast<TPageControl&>(control()).Pages();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      if (sheets[i] == page) SendMessageW(hwnd(), TCM_SETCURSEL, i, 0);
    }
  }

  // Only the active page's panel is shown.
  void ShowPage(TTabSheet* page) {
    for (TTabSheet* sheet : static_cast<TPageControl&>(control()).Pages()) {
      if (sheet->Peer() == nullptr || sheet->Peer()->NativeHandle() == nullptr) continue;
      HWND panel = static_cast<HWND>(sheet->Peer()->NativeHandle());
      if (sheet == page) {
        ShowWindow(panel, SW_SHOWNA);
      } else {
        // A page that hides with the focus in it passes the focus to the tabs.
        HWND focus = GetFocus();
        if (focus != nullptr && (focus == panel || IsChild(panel, focus))) SetFocus(hwnd());
        ShowWindow(panel, SW_HIDE);
      }
    }
  }
};

}  // namespace

std::unique_ptr<Win32Peer> MakePageControlPeer(TControl& control, FormPeer& form) {
  return std::make_unique<PageControlPeer>(control, form);
}

}  // namespace lindavar::win32
