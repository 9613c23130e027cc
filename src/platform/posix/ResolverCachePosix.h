// The Linux resolver caches that keep answers from the hosts file or from DNS: systemd-resolved
// (told by resolvectl) and nscd (told by nscd -i hosts), each only where it runs.
#pragma once

#include <functional>
#include <string>

#include "platform/ResolverCache.h"
#include "platform/posix/ProgramRunner.h"

namespace lindavar::platform {

class PosixResolverCache final : public ResolverCache {
 public:
  using Exists = std::function<bool(const std::string& path)>;

  // `runner` is not owned and outlives this object; `exists` tells whether a service's runtime
  // file is there (the real file system unless a test says otherwise).
  explicit PosixResolverCache(ProgramRunner& runner, Exists exists = nullptr);

  void HostsChanged() override;

 private:
  void Tell(const std::vector<std::string>& argv);

  ProgramRunner& runner_;
  Exists exists_;
};

}  // namespace lindavar::platform
