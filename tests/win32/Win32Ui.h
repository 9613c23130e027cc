// Driving real Win32 windows from a test: finding windows, reading what they show, user input
// through the system's input queue and window messages, and a watcher that reads and closes the
// modal boxes a click opens.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace lindavar::guitest {

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// Every window under `root`, depth first in z-order (the order the dialog manager tabs in).
std::vector<HWND> Descendants(HWND root);
// The first window under `root` of that class (and that text, when given).
HWND FindDescendant(HWND root, const std::wstring& window_class,
                    const std::wstring* text = nullptr);
// The visible top-level windows of a process that the taskbar and the window switcher show a
// button for: those owned by no window and not tool windows, and those that ask for one.
std::vector<HWND> TaskbarWindows(DWORD process_id);
// A window's rectangle in the client coordinates of another.
RECT RectIn(HWND window, HWND reference);
bool Overlap(const RECT& a, const RECT& b);

// Delivers the messages waiting for this thread as the program's loop does, the dialog
// manager's keys included.
void Pump(HWND dialog_root);
// Pumps until `done` holds or `limit_ms` pass; true when it held.
bool PumpUntil(HWND dialog_root, const std::function<bool()>& done, int limit_ms = 5000);

// Keyboard input the way a user types it: Unicode characters through the system's input
// queue (SendInput) into the focused window. False when the system took none of them.
bool SendText(const std::wstring& text);
// A key with modifiers through the dialog manager, as the message loop hands it on.
void PressKey(HWND dialog_root, UINT virtual_key, bool shift = false);
// A mouse click at a point of a window's client area, with MK_SHIFT / MK_CONTROL.
void ClickAt(HWND window, POINT point, bool shift = false, bool ctrl = false);
// The middle of a list box's row, in the list's client coordinates.
POINT RowPoint(HWND list, int row);

// The text of a status bar's part.
std::wstring StatusText(HWND status_bar, int part = 0);

// What a modal box showed while it was open.
struct SeenBox {
  std::wstring window_class;
  std::wstring caption;
  std::wstring text;
  bool has_icon = false;
  std::vector<std::wstring> buttons;
  bool first_button_is_default = false;
  RECT frame{};      // in screen coordinates
  RECT text_area{};  // the text's window, in the box's client coordinates
  HWND owner = nullptr;
  bool owner_enabled = true;
  // The clipboard's text after the keys of `Watch::keys` were pressed in the box.
  std::wstring clipboard;
};

// While it exists, every box that opens on this thread is read and closed with its first button
// (from a timer, inside the box's own message loop). With keys given, they are pressed in the
// box first, with Ctrl / Shift / Alt held as given, and the clipboard is read afterwards.
struct BoxKeys {
  UINT key = 0;  // 0: none
  bool ctrl = false, shift = false, alt = false;
};
class BoxWatcher {
 public:
  using Keys = BoxKeys;
  BoxWatcher() : BoxWatcher(BoxKeys{}) {}
  explicit BoxWatcher(BoxKeys keys);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Step();

  Keys keys_;
  UINT_PTR timer_ = 0;
  HWND current_ = nullptr;
  int stage_ = 0;
  std::vector<SeenBox> seen_;
};

// Puts a text on the clipboard (to see whether something replaces it) and reads it back.
void SetClipboardText(const std::wstring& text);
std::wstring ClipboardText();

}  // namespace lindavar::guitest
