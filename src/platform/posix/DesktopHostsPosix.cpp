// The Linux program's hosts file system: direct saves where it may write, pkexec and the writer
// elsewhere, the resolver caches told after each save.
#include <utility>

#include "platform/DesktopHosts.h"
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

// What the hosts file system is made of here: a base of it, so that the parts are made before
// it and gone after it.
struct Parts {
  explicit Parts(Waiter& waiter)
      : disk(MakeFileSystem(waiter)),
        runner(MakeProgramRunner(waiter)),
        route(*disk, *runner, {kPkexec, kWriterPath, kSystemHostsPath}),
        cache(*runner) {}

  std::unique_ptr<FileSystem> disk;
  std::unique_ptr<ProgramRunner> runner;
  WriterRoute route;
  PosixResolverCache cache;
};

class LinuxHostsFileSystem final : private Parts, public DesktopHostsFileSystem {
 public:
  LinuxHostsFileSystem(Waiter& waiter, std::string read_ahead)
      : Parts(waiter), DesktopHostsFileSystem(*disk, cache, &route, std::move(read_ahead)) {}
};

}  // namespace

std::unique_ptr<DesktopHostsFileSystem> MakeDesktopHostsFileSystem(Waiter& waiter,
                                                                   std::string read_ahead) {
  return std::make_unique<LinuxHostsFileSystem>(waiter, std::move(read_ahead));
}

bool DesktopHostsKeepLineEnd() { return true; }

}  // namespace lindavar::platform
