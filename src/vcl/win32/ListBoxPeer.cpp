// A list box without data of its own: the window keeps only the number of rows and their
// selection, and each visible row is drawn from the control's row text, so that a list of a
// million entries appears at once. The native list keeps the selection while the user works it; the
// program's changes are mirrored into it.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Wide.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/FormPeer.h"

namespace lindavar::win32 {

namespace {

// A row shows at most this many bytes of its line; no line that long fits the list's width.
constexpr std::size_t kMaxDrawnBytes = 4096;
constexpr int kTextMargin = 2;

class ListBoxPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;

  void OnCommand(UINT code) override {
    if (code != LBN_SELCHANGE) return;
    if (Application().Busy()) {  // refused as a click is: the list shows the control's rows again
      Changed({Change::kSelection});
      return;
    }
    auto& list = static_cast<TListBox&>(control());
    std::vector<std::size_t> selected;
    int caret = 0;
    if (list.MultiSelect()) {
      const LRESULT count = SendMessageW(hwnd(), LB_GETSELCOUNT, 0, 0);
      if (count > 0) {
        std::vector<int> rows(static_cast<std::size_t>(count));
        const LRESULT got = SendMessageW(hwnd(), LB_GETSELITEMS, static_cast<WPARAM>(count),
                                         reinterpret_cast<LPARAM>(rows.data()));
        rows.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        selected.assign(rows.begin(), rows.end());
      }
      caret = static_cast<int>(SendMessageW(hwnd(), LB_GETCARETINDEX, 0, 0));
    } else {
      const LRESULT row = SendMessageW(hwnd(), LB_GETCURSEL, 0, 0);
      if (row != LB_ERR) selected.push_back(static_cast<std::size_t>(row));
      caret = row != LB_ERR ? static_cast<int>(row) : 0;
    }
    list.SetSelectionFromUser(selected, caret);
  }

  bool OnDrawItem(const DRAWITEMSTRUCT& item) override {
    const auto& list = static_cast<const TListBox&>(control());
    HDC dc = item.hDC;
    RECT area = item.rcItem;
    const bool row_exists = item.itemID != static_cast<UINT>(-1) && item.itemID < list.Count();
    if ((item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
      if (row_exists) {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        const std::string row = list.Row(item.itemID);
        std::string_view line = row;
        if (line.size() > kMaxDrawnBytes) line = line.substr(0, kMaxDrawnBytes);
        const std::wstring text = platform::WideFromAnsi(line);
        RECT text_area = area;
        text_area.left += kTextMargin;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_area,
                  DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_EXPANDTABS);
      }
      if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &area);
    } else if ((item.itemAction & ODA_FOCUS) != 0) {
      // The focus rectangle is drawn by inversion: drawing it again takes it away.
      DrawFocusRect(dc, &area);
    }
    return true;
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    const auto& list = static_cast<const TListBox&>(control());
    DWORD style = WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | LBS_NOTIFY | LBS_NODATA |
                  LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
    if (list.MultiSelect()) style |= LBS_EXTENDEDSEL;
    return CreateChild(WC_LISTBOXW, nullptr, style, WS_EX_CLIENTEDGE, parent, place);
  }

  void ApplyState() override {
    const auto& list = static_cast<const TListBox&>(control());
    SendMessageW(hwnd(), LB_SETITEMHEIGHT, 0, form().scaling()(list.ItemHeight()));
    SendMessageW(hwnd(), LB_SETCOUNT, list.Count(), 0);
    MirrorSelection(false);
  }

