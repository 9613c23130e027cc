// The Windows shell: the system folder through the shell's item lists, web addresses through
// ShellExecute.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include "platform/Platform.h"
#include "platform/win32/Wide.h"

namespace lindavar::platform {

namespace {

class WindowsShell final : public Shell {
 public:
  std::string SpecialFolderPath(int csidl) override {
    PIDLIST_ABSOLUTE list = nullptr;
    SHGetSpecialFolderLocation(nullptr, csidl, &list);
    char buffer[MAX_PATH] = {};
    if (list != nullptr) {
      if (!SHGetPathFromIDListA(list, buffer)) buffer[0] = '\0';
      CoTaskMemFree(list);
    }
    buffer[MAX_PATH - 1] = '\0';
    return buffer;
  }

  std::string HostsPathInSystemFolder() override { return "\\drivers\\etc\\hosts"; }

  void OpenUrl(const std::string& address, void* owner_window) override {
    ShellExecuteW(static_cast<HWND>(owner_window), L"open", WideFromAnsi(address).c_str(), nullptr,
                  nullptr, SW_SHOWNORMAL);
  }
};

}  // namespace

std::unique_ptr<Shell> MakeShell() { return std::make_unique<WindowsShell>(); }

}  // namespace lindavar::platform
