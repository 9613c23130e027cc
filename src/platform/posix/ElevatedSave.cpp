// The choice between saving directly and through pkexec and the writer, and the writer's answer
// turned into the errors a direct save raises.
#include "platform/posix/ElevatedSave.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/Exceptions.h"
#include "platform/SystemText.h"
#include "platform/posix/HostsWriterProtocol.h"

namespace lindavar::platform {

namespace {

bool MayWrite(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The reason the writer gave: its first line that says something.
std::string ReasonFrom(const std::string& standard_error) {
  std::size_t start = 0;
  while (start < standard_error.size()) {
    std::size_t end = standard_error.find('\n', start);
    if (end == std::string::npos) end = standard_error.size();
    std::string line = TrimSystemText(standard_error.substr(start, end - start));
    std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos) return line.substr(first);
    start = end + 1;
  }
  return "";
}

}  // namespace

bool CanWriteDirectly(const std::string& path) {
  if (::geteuid() == 0) return true;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // The file must be writable (a missing one is made in the folder) and the folder too, where
  // the temporary file is made.
  const bool file_ok = MayWrite(path) || errno == ENOENT;
  return file_ok && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

ElevatingFileSystem::ElevatingFileSystem(FileSystem& direct, ProgramRunner& runner, Writer writer,
                                         DirectTest can_write_directly)
    : direct_(direct),
      runner_(runner),
      writer_(std::move(writer)),
      can_write_directly_(std::move(can_write_directly)) {}

void ElevatingFileSystem::SaveReplacing(const std::string& path, std::string_view bytes) {
  if (path != writer_.target || can_write_directly_(path)) {
    direct_.SaveReplacing(path, bytes);
    return;
  }
  SaveThroughWriter(path, bytes);
}

void ElevatingFileSystem::SaveThroughWriter(const std::string& path, std::string_view bytes) {
  const std::string refused = SystemErrorText(EACCES);
  if (bytes.size() > kMaxHostsContent) throw EFCreateError(path, SystemErrorText(EFBIG));
  // Asking for the password is pointless when nothing could write afterwards.
  if (!runner_.CanRun(writer_.launcher) || !runner_.CanRun(writer_.program)) {
    throw EFCreateError(path, refused);
  }
  const std::string header = WriterInputHeader(bytes.size());
  // No timeout: the user may take a while to type the password.
  const ProgramOutcome outcome = runner_.Run({writer_.launcher, writer_.program}, {header, bytes},
                                             std::chrono::milliseconds(0));
  if (outcome.start_error != 0) throw EFCreateError(path, refused);
  const std::string reason = ReasonFrom(outcome.standard_error);
  if (!outcome.exited) throw EFCreateError(path, reason.empty() ? refused : reason);
  switch (outcome.exit_code) {
    case kWriterDone:
      return;
    case kWriterWriteFailed:
      throw EWriteError();
    case 126:  // pkexec: not authorised, or the dialog was dismissed
    case 127:  // pkexec: it could not run the writer
      throw EFCreateError(path, refused);
    default:
      throw EFCreateError(path, reason.empty() ? refused : reason);
  }
}

}  // namespace lindavar::platform
