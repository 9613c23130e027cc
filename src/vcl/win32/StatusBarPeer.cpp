// The status bar: its panels laid out by the control's rule, in the system's status-bar font,
// with no size grip on a window of fixed size.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "platform/win32/Wide.h"
#include "vcl/ComCtrls.h"
#include "vcl/win32/FormPeer.h"
#include "vcl/win32/Win32Text.h"

namespace lindavar::win32 {

namespace {

class StatusBarPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;
  ~StatusBarPeer() override {
    if (font_ != nullptr) DeleteObject(font_);
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    const auto& bar = static_cast<const TStatusBar&>(control());
    // The bar keeps the place the form gives it rather than sizing and docking itself.
    DWORD style = WS_CLIPSIBLINGS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    if (bar.SizeGrip()) style |= SBARS_SIZEGRIP;
    return CreateChild(STATUSCLASSNAMEW, nullptr, style, 0, parent, place);
  }

  bool TakesFont() const override { return false; }

  void ApplyState() override {
    // The system's status-bar font, in the character set that has the panel's Chinese text.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      const BYTE wanted = CharsetForChineseText(metrics.lfStatusFont.lfCharSet);
      if (wanted != metrics.lfStatusFont.lfCharSet && font_ == nullptr) {
        metrics.lfStatusFont.lfCharSet = wanted;
        font_ = CreateFontIndirectW(&metrics.lfStatusFont);
        SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      }
    }
    LayOutPanels();
    const auto& bar = static_cast<const TStatusBar&>(control());
    for (std::size_t i = 0; i < bar.Panels().size(); ++i) ShowPanelText(i);
  }

  void Update(const ChangeInfo& change) override {
    if (hwnd() == nullptr) return;
    if (change.what == Change::kPanels) {
      const auto& bar = static_cast<const TStatusBar&>(control());
      if (change.count == 0) {
        ApplyState();
      } else {
        for (std::size_t i = change.first; i < change.first + change.count; ++i) {
          if (i < bar.Panels().size()) ShowPanelText(i);
        }
      }
      return;
    }
    Win32Peer::Update(change);
  }

 private:
  void LayOutPanels() {
    const auto& bar = static_cast<const TStatusBar&>(control());
    RECT client{};
    GetClientRect(hwnd(), &client);
    std::vector<int> edges = bar.PanelRightEdges(client.right - client.left);
    if (edges.empty()) edges.push_back(-1);
    edges.back() = -1;  // the last panel reaches the bar's end
    SendMessageW(hwnd(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  }

  void ShowPanelText(std::size_t index) {
    const auto& bar = static_cast<const TStatusBar&>(control());
    if (index >= kMaxStatusPanels) return;  // the bar lays out no more panels than that
    const TStatusPanel& panel = bar.Panels()[index];
    std::wstring text = platform::WideFromUtf8(panel.text);
    // The native bar aligns a part's text by leading tabs: one centres it, two put it right.
    if (panel.alignment == TAlignment::taCenter) text.insert(0, L"\t");
    if (panel.alignment == TAlignment::taRightJustify) text.insert(0, L"\t\t");
    WPARAM how = index;
    if (panel.bevel == TStatusPanelBevel::pbNone) how |= SBT_NOBORDERS;
    if (panel.bevel == TStatusPanelBevel::pbRaised) how |= SBT_POPOUT;
    SendMessageW(hwnd(), SB_SETTEXTW, how, reinterpret_cast<LPARAM>(text.c_str()));
  }

  HFONT font_ = nullptr;  // only where the system's own lacks the Chinese characters
};

}  // namespace

std::unique_ptr<Win32Peer> MakeStatusBarPeer(TControl& control, FormPeer& form) {
  return std::make_unique<StatusBarPeer>(control, form);
}

}  // namespace lindavar::win32
