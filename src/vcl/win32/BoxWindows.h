// The program's modal boxes. The message box of ShowMessage is a small dialog of our own (the
// system's message box names its button in the system's language, wraps the text at its own
// width and, under wine, copies nothing on Ctrl+C); the default error box is the system's.
#pragma once

#include <windows.h>

#include <string>

namespace lindavar::win32 {

// Shows `text` (UTF-8) in the message box, modal over `owner` (or the thread's active window),
// and returns when it is closed, with the window that was active and the focus as they were.
void ShowMessageBox(HWND owner, const std::string& text);
// The system's message box with the stop icon, modal in the same way.
void ShowErrorBox(HWND owner, const std::string& text);

}  // namespace lindavar::win32
