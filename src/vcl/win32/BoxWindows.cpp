// Modal boxes over the program's windows. The message box lays itself out in the system's
// message font: the text word-wrapped within half the screen's width, one "OK" button below it,
// the whole centred on the screen; Ctrl+C copies its text as seven lines.
#include "vcl/win32/BoxWindows.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/win32/Wide.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/win32/Win32Text.h"
#include "vcl/win32/WindowProcGuard.h"

namespace lindavar::win32 {

namespace {

// Margins, spacing and the button's size in dialog units: quarters of the font's average
// character width across, eighths of its height down.
constexpr int kMarginX = 8, kMarginY = 8, kSpacingY = 10;
constexpr int kButtonWidth = 50, kButtonHeight = 14;
constexpr int kTextId = 0xFFFF;

struct MessageDialog {
  std::wstring caption;
  std::wstring text;
  HFONT font = nullptr;
  WNDPROC button_proc = nullptr;
};

void CopyToClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
    if (void* target = GlobalLock(memory); target != nullptr) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(target));
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

// The button has the focus for as long as the box is open, so it hears Ctrl+C.
LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND box = GetParent(button);
  auto* dialog = reinterpret_cast<MessageDialog*>(GetWindowLongPtrW(box, DWLP_USER));
  if (dialog == nullptr) return DefWindowProcW(button, message, wparam, lparam);
  if (message == WM_KEYDOWN && wparam == 'C' && GetKeyState(VK_CONTROL) < 0 &&
      GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
    GuardWindowProc([&] {
      MessageBeep(0);
      CopyToClipboard(box, platform::WideFromUtf8(MessageBoxCopyText(
                               platform::Utf8FromWide(dialog->caption),
                               platform::Utf8FromWide(dialog->text), kMessageBoxButton)));
    });
    return 0;
  }
  return CallWindowProcW(dialog->button_proc, button, message, wparam, lparam);
}

void LayOut(HWND box, MessageDialog& dialog) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  metrics.lfMessageFont.lfCharSet = CharsetForChineseText(metrics.lfMessageFont.lfCharSet);
  dialog.font = CreateFontIndirectW(&metrics.lfMessageFont);

  HDC dc = GetDC(box);
  HGDIOBJ previous = SelectObject(dc, dialog.font);
  SIZE letters{};
  static constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, kAlphabet, 52, &letters);
  const int unit_x = std::max(1, static_cast<int>((letters.cx / 26 + 1) / 2));
  const int unit_y = std::max(1, static_cast<int>(letters.cy));
  RECT text_area{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  DrawTextW(dc, dialog.text.c_str(), static_cast<int>(dialog.text.size()), &text_area,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(box, dc);

  const int margin_x = MulDiv(kMarginX, unit_x, 4), margin_y = MulDiv(kMarginY, unit_y, 8);
  const int spacing_y = MulDiv(kSpacingY, unit_y, 8);
  const int button_width = MulDiv(kButtonWidth, unit_x, 4);
  const int button_height = MulDiv(kButtonHeight, unit_y, 8);
  const int text_width = text_area.right - text_area.left;
  const int text_height = text_area.bottom - text_area.top;
  const int client_width = std::max(text_width, button_width) + 2 * margin_x;
  const int client_height = text_height + spacing_y + button_height + 2 * margin_y;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND label = CreateWindowExW(
      0, L"STATIC", dialog.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin_x,
      margin_y, text_width, text_height, box,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
  HWND button = CreateWindowExW(
      0, L"BUTTON", platform::WideFromUtf8(kMessageBoxButton).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, (client_width - button_width) / 2,
      margin_y + text_height + spacing_y, button_width, button_height, box,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(dialog.font), FALSE);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(dialog.font), FALSE);
  dialog.button_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc)));

  const DWORD style = static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE));
  RECT frame{0, 0, client_width, client_height};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(box, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(box, dialog.caption.c_str());
  SetFocus(button);
}

INT_PTR CALLBACK DialogProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* dialog = reinterpret_cast<MessageDialog*>(lparam);
      SetWindowLongPtrW(box, DWLP_USER, lparam);
      // Should the layout fail, the box still closes by Esc and its close box.
      GuardWindowProc([&] { LayOut(box, *dialog); });
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      // OK is both the default and the cancel button: Enter, Esc and the close box close it.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(box, IDOK);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// An empty dialog of the system's dialog class; the controls are made when it opens.
std::vector<WORD> DialogTemplate() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  header->dwExtendedStyle = WS_EX_DLGMODALFRAME;
  header->cdit = 0;
  // No menu, the standard class, an empty title: the three zero words after the header.
  return words;
}

void ShowModal(HWND owner, const std::function<void(HWND)>& show) {
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  // Modal over the program: the box disables its owner while it is open.
  if (active != nullptr) owner = active;
  show(owner);
  if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
  if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
}

}  // namespace

void ShowMessageBox(HWND owner, const std::string& text) {
  MessageDialog dialog;
  dialog.caption = platform::WideFromUtf8(Application().Title());
  dialog.text = platform::WideFromUtf8(text);
  const std::vector<WORD> layout = DialogTemplate();
  ShowModal(owner, [&](HWND over) {
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                            reinterpret_cast<const DLGTEMPLATE*>(layout.data()), over, &DialogProc,
                            reinterpret_cast<LPARAM>(&dialog));
  });
  if (dialog.font != nullptr) DeleteObject(dialog.font);
}

void ShowErrorBox(HWND owner, const std::string& text) {
  ShowModal(owner, [&](HWND over) {
    MessageBoxW(over, platform::WideFromUtf8(text).c_str(),
                platform::WideFromUtf8(Application().Title()).c_str(), MB_OK | MB_ICONERROR);
  });
}

}  // namespace lindavar::win32
