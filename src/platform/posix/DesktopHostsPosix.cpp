// The Linux program's file system: direct saves where it may write, pkexec and the writer
// elsewhere, the resolver caches told after each save.
#include <utility>

#include "platform/DesktopHosts.h"
#include "platform/ResolverCache.h"
#include "platform/posix/ElevatedSave.h"
#include "platform/posix/HostsWriterProtocol.h"
#include "platform/posix/ProgramRunner.h"
#include "platform/posix/ResolverCachePosix.h"

// The writer's installed path, from the build (the same path the polkit action names).
#ifndef LINDAVAR_HOSTS_WRITER_PATH
#error LINDAVAR_HOSTS_WRITER_PATH must name the installed lindavar-hosts-writer
#endif

namespace lindavar::platform {

namespace {

constexpr const char* kPkexec = "/usr/bin/pkexec";
// One array in the program's read-only data, whole: an optimiser may otherwise build the string
// from pieces of immediate data, and then no look into the installed program finds the path.
[[gnu::used]] constexpr char kWriterPath[] = LINDAVAR_HOSTS_WRITER_PATH;

class DesktopFileSystem final : public FileSystem {
 public:
  explicit DesktopFileSystem(Waiter& waiter)
      : disk_(MakeFileSystem(waiter)),
        runner_(MakeProgramRunner(waiter)),
        elevating_(*disk_, *runner_, {kPkexec, kWriterPath, kSystemHostsPath}),
        cache_(*runner_),
        notifying_(elevating_, cache_) {}

  ReadResult ReadWhole(const std::string& path) override { return notifying_.ReadWhole(path); }
  void SetArchiveAttribute(const std::string& path) override {
    notifying_.SetArchiveAttribute(path);
  }
  InterruptedSave ResolveInterruptedSave(const std::string& path) override {
    return notifying_.ResolveInterruptedSave(path);
  }
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& request) override {
    return notifying_.SaveReplacingFrom(path, source, request);
  }

 private:
  std::unique_ptr<FileSystem> disk_;
  std::unique_ptr<ProgramRunner> runner_;
  ElevatingFileSystem elevating_;
  PosixResolverCache cache_;
  NotifyingFileSystem notifying_;
};

class OwningResolverCache final : public ResolverCache {
 public:
  OwningResolverCache() : runner_(MakeProgramRunner()), cache_(*runner_) {}
  void HostsChanged() override { cache_.HostsChanged(); }

 private:
  std::unique_ptr<ProgramRunner> runner_;
  PosixResolverCache cache_;
};

}  // namespace

std::unique_ptr<ResolverCache> MakeResolverCache() {
  return std::make_unique<OwningResolverCache>();
}

std::unique_ptr<FileSystem> MakeDesktopHostsFileSystem(Waiter& waiter) {
  return std::make_unique<DesktopFileSystem>(waiter);
}

bool DesktopHostsKeepLineEnd() { return true; }

}  // namespace lindavar::platform
