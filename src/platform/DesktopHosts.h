// The hosts file as the installed program saves it, the one call an entry point makes in place
// of MakeFileSystem(): the machine's real file system, and after every save that succeeded a
// notice to the resolver cache. On Linux, a program that may not write /etc/hosts itself saves
// it through pkexec and lindavar-hosts-writer (installed beside the program).
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace lindavar::platform {

// Every wait of a save (for pkexec and the writer, for a file another program holds a moment)
// goes through `waiter` (not owned, outlives the result).
std::unique_ptr<FileSystem> MakeDesktopHostsFileSystem(Waiter& waiter);

// Whether the program saves the hosts file with the file's own line end (Linux: /etc/hosts stays
// as every Linux tool writes it) rather than CR LF after every entry (Windows' hosts file).
bool DesktopHostsKeepLineEnd();

}  // namespace lindavar::platform
