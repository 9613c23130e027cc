// The hosts file on a POSIX system: read whole, and replaced through a temporary file so that
// it holds its former or its new bytes and nothing in between; where it must be written in place,
// journalled by a record beside it that a later start or save resolves.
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ContentHash.h"
#include "core/Exceptions.h"
#include "platform/KeptFiles.h"
#include "platform/Platform.h"
#include "platform/posix/Fd.h"
#include "platform/posix/FileLabels.h"

namespace lindavar::platform {

namespace {

// Removes the temporary file (or the backup) unless it has been put in its place.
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

// The record of a write in place and the copies it names, removed at the end unless the file
// may be torn and they are what is whole. The copies go first: a record that names a copy
// already gone is still resolved right, whereas a copy that no record names would stay for good.
struct Journal {
  ~Journal() {
    if (keep) return;
    for (const std::string* copy : {&old_copy, &new_copy}) {
      if (!copy->empty()) ::unlink(copy->c_str());
    }
    if (!record.empty()) ::unlink(record.c_str());
  }
  std::string record, old_copy, new_copy;
  bool keep = false;
};

// Where a save works: the file it replaces, and the folder its temporary files, copies and
// backups go to.
struct SaveSite {
  std::string path;    // as the caller named it, for the error texts
  std::string target;  // the file itself, links followed
  std::string prefix;  // its folder with the slash, or empty
  std::string name;
  bool exists = false;
  struct stat original {};  // its status, when it exists

