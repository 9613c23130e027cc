// The hosts file as the installed program reads and saves it: the machine's file system, with
// the file read ahead at the start, the resolver caches told after every save that succeeded,
// and on Linux, for a user who may not write /etc/hosts, the save through pkexec and
// lindavar-hosts-writer (installed beside the program).
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "platform/ResolverCache.h"
#include "platform/Waiter.h"

namespace lindavar::platform {

// Another way of saving a file than the disk's own (on Linux: pkexec and the writer), for the
// files the disk's own way would be refused.
class SaveRoute {
 public:
  virtual ~SaveRoute() = default;
  // True when a save of `path` must take this way.
  virtual bool Takes(const std::string& path) = 0;
  // As FileSystem::SaveReplacingFrom, with the same errors.
  virtual SaveResult Save(const std::string& path, SaveSource& source,
                          const SaveRequest& request) = 0;
  // A save cut short that the disk's own look (`found`) left not recovered, resolved this way;
  // what became of it.
  virtual InterruptedSave Resolve(const std::string& path, InterruptedSave found) = 0;
};

class DesktopHostsFileSystem : public FileSystem {
 public:
  // Starts reading `read_ahead` through `disk` at once, on a thread of its own, while the main
  // thread builds the windows (nothing is started for an empty path). `disk`, `cache` and
  // `route` (none: every save goes to the disk) are not owned and outlive this object.
  DesktopHostsFileSystem(FileSystem& disk, ResolverCache& cache, SaveRoute* route,
                         std::string read_ahead);
  ~DesktopHostsFileSystem() override;
  DesktopHostsFileSystem(const DesktopHostsFileSystem&) = delete;
  DesktopHostsFileSystem& operator=(const DesktopHostsFileSystem&) = delete;

  // The first read of the file read ahead gets those bytes; every other read is done now.
  ReadResult ReadWhole(const std::string& path) override;
  void SetArchiveAttribute(const std::string& path) override { disk_.SetArchiveAttribute(path); }
  // Through the route where it takes the file, else the disk; the cache is told when it saved.
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& request) override;
  // The disk's look first: the user may read the record and the file, and most outcomes need no
  // write. Only a torn file the disk could not mend goes to the route. A recovery finishes a
  // save: the cache is told as after one, and the bytes read ahead are dropped.
  InterruptedSave ResolveInterruptedSave(const std::string& path) override;
  // Drops the bytes read ahead if no read took them, so that no later read (a reload long after
  // the start) is given bytes that are no longer the file's.
  void Discard();

 private:
  void Join();

  FileSystem& disk_;
  ResolverCache& cache_;
  SaveRoute* route_;
  std::string read_ahead_;
  std::thread reader_;
  ReadResult result_;
  bool pending_ = false;  // a read ahead that no read has taken yet
};

// The installed program's hosts file system, reading `read_ahead` ahead, made of the parts of
// the system it runs on. Every wait of a save (for pkexec and the writer, for a file another
// program holds a moment) goes through `waiter` (not owned, outlives the result).
std::unique_ptr<DesktopHostsFileSystem> MakeDesktopHostsFileSystem(Waiter& waiter,
                                                                   std::string read_ahead);

// Whether the program saves the hosts file with the file's own line end (Linux: /etc/hosts stays
// as every Linux tool writes it) rather than CR LF after every entry (Windows' hosts file).
bool DesktopHostsKeepLineEnd();

}  // namespace lindavar::platform
