// The writer reads everything before it touches the file: a header that is wrong, a length
// over the limit, or an input that ends early or goes on too long leaves the file as it was.
#include "writer/HostsWriter.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "core/Exceptions.h"
#include "platform/posix/HostsWriterProtocol.h"

namespace lindavar::writer {

using namespace platform;

namespace {

void Say(int fd, const std::string& text) {
  const std::string line = text + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t put = ::write(fd, line.data() + done, line.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

int Fail(int error_fd, int code, const std::string& reason) {
  Say(error_fd, reason);
  return code;
}

// One read, going on after an interruption. -1 with errno set on a failure.
ssize_t ReadSome(int fd, char* into, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, into, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// The header line, read a byte at a time so that nothing of the content is read with it.
// kWriterDone with `request` set, or the failure's code, told on `error_fd`.
int ReadHeader(int input_fd, int error_fd, WriterRequest& request) {
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t got = ReadSome(input_fd, &c, 1);
    if (got < 0) return Fail(error_fd, kWriterInputFailed, SystemErrorText(errno));
    if (got == 0) return Fail(error_fd, kWriterBadHeader, SystemErrorText(EBADMSG));
    if (c == '\n') break;
    line.push_back(c);
    if (line.size() >= kMaxWriterHeader) {
      return Fail(error_fd, kWriterBadHeader, SystemErrorText(EBADMSG));
    }
  }
  const std::optional<WriterRequest> announced = ParseWriterInputHeader(line);
  if (!announced) return Fail(error_fd, kWriterBadHeader, SystemErrorText(EBADMSG));
  if (announced->size > kMaxHostsContent) {
    return Fail(error_fd, kWriterTooLarge, SystemErrorText(EFBIG));
  }
  request = *announced;
  return kWriterDone;
}

// Exactly the `size` bytes the header announced and nothing after them. kWriterDone with them in
// `content`, or the failure's code, told on `error_fd`.
int ReadContent(int input_fd, int error_fd, std::size_t size, std::string& content) {
  try {
    // Grown as the bytes come rather than all at once for what the header claims.
    content.reserve(std::min<std::size_t>(size, std::size_t{64} << 20));
    constexpr std::size_t kPiece = 1 << 20;
    while (content.size() < size) {
      const std::size_t want = std::min(kPiece, size - content.size());
      const std::size_t old_size = content.size();
      content.resize(old_size + want);
      const ssize_t got = ReadSome(input_fd, content.data() + old_size, want);
      if (got < 0) return Fail(error_fd, kWriterInputFailed, SystemErrorText(errno));
      content.resize(old_size + static_cast<std::size_t>(got));
      if (got == 0) return Fail(error_fd, kWriterInputShort, SystemErrorText(ENODATA));
    }
  } catch (const std::bad_alloc&) {
    return Fail(error_fd, kWriterOutOfMemory, SystemErrorText(ENOMEM));
  }
  char extra = 0;
  const ssize_t more = ReadSome(input_fd, &extra, 1);
  if (more < 0) return Fail(error_fd, kWriterInputFailed, SystemErrorText(errno));
  if (more > 0) return Fail(error_fd, kWriterInputLong, SystemErrorText(EMSGSIZE));
  return kWriterDone;
}

// A resolution alone, asked at the program's start where the user may not mend the file: what
// it found is the answer, whatever it was.
int Resolve(const std::string& hosts_path, int error_fd, FileSystem& files) {
  try {
    Say(error_fd, WriterResolvedLines(files.ResolveInterruptedSave(hosts_path)));
  } catch (const std::bad_alloc&) {
    return Fail(error_fd, kWriterOutOfMemory, SystemErrorText(ENOMEM));
  }
  return kWriterDone;
}

}  // namespace

int RunHostsWriter(const std::string& hosts_path, int argument_count, int input_fd, int error_fd,
                   FileSystem& files) {
  if (argument_count > 0) return Fail(error_fd, kWriterArguments, SystemErrorText(E2BIG));
  if (hosts_path.empty()) return Fail(error_fd, kWriterUnexpected, SystemErrorText(ENOENT));

  WriterRequest request;
  std::string content;
  if (const int failed = ReadHeader(input_fd, error_fd, request); failed != kWriterDone) {
    return failed;
  }
  const auto size = static_cast<std::size_t>(request.size);
  if (const int failed = ReadContent(input_fd, error_fd, size, content); failed != kWriterDone) {
    return failed;
  }
  if (request.resolve_only) return Resolve(hosts_path, error_fd, files);

  try {
    errno = 0;
    const SaveResult result = files.SaveReplacing(
        hosts_path, content, {request.expected ? &*request.expected : nullptr, request.backup});
    if (!result.saved) return Fail(error_fd, kWriterFileChanged, "changed by another program");
    Say(error_fd, WriterStateLine(result.state));
  } catch (const EFCreateError& error) {
    return Fail(error_fd, kWriterCannotCreate, error.reason() + "\n" + error.path());
  } catch (const EWriteError&) {
    // The save raises its error right after the call that failed; only the temporary file's
    // removal and closing run in between, and they leave errno alone when they succeed.
    const int code = errno != 0 ? errno : EIO;
    return Fail(error_fd, kWriterWriteFailed, SystemErrorText(code));
  } catch (const std::bad_alloc&) {
    return Fail(error_fd, kWriterOutOfMemory, SystemErrorText(ENOMEM));
  } catch (const std::exception& error) {
    return Fail(error_fd, kWriterUnexpected, error.what());
  }
  return kWriterDone;
}

}  // namespace lindavar::writer
