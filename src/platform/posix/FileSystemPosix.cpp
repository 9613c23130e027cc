// The hosts file on a POSIX system: read whole, and replaced through a temporary file so that
// it holds its former or its new bytes and nothing in between.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/Exceptions.h"
#include "platform/BesideTheFile.h"
#include "platform/Platform.h"
#include "platform/posix/FileLabels.h"

namespace lindavar::platform {

namespace {

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // False when close reported a failure. Linux frees the descriptor even on EINTR, and by then
  // the data has been flushed, so that counts as closed.
  bool Close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

// Removes the temporary file unless it has been put in the hosts file's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() { Remove(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Remove() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    path_.clear();
  }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

std::string RealPathOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string result(real);
  ::free(real);
  return result;
}

// Flushes the folder's entry for the renamed file. Some file systems cannot sync a folder; by
// now the file holds its new bytes either way, so a failure here is not the save's failure.
void SyncFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Removes the temporary files of saves of `name` that a process which died left in the folder:
// only those old enough that no running save can still be writing them, and only while the file
// itself is there. What cannot be removed stays; the save goes on either way.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TemporaryPrefix(name);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!std::string_view(entry->d_name).starts_with(prefix)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || now - info.st_mtim.tv_sec < kLeftoverAgeSeconds) {
      continue;
    }
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// The copies kept beside the file while it is written in place, removed at the end unless the
// write in place could not be undone.
struct GuardCopies {
  ~GuardCopies() {
    if (keep) return;
    for (const std::string* copy : {&old_bytes, &new_bytes}) {
      if (!copy->empty()) ::unlink(copy->c_str());
    }
  }
  std::string old_bytes, new_bytes;
  bool keep = false;
};

