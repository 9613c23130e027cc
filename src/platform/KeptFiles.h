// The files a save keeps beside the hosts file and their names: the backups of each run's first
// state (the newest kBackupsKept of them kept), the copies and the record that guard a write in
// place, and the temporary files, which a save that died may have left behind.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar::platform {

inline constexpr std::size_t kBackupsKept = 5;

// A temporary file older than this was left by a process that died: a save of another running
// instance never takes this long.
inline constexpr std::time_t kLeftoverAgeSeconds = 10 * 60;

// What a kept file beside `file_name` holds: the state a run first found ("backup"), or, while
// the file is written in place, its bytes before ("old") and those being written ("new").
enum class KeptCopy { kBackup, kOld, kNew };

// `file_name` + ".lindavar-backup-YYYYMMDD-HHMMSS" (or -old-, -new-), for the local time `when`.
std::string KeptCopyName(std::string_view file_name, KeptCopy kind, std::time_t when);

// The names among `names` (of one folder) that are backups of `file_name` beyond the newest
// `keep`, oldest first. Their names sort as their times do.
std::vector<std::string> BackupsBeyond(std::vector<std::string> names, std::string_view file_name,
                                       std::size_t keep);

// Whether `name` is a backup of `file_name` (a name KeptCopyName gives for kBackup).
bool IsBackupName(std::string_view name, std::string_view file_name);

// While a save writes the file in place, a record beside it says what the file held before and
// what it is to hold, and where a whole copy of each lies, so that a later start or save can
// tell a file left torn from a whole one and finish the save. Its name is fixed, so that finding
// none costs one look.
std::string SaveRecordName(std::string_view file_name);

struct SaveRecord {
  struct Side {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;  // ContentHash of the bytes
    std::string copy;        // the name of the whole copy, in the file's folder
    bool operator==(const Side&) const = default;
  };
  Side former, written;
  bool operator==(const SaveRecord&) const = default;
};

// The record as its file holds it: a first line that says what it is, then one line for each
// side ("former"/"written", size, hash, copy's name), each ended by a line feed.
std::string SaveRecordText(const SaveRecord& record);
// The record a file's text holds; nothing unless it is exactly such a text and each copy's
// name is a plain name (no folder, not "." or "..").
std::optional<SaveRecord> ParseSaveRecord(std::string_view text);

// Every temporary file name of a save of `file_name` starts "." + file_name + kTemporaryMark.
inline constexpr std::string_view kTemporaryMark = ".lindavar-";
std::string TemporaryPrefix(std::string_view file_name);

}  // namespace lindavar::platform
