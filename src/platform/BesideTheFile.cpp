// The kept files' names, from the local time, and the backups past the newest few.
#include "platform/BesideTheFile.h"

#include <algorithm>
#include <cstdio>

namespace lindavar::platform {

namespace {

// Kept copies are named by adding an infix and a local-time stamp to the file's name, and old
// backups are picked out by checking names for that same form. KeptCopyName and BackupsBeyond must
// therefore agree on infix and stamp, or existing backups go unrecognised.
constexpr std::string_view kBackupInfix = ".lindavar-backup-";
constexpr std::size_t kStampSize = 15;  // YYYYMMDD-HHMMSS

std::string_view InfixOf(KeptCopy kind) {
  switch (kind) {
    case KeptCopy::kBackup:
      return kBackupInfix;
    case KeptCopy::kOld:
      return ".lindavar-old-";
    case KeptCopy::kNew:
      break;
  }
  return ".lindavar-new-";
}

// Checks shape only, not the calendar: 20249999-999999 passes.
bool IsStamp(std::string_view text) {
  if (text.size() != kStampSize) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (i == 8 ? text[i] != '-' : !digit) return false;
  }
  return true;
}

}  // namespace

std::string KeptCopyName(std::string_view file_name, KeptCopy kind, std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char stamp[32];
  // Zero padding makes byte order follow the stamped time, which the sort in BackupsBeyond relies
  // on.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(file_name) + std::string(InfixOf(kind)) + stamp;
}

std::vector<std::string> BackupsBeyond(std::vector<std::string> names, std::string_view file_name,
                                       std::size_t keep) {
  const std::string prefix = std::string(file_name) + std::string(kBackupInfix);
  // The prefix test comes first because substr throws when the name is shorter than the prefix.
  std::erase_if(names, [&prefix](const std::string& name) {
    return !name.starts_with(prefix) || !IsStamp(std::string_view(name).substr(prefix.size()));
  });
  std::sort(names.begin(), names.end());
  // Cuts the newest off the end: 7 names with keep 5 leave the 2 oldest. The comparison stops the
  // unsigned subtraction from wrapping.
  names.resize(names.size() > keep ? names.size() - keep : 0);
  return names;
}

std::string TemporaryPrefix(std::string_view file_name) {
  // Appended piece by piece: GCC 12 at -O3 misreads "." + std::string&& as an overlapping copy.
  std::string prefix = ".";
  prefix += file_name;
  prefix += kTemporaryMark;
  return prefix;
}

}  // namespace lindavar::platform