// Asks for transparent huge pages for the block a big file is read into, before its first touch:
// one page fault per 2 MiB instead of one per 4 KiB, where faults are dear (a virtual machine).
// Only the whole huge pages inside the block; a system without them refuses, and nothing changes.
void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Reads of a file another program keeps changing, before it counts as not read whole.
constexpr int kChangingFileReads = 5;

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(FaultHook* faults) : faults_(faults) {}

  ReadResult ReadWhole(const std::string& path) override;
  void SetArchiveAttribute(const std::string& /*path*/) override {}
  void SaveReplacingFrom(const std::string& path, SaveSource& source) override;

 private:
  // True, with errno set, when the test's hook refuses the step.
  bool Refused(FileStep step) {
    if (faults_ == nullptr) return false;
    unsigned long code = faults_->Before(step);
    if (code == 0) return false;
    errno = static_cast<int>(code);
    return true;
  }

  int Open(FileStep step, const std::string& path, int flags) {
    if (Refused(step)) return -1;
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  // Reads from the descriptor's position to the end. On false errno tells why. Reads go into the
  // room already reserved first: growing past it would move the whole file to a block twice its
  // size just to learn that the end has come.
  bool ReadToEnd(int fd, ByteBlock& out, bool hooked) {
    for (;;) {
      std::size_t old_size = out.size();
      const std::size_t room = out.capacity() - old_size;
      const std::size_t piece = room > 0 && room < kFileChunk ? room : kFileChunk;
      out.resize_for_overwrite(old_size + piece);
      ssize_t got = -1;
      if (!(hooked && Refused(FileStep::kRead))) got = ::read(fd, out.data() + old_size, piece);
      out.resize_for_overwrite(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
      if (got == 0) return true;
      if (got < 0 && errno != EINTR) return false;
    }
  }

  // Writes every byte of the source from the file's start, a piece at a time, from where the
  // source holds it or through one buffer, going on after partial writes and interruptions.
  bool WriteAll(int fd, SaveSource& source, bool hooked) {
    const std::size_t total = source.size();
    std::unique_ptr<char[]> buffer(new char[std::min(total, kFileChunk) + 1]);
    std::size_t done = 0;
    while (done < total) {
      const std::string_view bytes =
          source.Piece(done, buffer.get(), std::min(total - done, kFileChunk));
      const std::size_t piece = bytes.size();
      if (piece == 0) {
        errno = EIO;  // the source ended before its size
        return false;
      }
      std::size_t put_of_piece = 0;
      while (put_of_piece < piece) {
        if (hooked && Refused(FileStep::kWrite)) return false;
        ssize_t put = ::pwrite(fd, bytes.data() + put_of_piece, piece - put_of_piece,
                               static_cast<off_t>(done + put_of_piece));
        if (put < 0) {
          if (errno == EINTR) continue;
          return false;
        }
        if (put == 0) {
          errno = ENOSPC;
          return false;
        }
        put_of_piece += static_cast<std::size_t>(put);
      }
      done += piece;
    }
    return true;
  }

  bool Flush(int fd, bool hooked) {
    if (hooked && Refused(FileStep::kFlush)) return false;
    return ::fsync(fd) == 0;
  }

  // True, with its status in `original`, when the file exists; raises EFCreateError when it
  // exists but may not be written.
  bool ProbeWritable(const std::string& path, struct stat& original);

  // How giving a new file the looks of another went.
  enum class Made { kLike, kLabelRefused, kFailed };
  // Gives a written temporary file the owner, labels and mode of the file at `target`
  // (`original` its status), and flushes it. An owner that cannot be given is not a failure:
  // `owner_kept` tells. On a failure errno says why.
  Made MakeLike(int fd, const std::string& target, const struct stat& original, bool& owner_kept);

  // Gives the written file `from` in `prefix` (its folder, with the slash) the name of a kept
  // copy of `name` of this moment (or of the next free second), never over another file, and
  // returns its path; empty, with errno set, on a failure.
  std::string Place(const std::string& from, const std::string& prefix, const std::string& name,
                    KeptCopy kind);

  // Writes `bytes` to a new file beside `target` made like it, and places it as a kept copy;
  // its path, or empty with errno set.
  std::string WriteCopy(const std::string& target, const std::string& prefix,
                        const std::string& name, std::string_view bytes,
                        const struct stat& original, KeptCopy kind);

  void WriteInPlace(const std::string& path, const std::string& target, const std::string& prefix,
                    const std::string& name, const std::string& written, SaveSource& source,
                    const struct stat& original);

  FaultHook* faults_;
};

ReadResult PosixFileSystem::ReadWhole(const std::string& path) {
  Fd fd(Open(FileStep::kOpenForRead, path, O_RDONLY));
  if (!fd.valid()) {
    return {errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kOpenFailed, {}};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return {ReadStatus::kOpenFailed, {}};
  ReadResult result{ReadStatus::kOk, {}};
  try {
    // Read to the end rather than to st_size: some files (under /proc) report a size of 0.
    if (info.st_size > 0) {
      const auto size = static_cast<std::size_t>(info.st_size);
      result.bytes.reserve(RoomForFileOf(size));
      AdviseHugePages(result.bytes.data(), result.bytes.capacity());
    }
    // No share mode keeps another program from rewriting the file while it is read here: the
    // bytes count only when the file has the same size and times after the read as before it
    // and the read gave that size; else it is read again, and after a few tries it counts as
    // not read whole (so that no save writes over what was not loaded).
    for (int attempt = 0;; ++attempt) {
      if (attempt > 0 && ::lseek(fd.get(), 0, SEEK_SET) != 0) return {ReadStatus::kReadFailed, {}};
      result.bytes.resize_for_overwrite(0);
      const bool read = ReadToEnd(fd.get(), result.bytes, /*hooked=*/true);
      if (!read) {
        result.status = ReadStatus::kReadFailed;
        break;
      }
      struct stat after {};
      if (::fstat(fd.get(), &after) != 0) return {ReadStatus::kReadFailed, {}};
      const bool unchanged =
          after.st_size == info.st_size && after.st_mtim.tv_sec == info.st_mtim.tv_sec &&
          after.st_mtim.tv_nsec == info.st_mtim.tv_nsec &&
          after.st_ctim.tv_sec == info.st_ctim.tv_sec &&
          after.st_ctim.tv_nsec == info.st_ctim.tv_nsec &&
          (info.st_size == 0 || result.bytes.size() == static_cast<std::size_t>(info.st_size));
      if (unchanged) break;
      if (attempt + 1 == kChangingFileReads) return {ReadStatus::kReadFailed, {}};
      info = after;
    }
  } catch (const std::bad_alloc&) {
    result = {ReadStatus::kReadFailed, {}};
  }
  return result;
}

PosixFileSystem::Made PosixFileSystem::MakeLike(int fd, const std::string& target,
                                                const struct stat& original, bool& owner_kept) {
  // Owner before mode: a change of owner clears the set-user-ID and set-group-ID bits. Only
  // root may give a file away.
  owner_kept = ::fchown(fd, original.st_uid, original.st_gid) == 0;
  // The labels before the mode, which then sets an ACL's mask as the file's own.
  if (Refused(FileStep::kLabel) || !CopyLabels(target, fd)) return Made::kLabelRefused;
  if (::fchmod(fd, original.st_mode & 07777) != 0 || !Flush(fd, /*hooked=*/true)) {
    return Made::kFailed;
  }
  return Made::kLike;
}

std::string PosixFileSystem::Place(const std::string& from, const std::string& prefix,
                                   const std::string& name, KeptCopy kind) {
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = 0; second < 100; ++second) {
    const std::string to = prefix + KeptCopyName(name, kind, now + second);
    if (Refused(FileStep::kReplace)) return "";
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return to;
    }
    if (errno == EINVAL) {  // a file system that cannot refuse to replace: a link refuses
      if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return to;
      }
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

std::string PosixFileSystem::WriteCopy(const std::string& target, const std::string& prefix,
                                       const std::string& name, std::string_view bytes,
                                       const struct stat& original, KeptCopy kind) {
  std::string temp_path = prefix + TemporaryPrefix(name) + "XXXXXX";
  Fd temp(Refused(FileStep::kCreateTemporary) ? -1 : ::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.valid()) return "";
  TemporaryFile cleanup(temp_path);
  ViewSource source(bytes);
  bool owner_kept = false;
  if (!WriteAll(temp.get(), source, /*hooked=*/true) ||
      MakeLike(temp.get(), target, original, owner_kept) != Made::kLike || !temp.Close()) {
    const int error = errno;
    cleanup.Remove();
    errno = error;
    return "";
  }
  std::string placed = Place(temp_path, prefix, name, kind);
  if (!placed.empty()) cleanup.Keep();
  return placed;
}

bool PosixFileSystem::ProbeWritable(const std::string& path, struct stat& original) {
  // The file must be writable, as it had to be when it was opened for writing and cut: a rename
  // needs only the folder's rights and would otherwise pass over the file's own.
  Fd probe(Open(FileStep::kOpenForWrite, path, O_WRONLY));
  if (probe.valid()) {
    if (::fstat(probe.get(), &original) != 0) throw EFCreateError(path, SystemErrorText(errno));
    return true;
  }
  if (errno != ENOENT) throw EFCreateError(path, SystemErrorText(errno));
  return false;
}

void PosixFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source) {
  struct stat original {};
  const bool exists = ProbeWritable(path, original);

  // Replace the file a symbolic link points to, not the link.
  const std::string target = exists ? RealPathOf(path) : path;
  const std::size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = target.substr(prefix.size());
  if (name.empty()) throw EFCreateError(path, SystemErrorText(exists ? EISDIR : ENOENT));
  const std::string folder = prefix.empty() ? "." : prefix;
  if (exists) RemoveLeftovers(folder, name);

  std::string temp_path = prefix + TemporaryPrefix(name) + "XXXXXX";
  Fd temp(Refused(FileStep::kCreateTemporary) ? -1 : ::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.valid()) throw EFCreateError(path, SystemErrorText(errno));
  TemporaryFile cleanup(temp_path);

  if (!WriteAll(temp.get(), source, /*hooked=*/true)) throw EWriteError();
  bool owner_kept = true;
  if (exists) {
    switch (MakeLike(temp.get(), target, original, owner_kept)) {
      case Made::kLike:
        break;
      case Made::kLabelRefused:  // never a relabelled file: it stays as it is, unsaved
        throw EFCreateError(path, SystemErrorText(errno));
      case Made::kFailed:
        throw EWriteError();
    }
  } else if (::fchmod(temp.get(), 0644) != 0 || !Flush(temp.get(), /*hooked=*/true)) {
    throw EWriteError();
  }
  const bool close_refused = Refused(FileStep::kClose);
  if (!temp.Close() || close_refused) throw EWriteError();
  if (!owner_kept) {
    // Without the right to give the file its owner, it keeps its owner only when written where
    // it is.
    cleanup.Keep();
    WriteInPlace(path, target, prefix, name, temp_path, source, original);
    return;
  }

  int rename_error = 0;
  if (Refused(FileStep::kReplace) || ::rename(temp_path.c_str(), target.c_str()) != 0) {
    rename_error = errno;
  }
  if (exists && (rename_error == EBUSY || rename_error == EXDEV)) {
    // The file is a mount point (as /etc/hosts in a container) or lies on another file system
    // than its folder: nothing can take its place, so it is written where it is.
    cleanup.Keep();
    WriteInPlace(path, target, prefix, name, temp_path, source, original);
    return;
  }
  if (rename_error != 0) throw EWriteError();
  cleanup.Keep();
  SyncFolder(folder);
}

// The one way of saving that cannot be atomic, guarded by copies: before the file is written
// where it is, its former bytes and the new ones (`written`, the save's flushed temporary file)
// are each whole on disk beside it, under names that no clean-up removes, so that a process
// killed or a power loss at any moment leaves the file whole or each copy whole. The copies go
// once the write in place is flushed, or has been undone after a failure. A full disk that has
// no room for them fails the save before the file is touched.
void PosixFileSystem::WriteInPlace(const std::string& path, const std::string& target,
                                   const std::string& prefix, const std::string& name,
                                   const std::string& written, SaveSource& source,
                                   const struct stat& original) {
  TemporaryFile written_cleanup(written);  // until it is a copy
  Fd fd(Open(FileStep::kOpenForWrite, target, O_RDWR));
  if (!fd.valid()) throw EFCreateError(path, SystemErrorText(errno));
  ByteBlock former;
  if (!ReadToEnd(fd.get(), former, /*hooked=*/false)) throw EWriteError();
  GuardCopies copies;
  copies.old_bytes = WriteCopy(target, prefix, name, former.view(), original, KeptCopy::kOld);
  if (copies.old_bytes.empty()) throw EWriteError();
  copies.new_bytes = Place(written, prefix, name, KeptCopy::kNew);
  if (copies.new_bytes.empty()) throw EWriteError();
  written_cleanup.Keep();
  SyncFolder(prefix.empty() ? "." : prefix);

  if (WriteAll(fd.get(), source, /*hooked=*/true) &&
      ::ftruncate(fd.get(), static_cast<off_t>(source.size())) == 0 &&
      Flush(fd.get(), /*hooked=*/true)) {
    return;
  }
  const int error = errno;
  ViewSource former_bytes(former.view());
  const bool undone = WriteAll(fd.get(), former_bytes, /*hooked=*/false) &&
                      ::ftruncate(fd.get(), static_cast<off_t>(former.size())) == 0 &&
                      ::fsync(fd.get()) == 0;
  copies.keep = !undone;  // the file may be torn: the copies are what is whole
  errno = error;
  throw EWriteError();
}

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() { return MakeFileSystem(nullptr); }

std::unique_ptr<FileSystem> MakeFileSystem(FaultHook* faults) {
  return std::make_unique<PosixFileSystem>(faults);
}

}  // namespace lindavar::platform
