// The front end's entry points: attaching a form, the two boxes, the file watches, and the
// message loop with the dialog manager's keyboard handling (Tab and the arrow keys between
// controls), which waits for the watches' events beside the input.
#include "vcl/win32/Win32WidgetSet.h"

#include <windows.h>

#include <commctrl.h>

#include "vcl/Idle.h"
#include "vcl/win32/ApplicationWindow.h"
#include "vcl/win32/BoxWindows.h"
#include "vcl/win32/FolderWatch.h"
#include "vcl/win32/FormPeer.h"
#include "vcl/win32/ImeSwitcher.h"

namespace lindavar::win32 {

Win32WidgetSet::Win32WidgetSet() : ime_(std::make_unique<ImeSwitcher>()) {
  // The common controls (status bar, tabs) are registered before any window is made.
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
}

Win32WidgetSet::~Win32WidgetSet() = default;

void Win32WidgetSet::AttachForm(TForm& form) {
  // The first form is the main one; like every form of the program it is owned by the
  // application's window, so that it has no taskbar button of its own.
  if (application_ == nullptr) {
    application_ = std::make_unique<ApplicationWindow>(Application().Title());
  }
  auto peer = std::make_unique<FormPeer>(form, *ime_);
  FormPeer* raw = peer.get();
  form.SetPeer(std::move(peer));
  raw->set_owner(application_->hwnd());
  raw->Build();
  if (main_form_ == nullptr) {
    main_form_ = &form;
    application_->set_main_form(raw->hwnd());
  }
}

void Win32WidgetSet::TitleChanged(const std::string& title) {
  if (application_ != nullptr) application_->SetTitle(title);
}

void* Win32WidgetSet::OwnerWindow() const {
  return main_form_ != nullptr ? main_form_->Handle() : nullptr;
}

void Win32WidgetSet::ShowMessage(const std::string& text) {
  ShowMessageBox(static_cast<HWND>(OwnerWindow()), text);
}

void Win32WidgetSet::ShowErrorBox(const std::string& text) {
  win32::ShowErrorBox(static_cast<HWND>(OwnerWindow()), text);
}

std::unique_ptr<FileWatchPeer> Win32WidgetSet::WatchFile(const std::string& path,
                                                         const std::function<void()>& changed) {
  return FolderWatch::Make(path, changed, watches_);
}

void Win32WidgetSet::WaitForInputOrChange(unsigned long milliseconds) {
  std::vector<HANDLE> events;
  events.reserve(watches_.size());
  for (const FolderWatch* watch : watches_) events.push_back(watch->event());
  const DWORD woken = MsgWaitForMultipleObjectsEx(static_cast<DWORD>(events.size()), events.data(),
                                                  milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + events.size()) {
    watches_[woken - WAIT_OBJECT_0]->Signalled();
  }
}

void Win32WidgetSet::Show(TForm& form) {
  if (form.Peer() == nullptr) AttachForm(form);
  if (&form == main_form_) application_->Show();
  static_cast<FormPeer*>(form.Peer())->Show();
}

namespace {

// Input a modal wait drops, as a disabled window would: every key and click, except what asks
// the window to close (Alt+F4, the close button), which the form keeps until the wait is over.
bool IsHeldInput(const MSG& message) {
  const UINT type = message.message;
  if (type == WM_SYSKEYDOWN && message.wParam == VK_F4) return false;
  if (type >= WM_KEYFIRST && type <= WM_KEYLAST) return true;
  if (type >= WM_MOUSEFIRST && type <= WM_MOUSELAST) return true;
  if (type >= WM_NCMOUSEMOVE && type <= WM_NCXBUTTONDBLCLK) return message.wParam != HTCLOSE;
  return false;
}

}  // namespace

bool Win32WidgetSet::ModalWait(std::span<const WaitSource> sources, int timeout_ms) {
  (void)sources;
  const ULONGLONG until =
      timeout_ms < 0 ? ~0ULL : GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that ends with it
        return true;
      }
      if (IsHeldInput(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return true;
    const DWORD left = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(until - now);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
  }
}

int Win32WidgetSet::Run(TForm& main_form) {
  Show(main_form);
  auto* peer = static_cast<FormPeer*>(main_form.Peer());
  peer->set_ends_loop(true);
  MSG message;
  for (;;) {
    // Input first; idle work only when none is waiting, and a wait only when none is left.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      HWND window = static_cast<HWND>(main_form.Handle());
      if (window != nullptr && IsDialogMessageW(window, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // A folder's change is looked for between idle slices too, without waiting.
    WaitForInputOrChange(Idle().RunSlice() ? 0 : INFINITE);
  }
}

}  // namespace lindavar::win32
