// The installed program's hosts file system, the same on every system: the read ahead (one
// thread, joined by the first read of its file or by Discard), the route's choice, the notice.
#include "platform/DesktopHosts.h"

#include <utility>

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

DesktopHostsFileSystem::DesktopHostsFileSystem(FileSystem& disk, ResolverCache& cache,
                                               SaveRoute* route, std::string read_ahead)
    : disk_(disk), cache_(cache), route_(route), read_ahead_(std::move(read_ahead)) {
  if (read_ahead_.empty()) return;
  try {
    // The thread writes result_ only; nothing else touches it until the thread is joined.
    reader_ = std::thread([this] { result_ = disk_.ReadWhole(read_ahead_); });
    pending_ = true;
  } catch (const std::exception&) {
    // No thread to be had: every read is simply done when it is asked for.
  }
}

DesktopHostsFileSystem::~DesktopHostsFileSystem() { Join(); }

void DesktopHostsFileSystem::Join() {
  if (reader_.joinable()) reader_.join();
}

ReadResult DesktopHostsFileSystem::ReadWhole(const std::string& path) {
  if (pending_ && path == read_ahead_) {
    Join();
    pending_ = false;
    return std::move(result_);
  }
  return disk_.ReadWhole(path);
}

SaveResult DesktopHostsFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source,
                                                     const SaveRequest& request) {
  // A save of the file being read ahead waits for the read, which must not see half a save, and
  // leaves its bytes no longer the file's.
  if (pending_ && path == read_ahead_) Discard();
  // A failure leaves before the notice; a save that wrote nothing has nothing to tell.
  const SaveResult result = route_ != nullptr && route_->Takes(path)
                                ? route_->Save(path, source, request)
                                : disk_.SaveReplacingFrom(path, source, request);
  if (result.saved) Tell(cache_);
  return result;
}

InterruptedSave DesktopHostsFileSystem::ResolveInterruptedSave(const std::string& path) {
  InterruptedSave found = disk_.ResolveInterruptedSave(path);
  if (found.outcome == InterruptedSave::Outcome::kNotRecovered && route_ != nullptr &&
      route_->Takes(path)) {
    found = route_->Resolve(path, std::move(found));
  }
  if (found.outcome == InterruptedSave::Outcome::kRecovered) {
    Tell(cache_);
    if (path == read_ahead_) Discard();
  }
  return found;
}

void DesktopHostsFileSystem::Discard() {
  Join();
  pending_ = false;
  result_ = ReadResult{};
}

}  // namespace lindavar::platform
