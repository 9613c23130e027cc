// A label: a static text that sizes itself to its caption, in its own colour and cursor, whose
// click is the control's click.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/Wide.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/FormPeer.h"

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
    if (code != STN_CLICKED || Application().Busy()) return;  // as a button's press
    control().Click();
  }

  HBRUSH OnCtlColor(HDC dc) override {
    SetTextColor(dc, ToColorRef(control().Font().color));
    const TColor back = control().Color();
    SetBkColor(dc, ToColorRef(back));
    if (IsSystemColor(back)) return GetSysColorBrush(SysColorIndex(back));
    if (brush_ == nullptr) brush_ = CreateSolidBrush(ToColorRef(back));
    return brush_;
  }

  std::optional<Extent> CaptionExtent() const override {
    const SIZE measured = Measure();
    const Scaling& scale = form().scaling();
    return Extent{scale.Unscale(measured.cx), scale.Unscale(measured.cy)};
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    (void)place;
    FitCaption();
    return CreateChild(WC_STATICW, platform::WideFromUtf8(control().Caption()).c_str(),
                       SS_LEFT | SS_NOTIFY, 0, parent, this->place());
  }

  void Update(const ChangeInfo& change) override {
    // A self-sizing label's window is exactly its caption's measure; its bounds are that
    // measure in design pixels, which the label took from CaptionExtent (and which may stay the
    // same when the measure changes by less than a design pixel).
    const bool measure_changes = change.what == Change::kText || change.what == Change::kFont ||
                                 change.what == Change::kBounds;
    if (measure_changes && hwnd() != nullptr && FitCaption()) {
      SetWindowPos(hwnd(), nullptr, 0, 0, this->place().width, this->place().height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Win32Peer::Update(change);
  }

 private:
  bool AutoSizes() const { return static_cast<const TLabel&>(control()).AutoSize(); }

  // The caption's extent in the label's font, in screen pixels; an empty caption is as high as
  // a space and has no width.
  SIZE Measure() const {
    const std::wstring caption = platform::WideFromUtf8(control().Caption());
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, form().FontFor(control().Font()));
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc, caption.empty() ? L" " : caption.c_str(), -1, &extent,
              DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return SIZE{caption.empty() ? 0 : extent.right - extent.left, extent.bottom - extent.top};
  }

  // Sizes the window to the caption when the label sizes itself; whether it does.
  bool FitCaption() {
    if (!AutoSizes()) return false;
    const SIZE measured = Measure();
    set_size(measured.cx, measured.cy);
    return true;
  }

  HBRUSH brush_ = nullptr;
};

}  // namespace

std::unique_ptr<Win32Peer> MakeLabelPeer(TControl& control, FormPeer& form) {
  return std::make_unique<LabelPeer>(control, form);
}

}  // namespace lindavar::win32
