// The application's window. It is visible but has no size: the taskbar and the window switcher
// show a button for every visible unowned window, and this is the only one the program has, so
// the button carries the application's title whatever the main form's caption says. Minimising
// the program minimises this window and hides the windows it owns; restoring it (from the
// taskbar, the switcher or its system menu) shows them again and hands the activation on.
#include "vcl/win32/ApplicationWindow.h"
#include "platform/win32/Wide.h"

namespace lindavar::win32 {

namespace {

void RegisterApplicationClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = DefWindowProcW;  // replaced by the window's own once created
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, L"MAINICON");
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kApplicationClass;
  RegisterClassExW(&window_class);
}

bool OwnedBy(HWND window, HWND owner) {
  for (HWND up = GetWindow(window, GW_OWNER); up != nullptr; up = GetWindow(up, GW_OWNER)) {
    if (up == owner) return true;
  }
  return false;
}

struct OwnedSearch {
  HWND owner;
  std::vector<HWND> found;  // top-level windows of this thread owned by `owner`, in z-order
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM search_param) {
  auto& search = *reinterpret_cast<OwnedSearch*>(search_param);
  if (OwnedBy(window, search.owner)) search.found.push_back(window);
  return TRUE;
}

std::vector<HWND> OwnedWindows(HWND owner) {
  OwnedSearch search{owner, {}};
  EnumThreadWindows(GetCurrentThreadId(), &CollectOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

ApplicationWindow::ApplicationWindow(const std::string& title) {
  RegisterApplicationClass();
  hwnd_ = CreateWindowExW(0, kApplicationClass, platform::WideFromUtf8(title).c_str(),
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
                          GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                          0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd_ == nullptr) return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
  // A window without a maximise button still offers it in its system menu; the taskbar
  // button's menu shows this one.
  if (HMENU menu = GetSystemMenu(hwnd_, FALSE); menu != nullptr) {
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
  }
}

ApplicationWindow::~ApplicationWindow() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void ApplicationWindow::SetTitle(const std::string& title) {
  if (hwnd_ != nullptr) SetWindowTextW(hwnd_, platform::WideFromUtf8(title).c_str());
}

void ApplicationWindow::Show() {
  if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_SHOWNA);
}

HWND ApplicationWindow::ActiveTarget() const {
  if (main_form_ == nullptr || !IsWindow(main_form_)) return nullptr;
  if (IsWindowEnabled(main_form_)) return main_form_;
  // A modal box has disabled the form: the box is the one to activate.
  for (HWND window : OwnedWindows(main_form_)) {
    if (IsWindowVisible(window) && IsWindowEnabled(window)) return window;
  }
  return main_form_;
}

LRESULT CALLBACK ApplicationWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  try {
    return self->Handle(message, wparam, lparam);
  } catch (...) {
    // Nothing may leave a window procedure.
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

void ApplicationWindow::FollowMinimised() {
  const bool minimised = IsIconic(hwnd_) != FALSE;
  if (minimised == minimised_) return;
  minimised_ = minimised;
  if (minimised) {
    hidden_.clear();
    for (HWND window : OwnedWindows(hwnd_)) {
      if (!IsWindowVisible(window)) continue;
      ShowWindow(window, SW_HIDE);
      hidden_.push_back(window);
    }
    return;
  }
  // Shown again from the bottom of the z-order up, so that they keep their order. The system
  // may have hidden the form before we were told (as the default minimise of an active window
  // does), so the form comes back whether or not it is on the list.
  std::vector<HWND> hidden = std::move(hidden_);
  hidden_.clear();
  if (main_form_ != nullptr) hidden.push_back(main_form_);
  for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
    if (IsWindow(*it) && !IsWindowVisible(*it)) ShowWindow(*it, SW_SHOWNA);
  }
  if (HWND target = ActiveTarget(); target != nullptr) SetForegroundWindow(target);
}

LRESULT ApplicationWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      // Activated from the taskbar or the window switcher: the form is what the user means.
      FollowMinimised();
      if (LOWORD(wparam) != WA_INACTIVE && !IsIconic(hwnd_)) {
        if (HWND target = ActiveTarget(); target != nullptr && IsWindowVisible(target)) {
          SetActiveWindow(target);
          return 0;
        }
      }
      break;
    case WM_SIZE:
      FollowMinimised();
      return 0;
    case WM_WINDOWPOSCHANGED:
      // Not every way of restoring a window tells it so by WM_SIZE (wine's window switcher
      // does not): its state is read after every change of place.
      FollowMinimised();
      break;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        if (main_form_ != nullptr) PostMessageW(main_form_, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The program ends when its main form closes, never behind the form's back.
      if (main_form_ != nullptr) PostMessageW(main_form_, WM_CLOSE, 0, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace lindavar::win32
