// The hosts file as the installed program saves it, the one call an entry point makes in place
// of MakeFileSystem(): the machine's real file system, and after every save that succeeded a
// notice to the resolver cache. On Linux, a program that may not write /etc/hosts itself saves
// it through pkexec and lindavar-hosts-writer (installed beside the program).
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace lindavar::platform {

std::unique_ptr<FileSystem> MakeDesktopHostsFileSystem();

}  // namespace lindavar::platform