  std::string folder() const { return prefix.empty() ? "." : prefix; }
  std::string record() const { return prefix + SaveRecordName(name); }
};

// A save the record at the site tells of that is not resolved: why (`error`, or EIO where none
// is known) and where the record's copies lie.
InterruptedSave NotRecovered(const SaveSite& site, const SaveRecord& record, int error) {
  InterruptedSave result;
  result.outcome = InterruptedSave::Outcome::kNotRecovered;
  result.reason = SystemErrorText(static_cast<unsigned long>(error != 0 ? error : EIO));
  result.old_copy = site.prefix + record.former.copy;
  result.new_copy = site.prefix + record.written.copy;
  return result;
}

// Fills in the site's folder and name from its target.
void SplitTarget(SaveSite& site) {
  const std::size_t slash = site.target.rfind('/');
  site.prefix = slash == std::string::npos ? "" : site.target.substr(0, slash + 1);
  site.name = site.target.substr(site.prefix.size());
}

// Reads from the descriptor's position to the end, each read first put to `faults` (none: no
// read is refused). On false errno tells why. Reads go into the room already reserved first:
// growing past it would move the whole file to a block twice its size just to learn that the
// end has come.
bool ReadToEnd(int fd, ByteBlock& out, FaultHook* faults, ContentHash* hash = nullptr) {
  for (;;) {
    std::size_t old_size = out.size();
    const std::size_t room = out.capacity() - old_size;
    const std::size_t piece = room > 0 && room < kFileChunk ? room : kFileChunk;
    out.resize_for_overwrite(old_size + piece);
    ssize_t got = -1;
    if (!Refused(faults, FileStep::kRead)) got = ::read(fd, out.data() + old_size, piece);
    out.resize_for_overwrite(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    // Hashed while the piece is in the cache.
    if (got > 0 && hash != nullptr) hash->Add(out.view().substr(old_size));
    if (got == 0) return true;
    if (got < 0 && errno != EINTR) return false;
  }
}

// The record beside the file in `prefix` named `name`, if there is one that can be read; a
// record is a few hundred bytes, so anything much bigger is not one.
std::optional<SaveRecord> ReadRecord(const std::string& path, int& error) {
  constexpr off_t kLongestRecord = 1 << 16;
  error = 0;
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    error = errno;
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode) || info.st_size > kLongestRecord) return std::nullopt;
  ByteBlock text;
  text.reserve(static_cast<std::size_t>(info.st_size) + 1);  // the end seen without growing
  if (!ReadToEnd(fd.get(), text, /*faults=*/nullptr)) {
    error = errno;
    return std::nullopt;
  }
  return ParseSaveRecord(text.view());
}

// Whether `file` is what a write in place of `written` over `former` can leave when cut short:
// each byte the new one's or the former one's at its place (or zero, where a power loss left a
// block unwritten), its length between the two. Anything else is another program's change.
bool TornBetween(std::string_view file, std::string_view former, std::string_view written) {
  if (file.size() < std::min(former.size(), written.size()) ||
      file.size() > std::max(former.size(), written.size())) {
    return false;
  }
  for (std::size_t i = 0; i < file.size(); ++i) {
    const char c = file[i];
    const bool from_written = i < written.size() && c == written[i];
    const bool from_former = i < former.size() && c == former[i];
    if (!from_written && !from_former && c != '\0') return false;
  }
  return true;
}

// The state of a file of this status whose bytes have `hash`.
FileState StateOf(const struct stat& info, std::uint64_t hash) {
  FileState state;
  state.exists = true;
  state.volume = static_cast<std::uint64_t>(info.st_dev);
  state.file = static_cast<std::uint64_t>(info.st_ino);
  state.size = static_cast<std::uint64_t>(info.st_size);
  state.written = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000u +
                  static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
  state.hash = hash;
  return state;
}

// Removes the backups of `name` beyond the newest kBackupsKept; what cannot be removed stays.
// The copy of the bytes before a save that is not resolved yet is the last whole one: it stays.
void RemoveOldBackups(const std::string& folder, const std::string& name) {
  const std::string prefix = folder == "." ? "" : folder;
  int error = 0;
  const std::optional<SaveRecord> record = ReadRecord(prefix + SaveRecordName(name), error);
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (!record || record->former.copy != entry->d_name) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  for (const std::string& old : BackupsBeyond(std::move(names), name, kBackupsKept)) {
    ::unlink((prefix + old).c_str());
  }
}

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
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& request) override;
  InterruptedSave ResolveInterruptedSave(const std::string& path) override;

 private:
  int Open(FileStep step, const std::string& path, int flags) {
    if (Refused(faults_, step)) return -1;
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  // Writes every byte of the source from the file's start, a piece at a time as it gives them,
  // going on after partial writes and interruptions. On false errno tells why.
  bool WriteAll(int fd, SaveSource& source, bool hooked, ContentHash* hash = nullptr) {
    off_t at = 0;
    bool written = true;
    const bool whole = ForEachPiece(source, [&](std::string_view piece) {
      if (hash != nullptr) hash->Add(piece);  // while the piece is in the cache
      written = WriteAt(fd, piece, at, hooked);
      at += static_cast<off_t>(piece.size());
      return written;
    });
    if (!whole && written) errno = EIO;  // the source ended before its size
    return whole;
  }

  bool WriteAt(int fd, std::string_view bytes, off_t at, bool hooked) {
    std::size_t put_of_piece = 0;
    while (put_of_piece < bytes.size()) {
      if (hooked && Refused(faults_, FileStep::kWrite)) return false;
      const ssize_t put = ::pwrite(fd, bytes.data() + put_of_piece, bytes.size() - put_of_piece,
                                   at + static_cast<off_t>(put_of_piece));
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
    return true;
  }

  bool Flush(int fd, bool hooked) {
    if (hooked && Refused(faults_, FileStep::kFlush)) return false;
    return ::fsync(fd) == 0;
  }

  // Flushes the folder's entries (a rename, a new name); false with errno set. A file system
  // that cannot sync a folder at all says EINVAL, and a process without the right to read the
  // folder cannot open it to sync: neither has more to give, so both count as flushed.
  bool SyncFolder(const std::string& folder) {
    if (Refused(faults_, FileStep::kFlushFolder)) return false;
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return errno == EACCES;
    return ::fsync(fd.get()) == 0 || errno == EINVAL;
  }

  // Raises EFCreateError when the file exists but may not be written; fills in the site.
  SaveSite Probe(const std::string& path);

  // How giving a new file the looks of another went.
  enum class Made { kLike, kLabelRefused, kFailed };
  // Gives a written temporary file the owner, labels and mode of the site's file, and flushes
  // it. An owner that cannot be given is not a failure: `owner_kept` tells. On a failure errno
  // says why.
  Made MakeLike(int fd, const SaveSite& site, bool& owner_kept);
  // The save's temporary given the looks of the file it replaces (or a new file's mode) and
  // flushed; raises as the save does.
  void FinishTemporary(int fd, const SaveSite& site, bool& owner_kept) {
    if (!site.exists) {
      if (::fchmod(fd, 0644) != 0 || !Flush(fd, /*hooked=*/true)) throw EWriteError();
      return;
    }
    switch (MakeLike(fd, site, owner_kept)) {
      case Made::kLike:
        break;
      case Made::kLabelRefused:  // never a relabelled file: it stays as it is, unsaved
        throw EFCreateError(site.path, SystemErrorText(errno));
      case Made::kFailed:
        throw EWriteError();
    }
  }

  // Gives the written file `from` the name of a kept copy of the site's file of this moment (or
  // of the next free second), never over another file, and returns its path; empty, with errno
  // set, on a failure. `name_tried`, if any, is given the first name tried.
  std::string Place(const std::string& from, const SaveSite& site, KeptCopy kind,
                    std::string* name_tried = nullptr);
  // Gives `from` the name `to`, never over another file; false with errno set.
  bool PlaceAt(const std::string& from, const std::string& to);

  // Writes `bytes` to a new temporary file beside the site's, made like it and flushed; its
  // path, or empty with errno set.
  std::string WriteTemporaryCopy(const SaveSite& site, std::string_view bytes);
  // The same, placed as a kept copy; its path, or empty with errno set (and `name_tried` as
  // Place gives it).
  std::string WriteCopy(const SaveSite& site, std::string_view bytes, KeptCopy kind,
                        std::string* name_tried = nullptr);

  // Puts the record in its place the safe way (a temporary flushed, renamed, the folder
  // flushed); false with errno set.
  bool WriteRecord(const SaveSite& site, const SaveRecord& record);
  // Resolves the record at the site (see ResolveInterruptedSave), raising nothing but bad_alloc.
  InterruptedSave Resolve(const SaveSite& site, const SaveRecord& record);
  // Finishes the save the record tells of on a torn file, from the new bytes' copy.
  InterruptedSave Recover(const SaveSite& site, const SaveRecord& record, std::string_view written);
  // The former bytes' copy kept as a backup among those kept (a run's backup already is one);
  // its path.
  std::string KeepAsBackup(const SaveSite& site, const SaveRecord& record);

  // The run's backup of the site's file: a second name for it where the file system allows
  // (the rename that follows leaves the former file there alone), a copy of its bytes
  // otherwise, or always when `copy` (a write in place follows). Raises EFCreateError with the
  // backup's path when neither can be made.
  std::string MakeBackup(const SaveSite& site, const ByteBlock* bytes);

  // What the file holds at the check for another program's change: what the program last knew
  // of it (`expected`: the same stamp, or else the same bytes), the very bytes this save writes
  // (`saved`: a save of the program's own was done already; `found` is then the file's state),
  // or something else. `known`, when given, are its bytes as read when its status was `known_at`.
  enum class Found { kExpected, kSaved, kOther };
  Found Check(const SaveSite& site, const FileState& expected, const FileState& saved,
              FileState& found, const ByteBlock* known = nullptr,
              const struct stat* known_at = nullptr);
  // The check as a save makes it, last: nothing when the save goes on (no check asked, or the
  // file as expected), else what the save returns (saved already, or changed by another).
  std::optional<SaveResult> CheckLast(const SaveSite& site, const SaveRequest& request,
                                      const FileState& saved, const ByteBlock* known = nullptr,
                                      const struct stat* known_at = nullptr) {
    if (request.expected == nullptr) return std::nullopt;
    FileState found;
    switch (Check(site, *request.expected, saved, found, known, known_at)) {
      case Found::kExpected:
        return std::nullopt;
      case Found::kSaved:  // the file holds these bytes already: nothing is left to do
        return SaveResult{true, found};
      case Found::kOther:
        break;
    }
    return SaveResult{false, {}};
  }

  SaveResult WriteInPlace(const SaveSite& site, const std::string& written, SaveSource& source,
                          const SaveRequest& request, const FileState& saved);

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
      ContentHash hash;
      const bool read = ReadToEnd(fd.get(), result.bytes, faults_, &hash);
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
      if (unchanged) {
        result.state = StateOf(after, hash.Value());
        break;
      }
      if (attempt + 1 == kChangingFileReads) return {ReadStatus::kReadFailed, {}};
      info = after;
    }
  } catch (const std::bad_alloc&) {
    result = {ReadStatus::kReadFailed, {}};
  }
  return result;
}

