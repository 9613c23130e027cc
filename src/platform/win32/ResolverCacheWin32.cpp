// The DNS client's cache on Windows. DnsFlushResolverCache is not in the import libraries of
// every Windows, so it is looked up in the system's own dnsapi.dll at the moment it is needed;
// where either is missing nothing happens.
#include <windows.h>

#include <string>

#include "platform/ResolverCache.h"
#include "platform/win32/ResolverCacheWin32.h"

namespace lindavar::platform {

bool FlushDnsClientCache(const std::wstring& dll_path) {
  HMODULE dll = LoadLibraryW(dll_path.c_str());
  if (dll == nullptr) return false;
  using Flush = BOOL(WINAPI*)();
  auto flush = reinterpret_cast<Flush>(
      reinterpret_cast<void*>(GetProcAddress(dll, "DnsFlushResolverCache")));
  if (flush != nullptr) flush();
  FreeLibrary(dll);
  return flush != nullptr;
}

std::wstring SystemDnsApiPath() {
  // By its full path in the system folder, never from the program's folder or the search path.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  return std::wstring(folder, length) + L"\\dnsapi.dll";
}

namespace {

class Win32ResolverCache final : public ResolverCache {
 public:
  void HostsChanged() override {
    const std::wstring path = SystemDnsApiPath();
    if (!path.empty()) FlushDnsClientCache(path);
  }
};

}  // namespace

std::unique_ptr<ResolverCache> MakeResolverCache() {
  return std::make_unique<Win32ResolverCache>();
}

}  // namespace lindavar::platform
