// The DNS client's cache on Windows. DnsFlushResolverCache is not in the import libraries of
// every Windows, so it is looked up in the system's own dnsapi.dll, once, at the first notice;
// where either is missing nothing happens.
#include <windows.h>

#include <string>

#include "platform/win32/ResolverCacheWin32.h"

namespace lindavar::platform {

namespace {

using FlushFunction = BOOL(WINAPI*)();

}  // namespace

void DnsClientCache::Load() {
  if (loaded_) return;
  loaded_ = true;
  if (dll_path_.empty()) return;
  HMODULE dll = LoadLibraryW(dll_path_.c_str());
  if (dll == nullptr) return;
  dll_ = dll;
  flush_ = reinterpret_cast<void*>(GetProcAddress(dll, "DnsFlushResolverCache"));
}

DnsClientCache::~DnsClientCache() {
  if (dll_ != nullptr) FreeLibrary(static_cast<HMODULE>(dll_));
}

bool DnsClientCache::Flush() {
  Load();
  if (flush_ == nullptr) return false;
  reinterpret_cast<FlushFunction>(flush_)();
  return true;
}

std::wstring SystemDnsApiPath() {
  // By its full path in the system folder, never from the program's folder or the search path.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  return std::wstring(folder, length) + L"\\dnsapi.dll";
}

}  // namespace lindavar::platform
