// The pieces of the Windows resolver notice that tests reach.
#pragma once

#include <string>

namespace lindavar::platform {

// Loads the DLL at `dll_path`, calls its DnsFlushResolverCache and frees it. False when the DLL
// or the function is missing.
bool FlushDnsClientCache(const std::wstring& dll_path);

// dnsapi.dll in the system folder; empty when the folder cannot be had.
std::wstring SystemDnsApiPath();

}  // namespace lindavar::platform
