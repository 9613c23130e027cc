// The Windows program's file system: the real one, the DNS client's cache told after each save.
#include "platform/DesktopHosts.h"
#include "platform/ResolverCache.h"

namespace lindavar::platform {

namespace {

class DesktopFileSystem final : public FileSystem {
 public:
  explicit DesktopFileSystem(Waiter& waiter)
      : disk_(MakeFileSystem(waiter)), cache_(MakeResolverCache()), notifying_(*disk_, *cache_) {}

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
  std::unique_ptr<ResolverCache> cache_;
  NotifyingFileSystem notifying_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeDesktopHostsFileSystem(Waiter& waiter) {
  return std::make_unique<DesktopFileSystem>(waiter);
}

bool DesktopHostsKeepLineEnd() { return false; }

}  // namespace lindavar::platform
