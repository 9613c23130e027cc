// The notice to the resolver after a save, the same on every system.
#include "platform/ResolverCache.h"

namespace lindavar::platform {

SaveResult NotifyingFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source,
                                                  const SaveRequest& request) {
  // A failure leaves before the notice; a save that wrote nothing has nothing to tell.
  const SaveResult result = inner_.SaveReplacingFrom(path, source, request);
  if (!result.saved) return result;
  try {
    cache_.HostsChanged();
  } catch (...) {
    // The file is saved; a cache that could not be told expires on its own.
  }
  return result;
}

}  // namespace lindavar::platform
