// Telling the system's name resolver that the hosts file has changed, so that a site blocked a
// moment ago is not still answered from a cache. Best effort: nothing is reported either way.
#pragma once

namespace lindavar::platform {

// The machine's own: the DNS client's on Windows (DnsClientCache), systemd-resolved's and nscd's
// on Linux where they run (PosixResolverCache).
class ResolverCache {
 public:
  virtual ~ResolverCache() = default;
  // Never raises, never shows anything.
  virtual void HostsChanged() = 0;
};

}  // namespace lindavar::platform