PosixFileSystem::Made PosixFileSystem::MakeLike(int fd, const SaveSite& site, bool& owner_kept) {
  // Owner before mode: a change of owner clears the set-user-ID and set-group-ID bits. Only
  // root may give a file away.
  owner_kept = ::fchown(fd, site.original.st_uid, site.original.st_gid) == 0;
  // The labels before the mode, which then sets an ACL's mask as the file's own.
  if (Refused(faults_, FileStep::kLabel) || !CopyLabels(site.target, fd))
    return Made::kLabelRefused;
  if (::fchmod(fd, site.original.st_mode & 07777) != 0 || !Flush(fd, /*hooked=*/true)) {
    return Made::kFailed;
  }
  return Made::kLike;
}

bool PosixFileSystem::PlaceAt(const std::string& from, const std::string& to) {
  if (Refused(faults_, FileStep::kReplace)) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL) return false;
  // A file system that cannot refuse to replace: a link refuses.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::string PosixFileSystem::Place(const std::string& from, const SaveSite& site, KeptCopy kind,
                                   std::string* name_tried) {
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = 0; second < 100; ++second) {
    std::string to = site.prefix + KeptCopyName(site.name, kind, now + second);
    if (name_tried != nullptr && second == 0) *name_tried = to;
    if (PlaceAt(from, to)) return to;
    if (errno != EEXIST) return "";
  }
  return "";
}

