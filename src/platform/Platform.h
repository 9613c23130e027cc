// What the program needs of the machine, behind small interfaces so that tests can replace
// them: the hosts file on disk, the system folder, the browser, the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/ByteBlock.h"
#include "platform/Waiter.h"

namespace lindavar::platform {

// How reading a whole file went.
enum class ReadStatus {
  kOk,          // every byte read
  kMissing,     // no such file (Save may create it)
  kOpenFailed,  // exists but could not be opened (rights, another writer holds it, a folder)
  kReadFailed,  // opened, but a read failed or came up short
};

// The room a file of `size` bytes is read into: its bytes go on to hold the entry list in place,
// so room is left after them for the lines added later (room not touched costs nothing).
inline std::size_t RoomForFileOf(std::size_t size) { return size + size / 32 + 4096; }

// What a file held when the program last read or wrote it, so that a save can tell whether
// another program has changed it since. Its stamp (identity, size, time of the last write) tells
// at once that nothing touched it; where the stamp differs, the bytes decide (their hash), so
// that a file touched but not changed counts as unchanged.
struct FileState {
  bool exists = false;
  std::uint64_t volume = 0;  // the identity: st_dev and st_ino; the volume's serial number and
  std::uint64_t file = 0;    // the file's index
  std::uint64_t size = 0;
  std::uint64_t written = 0;  // the time of the last write, in the system's own units
  std::uint64_t hash = 0;     // ContentHash of the bytes

  bool SameStamp(const FileState& other) const {
    return exists == other.exists && volume == other.volume && file == other.file &&
           size == other.size && written == other.written;
  }
  bool SameBytes(const FileState& other) const {
    return exists == other.exists && size == other.size && hash == other.hash;
  }
};

struct ReadResult {
  ReadResult() = default;
  ReadResult(ReadStatus read, ByteBlock content, FileState content_state = {})
      : status(read), bytes(std::move(content)), state(content_state) {}

  ReadStatus status = ReadStatus::kMissing;
  ByteBlock bytes;  // the content when kOk
  FileState state;  // of those bytes when kOk; not there when kMissing
};

// What a save does beyond putting the bytes in place.
struct SaveRequest {
  // The file as the program last knew it: the save writes nothing when the file holds other
  // bytes now (another program changed it). None: no check.
  const FileState* expected = nullptr;
  // Keep the bytes the file holds (when it exists) as a backup beside it, before the file is
  // touched; the newest kBackupsKept backups stay. The first save of a run asks for it.
  bool backup = false;
};

struct SaveResult {
  bool saved = true;  // false: the file no longer held what `expected` said, nothing was written
  FileState state;    // the file as saved
};

// What a start or a save found of an earlier save that was cut short while it wrote the file in
// place (the only save that cannot be atomic), or on Windows between the two renames of a
// replacement, and what became of it.
struct InterruptedSave {
  enum class Outcome {
    kNone,          // no record of such a save beside the file
    kTidied,        // the file held that save's former or its new bytes whole: its record and
                    // copies are gone, and nothing needs telling
    kRecovered,     // the file was torn: it now holds the new bytes that save was writing, and
                    // `backup` (a run's backup among those kept) holds the bytes before it
    kNotRecovered,  // torn, and it could not be made whole: `reason` says why; the whole
                    // copies `old_copy` and `new_copy` stay beside it, and no save writes over
                    // the file until a later resolution succeeds
  };
  Outcome outcome = Outcome::kNone;
  std::string backup;    // kRecovered: the path of the backup of the bytes before
  std::string reason;    // kNotRecovered: the system's reason, UTF-8
  std::string old_copy;  // kNotRecovered: the paths of the whole copies
  std::string new_copy;
};

// The bytes of a save, taken piece by piece as they are written, so that a big file is never
// held a second time in memory only to be written out.
class SaveSource {
 public:
  virtual ~SaveSource() = default;
  virtual std::size_t size() const = 0;
  // The bytes from `offset` on, at most `room`: where the source holds a long run of them as
  // they are written, a view of it in place (a file read whole and written back unchanged costs
  // no copy), which may be shorter than `room`; otherwise copied to `to`, which has `room` bytes.
  // `offset` is where the last piece ended, or 0 to start again (a save written in place takes
  // the bytes twice). The view stays valid until the next call; it is empty only past the end or
  // where the source ended before its size.
  virtual std::string_view Piece(std::size_t offset, char* to, std::size_t room) = 0;
};

// The source of bytes held whole.
class ViewSource final : public SaveSource {
 public:
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const override { return bytes_.size(); }
  std::string_view Piece(std::size_t offset, char* to, std::size_t room) override;

