// The notice to the resolver after a save, the same on every system.
#include "platform/ResolverCache.h"

namespace lindavar::platform {

void NotifyingFileSystem::SaveReplacing(const std::string& path, std::string_view bytes) {
  inner_.SaveReplacing(path, bytes);  // a failure leaves before the notice
  Notify();
}

void NotifyingFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source) {
  inner_.SaveReplacingFrom(path, source);
  Notify();
}

void NotifyingFileSystem::PrepareForSaves() {
  inner_.PrepareForSaves();
  cache_.Prepare();
}

void NotifyingFileSystem::Notify() {
  try {
    cache_.HostsChanged();
  } catch (...) {
    // The file is saved; a cache that could not be told expires on its own.
  }
}

}  // namespace lindavar::platform
