// The hosts file on Windows: read whole with other readers allowed, and replaced through a
// temporary file by ReplaceFileW, which keeps the file's rights and attributes.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/ContentHash.h"
#include "core/Exceptions.h"
#include "platform/KeptFiles.h"
#include "platform/Platform.h"
#include "platform/win32/Wide.h"

namespace lindavar::platform {

namespace {

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  bool Close() {
    if (!valid()) return true;
    BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Deletes the temporary file (or the backup) unless it has taken its place. Declared before the
// handle, so that the handle is closed first: an open file cannot be deleted.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Set(std::wstring path) { path_ = std::move(path); }
  void Keep() { path_.clear(); }

 private:
  std::wstring path_;
};

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Six letters and digits that another save, in this or another process, is unlikely to pick
// at the same moment; CREATE_NEW settles a clash anyway.
std::wstring UniqueSuffix() {
  static unsigned long long counter = 0;
  unsigned long long seed = GetTickCount64() * 0x9E3779B97F4A7C15ull ^
                            (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
                            ++counter * 0xBF58476D1CE4E5B9ull;
  const wchar_t digits[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring suffix;
  for (int i = 0; i < 6; ++i) {
    seed ^= seed >> 31;
    seed *= 0x94D049BB133111EBull;
    suffix.push_back(digits[(seed >> 33) % 36]);
  }
  return suffix;
}

// A file time in its 100 ns ticks.
long long TicksOf(const FILETIME& time) {
  return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

// The folder of `target` with its last separator, and the file's name. Split in the UTF-16 form:
// in a double-byte code page a trail byte can look like '\'.
std::pair<std::wstring, std::wstring> SplitPath(const std::wstring& target) {
  const std::size_t cut = target.find_last_of(L"\\/");
  std::wstring prefix = cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
  std::wstring name = target.substr(prefix.size());
  return {std::move(prefix), std::move(name)};
}

// Deletes the temporary files (and replaced files' backups) of saves of `name` that a process
// which died left in the folder `prefix`: only those old enough that no running save can still
// be writing them, and only while the file itself is there. A replacement cut short leaves the
// file missing and its former bytes under a leftover's name (the backup name, ".old") until
// ResolveInterruptedSave puts them back, and they must not go meanwhile: the save calls this
// only once the file exists, and the look here holds that for any caller. What cannot be
// deleted stays; the save goes on either way.
void RemoveLeftovers(const std::wstring& prefix, const std::wstring& name) {
  if (!Exists(prefix + name)) return;
  const std::wstring leftover = L"." + name + WideFromUtf8(kTemporaryMark);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((prefix + leftover + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const long long oldest_kept = TicksOf(now_time) - kLeftoverAgeSeconds * 10'000'000LL;
  do {
    // The pattern also matches short names: the long one must start as a leftover's does.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !std::wstring_view(found.cFileName).starts_with(leftover) ||
        TicksOf(found.ftLastWriteTime) > oldest_kept) {
      continue;
    }
    DeleteFileW((prefix + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// What a replacement cut short between ReplaceFileW's two renames leaves beside the missing
// file: the former file under the backup name (the temporary's + ".old") and, unless it had
// moved in or was deleted already, the written temporary, flushed before the replacement began.
struct CutShortReplacement {
  std::wstring former;   // the former file
  std::wstring written;  // the temporary; empty when it is gone
};

// The newest such pair among the leftovers of saves of `name` in the folder `prefix`, by the
// latest write of its files (the renames keep the former file's time; the temporary's is that
// of its save).
std::optional<CutShortReplacement> FindCutShortReplacement(const std::wstring& prefix,
                                                           const std::wstring& name) {
  const std::wstring leftover = L"." + name + WideFromUtf8(kTemporaryMark);
  std::map<std::wstring, long long> written;  // each leftover's name and time of its last write
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((prefix + leftover + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        std::wstring_view(found.cFileName).starts_with(leftover)) {
      written.emplace(found.cFileName, TicksOf(found.ftLastWriteTime));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);

  constexpr std::wstring_view kFormerSuffix = L".old";
  std::optional<CutShortReplacement> newest;
  long long newest_time = 0;
  for (const auto& [file, time] : written) {
    if (!file.ends_with(kFormerSuffix)) continue;
    const std::wstring temp = file.substr(0, file.size() - kFormerSuffix.size());
    // A temporary's own name is the mark and its letters alone (a backup's copy adds ".copy").
    if (temp.size() == leftover.size() || temp.find(L'.', leftover.size()) != std::wstring::npos) {
      continue;
    }
    const auto temp_found = written.find(temp);
    const bool has_temp = temp_found != written.end();
    const long long pair_time = has_temp ? std::max(time, temp_found->second) : time;
    if (!newest || pair_time > newest_time) {
      newest = CutShortReplacement{prefix + file, has_temp ? prefix + temp : L""};
      newest_time = pair_time;
    }
  }
  return newest;
}

// The errors another program's handle causes for as long as it holds the file: without sharing
// (a sharing violation at an open, a lock violation where it locked bytes), or open without
// delete sharing while ReplaceFileW renames (it then reports that it could not move the one file
// or the other). ERROR_ACCESS_DENIED is never among them: it means no rights, which waiting does
// not mend, and the user must be told at once.
bool HeldByAnotherProgram(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      return true;
    default:
      return false;
  }
}

// The waits of one read or one save: growing from the first to the longest, no more than
// kShareRetryTotalMs in all.
class ShareRetry {
 public:
  ShareRetry(FaultHook* faults, Waiter& waiter) : faults_(faults), waiter_(waiter) {}

  // Waits and returns true when `error` may pass once the other program lets go and time is
  // left; false when the step has failed for good.
  bool WaitAfter(DWORD error) {
    if (!HeldByAnotherProgram(error) || waited_ >= kShareRetryTotalMs) return false;
    const unsigned wait = std::min(next_, kShareRetryTotalMs - waited_);
    if (faults_ != nullptr) {
      faults_->Wait(wait);
    } else {
      WaitFully(wait);
    }
    waited_ += wait;
    next_ = std::min(next_ * 2, kShareRetryLongestWaitMs);
    return true;
  }

 private:
  // The waiter may come back early (a message of the window's handled); the time is spent all
  // the same, so that the other program has had it to let go.
  void WaitFully(unsigned milliseconds) {
    const ULONGLONG until = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
      waiter_.Wait({}, static_cast<int>(until - now));
    }
  }

  FaultHook* faults_;
  Waiter& waiter_;
  unsigned next_ = kShareRetryFirstWaitMs;
  unsigned waited_ = 0;
};

// The state of the open file, whose bytes have `hash`. A system that gives no information
// gives a stamp no file has: the bytes decide at the next check.
FileState StateOf(HANDLE file, std::uint64_t hash) {
  FileState state;
  state.exists = true;
  state.hash = hash;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return state;
  auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  state.volume = info.dwVolumeSerialNumber;
  state.file = join(info.nFileIndexHigh, info.nFileIndexLow);
  state.size = join(info.nFileSizeHigh, info.nFileSizeLow);
  state.written = join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return state;
}

// The name of the run's backup made at `when`, beside the file.
std::wstring BackupName(const std::wstring& target, std::time_t when) {
  return target + WideFromUtf8(KeptCopyName("", KeptCopy::kBackup, when));
}

// Deletes the backups of `name` in the folder `prefix` beyond the newest kBackupsKept; what
// cannot be deleted stays.
void RemoveOldBackups(const std::wstring& prefix, const std::wstring& name) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((prefix + name + L".lindavar-backup-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& old : BackupsBeyond(std::move(names), Utf8FromWide(name), kBackupsKept)) {
    DeleteFileW((prefix + WideFromUtf8(old)).c_str());
  }
}

// Deletes the replaced file's backup, waiting while another program (a virus scanner, most
// often, looking at the file just renamed) holds it without delete sharing.
void DeleteBackup(const std::wstring& path, Waiter& waiter) {
  ShareRetry retry(nullptr, waiter);
  while (!DeleteFileW(path.c_str()) && retry.WaitAfter(GetLastError())) {
  }
}

class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem(FaultHook* faults, Waiter& waiter) : faults_(faults), waiter_(waiter) {}

  ReadResult ReadWhole(const std::string& path) override;
  void SetArchiveAttribute(const std::string& path) override {
    SetFileAttributesW(WideFromAnsi(path).c_str(), FILE_ATTRIBUTE_ARCHIVE);
  }
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& request) override;
  InterruptedSave ResolveInterruptedSave(const std::string& path) override;

 private:
  // Finishes the replacement cut short that left `found` beside the missing file `target`.
  InterruptedSave FinishReplacement(const std::string& path, const std::wstring& target,
                                    const CutShortReplacement& found);

  // Moves `from` into the place of the missing file `target`, trying again while another
  // program holds it; false with the last error set when it cannot.
  bool MoveInPlace(FileStep step, const std::wstring& from, const std::wstring& target,
                   ShareRetry& retry) {
    while (Refused(faults_, step) ||
           !MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      if (!retry.WaitAfter(error)) {
        SetLastError(error);
        return false;
      }
    }
    return true;
  }

  // The replacement's refusal; one that says the file went to the backup name leaves it there,
  // as ReplaceFileW does, so that the recovery from it is what a test sees.
  bool RefusedReplace(const std::wstring& target, const std::wstring& backup) {
    if (!Refused(faults_, FileStep::kReplace)) return false;
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      MoveFileExW(target.c_str(), backup.c_str(), 0);
      SetLastError(error);
    }
    return true;
  }

  // True when the file exists and may be written; raises EFCreateError when it exists but may
  // not, or its folder is not there.
  bool ProbeWritable(const std::string& path, const std::wstring& target, ShareRetry& retry);

  // Writes every byte of the source, a piece at a time as it gives them. False when a write
  // fails or the source ends before its size.
  bool WriteAll(HANDLE out, SaveSource& source, ContentHash& hash) {
    return ForEachPiece(source, [&](std::string_view piece) {
      hash.Add(piece);  // while the piece is in the cache
      for (std::size_t put_of_piece = 0; put_of_piece < piece.size();) {
        DWORD put = 0;
        if (Refused(faults_, FileStep::kWrite) ||
            !WriteFile(out, piece.data() + put_of_piece,
                       static_cast<DWORD>(piece.size() - put_of_piece), &put, nullptr) ||
            put == 0) {
          return false;
        }
        put_of_piece += put;
      }
      return true;
    });
  }

  // The check for another program's change, the last step before the file is replaced: nothing
  // when the save may go on (the file holds what `expected` says: its stamp is the same, or its
  // bytes, read again); a save that is done when the file already holds the bytes this one
  // wrote (`written`), as after a save of ours whose end was not seen; otherwise a save that did
  // not write, another program having changed the file.
  std::optional<SaveResult> CheckedLast(const std::string& path, const std::wstring& target,
                                        const FileState& expected, const FileState& written) {
    Handle file(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      const DWORD error = GetLastError();
      const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      if (missing && !expected.exists) return std::nullopt;
      return SaveResult{false, {}};
    }
    if (StateOf(file.get(), expected.hash).SameStamp(expected)) return std::nullopt;
    file.Close();
    const ReadResult read = ReadWhole(path);
    if (read.status != ReadStatus::kOk) return SaveResult{false, {}};
    if (read.state.SameBytes(expected)) return std::nullopt;
    if (read.state.SameBytes(written)) return SaveResult{true, read.state};
    return SaveResult{false, {}};
  }

  // Creates a new temporary file `start` + kTemporaryMark + six letters, its name in `temp`;
  // raises EFCreateError with `path` when none can be created.
  HANDLE CreateTemporary(const std::string& path, const std::wstring& start, ShareRetry& retry,
                         std::wstring& temp);

  // A backup of the file `target`, of the bytes of `from` (the file itself, or its former bytes
  // under another name), its path: a second name for `from` (a replacement that follows leaves
  // it there alone), or where the file system has none, a flushed copy with its access list,
  // `temporary` being a free temporary name beside it for the copy. Empty when `from` is no
  // longer there. Raises EFCreateError with the backup's path when neither can be made.
  std::wstring MakeBackup(const std::string& path, const std::wstring& target,
                          const std::wstring& from, const std::wstring& temporary,
                          ShareRetry& retry);

  // Puts the written temporary `temp` in the place of the existing file `target` and deletes the
  // file it replaced; raises EWriteError when it cannot, the file then as it was.
  void Replace(const std::wstring& target, const std::wstring& temp, ShareRetry& retry);

  // Gives the written temporary the file's access list before it takes the file's place.
  // ReplaceFileW does so itself on Windows; wine keeps no security descriptor, only the Unix mode
  // it maps an access list to, and its ReplaceFileW leaves the temporary's. A list that cannot
  // be read is left to ReplaceFileW; one that cannot be set fails the save (false, with the last
  // error set), so that no file is ever saved more open than it was.
  bool CopyAccessList(const std::wstring& from, const std::wstring& to) {
    DWORD needed = 0;
    GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    if (needed == 0 || !GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                         needed, &needed)) {
      return true;
    }
    return !Refused(faults_, FileStep::kLabel) &&
           SetFileSecurityW(to.c_str(), DACL_SECURITY_INFORMATION, descriptor.data());
  }

  HANDLE OpenOnce(FileStep step, const std::wstring& path, DWORD access, DWORD share,
                  DWORD disposition) {
    if (Refused(faults_, step)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  // Opens, trying again while another program holds the file; the last error is the open's.
  HANDLE Open(FileStep step, const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
              ShareRetry& retry) {
    for (;;) {
      HANDLE handle = OpenOnce(step, path, access, share, disposition);
      if (handle != INVALID_HANDLE_VALUE) return handle;
      const DWORD error = GetLastError();
      if (!retry.WaitAfter(error)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
      }
    }
  }

  FaultHook* faults_;
  Waiter& waiter_;
};

ReadResult WindowsFileSystem::ReadWhole(const std::string& path) {
  ShareRetry retry(faults_, waiter_);
  Handle file(Open(FileStep::kOpenForRead, WideFromAnsi(path), GENERIC_READ, FILE_SHARE_READ,
                   OPEN_EXISTING, retry));
  if (!file.valid()) {
    DWORD error = GetLastError();
    bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? ReadStatus::kMissing : ReadStatus::kOpenFailed, {}};
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return {ReadStatus::kReadFailed, {}};
  ReadResult result{ReadStatus::kOk, {}};
  try {
    const auto bytes = static_cast<unsigned long long>(size.QuadPart);
    if (bytes >= std::numeric_limits<std::size_t>::max() / 2) return {ReadStatus::kReadFailed, {}};
    // The read is the block's first touch: no fill of zeros before it.
    const auto file_size = static_cast<std::size_t>(bytes);
    result.bytes.reserve(RoomForFileOf(file_size));
    result.bytes.resize_for_overwrite(file_size);
  } catch (const std::bad_alloc&) {
    return {ReadStatus::kReadFailed, {}};
  }
  // Writers are shut out while the file is open, so it cannot end before its size: a read that
  // comes up short is a failure.
  ContentHash hash;  // of each piece while it is in the cache
  std::size_t done = 0;
  while (done < result.bytes.size()) {
    const auto piece = static_cast<DWORD>(std::min(result.bytes.size() - done, kFileChunk));
    DWORD got = 0;
    const bool read = !Refused(faults_, FileStep::kRead) &&
                      ReadFile(file.get(), result.bytes.data() + done, piece, &got, nullptr);
    if (!read || got == 0) {
      // A range another program has locked can be read once it lets go.
      if (!read && retry.WaitAfter(GetLastError())) continue;
      result.bytes.resize_for_overwrite(done);
      result.status = ReadStatus::kReadFailed;
      break;
    }
    hash.Add(std::string_view(result.bytes.data() + done, got));
    done += got;
  }
  if (result.status == ReadStatus::kOk) result.state = StateOf(file.get(), hash.Value());
  return result;
}

bool WindowsFileSystem::ProbeWritable(const std::string& path, const std::wstring& target,
                                      ShareRetry& retry) {
  // The file must open for writing with no sharing, as it had to be when it was created anew:
  // this refuses a read-only file, a folder, and a file another program holds open.
  Handle probe(Open(FileStep::kOpenForWrite, target, GENERIC_WRITE, 0, OPEN_EXISTING, retry));
  if (!probe.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    throw EFCreateError(path, SystemErrorText(error));
  }
  // Windows refuses to write a read-only file even to an administrator; wine lets root open
  // one, so the mark is checked here too, for the same refusal everywhere.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    throw EFCreateError(path, SystemErrorText(ERROR_ACCESS_DENIED));
  }
  return true;
}

std::wstring WindowsFileSystem::MakeBackup(const std::string& path, const std::wstring& target,
                                           const std::wstring& from, const std::wstring& temporary,
                                           ShareRetry& retry) {
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = 0; second < 100; ++second) {
    std::wstring to = BackupName(target, now + second);
    if (!Refused(faults_, FileStep::kBackup) &&
        CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) {
      return to;
    }
    const DWORD error = GetLastError();
    // Another program took the file away: nothing to keep, and the check that follows tells.
    if (error == ERROR_FILE_NOT_FOUND) return {};
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  // No second name to be had: a copy, written under a temporary name, flushed, then put in place.
  std::wstring to = BackupName(target, now);
  TemporaryFile copy;
  copy.Set(temporary);
  bool copied = !Refused(faults_, FileStep::kCreateTemporary) &&
                CopyFileW(from.c_str(), temporary.c_str(), TRUE);
  if (copied) {
    Handle flush(Open(FileStep::kFlush, temporary, GENERIC_WRITE, 0, OPEN_EXISTING, retry));
    copied = flush.valid() && FlushFileBuffers(flush.get());
  }
  copied = copied && CopyAccessList(from, temporary) && !Refused(faults_, FileStep::kReplace) &&
           MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!copied) {
    throw EFCreateError(path + KeptCopyName("", KeptCopy::kBackup, now),
                        SystemErrorText(GetLastError()));
  }
  copy.Keep();
  return to;
}

HANDLE WindowsFileSystem::CreateTemporary(const std::string& path, const std::wstring& start,
                                          ShareRetry& retry, std::wstring& temp) {
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = start + WideFromUtf8(kTemporaryMark) + UniqueSuffix();
    HANDLE out = Open(FileStep::kCreateTemporary, temp, GENERIC_WRITE, 0, CREATE_NEW, retry);
    if (out != INVALID_HANDLE_VALUE) return out;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  throw EFCreateError(path, SystemErrorText(error));
}

void WindowsFileSystem::Replace(const std::wstring& target, const std::wstring& temp,
                                ShareRetry& retry) {
  // With a backup name, no failure of ReplaceFileW loses the file: without one, a replacement
  // that cannot be renamed leaves no hosts file at all.
  const std::wstring replaced = temp + L".old";
  while (RefusedReplace(target, replaced) ||
         !ReplaceFileW(target.c_str(), temp.c_str(), replaced.c_str(), 0, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    // It may have failed after moving the file to the backup's name. Where it cannot be put
    // back, it stays there for ResolveInterruptedSave to put back at the next start or save.
    if (!Exists(target) && Exists(replaced) && !Refused(faults_, FileStep::kPutBack)) {
      MoveFileExW(replaced.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (Exists(target)) DeleteFileW(replaced.c_str());
    // The written temporary is still there to try again with, once the file is in its place.
    if (!Exists(target) || !Exists(temp) || !retry.WaitAfter(error)) throw EWriteError();
  }
  DeleteBackup(replaced, waiter_);
}

SaveResult WindowsFileSystem::SaveReplacingFrom(const std::string& path, SaveSource& source,
                                                const SaveRequest& request) {
  const std::wstring target = WideFromAnsi(path);

  ShareRetry retry(faults_, waiter_);
  bool exists = ProbeWritable(path, target, retry);
  // A replacement cut short leaves no file: it is made whole first, or this save would create
  // the file anew and leave the former bytes to the clean-up of leftovers.
  if (!exists) {
    const InterruptedSave earlier = ResolveInterruptedSave(path);
    if (earlier.outcome == InterruptedSave::Outcome::kNotRecovered) {
      throw EFCreateError(path, earlier.reason);
    }
    if (earlier.outcome != InterruptedSave::Outcome::kNone) {
      exists = ProbeWritable(path, target, retry);
    }
  }

  const auto [prefix, name] = SplitPath(target);
  if (name.empty()) throw EFCreateError(path, SystemErrorText(ERROR_PATH_NOT_FOUND));
  if (exists) RemoveLeftovers(prefix, name);

  TemporaryFile temp_file;
  std::wstring temp;
  Handle out(CreateTemporary(path, prefix + L"." + name, retry, temp));
  temp_file.Set(temp);

  ContentHash hash;
  if (!WriteAll(out.get(), source, hash)) throw EWriteError();
  if (Refused(faults_, FileStep::kFlush) || !FlushFileBuffers(out.get())) throw EWriteError();
  const SaveResult saved{true, StateOf(out.get(), hash.Value())};
  const bool close_refused = Refused(faults_, FileStep::kClose);
  if (!out.Close() || close_refused) throw EWriteError();
  if (exists && !CopyAccessList(target, temp)) {
    throw EFCreateError(path, SystemErrorText(GetLastError()));
  }
  TemporaryFile kept;  // the run's backup, kept once the file holds the new bytes
  if (exists && request.backup) {
    kept.Set(MakeBackup(path, target, target, temp + L".copy", retry));
  }

  // The last moment before the file is touched.
  if (request.expected != nullptr) {
    if (const std::optional<SaveResult> done =
            CheckedLast(path, target, *request.expected, saved.state)) {
      return *done;
    }
  }
  if (exists) {
    Replace(target, temp, retry);
  } else if (!MoveInPlace(FileStep::kReplace, temp, target, retry)) {
    throw EWriteError();
  }
  temp_file.Keep();
  if (exists && request.backup) {
    kept.Keep();
    RemoveOldBackups(prefix, name);
  }
  return saved;
}

InterruptedSave WindowsFileSystem::ResolveInterruptedSave(const std::string& path) {
  const std::wstring target = WideFromAnsi(path);
  // The one look: while the file is there (or cannot be looked at) nothing is touched.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES ||
      GetLastError() != ERROR_FILE_NOT_FOUND) {
    return {};
  }
  const auto [prefix, name] = SplitPath(target);
  if (name.empty()) return {};
  const std::optional<CutShortReplacement> found = FindCutShortReplacement(prefix, name);
  if (!found) return {};
  if (!found->written.empty()) return FinishReplacement(path, target, *found);

  // Only the former file is left (the replacement failed, and could not put it back): it goes
  // back whole, as though that save had not begun.
  InterruptedSave result;
  ShareRetry retry(faults_, waiter_);
  if (!MoveInPlace(FileStep::kPutBack, found->former, target, retry)) {
    result.outcome = InterruptedSave::Outcome::kNotRecovered;
    result.reason = SystemErrorText(GetLastError());
    result.old_copy = AnsiFromWide(found->former);
    return result;
  }
  result.outcome = InterruptedSave::Outcome::kTidied;
  return result;
}

InterruptedSave WindowsFileSystem::FinishReplacement(const std::string& path,
                                                     const std::wstring& target,
                                                     const CutShortReplacement& found) {
  InterruptedSave result;
  const auto not_recovered = [&](std::string reason) {
    result.outcome = InterruptedSave::Outcome::kNotRecovered;
    result.reason = std::move(reason);
    result.old_copy = AnsiFromWide(found.former);
    result.new_copy = AnsiFromWide(found.written);
    return result;
  };
  // The temporary was flushed whole before the replacement began, which is where that save
  // committed: it is finished, with the rights the file had, as the save would have given them.
  if (!CopyAccessList(found.former, found.written)) {
    return not_recovered(SystemErrorText(GetLastError()));
  }
  // The former bytes get the backup's name before the temporary moves in, so that no moment
  // leaves them only under a name that the clean-up of leftovers deletes.
  ShareRetry retry(faults_, waiter_);
  TemporaryFile kept;  // the backup, removed again should the temporary not move in
  std::wstring backup;
  try {
    backup = MakeBackup(path, target, found.former, found.written + L".copy", retry);
  } catch (const EFCreateError& error) {
    return not_recovered(error.reason());
  }
  if (backup.empty()) return not_recovered(SystemErrorText(ERROR_FILE_NOT_FOUND));
  kept.Set(backup);
  if (!MoveInPlace(FileStep::kReplace, found.written, target, retry)) {
    return not_recovered(SystemErrorText(GetLastError()));
  }
  kept.Keep();
  // The backup is a second name of the former file (or a copy of it): this name can go.
  DeleteFileW(found.former.c_str());
  const auto [prefix, name] = SplitPath(target);
  RemoveOldBackups(prefix, name);
  result.outcome = InterruptedSave::Outcome::kRecovered;
  result.backup = AnsiFromWide(backup);
  return result;
}

}  // namespace

void SetSystemError(unsigned long code) { SetLastError(static_cast<DWORD>(code)); }

std::unique_ptr<FileSystem> MakeFileSystem() { return MakeFileSystem(nullptr); }

std::unique_ptr<FileSystem> MakeFileSystem(FaultHook* faults) {
  return std::make_unique<WindowsFileSystem>(faults, BlockingWaiter());
}

std::unique_ptr<FileSystem> MakeFileSystem(Waiter& waiter) {
  return std::make_unique<WindowsFileSystem>(nullptr, waiter);
}

}  // namespace lindavar::platform