std::string PosixFileSystem::WriteTemporaryCopy(const SaveSite& site, std::string_view bytes) {
  std::string temp_path = site.prefix + TemporaryPrefix(site.name) + "XXXXXX";
  Fd temp(Refused(faults_, FileStep::kCreateTemporary) ? -1
                                                       : ::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.valid()) return "";
  TemporaryFile cleanup(temp_path);
  ViewSource source(bytes);
  bool owner_kept = false;
  if (!WriteAll(temp.get(), source, /*hooked=*/true) ||
      MakeLike(temp.get(), site, owner_kept) != Made::kLike || !temp.Close()) {
    const int error = errno;
    cleanup.Remove();
    errno = error;
    return "";
  }
  cleanup.Keep();
  return temp_path;
}

std::string PosixFileSystem::WriteCopy(const SaveSite& site, std::string_view bytes, KeptCopy kind,
                                       std::string* name_tried) {
  if (name_tried != nullptr)
    *name_tried = site.prefix + KeptCopyName(site.name, kind, std::time(nullptr));
  const std::string temp_path = WriteTemporaryCopy(site, bytes);
  if (temp_path.empty()) return "";
  TemporaryFile cleanup(temp_path);
  std::string placed = Place(temp_path, site, kind, name_tried);
  const int error = errno;
  if (!placed.empty()) cleanup.Keep();
  cleanup.Remove();
  errno = error;
  return placed;
}