 private:
  std::string_view bytes_;
};

// Hands every byte of `source` from its start to `write`, piece by piece as the source gives
// them, in pieces of at most kFileChunk bytes. False when `write` returns false (which stops it)
// or when the source ends before its size.
bool ForEachPiece(SaveSource& source, const std::function<bool(std::string_view)>& write);

// Every byte of the source, gathered into one string (for a save that needs them whole).
std::string BytesOf(SaveSource& source);

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Reads the file whole; other readers are allowed meanwhile, writers refused. A file another
  // program holds for a moment is tried again (kShareRetryTotalMs).
  virtual ReadResult ReadWhole(const std::string& path) = 0;

  // Sets the attributes to archive alone (Windows; on POSIX nothing). The result is ignored.
  virtual void SetArchiveAttribute(const std::string& path) = 0;

  // Puts the bytes of `source` in the file's place, written piece by piece as it gives them, so
  // that it never holds anything but its former or its new content: writes a temporary file
  // beside it, flushes it, then replaces the file in one step that keeps its rights and labels
  // (ReplaceFileW / MoveFileExW; on POSIX owner, mode, ACLs and extended attributes given to the
  // temporary, then fsync + rename + folder fsync). Where no rename can keep the file (a mount
  // point, or an owner only root may give) it is written in place, with a whole copy of its former
  // and of its new bytes on disk beside it meanwhile. An existing file must be open to writing by
  // us, as it must be to be cut and rewritten; a rename alone would pass over its own rights.
  // Raises EFCreateError (with `path`) when the file cannot be opened for writing, the temporary
  // cannot be created or not given the file's labels, EWriteError when writing, flushing or
  // replacing fails. After a failure the file holds its former bytes and no temporary file is left.
  // A step refused because another program holds the file for a moment is tried again
  // (kShareRetryTotalMs in all); a refusal of the rights is not. Temporary files of saves that
  // died, older than kLeftoverAgeSeconds, are removed.
  //
  // With `request.expected`, the file's state is checked as late as the system allows before it
  // is replaced (after the temporary is written, before the rename) and nothing is written when
  // another program changed it. With `request.backup`, a backup that cannot be made raises
  // EFCreateError with the backup's path and the file is not touched.
  virtual SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                                       const SaveRequest& request) = 0;
  // Looks beside `path` for the record a save written in place leaves until its write is
  // flushed, and resolves it: a file that holds either side whole keeps it and the record goes;
  // a torn file is finished from the new copy. On Windows, where every save replaces the file,
  // the record is what a replacement cut short between its two renames leaves: the file missing,
  // its former bytes under the backup name, the flushed temporary beside them (or already gone);
  // the save is finished (kRecovered, the former bytes kept as a backup) or the former file put
  // back (kTidied). Cheap when there is no record (one look, no read). Never raises: what it
  // could not do is told in the result. Every save resolves a record first itself; this is for
  // the start, before the file is loaded.
  virtual InterruptedSave ResolveInterruptedSave(const std::string& path) = 0;

  // SaveReplacingFrom of bytes held whole.
  SaveResult SaveReplacing(const std::string& path, std::string_view bytes,
                           const SaveRequest& request = {}) {
    ViewSource source(bytes);
    return SaveReplacingFrom(path, source, request);
  }
};

class Shell {
 public:
  virtual ~Shell() = default;

  // A shell folder by CSIDL number (Windows: SHGetSpecialFolderLocation + SHGetPathFromIDListA,
  // the list freed; POSIX: CSIDL_SYSTEM gives "/etc"). Empty when the shell gives none.
  virtual std::string SpecialFolderPath(int csidl) = 0;

