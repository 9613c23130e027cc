// The Windows resolver notice: the DNS client's cache, and the pieces of it that tests reach.
#pragma once

#include <string>
#include <utility>

#include "platform/ResolverCache.h"

namespace lindavar::platform {

// DnsFlushResolverCache of the DLL at `dll_path`, the DLL loaded once for this object's life, by
// the first Flush: every save tells the DNS client, and loading and freeing the DLL each time
// would cost each save more than the call itself.
class DnsClientCache {
 public:
  explicit DnsClientCache(std::wstring dll_path) : dll_path_(std::move(dll_path)) {}
  ~DnsClientCache();
  DnsClientCache(const DnsClientCache&) = delete;
  DnsClientCache& operator=(const DnsClientCache&) = delete;

  // Calls DnsFlushResolverCache. False when the DLL or the function is missing.
  bool Flush();

 private:
  // Loads the DLL and looks the function up, the first time only.
  void Load();

  std::wstring dll_path_;
  bool loaded_ = false;    // tried, whether or not the DLL was there
  void* dll_ = nullptr;    // HMODULE
  void* flush_ = nullptr;  // the function, nullptr when missing
};

// dnsapi.dll in the system folder; empty when the folder cannot be had.
std::wstring SystemDnsApiPath();

// The DNS client's cache, told through the system's own dnsapi.dll.
class Win32ResolverCache final : public ResolverCache {
 public:
  void HostsChanged() override { dns_client_.Flush(); }

 private:
  DnsClientCache dns_client_{SystemDnsApiPath()};
};

}  // namespace lindavar::platform
