// The kept files' names, from the local time, and the backups past the newest few.
#include "platform/KeptFiles.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lindavar::platform {

namespace {

// Shared by InfixOf, which builds backup names, and IsBackupName, which recognises them, so the
// two can't drift apart.
constexpr std::string_view kBackupInfix = ".lindavar-backup-";
constexpr std::size_t kStampSize = 15;  // YYYYMMDD-HHMMSS

// kNew leaves the switch by break and takes the last return, so the function returns a value on
// every path.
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

// Checks the shape only: in "20240131-235959" index 8 is the dash and the other 14 characters are
// digits. A month of 99 would pass.
bool IsStamp(std::string_view text) {
  if (text.size() != kStampSize) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (i == 8 ? text[i] != '-' : !digit) return false;
  }
  return true;
}

// ParseSaveRecord compares this line whole, so a record written with any other first line is
// refused.
constexpr std::string_view kRecordFirstLine = "lindavar save record 1";

// The next line of `text` from `at` on, without its line feed; nothing when no line feed ends it.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& at) {
  // A last line without its line feed counts as no line, so a record cut short is refused; `at`
  // then stays where it was.
  const std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(at, end - at);
  at = end + 1;
  return line;
}

// "LABEL SIZE HASH NAME", the numbers plain decimals.
std::optional<SaveRecord::Side> ParseSide(std::string_view line, std::string_view label) {
  // When the line is the label alone, substr starts at its end and gives an empty view, not an
  // exception, and the comparison fails.
  if (!line.starts_with(label) || line.substr(label.size(), 1) != " ") return std::nullopt;
  line.remove_prefix(label.size() + 1);
  SaveRecord::Side side;
  for (std::uint64_t* number : {&side.size, &side.hash}) {
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), *number);
    // A number too big for 64 bits sets `error`. Reading *end stays in bounds even when the digits
    // run to the end of the line, because NextLine found a line feed there.
    if (error != std::errc() || end == line.data() || *end != ' ' || line[0] == '+') {
      return std::nullopt;
    }
    line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  }
  // What is left is the name, spaces included. Refusing both separators on every system keeps it a
  // name within the file's own folder.
  if (line.empty() || line == "." || line == ".." || line.find('/') != std::string_view::npos ||
      line.find('\\') != std::string_view::npos || line.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  side.copy = std::string(line);
  return side;
}

// The local time of `when` in the system's time zone. On Windows the system is asked, not the C
// library, whose localtime_s reads a TZ variable it cannot parse (wine's "Asia/Shanghai") as UTC.
std::tm LocalTime(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  constexpr ULONGLONG kTicksPerSecond = 10'000'000;
  constexpr ULONGLONG kSecondsFrom1601To1970 = 11'644'473'600;
  ULARGE_INTEGER ticks;
  // FILETIME counts 100-nanosecond ticks from 1601, so a `when` of 0 becomes 116444736000000000.
  ticks.QuadPart = (static_cast<ULONGLONG>(when) + kSecondsFrom1601To1970) * kTicksPerSecond;
  const FILETIME utc_file{ticks.LowPart, ticks.HighPart};
  SYSTEMTIME utc;
  SYSTEMTIME shown;
  if (!FileTimeToSystemTime(&utc_file, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &shown)) {
    localtime_s(&local, &when);
    return local;
  }
  // SYSTEMTIME has the full year and months from 1, tm has years from 1900 and months from 0: 2024
  // is stored as 124, and KeptCopyName adds the 1900 back.
  local.tm_year = shown.wYear - 1900;
  local.tm_mon = shown.wMonth - 1;
  local.tm_mday = shown.wDay;
  local.tm_hour = shown.wHour;
  local.tm_min = shown.wMinute;
  local.tm_sec = shown.wSecond;
#else
  localtime_r(&when, &local);
#endif
  return local;
}

}  // namespace

bool IsBackupName(std::string_view name, std::string_view file_name) {
  // The size is compared first, so the substr calls below can't start past the end and nothing may
  // follow the stamp. For "hosts" it is 5 + 17 + 15 = 37.
  return name.size() == file_name.size() + kBackupInfix.size() + kStampSize &&
         name.starts_with(file_name) && name.substr(file_name.size()).starts_with(kBackupInfix) &&
         IsStamp(name.substr(file_name.size() + kBackupInfix.size()));
}

std::string SaveRecordName(std::string_view file_name) {
  std::string name(file_name);
  name += ".lindavar-saving";
  return name;
}

std::string SaveRecordText(const SaveRecord& record) {
  std::string text(kRecordFirstLine);
  text += '\n';
  // The order and labels here must match the loop in ParseSaveRecord, which reads the sides in
  // sequence.
  for (const auto& [label, side] :
       {std::pair{"former", &record.former}, std::pair{"written", &record.written}}) {
    text += label;
    text += ' ' + std::to_string(side->size) + ' ' + std::to_string(side->hash) + ' ';
    text += side->copy;
    text += '\n';
  }
  return text;
}

std::optional<SaveRecord> ParseSaveRecord(std::string_view text) {
  std::size_t at = 0;
  const auto first = NextLine(text, at);
  if (!first || *first != kRecordFirstLine) return std::nullopt;
  SaveRecord record;
  // The pairs hold pointers into `record`, so each parsed side lands in it directly.
  for (const auto& [label, side] :
       {std::pair{"former", &record.former}, std::pair{"written", &record.written}}) {
    const auto line = NextLine(text, at);
    auto parsed = line ? ParseSide(*line, label) : std::nullopt;
    if (!parsed) return std::nullopt;
    *side = std::move(*parsed);
  }
  // Anything after the second side's line makes the whole record invalid.
  if (at != text.size()) return std::nullopt;
  return record;
}

std::string KeptCopyName(std::string_view file_name, KeptCopy kind, std::time_t when) {
  const std::tm local = LocalTime(when);
  char stamp[32];
  // Zero padding gives each field a fixed width, which lets BackupsBeyond sort names as text and
  // gives IsStamp its 15 characters.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(file_name) + std::string(InfixOf(kind)) + stamp;
}

std::vector<std::string> BackupsBeyond(std::vector<std::string> names, std::string_view file_name,
                                       std::size_t keep) {
  // Drops old and new copies, records and unrelated files first, so they neither count towards
  // `keep` nor get returned.
  std::erase_if(names,
                [file_name](const std::string& name) { return !IsBackupName(name, file_name); });
  std::sort(names.begin(), names.end());
  // The newest sort last, so shortening the list takes them off: of 7 backups with `keep` 5 the 2
  // oldest remain, and of 3 none.
  names.resize(names.size() > keep ? names.size() - keep : 0);
  return names;
}

std::string TemporaryPrefix(std::string_view file_name) {
  // Appended piece by piece: GCC 12 at -O3 misreads "." + std::string&& as an overlapping copy.
  std::string prefix = ".";
  // For "hosts" the result is ".hosts.lindavar-"; the leading dot sets it apart from the kept
  // copies, whose names start with "hosts" itself.
  prefix += file_name;
  prefix += kTemporaryMark;
  return prefix;
}

}  // namespace lindavar::platform
