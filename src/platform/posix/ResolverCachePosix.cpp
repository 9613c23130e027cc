// Both tools are started by their absolute paths, with no shell and no prompt: resolvectl is
// told not to ask for a password, and nscd refuses a user other than root on its own. A tool
// that hangs is killed after a short while, as the window waits for it.
#include "platform/posix/ResolverCachePosix.h"

#include <sys/stat.h>

namespace lindavar::platform {

namespace {

constexpr std::chrono::milliseconds kToolTimeout{2000};

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

PosixResolverCache::PosixResolverCache(ProgramRunner& runner, Exists exists)
    : runner_(runner), exists_(exists ? std::move(exists) : Exists(PathExists)) {}

void PosixResolverCache::Tell(const std::vector<std::string>& argv) {
  if (!runner_.CanRun(argv[0])) return;
  runner_.Run(argv, {}, kToolTimeout);  // the outcome changes nothing
}

void PosixResolverCache::HostsChanged() {
  // systemd-resolved makes this folder while it runs.
  if (exists_("/run/systemd/resolve")) {
    Tell({"/usr/bin/resolvectl", "--no-ask-password", "flush-caches"});
  }
  if (exists_("/run/nscd/socket") || exists_("/var/run/nscd/socket")) {
    Tell({"/usr/sbin/nscd", "-i", "hosts"});
  }
}

}  // namespace lindavar::platform
