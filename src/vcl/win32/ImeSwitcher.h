// The input method of an edit box on East Asian systems: while a box that names an input method
// has the focus, the keyboard layout of that input method is active, and the one the program
// started with comes back when the box loses the focus.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace lindavar::win32 {

class ImeSwitcher {
 public:
  // Reads the installed input methods and the layout active now (the default) on an East Asian
  // system; elsewhere it does nothing, ever.
  ImeSwitcher();

  // `ime_name` is the box's input-method name (UTF-8).
  void FocusGained(const std::string& ime_name);
  void FocusLost(const std::string& ime_name);

  bool far_east() const { return far_east_; }
  HKL default_layout() const { return default_layout_; }
  const std::wstring& default_ime_name() const { return default_ime_name_; }
  const std::vector<std::pair<std::wstring, HKL>>& installed() const { return installed_; }

 private:
  bool DiffersFromDefault(const std::wstring& name) const;

  bool far_east_ = false;
  HKL default_layout_ = nullptr;
  std::wstring default_ime_name_;
  std::vector<std::pair<std::wstring, HKL>> installed_;  // input methods by their layout text
};

}  // namespace lindavar::win32