bool PosixFileSystem::WriteRecord(const SaveSite& site, const SaveRecord& record) {
  std::string temp_path = site.prefix + TemporaryPrefix(site.name) + "XXXXXX";
  Fd temp(Refused(faults_, FileStep::kCreateTemporary) ? -1
                                                       : ::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.valid()) return false;
  TemporaryFile cleanup(temp_path);
  const std::string text = SaveRecordText(record);
  ViewSource source(text);
  // Readable by all, as the hosts file is: the window of a user who may not write the file
  // reads the record at its start.
  if (!WriteAll(temp.get(), source, /*hooked=*/true) || ::fchmod(temp.get(), 0644) != 0 ||
      !Flush(temp.get(), /*hooked=*/true) || !temp.Close() ||
      Refused(faults_, FileStep::kReplace) ||
      ::rename(temp_path.c_str(), site.record().c_str()) != 0) {
    const int error = errno;
    cleanup.Remove();
    errno = error;
    return false;
  }
  cleanup.Keep();
  return SyncFolder(site.folder());
}

std::string PosixFileSystem::MakeBackup(const SaveSite& site, const ByteBlock* bytes) {
  std::string name_tried =
      site.prefix + KeptCopyName(site.name, KeptCopy::kBackup, std::time(nullptr));
  if (bytes == nullptr && !Refused(faults_, FileStep::kBackup)) {
    // The file's data flushed first, so that the second name never outlives what it names.
    Fd fd(::open(site.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = 0; second < 100; ++second) {
      std::string to = site.prefix + KeptCopyName(site.name, KeptCopy::kBackup, now + second);
      if (::link(site.target.c_str(), to.c_str()) == 0) {
        TemporaryFile made(to);
        if (!SyncFolder(site.folder())) throw EWriteError();
        made.Keep();
        return to;
      }
      if (errno != EEXIST) break;
    }
  }
  // No second name (a mount point, a file system without links): a copy of the bytes.
  ByteBlock read;
  if (bytes == nullptr) {
    Fd fd(Open(FileStep::kOpenForRead, site.target, O_RDONLY));
    if (!fd.valid() || !ReadToEnd(fd.get(), read, faults_)) {
      throw EFCreateError(name_tried, SystemErrorText(errno));
    }
    bytes = &read;
  }
  std::string placed = WriteCopy(site, bytes->view(), KeptCopy::kBackup, &name_tried);
  if (placed.empty()) throw EFCreateError(name_tried, SystemErrorText(errno));
  TemporaryFile made(placed);
  if (!SyncFolder(site.folder())) throw EWriteError();
  made.Keep();
  return placed;
}

PosixFileSystem::Found PosixFileSystem::Check(const SaveSite& site, const FileState& expected,
                                              const FileState& saved, FileState& found,
                                              const ByteBlock* known, const struct stat* known_at) {
  struct stat now {};
  if (::stat(site.target.c_str(), &now) != 0) {
    return errno == ENOENT && !expected.exists ? Found::kExpected : Found::kOther;
  }
  if (StateOf(now, expected.hash).SameStamp(expected)) return Found::kExpected;
  // Touched, or a file where there was none: the bytes decide.
  if (known != nullptr && StateOf(now, 0).SameStamp(StateOf(*known_at, 0))) {
    found = StateOf(now, ContentHash::Of(known->view()));
  } else {
    const ReadResult read = ReadWhole(site.target);
    if (read.status != ReadStatus::kOk) return Found::kOther;
    found = read.state;
  }
  if (found.SameBytes(expected)) return Found::kExpected;
  return found.SameBytes(saved) ? Found::kSaved : Found::kOther;
}

SaveSite PosixFileSystem::Probe(const std::string& path) {
  SaveSite site;
  site.path = path;
  // The file must be writable, as it had to be when it was opened for writing and cut: a rename
  // needs only the folder's rights and would otherwise pass over the file's own.
  {
    Fd probe(Open(FileStep::kOpenForWrite, path, O_WRONLY));
    if (probe.valid()) {
      if (::fstat(probe.get(), &site.original) != 0) {
        throw EFCreateError(path, SystemErrorText(errno));
      }
      site.exists = true;
    } else if (errno != ENOENT) {
      throw EFCreateError(path, SystemErrorText(errno));
    }
  }
  // Replace the file a symbolic link points to, not the link.
  site.target = site.exists ? RealPathOf(path) : path;
  SplitTarget(site);
  if (site.name.empty()) throw EFCreateError(path, SystemErrorText(site.exists ? EISDIR : ENOENT));
  return site;
}

SaveResult PosixFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source,
                                              const SaveRequest& request) {
  // No save writes over a file that an earlier save left torn before that is resolved.
  const InterruptedSave earlier = ResolveInterruptedSave(path);
  if (earlier.outcome == InterruptedSave::Outcome::kNotRecovered) {
    throw EFCreateError(path, earlier.reason);
  }
  const SaveSite site = Probe(path);
  if (site.exists) RemoveLeftovers(site.folder(), site.name);

  std::string temp_path = site.prefix + TemporaryPrefix(site.name) + "XXXXXX";
  Fd temp(Refused(faults_, FileStep::kCreateTemporary) ? -1
                                                       : ::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.valid()) throw EFCreateError(path, SystemErrorText(errno));
  TemporaryFile cleanup(temp_path);

  ContentHash hash;
  if (!WriteAll(temp.get(), source, /*hooked=*/true, &hash)) throw EWriteError();
  bool owner_kept = true;
  FinishTemporary(temp.get(), site, owner_kept);
  struct stat written {};
  if (::fstat(temp.get(), &written) != 0) throw EWriteError();
  const SaveResult saved{true, StateOf(written, hash.Value())};
  const bool close_refused = Refused(faults_, FileStep::kClose);
  if (!temp.Close() || close_refused) throw EWriteError();
  if (!owner_kept) {
    // Without the right to give the file its owner, it keeps its owner only when written where
    // it is.
    cleanup.Keep();
    return WriteInPlace(site, temp_path, source, request, saved.state);
  }

  TemporaryFile backup(  // kept only once the file holds the new bytes
      request.backup && site.exists ? MakeBackup(site, nullptr) : std::string());
  // The last step before the file is replaced.
  if (auto checked = CheckLast(site, request, saved.state)) return *checked;
  int rename_error = 0;
  if (Refused(faults_, FileStep::kReplace) ||
      ::rename(temp_path.c_str(), site.target.c_str()) != 0) {
    rename_error = errno;
  }
  if (site.exists && (rename_error == EBUSY || rename_error == EXDEV)) {
    // The file is a mount point (as /etc/hosts in a container) or lies on another file system
    // than its folder: nothing can take its place, so it is written where it is (and a backup
    // that is a second name of it would be written too: the write in place makes a copy).
    cleanup.Keep();
    backup.Remove();
    return WriteInPlace(site, temp_path, source, request, saved.state);
  }
  if (rename_error != 0) throw EWriteError();
  cleanup.Keep();
  if (request.backup && site.exists) backup.Keep();  // the bytes before, whatever follows
  // Until the folder is flushed the rename may not outlive a power loss: not saved yet.
  if (!SyncFolder(site.folder())) throw EWriteError();
  if (request.backup && site.exists) RemoveOldBackups(site.folder(), site.name);
  return saved;
}

