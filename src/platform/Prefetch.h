// A file read ahead at the program's start, on a thread of its own, while the main thread builds
// the windows: the first read of that file gets the bytes already read. A big hosts file then
// costs the start little more than an empty one.
#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "platform/Platform.h"

namespace lindavar::platform {

class PrefetchingFileSystem : public FileSystem {
 public:
  // Starts reading `path` through `inner` at once (nothing is started for an empty path).
  PrefetchingFileSystem(FileSystem& inner, std::string path);
  ~PrefetchingFileSystem() override;
  PrefetchingFileSystem(const PrefetchingFileSystem&) = delete;
  PrefetchingFileSystem& operator=(const PrefetchingFileSystem&) = delete;

  // The read ahead, for its own path and only once; every other read is done now.
  ReadResult ReadWhole(const std::string& path) override;
  void SetArchiveAttribute(const std::string& path) override { inner_.SetArchiveAttribute(path); }
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& request) override;
  // A record resolved at start may have changed the file: the bytes read ahead are then dropped.
  InterruptedSave ResolveInterruptedSave(const std::string& path) override;
  // Drops the bytes read ahead if no read took them, so that no later read (a reload long after
  // the start) is given bytes that are no longer the file's.
  void Discard();

 private:
  void Join();

  FileSystem& inner_;
  std::string path_;
  std::thread reader_;
  ReadResult result_;
  bool pending_ = false;  // a read ahead that no read has taken yet
};

}  // namespace lindavar::platform
