// The Windows program's hosts file system: the real one, the DNS client's cache told after each
// save.
#include <utility>

#include "platform/DesktopHosts.h"
#include "platform/win32/ResolverCacheWin32.h"

namespace lindavar::platform {

namespace {

// What the hosts file system is made of here: a base of it, so that the parts are made before
// it and gone after it.
struct Parts {
  explicit Parts(Waiter& waiter) : disk(MakeFileSystem(waiter)) {}
  std::unique_ptr<FileSystem> disk;
  Win32ResolverCache cache;
};

class WindowsHostsFileSystem final : private Parts, public DesktopHostsFileSystem {
 public:
  WindowsHostsFileSystem(Waiter& waiter, std::string read_ahead)
      : Parts(waiter), DesktopHostsFileSystem(*disk, cache, nullptr, std::move(read_ahead)) {}
};

}  // namespace

std::unique_ptr<DesktopHostsFileSystem> MakeDesktopHostsFileSystem(Waiter& waiter,
                                                                   std::string read_ahead) {
  return std::make_unique<WindowsHostsFileSystem>(waiter, std::move(read_ahead));
}

bool DesktopHostsKeepLineEnd() { return false; }

}  // namespace lindavar::platform