// The one way of saving that cannot be atomic, journalled: before the file is written where it
// is, a record beside it (SaveRecord) names whole copies of its former bytes (the run's backup,
// when this save makes it) and of the new ones (`written`, the save's flushed temporary file),
// and all three are flushed, so that a process killed or a power loss at any moment leaves the
// file whole, or a record that the next start or save resolves by finishing this save from the
// new copy. The record and the copies go once the write in place is flushed, or has been undone
// after a failure. A full disk that has no room for them fails the save before the file is
// touched.
SaveResult PosixFileSystem::WriteInPlace(const SaveSite& site, const std::string& written,
                                         SaveSource& source, const SaveRequest& request,
                                         const FileState& saved) {
  TemporaryFile written_cleanup(written);  // until it is the new bytes' copy
  Fd fd(Open(FileStep::kOpenForWrite, site.target, O_RDWR));
  if (!fd.valid()) throw EFCreateError(site.path, SystemErrorText(errno));
  ByteBlock former;
  struct stat read_at {};
  if (!ReadToEnd(fd.get(), former, /*faults=*/nullptr) || ::fstat(fd.get(), &read_at) != 0) {
    throw EWriteError();
  }
  // The copies' names chosen before the record that names them is written; a second that has
  // either name taken is passed over.
  const KeptCopy old_kind = request.backup ? KeptCopy::kBackup : KeptCopy::kOld;
  std::time_t stamp = std::time(nullptr);
  for (int tries = 0; tries < 100; ++tries, ++stamp) {
    struct stat taken {};
    if (::lstat((site.prefix + KeptCopyName(site.name, old_kind, stamp)).c_str(), &taken) != 0 &&
        ::lstat((site.prefix + KeptCopyName(site.name, KeptCopy::kNew, stamp)).c_str(), &taken) !=
            0) {
      break;
    }
  }
  const SaveRecord record{
      {former.size(), ContentHash::Of(former.view()), KeptCopyName(site.name, old_kind, stamp)},
      {saved.size, saved.hash, KeptCopyName(site.name, KeptCopy::kNew, stamp)}};
  Journal journal;
  journal.record = site.record();
  if (!WriteRecord(site, record)) throw EWriteError();

  const std::string old_copy = site.prefix + record.former.copy;
  {
    const std::string temp_old = WriteTemporaryCopy(site, former.view());
    TemporaryFile old_cleanup(temp_old);
    if (temp_old.empty() || !PlaceAt(temp_old, old_copy)) {
      if (request.backup) throw EFCreateError(old_copy, SystemErrorText(errno));
      throw EWriteError();
    }
    old_cleanup.Keep();
    journal.old_copy = old_copy;
  }
  const std::string new_copy = site.prefix + record.written.copy;
  if (!PlaceAt(written, new_copy)) throw EWriteError();
  written_cleanup.Keep();
  journal.new_copy = new_copy;
  if (!SyncFolder(site.folder())) throw EWriteError();

  // The last step before the file's first byte changes.
  if (auto checked = CheckLast(site, request, saved, &former, &read_at)) return *checked;

  struct stat now {};
  if (WriteAll(fd.get(), source, /*hooked=*/true) &&
      ::ftruncate(fd.get(), static_cast<off_t>(source.size())) == 0 &&
      Flush(fd.get(), /*hooked=*/true) && ::fstat(fd.get(), &now) == 0) {
    if (request.backup) {
      journal.old_copy.clear();  // the backup stays
      RemoveOldBackups(site.folder(), site.name);
    }
    return {true, StateOf(now, saved.hash)};
  }
  const int error = errno;
  ViewSource former_bytes(former.view());
  const bool undone = WriteAll(fd.get(), former_bytes, /*hooked=*/false) &&
                      ::ftruncate(fd.get(), static_cast<off_t>(former.size())) == 0 &&
                      ::fsync(fd.get()) == 0;
  journal.keep = !undone;  // the file may be torn: the record resolves it later
  errno = error;
  throw EWriteError();
}

