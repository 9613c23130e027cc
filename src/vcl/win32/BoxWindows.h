// The program's modal boxes: the message box of ShowMessage and the default error box, both
// the system's standard message box with the application's title as caption.
#pragma once

#include <windows.h>

#include <string>

namespace lindavar::win32 {

// Shows `text` (UTF-8) modally over `owner` (or the thread's active window) and returns when it
// is closed, with the window that was active and the focus as they were.
void ShowMessageBox(HWND owner, const std::string& text);
// The same with the stop icon.
void ShowErrorBox(HWND owner, const std::string& text);

// What Ctrl+C in a message box puts on the clipboard: seven lines, each ended by CR LF.
std::wstring MessageBoxCopyText(const std::wstring& caption, const std::wstring& text,
                                const std::wstring& button);

}  // namespace lindavar::win32
