// The notice to the resolver after a save, the same on every system.
#include "platform/ResolverCache.h"

namespace lindavar::platform {

namespace {

void Tell(ResolverCache& cache) {
  try {
    cache.HostsChanged();
  } catch (...) {
    // The file is saved; a cache that could not be told expires on its own.
  }
}

}  // namespace

SaveResult NotifyingFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source,
                                                  const SaveRequest& request) {
  // A failure leaves before the notice; a save that wrote nothing has nothing to tell.
  const SaveResult result = inner_.SaveReplacingFrom(path, source, request);
  if (!result.saved) return result;
  Tell(cache_);
  return result;
}

InterruptedSave NotifyingFileSystem::ResolveInterruptedSave(const std::string& path) {
  InterruptedSave found = inner_.ResolveInterruptedSave(path);
  if (found.outcome == InterruptedSave::Outcome::kRecovered) Tell(cache_);
  return found;
}

}  // namespace lindavar::platform
