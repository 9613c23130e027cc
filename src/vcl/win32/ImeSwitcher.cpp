// Input methods by name: the installed ones from the registry's keyboard layouts, switched on
// focus changes.
#include "vcl/win32/ImeSwitcher.h"
#include "platform/win32/Wide.h"

#include <imm.h>

#include <cwchar>

namespace lindavar::win32 {

namespace {

constexpr int kMaxLayouts = 64;

// The "Layout Text" of a keyboard layout, named by its number in eight hexadecimal digits.
std::wstring LayoutText(HKL layout) {
  wchar_t key[96];
  // The handle's low 32 bits become the key's name, padded with zeros: 0x411 gives 00000411. On
  // 64-bit Windows the mask drops the upper half of the handle.
  swprintf(key, 96, L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\%08X",
           static_cast<unsigned>(reinterpret_cast<UINT_PTR>(layout) & 0xFFFFFFFFu));
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
  wchar_t text[256] = {};
  // One character of the buffer is held back, so the zero fill still ends the text when the stored
  // string has no terminator.
  DWORD size = sizeof(text) - sizeof(wchar_t);
  DWORD type = 0;
  std::wstring name;
  if (RegQueryValueExW(handle, L"Layout Text", nullptr, &type, reinterpret_cast<BYTE*>(text),
                       &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    name = text;
  }
  RegCloseKey(handle);
  return name;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
         CSTR_EQUAL;
}

}  // namespace

ImeSwitcher::ImeSwitcher() {
  far_east_ = GetSystemMetrics(SM_DBCSENABLED) != 0;
  if (!far_east_) return;
  default_layout_ = GetKeyboardLayout(0);
  HKL layouts[kMaxLayouts];
  const int count = GetKeyboardLayoutList(kMaxLayouts, layouts);
  for (int i = 0; i < count; ++i) {
    if (!ImmIsIME(layouts[i])) continue;
    installed_.emplace_back(LayoutText(layouts[i]), layouts[i]);
  }
  // The name stays empty when the starting layout is no input method; a box with an empty name
  // then matches the default, and focus changes leave the layout alone.
  if (ImmIsIME(default_layout_)) default_ime_name_ = LayoutText(default_layout_);
}

bool ImeSwitcher::DiffersFromDefault(const std::wstring& name) const {
  return !SameName(name, default_ime_name_);
}

void ImeSwitcher::FocusGained(const std::string& ime_name) {
  if (!far_east_) return;
  const std::wstring name = platform::WideFromUtf8(ime_name);
  if (!DiffersFromDefault(name) || installed_.empty()) return;
  HKL layout = default_layout_;
  for (const auto& [installed_name, installed_layout] : installed_) {
    if (SameName(installed_name, name)) {
      layout = installed_layout;
      break;
    }
  }
  ActivateKeyboardLayout(layout, KLF_ACTIVATE);
}

void ImeSwitcher::FocusLost(const std::string& ime_name) {
  if (!far_east_) return;
  if (!DiffersFromDefault(platform::WideFromUtf8(ime_name))) return;
  ActivateKeyboardLayout(default_layout_, KLF_ACTIVATE);
}

}  // namespace lindavar::win32
