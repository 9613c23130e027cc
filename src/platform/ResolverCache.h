// Telling the system's name resolver that the hosts file has changed, so that a site blocked a
// moment ago is not still answered from a cache. Best effort: nothing is reported either way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lindavar::platform {

class ResolverCache {
 public:
  virtual ~ResolverCache() = default;
  // Never raises, never shows anything.
  virtual void HostsChanged() = 0;
};

// The machine's resolver caches: the DNS client's on Windows (DnsFlushResolverCache, looked up
// in dnsapi.dll at the first notice), systemd-resolved's and nscd's on Linux where they run.
std::unique_ptr<ResolverCache> MakeResolverCache();

// Saves through `inner` and tells `cache` after each save that succeeded (and each recovery of
// one cut short). Neither is owned;
// both outlive this object.
class NotifyingFileSystem final : public FileSystem {
 public:
  NotifyingFileSystem(FileSystem& inner, ResolverCache& cache) : inner_(inner), cache_(cache) {}

  ReadResult ReadWhole(const std::string& path) override { return inner_.ReadWhole(path); }
  void SetArchiveAttribute(const std::string& path) override { inner_.SetArchiveAttribute(path); }
  // A recovery finishes a save: the cache is told as after one.
  InterruptedSave ResolveInterruptedSave(const std::string& path) override;
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& request) override;

 private:
  FileSystem& inner_;
  ResolverCache& cache_;
};

}  // namespace lindavar::platform