  void Update(const ChangeInfo& change) override {
    if (hwnd() == nullptr) return;
    const auto& list = static_cast<const TListBox&>(control());
    switch (change.what) {
      case Change::kItemsAppended:
        SetNativeCount(NativeCount() + change.count);
        if (Synced()) MirrorSelectionIfDifferent();
        break;
      case Change::kItemsDeleted:
        // The window's rows hold nothing but their selection: dropping rows at the end and then
        // copying the control's selection does what removing the rows in place would.
        SetNativeCount(NativeCount() - std::min(change.count, NativeCount()));
        if (Synced()) MirrorSelection(true);
        break;
      case Change::kItemsReset: {
        // New rows and their selection with drawing off: the scroll bar is worked out and drawn
        // once, when drawing comes back on, not once for the count and again for the selection.
        const LRESULT top = SendMessageW(hwnd(), LB_GETTOPINDEX, 0, 0);
        SendMessageW(hwnd(), WM_SETREDRAW, FALSE, 0);
        SendMessageW(hwnd(), LB_SETCOUNT, list.Count(), 0);
        CopySelection();
        KeepTop(top);
        SendMessageW(hwnd(), WM_SETREDRAW, TRUE, 0);
        // The new rows are painted at once, as a list box refreshes when its items' update ends:
        // what the user waits for (a search's rows) comes before whatever else waits to be
        // painted (the button just released, the box left).
        InvalidateRect(hwnd(), nullptr, TRUE);
        UpdateWindow(hwnd());
        break;
      }
      case Change::kSelection:
        if (Synced()) MirrorSelection(true);
        break;
      default:
        Win32Peer::Update(change);
        break;
    }
  }

 private:
  std::size_t NativeCount() const {
    const LRESULT count = SendMessageW(hwnd(), LB_GETCOUNT, 0, 0);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  }

  // Between the notices of one change the window may still count other rows than the control.
  bool Synced() const { return NativeCount() == static_cast<const TListBox&>(control()).Count(); }

  void SetNativeCount(std::size_t count) {
    const LRESULT top = SendMessageW(hwnd(), LB_GETTOPINDEX, 0, 0);
    SendMessageW(hwnd(), LB_SETCOUNT, count, 0);
    if (top > 0 && static_cast<std::size_t>(top) < count) {
      SendMessageW(hwnd(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    }
  }

  void MirrorSelectionIfDifferent() {
    const auto& list = static_cast<const TListBox&>(control());
    if (!list.MultiSelect()) {
      MirrorSelection(true);
      return;
    }
    const LRESULT native = SendMessageW(hwnd(), LB_GETSELCOUNT, 0, 0);
    if (native < 0 || static_cast<std::size_t>(native) != list.SelCount()) MirrorSelection(true);
  }

  // Copies the control's selection and caret into the window, keeping the rows in view.
  void MirrorSelection(bool keep_view) {
    const LRESULT top = SendMessageW(hwnd(), LB_GETTOPINDEX, 0, 0);
    SendMessageW(hwnd(), WM_SETREDRAW, FALSE, 0);
    CopySelection();
    if (keep_view) KeepTop(top);
    SendMessageW(hwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd(), nullptr, TRUE);
  }

  // Puts the row that was at the top back there, where the list still has it.
  void KeepTop(LRESULT top) {
    const auto& list = static_cast<const TListBox&>(control());
    if (top >= 0 && static_cast<std::size_t>(top) < list.Count()) {
      SendMessageW(hwnd(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    }
  }

  // The control's selection and caret into the window, drawing left as it is.
  void CopySelection() {
    const auto& list = static_cast<const TListBox&>(control());
    const std::size_t count = list.Count();
    if (list.MultiSelect()) {
      SendMessageW(hwnd(), LB_SETSEL, FALSE, -1);
      std::size_t row = 0;
      while (list.SelCount() > 0 && row < count) {
        if (!list.Selected(row)) {
          ++row;
          continue;
        }
        std::size_t last = row;
        while (last + 1 < count && list.Selected(last + 1)) ++last;
        SendMessageW(hwnd(), LB_SELITEMRANGEEX, row, static_cast<LPARAM>(last));
        row = last + 1;
      }
      if (count > 0) SendMessageW(hwnd(), LB_SETCARETINDEX, list.ItemIndex(), FALSE);
    } else {
      SendMessageW(hwnd(), LB_SETCURSEL, static_cast<WPARAM>(list.ItemIndex()), 0);
    }
  }
};

}  // namespace

std::unique_ptr<Win32Peer> MakeListBoxPeer(TControl& control, FormPeer& form) {
  return std::make_unique<ListBoxPeer>(control, form);
}

}  // namespace lindavar::win32
