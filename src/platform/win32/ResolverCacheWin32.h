// The pieces of the Windows resolver notice that tests reach.
#pragma once

#include <string>

namespace lindavar::platform {

// DnsFlushResolverCache of the DLL at `dll_path`, the DLL loaded once for this object's life:
// every save tells the DNS client, and loading and freeing the DLL each time would cost each
// save more than the call itself.
class DnsClientCache {
 public:
  explicit DnsClientCache(const std::wstring& dll_path);
  ~DnsClientCache();
  DnsClientCache(const DnsClientCache&) = delete;
  DnsClientCache& operator=(const DnsClientCache&) = delete;

  // Calls DnsFlushResolverCache. False when the DLL or the function is missing.
  bool Flush() const;

 private:
  void* dll_ = nullptr;    // HMODULE
  void* flush_ = nullptr;  // the function, nullptr when missing
};

// Loads the DLL at `dll_path`, calls its DnsFlushResolverCache and frees it. False when the DLL
// or the function is missing.
bool FlushDnsClientCache(const std::wstring& dll_path);

// dnsapi.dll in the system folder; empty when the folder cannot be had.
std::wstring SystemDnsApiPath();

}  // namespace lindavar::platform
