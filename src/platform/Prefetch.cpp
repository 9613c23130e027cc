// The read ahead: one thread, joined by the first read of its file or by Discard.
#include "platform/Prefetch.h"

#include <utility>

namespace lindavar::platform {

PrefetchingFileSystem::PrefetchingFileSystem(FileSystem& inner, std::string path)
    : inner_(inner), path_(std::move(path)) {
  if (path_.empty()) return;
  try {
    // The thread writes result_ only; nothing else touches it until the thread is joined.
    reader_ = std::thread([this] { result_ = inner_.ReadWhole(path_); });
    pending_ = true;
  } catch (const std::exception&) {
    // No thread to be had: every read is simply done when it is asked for.
  }
}

PrefetchingFileSystem::~PrefetchingFileSystem() { Join(); }

void PrefetchingFileSystem::Join() {
  if (reader_.joinable()) reader_.join();
}

ReadResult PrefetchingFileSystem::ReadWhole(const std::string& path) {
  if (pending_ && path == path_) {
    Join();
    pending_ = false;
    return std::move(result_);
  }
  return inner_.ReadWhole(path);
}

SaveResult PrefetchingFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source,
                                                    const SaveRequest& request) {
  // A save of the file being read ahead waits for the read, which must not see half a save, and
  // leaves its bytes no longer the file's.
  if (pending_ && path == path_) Discard();
  return inner_.SaveReplacingFrom(path, source, request);
}

InterruptedSave PrefetchingFileSystem::ResolveInterruptedSave(const std::string& path) {
  InterruptedSave resolved = inner_.ResolveInterruptedSave(path);
  if (resolved.outcome == InterruptedSave::Outcome::kRecovered && path == path_) Discard();
  return resolved;
}

void PrefetchingFileSystem::Discard() {
  Join();
  pending_ = false;
  result_ = ReadResult{};
}

}  // namespace lindavar::platform
