// The names of the files a save keeps beside the hosts file: the backups of each run's first
// state (the newest kBackupsKept of them kept), the copies that guard a write in place, and the
// temporary files, which a save that died may have left behind.
#pragma once

#include <ctime>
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

// Every temporary file name of a save of `file_name` starts "." + file_name + kTemporaryMark.
inline constexpr std::string_view kTemporaryMark = ".lindavar-";
std::string TemporaryPrefix(std::string_view file_name);

}  // namespace lindavar::platform