InterruptedSave PosixFileSystem::ResolveInterruptedSave(const std::string& path) {
  SaveSite site;
  site.path = path;
  struct stat info {};
  site.target =
      ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? RealPathOf(path) : path;
  SplitTarget(site);
  if (site.name.empty() || ::lstat(site.record().c_str(), &info) != 0) return {};  // the one look
  int error = 0;
  const std::optional<SaveRecord> record = ReadRecord(site.record(), error);
  if (!record) {
    if (error == ENOENT) return {};  // resolved meanwhile
    if (error != 0) {
      InterruptedSave result;
      result.outcome = InterruptedSave::Outcome::kNotRecovered;
      result.reason = SystemErrorText(static_cast<unsigned long>(error));
      return result;
    }
    // Not a record this program wrote (each is put in place whole): it tells nothing.
    ::unlink(site.record().c_str());
    return {};
  }
  try {
    return Resolve(site, *record);
  } catch (const std::bad_alloc&) {
    return NotRecovered(site, *record, ENOMEM);
  }
}

InterruptedSave PosixFileSystem::Resolve(const SaveSite& site, const SaveRecord& record) {
  const std::string old_copy = site.prefix + record.former.copy;
  const std::string new_copy = site.prefix + record.written.copy;
  InterruptedSave result;
  // Removes what the save left, copies first; a removal refused stays (silently).
  const auto tidy = [&](bool keep_old) {
    if (!keep_old && !IsBackupName(record.former.copy, site.name)) ::unlink(old_copy.c_str());
    ::unlink(new_copy.c_str());
    ::unlink(site.record().c_str());
    result.outcome = InterruptedSave::Outcome::kTidied;
    return result;
  };
  const auto holds = [](const ReadResult& read, const SaveRecord::Side& side) {
    return read.status == ReadStatus::kOk && read.bytes.size() == side.size &&
           read.state.hash == side.hash;
  };

  errno = 0;
  const ReadResult file = ReadWhole(site.target);
  if (file.status == ReadStatus::kOpenFailed || file.status == ReadStatus::kReadFailed) {
    return NotRecovered(site, record, errno);
  }
  if (holds(file, record.written) || holds(file, record.former)) return tidy(false);
  // The file is written in place only once both copies are whole beside it: a copy missing
  // means the write never began.
  struct stat info {};
  if (::lstat(old_copy.c_str(), &info) != 0 || ::lstat(new_copy.c_str(), &info) != 0) {
    return tidy(false);
  }
  const ReadResult former = ReadWhole(old_copy);
  const ReadResult written = ReadWhole(new_copy);
  if (!holds(former, record.former) || !holds(written, record.written)) {
    return NotRecovered(site, record, EBADMSG);
  }
  if (file.status == ReadStatus::kMissing ||
      !TornBetween(file.bytes.view(), former.bytes.view(), written.bytes.view())) {
    // Another program wrote the file after the record: its bytes stay, as a save that found its
    // change would have left them, and so do the bytes before, as a backup.
    KeepAsBackup(site, record);
    return tidy(true);
  }
  return Recover(site, record, written.bytes.view());
}

