// The Linux program's hosts file system as it is made for real, over a disk and a program runner
// of the test's: the writer's route taking the saves this process may not make, no resolver told.
#pragma once

#include <string>
#include <utility>

#include "platform/DesktopHosts.h"
#include "platform/posix/ElevatedSave.h"

namespace lindavar::support {

struct RoutedFiles {
  struct NoCache final : platform::ResolverCache {
    void HostsChanged() override {}
  };

  // `disk` and `runner` are not owned and outlive this object.
  RoutedFiles(platform::FileSystem& disk, platform::ProgramRunner& runner,
              platform::WriterRoute::Writer writer,
              platform::WriterRoute::DirectTest can_write_directly = platform::CanWriteDirectly)
      : route(disk, runner, std::move(writer), std::move(can_write_directly)),
        files(disk, cache, &route, "") {}

  NoCache cache;
  platform::WriterRoute route;
  platform::DesktopHostsFileSystem files;
};

}  // namespace lindavar::support
