// lindavar-hosts-writer's work, apart from its process set-up: the input read and checked, the
// hosts file saved safely, the outcome as an exit code and one line on standard error.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace lindavar::writer {

// Reads the input (platform/posix/HostsWriterProtocol.h) from `input_fd` and saves it over
// `hosts_path` through `files`; a program given any argument (`argument_count` > 0) writes
// nothing; a request to resolve only resolves a save cut short and says what it found. Returns a
// WriterExit code, having written the reason of a failure to `error_fd`.
int RunHostsWriter(const std::string& hosts_path, int argument_count, int input_fd, int error_fd,
                   platform::FileSystem& files);

}  // namespace lindavar::writer
