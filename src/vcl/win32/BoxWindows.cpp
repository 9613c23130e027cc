// Modal message boxes over the program's windows, giving back the active window and the focus.
#include "vcl/win32/BoxWindows.h"

#include "vcl/Forms.h"
#include "vcl/win32/Win32Text.h"

namespace lindavar::win32 {

namespace {

void ShowBox(HWND owner, const std::string& text, UINT type) {
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  // Modal over the program: the box disables its owner while it is open.
  if (active != nullptr) owner = active;
  MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(Application().Title()).c_str(),
              type | MB_SETFOREGROUND);
  if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
  if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
}

}  // namespace

void ShowMessageBox(HWND owner, const std::string& text) { ShowBox(owner, text, MB_OK); }

void ShowErrorBox(HWND owner, const std::string& text) {
  ShowBox(owner, text, MB_OK | MB_ICONERROR);
}

std::wstring MessageBoxCopyText(const std::wstring& caption, const std::wstring& text,
                                const std::wstring& button) {
  const std::wstring rule(27, L'-');
  const std::wstring end = L"\r\n";
  return rule + end + caption + end + rule + end + text + end + rule + end + button + L"   " +
         end + rule + end;
}

}  // namespace lindavar::win32
