// A label: a static text that sizes itself to its caption, in its own colour and cursor, whose
// click is the control's click.
#include <windows.h>

#include <commctrl.h>

#include "vcl/win32/FormPeer.h"
#include "vcl/win32/Win32Text.h"

namespace lindavar::win32 {

namespace {

class LabelPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;
  ~LabelPeer() override {
    if (brush_ != nullptr) DeleteObject(brush_);
  }

  void OnCommand(UINT code) override {
    // The second click of a double click is no click of its own.
    if (code != STN_CLICKED) return;
    TControl& label = control();
    FormPeer::Dispatch([&label] { label.Click(); });
  }

  HBRUSH OnCtlColor(HDC dc) override {
    SetTextColor(dc, ToColorRef(control().Font().color));
    const TColor back = control().Color();
    SetBkColor(dc, ToColorRef(back));
    if (IsSystemColor(back)) return GetSysColorBrush(SysColorIndex(back));
    if (brush_ == nullptr) brush_ = CreateSolidBrush(ToColorRef(back));
    return brush_;
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    const std::wstring caption = Utf8ToWide(control().Caption());
    FitCaption(caption);
    (void)place;
    return CreateChild(WC_STATICW, caption.c_str(), SS_LEFT | SS_NOTIFY, 0, parent, this->place());
  }

  void Update(const ChangeInfo& change) override {
    if ((change.what == Change::kText || change.what == Change::kFont) && hwnd() != nullptr) {
      FitCaption(Utf8ToWide(control().Caption()));
      SetWindowPos(hwnd(), nullptr, 0, 0, this->place().width, this->place().height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Win32Peer::Update(change);
  }

 private:
  // The caption's extent in the label's font, as a self-sizing label takes it.
  void FitCaption(const std::wstring& caption) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, form().FontFor(control().Font()));
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, caption.empty() ? L" " : caption.c_str(), -1, &extent,
              DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    set_size(caption.empty() ? 0 : extent.right - extent.left, extent.bottom - extent.top);
  }

  HBRUSH brush_ = nullptr;
};

}  // namespace

std::unique_ptr<Win32Peer> MakeLabelPeer(TControl& control, FormPeer& form) {
  return std::make_unique<LabelPeer>(control, form);
}

}  // namespace lindavar::win32
