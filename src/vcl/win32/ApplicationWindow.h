// The application's own window: never seen itself, it is the program's taskbar button and its
// entry in the window switcher (with the application's title and icon), owns the main form, and
// minimises and restores the program as a whole.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lindavar::win32 {

inline constexpr wchar_t kApplicationClass[] = L"LindavarApplication";

class ApplicationWindow {
 public:
  explicit ApplicationWindow(const std::string& title);
  ~ApplicationWindow();
  ApplicationWindow(const ApplicationWindow&) = delete;
  ApplicationWindow& operator=(const ApplicationWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  void SetTitle(const std::string& title);
  // The form that this window stands for, and that takes the activation given to it.
  void set_main_form(HWND form) { main_form_ = form; }
  // Puts the button on the taskbar; the window has no size, so nothing else shows.
  void Show();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // The window that should be active for the program: a modal box over the form, else the form.
  HWND ActiveTarget() const;
  // Hides the windows it owns when it is minimised, and shows them when it is restored.
  void FollowMinimised();

  HWND hwnd_ = nullptr;
  HWND main_form_ = nullptr;
  bool minimised_ = false;
  std::vector<HWND> hidden_;  // the windows a minimise hid, shown again on restore
};

}  // namespace lindavar::win32
