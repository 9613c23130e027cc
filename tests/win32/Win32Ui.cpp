// Test-side Win32: window queries, input, and the modal-box watcher.
#include "Win32Ui.h"

#include <commctrl.h>

#include <algorithm>

namespace lindavar::guitest {

namespace {

// Finds and measures windows, feeds keyboard and mouse input to them, and answers modal dialogs
// from a timer while the test is blocked inside them. Window searches pass a result object through
// the LPARAM of a callback and return it by value. Input helpers change the calling thread's key
// state, deliver the messages, then release the modifiers. BoxWatcher's timer has no window, so
// Tick finds its object through this thread-local pointer; a thread can therefore have one active
// watcher at a time, and it advances only while that thread dispatches messages.
thread_local BoxWatcher* current_watcher = nullptr;

BOOL CALLBACK CollectChild(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectTaskbarWindow(HWND window, LPARAM search) {
  auto& [process_id, found] = *reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(search);
  DWORD owner_process = 0;
  GetWindowThreadProcessId(window, &owner_process);
  if (owner_process != process_id || !IsWindowVisible(window)) return TRUE;
  const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const bool unowned = GetWindow(window, GW_OWNER) == nullptr;
  // WS_EX_APPWINDOW forces a taskbar button even on an owned window; otherwise the window must be
  // unowned and not a tool window.
  if ((ex_style & WS_EX_APPWINDOW) != 0 || (unowned && (ex_style & WS_EX_TOOLWINDOW) == 0)) {
    found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK FindThreadBox(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    // FALSE ends the enumeration, so the first visible dialog stays in the result. #32770 is the
    // standard dialog class, so other dialogs match as well as message boxes.
    return FALSE;
  }
  return TRUE;
}

// 0x80 is the key-down bit. SetKeyboardState affects what GetKeyState reports on this thread, not
// the physical keys, so callers must clear the modifiers afterwards.
void SetModifiers(bool ctrl, bool shift, bool alt) {
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
  state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
  state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
  SetKeyboardState(state);
}

}  // namespace

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // The extra element holds the terminator: "OK" needs 3. The reported length may exceed the real
  // one, so the copied count decides the final size.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

std::vector<HWND> Descendants(HWND root) {
  std::vector<HWND> all;
  EnumChildWindows(root, &CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::vector<HWND> TaskbarWindows(DWORD process_id) {
  std::pair<DWORD, std::vector<HWND>> search{process_id, {}};
  EnumWindows(&CollectTaskbarWindow, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

// Class names compare without case, as Windows treats them, but text must match exactly. A null
// text accepts the first window of the class.
HWND FindDescendant(HWND root, const std::wstring& window_class, const std::wstring* text) {
  for (HWND window : Descendants(root)) {
    if (_wcsicmp(ClassOf(window).c_str(), window_class.c_str()) != 0) continue;
    if (text == nullptr || TextOf(window) == *text) return window;
  }
  return nullptr;
}

RECT RectIn(HWND window, HWND reference) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The RECT is passed as two points, turning screen coordinates into client coordinates of the
  // reference window.
  MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Strict comparisons mean that touching edges do not overlap: spans 0 to 10 and 10 to 20 fail on
// 10 < 10.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Pump(HWND dialog_root) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A message that IsDialogMessageW has handled must not be dispatched again.
    if (dialog_root != nullptr && IsDialogMessageW(dialog_root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Pumps and tests before looking at the clock, so a limit of 0 still gets one full attempt.
bool PumpUntil(HWND dialog_root, const std::function<bool()>& done, int limit_ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limit_ms);
  for (;;) {
    Pump(dialog_root);
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    // Wakes on new input or after 20 ms, so a condition that changes without a message is still
    // noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Queues a down and an up event per UTF-16 unit, so "ab" makes 4 records. True means they were
// inserted, not that a window has processed them; the caller still has to pump.
bool SendText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t ch : text) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wScan = ch;
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags |= KEYEVENTF_KEYUP;
    inputs.push_back(down);
    inputs.push_back(up);
  }
  if (inputs.empty()) return true;
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return sent == inputs.size();
}

void PressKey(HWND dialog_root, UINT virtual_key, bool shift) {
  SetModifiers(false, shift, false);
  for (UINT message_id : {WM_KEYDOWN, WM_KEYUP}) {
    MSG message{};
    // Focus is read again for the key-up, because the key-down may have moved it, as Tab does.
    message.hwnd = GetFocus();
    message.message = message_id;
    message.wParam = virtual_key;
    // Key-down carries repeat count 1; key-up also sets bits 30 and 31, for previously down and
    // being released.
    message.lParam = message_id == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001u);
    if (!IsDialogMessageW(dialog_root, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // TranslateMessage posts character messages, so they are drained while Shift still counts as
  // held.
  Pump(dialog_root);
  SetModifiers(false, false, false);
}

void ClickAt(HWND window, POINT point, bool shift, bool ctrl) {
  SetModifiers(ctrl, shift, false);
  WPARAM keys = (shift ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0);
  const LPARAM where = MAKELPARAM(point.x, point.y);
  // SendMessageW returns after the handler has run, so the modifiers can be cleared right after
  // the button-up.
  SendMessageW(window, WM_LBUTTONDOWN, keys | MK_LBUTTON, where);
  SendMessageW(window, WM_LBUTTONUP, keys, where);
  SetModifiers(false, false, false);
}

// The result is in the list's client coordinates, as ClickAt needs: a row spanning 0 to 100 by 32
// to 48 gives (50, 40). The row is not scrolled into view.
POINT RowPoint(HWND list, int row) {
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

std::wstring StatusText(HWND status_bar, int part) {
  // The low word is the length; the high word holds drawing flags that would inflate it.
  const LRESULT length = LOWORD(SendMessageW(status_bar, SB_GETTEXTLENGTHW, part, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(status_bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

BoxWatcher::BoxWatcher(Keys keys) : keys_(keys) {
  current_watcher = this;
  // With no window, the system picks the timer id, which the destructor needs. A modal box's own
  // message loop also dispatches this timer.
  timer_ = SetTimer(nullptr, 0, 25, &BoxWatcher::Tick);
}

BoxWatcher::~BoxWatcher() {
  KillTimer(nullptr, timer_);
  current_watcher = nullptr;
}

void CALLBACK BoxWatcher::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (current_watcher != nullptr) current_watcher->Step();
}

// Stages per box: 0 records it, 1 waits for the posted key to take effect, 2 is ready to click, 3
// has clicked. With a key set, one tick records and posts and the next reads the clipboard and
// clicks; without one, a single tick does both.
void BoxWatcher::Step() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindThreadBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return;
  if (box != current_) {
    current_ = box;
    stage_ = 0;
  }
  std::vector<HWND> buttons;
  for (HWND child : Descendants(box)) {
    if (_wcsicmp(ClassOf(child).c_str(), L"Button") == 0 && IsWindowVisible(child)) {
      buttons.push_back(child);
    }
  }
  if (stage_ == 0) {
    SeenBox seen;
    seen.window_class = ClassOf(box);
    seen.caption = TextOf(box);
    GetWindowRect(box, &seen.frame);
    seen.owner = GetWindow(box, GW_OWNER);
    seen.owner_enabled = seen.owner != nullptr && IsWindowEnabled(seen.owner);
    for (HWND child : Descendants(box)) {
      const std::wstring window_class = ClassOf(child);
      const LONG style = GetWindowLongW(child, GWL_STYLE);
      if (_wcsicmp(window_class.c_str(), L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
          seen.has_icon = seen.has_icon ||
                          (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0);
        } else if (TextOf(child).size() > seen.text.size()) {
          // Only strictly longer text replaces the current one, so the longest label is taken as
          // the message and the first wins a tie.
          seen.text = TextOf(child);
          seen.text_area = RectIn(child, box);
        }
      }
    }
    for (HWND button : buttons) seen.buttons.push_back(TextOf(button));
    if (!buttons.empty()) {
      seen.first_button_is_default =
          (GetWindowLongW(buttons.front(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    }
    seen_.push_back(seen);
    if (keys_.key != 0) {
      SetModifiers(keys_.ctrl, keys_.shift, keys_.alt);
      // The key is posted so the box's own loop handles it after this tick returns; the modifiers
      // stay down until the next tick.
      PostMessageW(GetFocus(), WM_KEYDOWN, keys_.key, 1);
      stage_ = 1;
      return;
    }
    stage_ = 2;
  } else if (stage_ == 1) {
    SetModifiers(false, false, false);
    // Timer messages come after posted ones, so the key has left the queue by now. The last entry
    // is still this box's.
    seen_.back().clipboard = ClipboardText();
    stage_ = 2;
  }
  // If no button is visible yet, the stage stays at 2 and the next tick tries again.
  if (stage_ == 2 && !buttons.empty()) {
    PostMessageW(buttons.front(), BM_CLICK, 0, 0);
    stage_ = 3;
  }
}

void SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // The size includes the terminator: "ab" takes 3 characters, or 6 bytes. Once SetClipboardData
  // succeeds the system owns the block, so it must not be freed here.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* target = static_cast<wchar_t*>(GlobalLock(memory));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, target);
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

std::wstring ClipboardText() {
  std::wstring text;
  // The marker separates a clipboard that could not be opened from one without Unicode text, which
  // gives an empty string.
  if (!OpenClipboard(nullptr)) return L"<clipboard busy>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace lindavar::guitest
