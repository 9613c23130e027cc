// The notice to the resolver after a save, the same on every system.
#include "platform/ResolverCache.h"

namespace lindavar::platform {

void NotifyingFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source) {
  inner_.SaveReplacingFrom(path, source);  // a failure leaves before the notice
  try {
    cache_.HostsChanged();
  } catch (...) {
    // The file is saved; a cache that could not be told expires on its own.
  }
}

}  // namespace lindavar::platform