  // What follows the system folder in the hosts file's path: "\drivers\etc\hosts" on Windows,
  // "/hosts" on POSIX.
  virtual std::string HostsPathInSystemFolder() = 0;

  // Opens a web address in the default browser (Windows: ShellExecute "open", the owner window,
  // SW_SHOWNORMAL; POSIX: xdg-open started without a shell). The outcome is not examined.
  virtual void OpenUrl(const std::string& address, void* owner_window) = 0;
};

inline constexpr int kCsidlSystem = 0x25;

// The system calls of ReadWhole and SaveReplacing that a test can make fail.
enum class FileStep {
  kOpenForRead,      // opening the file for reading
  kRead,             // one read of at most kFileChunk bytes
  kOpenForWrite,     // opening the existing file for writing (the rights check, a write in place)
  kCreateTemporary,  // creating the temporary file beside it
  kWrite,            // one write of at most kFileChunk bytes
  kLabel,            // giving a new file the labels of the one it stands for (POSIX: ACLs and
                     // extended attributes)
  kFlush,            // flushing a written file to the disk
  kClose,            // closing the written temporary file (the handle is closed all the same)
  kBackup,           // giving the file a second name, the run's backup
  kReplace,          // putting the temporary in the file's place; on Windows a refusal with
                     // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 first moves the file to the backup
                     // name, as ReplaceFileW leaves it when it fails so
  kFlushFolder,      // flushing the folder's entries after a rename (POSIX)
  kPutBack,          // putting the former file back in its place after a replacement that
                     // failed having moved it to the backup name (Windows)
};

// Files are read and written in pieces of this size, so that a failure can come part-way.
inline constexpr std::size_t kFileChunk = 1 << 20;

// Another program (a virus scanner, the search indexer, a backup tool) may hold the file open
// without sharing for a moment. Windows then refuses an open, a create or the replacement with a
// sharing or lock violation; the file layer tries again after waits that grow from the first to
// the longest, for this long in all, before it gives up with the error it got.
inline constexpr unsigned kShareRetryFirstWaitMs = 10;
inline constexpr unsigned kShareRetryLongestWaitMs = 250;
inline constexpr unsigned kShareRetryTotalMs = 2000;

// Asked before each of those calls. A non-zero system error code (errno on POSIX, a Win32 code
// on Windows) makes the call fail with that code as though the system had refused it.
class FaultHook {
 public:
  virtual ~FaultHook() = default;
  virtual unsigned long Before(FileStep step) = 0;
  // Takes the place of the wait before trying a refused step again, so that a test need not
  // spend the time.
  virtual void Wait(unsigned milliseconds) = 0;
};

// Sets `code` as the calling thread's last system error: errno on POSIX, SetLastError on Windows.
void SetSystemError(unsigned long code);

// True when `faults` (none: nothing is refused) makes `step` fail; the system's last error is
// then its code, as though the system had refused the call.
inline bool Refused(FaultHook* faults, FileStep step) {
  const unsigned long code = faults == nullptr ? 0 : faults->Before(step);
  if (code != 0) SetSystemError(code);
  return code != 0;
}

// The system's ANSI code page: GetACP on Windows; on POSIX that of the locale's code set as it
// is at the call (936 under a GBK locale, else 65001: see posix/AnsiCodeset.h).
unsigned AnsiCodePage();

// Converts a UTF-8 text of the program's own to the ANSI code page and back (identity where
// that is UTF-8). Characters the code page lacks become '?'; on POSIX, a byte sequence that is
// not the code page's becomes U+FFFD in UTF-8.
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// The system's own description of an error code, with trailing spaces, control characters and
// full stops removed, at most 255 characters; UTF-8.
std::string SystemErrorText(unsigned long code);

// The machine's real file system and shell.
std::unique_ptr<FileSystem> MakeFileSystem();
// The same, asking `faults` (not owned, outlives the result) before each system call.
std::unique_ptr<FileSystem> MakeFileSystem(FaultHook* faults);
// The same, waiting before a step refused by another program's brief hold is tried again
// through `waiter` (not owned, outlives the result) rather than blocking the thread.
std::unique_ptr<FileSystem> MakeFileSystem(Waiter& waiter);
std::unique_ptr<Shell> MakeShell();

}  // namespace lindavar::platform
