// A file read ahead at the program's start, on a thread of its own, while the main thread builds
// the windows: the first read of that file gets the bytes already read. A big hosts file then
// costs the start little more than an empty one.
#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "core/LineList.h"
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
  // The same; a hosts file's lines cut while it was read ahead go with it to a progress that
  // takes them (LineList::HostsCut), so that the cut too was done beside the windows' making.
  ReadResult ReadWholeTelling(const std::string& path, ReadProgress& progress) override;
  void SetArchiveAttribute(const std::string& path) override { inner_.SetArchiveAttribute(path); }
  void SaveReplacing(const std::string& path, std::string_view bytes) override;
  void SaveReplacingFrom(const std::string& path, SaveSource& source) override;
  void PrepareForSaves() override { inner_.PrepareForSaves(); }
  // Drops the bytes read ahead if no read took them, so that no later read (a reload long after
  // the start) is given bytes that are no longer the file's.
  void Discard();

 private:
  void Join();

  FileSystem& inner_;
  std::string path_;
  std::thread reader_;
  ReadResult result_;
  LineList::HostsCut cut_;  // the lines of result_, cut as it was read
  bool pending_ = false;    // a read ahead that no read has taken yet
};

}  // namespace lindavar::platform
