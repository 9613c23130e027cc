// The read ahead: one thread, joined by the first read of its file or by Discard.
#include "platform/Prefetch.h"

#include <utility>

namespace lindavar::platform {

PrefetchingFileSystem::PrefetchingFileSystem(FileSystem& inner, std::string path)
    : inner_(inner), path_(std::move(path)) {
  if (path_.empty()) return;
  try {
    // The thread writes result_ only; nothing else touches it until the thread is joined.
    reader_ = std::thread([this] { result_ = inner_.ReadWholeTelling(path_, cut_); });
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
    cut_ = LineList::HostsCut{};  // its lines go unused
    return std::move(result_);
  }
  return inner_.ReadWhole(path);
}

ReadResult PrefetchingFileSystem::ReadWholeTelling(const std::string& path,
                                                   ReadProgress& progress) {
  if (pending_ && path == path_) {
    Join();
    pending_ = false;
    progress.TakeWorkOf(cut_);  // or, not taken, it is told nothing and the bytes are cut later
    return std::move(result_);
  }
  return inner_.ReadWholeTelling(path, progress);
}

void PrefetchingFileSystem::SaveReplacing(const std::string& path, std::string_view bytes) {
  // A save of the file being read ahead waits for the read, which must not see half a save, and
  // leaves its bytes no longer the file's.
  if (pending_ && path == path_) Discard();
  inner_.SaveReplacing(path, bytes);
}

void PrefetchingFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source) {
  if (pending_ && path == path_) Discard();
  inner_.SaveReplacingFrom(path, source);
}

void PrefetchingFileSystem::Discard() {
  Join();
  pending_ = false;
  result_ = ReadResult{};
  cut_ = LineList::HostsCut{};
}

}  // namespace lindavar::platform