InterruptedSave PosixFileSystem::Recover(const SaveSite& site, const SaveRecord& record,
                                         std::string_view written) {
  Fd fd(Open(FileStep::kOpenForWrite, site.target, O_RDWR));
  ViewSource source(written);
  if (!fd.valid() || !WriteAll(fd.get(), source, /*hooked=*/true) ||
      ::ftruncate(fd.get(), static_cast<off_t>(written.size())) != 0 ||
      !Flush(fd.get(), /*hooked=*/true)) {
    return NotRecovered(site, record, errno);
  }
  // The save is finished; what it kept beside the file goes, but for the bytes before (the
  // rotation passes over them while the record still names them).
  InterruptedSave result;
  result.outcome = InterruptedSave::Outcome::kRecovered;
  result.backup = KeepAsBackup(site, record);
  RemoveOldBackups(site.folder(), site.name);
  ::unlink((site.prefix + record.written.copy).c_str());
  ::unlink(site.record().c_str());
  SyncFolder(site.folder());
  return result;
}

std::string PosixFileSystem::KeepAsBackup(const SaveSite& site, const SaveRecord& record) {
  std::string old_copy = site.prefix + record.former.copy;
  if (IsBackupName(record.former.copy, site.name)) return old_copy;
  const std::string backup = Place(old_copy, site, KeptCopy::kBackup);
  return backup.empty() ? old_copy : backup;  // where it cannot be renamed it stays whole
}

}  // namespace

void SetSystemError(unsigned long code) { errno = static_cast<int>(code); }

std::unique_ptr<FileSystem> MakeFileSystem() { return MakeFileSystem(nullptr); }

// No step here waits for another program: POSIX has no sharing modes to refuse one.
std::unique_ptr<FileSystem> MakeFileSystem(Waiter& waiter) {
  (void)waiter;
  return MakeFileSystem(nullptr);
}

std::unique_ptr<FileSystem> MakeFileSystem(FaultHook* faults) {
  return std::make_unique<PosixFileSystem>(faults);
}

}  // namespace lindavar::platform
