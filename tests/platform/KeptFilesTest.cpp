// The files a save keeps or leaves beside the hosts file: the kept copies' names, the backups
// past the newest few, and the temporary files of saves that died, which the next save removes
// once they are old enough.
#include "platform/KeptFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lindavar::platform {
namespace {

using Names = std::vector<std::string>;

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(KeptFilesTest, AKeptCopyIsNamedByItsKindAndTheLocalTime) {
  const std::time_t when = LocalTime(2024, 3, 9, 7, 5, 4);
  EXPECT_EQ(KeptCopyName("hosts", KeptCopy::kBackup, when),
            "hosts.lindavar-backup-20240309-070504");
  EXPECT_EQ(KeptCopyName("hosts", KeptCopy::kOld, when), "hosts.lindavar-old-20240309-070504");
  EXPECT_EQ(KeptCopyName("hosts", KeptCopy::kNew, when + 60), "hosts.lindavar-new-20240309-070604");
  EXPECT_EQ(TemporaryPrefix("hosts"), ".hosts.lindavar-");
}

#ifdef _WIN32
// The stamp is the time the system's clock shows, whatever the C library makes of TZ (ctest runs
// this once more with TZ=Asia/Shanghai, which wine's C library misreads as UTC).
TEST(KeptFilesTest, AStampIsTheTimeTheSystemShows) {
  std::string stamp;
  std::string shown;
  for (int attempt = 0; attempt < 3 && (shown.empty() || stamp != shown); ++attempt) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    stamp = KeptCopyName("hosts", KeptCopy::kBackup, std::time(nullptr));
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    shown = "hosts.lindavar-backup-" + std::string(text);  // unless the second changed between
  }
  EXPECT_EQ(stamp, shown);
}
#endif

TEST(KeptFilesTest, TheBackupsBeyondTheNewestAreTheOldestOfThatFileAlone) {
  const Names names = {
      "hosts.lindavar-backup-20240102-000000",     "hosts.lindavar-backup-20231231-235959",
      "hosts.lindavar-backup-20240101-120000",     "hosts",
      "hosts.lindavar-new-20200101-000000",        "other.lindavar-backup-20000101-000000",
      "hosts.lindavar-backup-2024010-000000",      "hosts.lindavar-backup-20240101-00000x",
      "hosts.lindavar-backup-20240101-000000.bak", ".hosts.lindavar-backup-20000101-000000",
  };
  EXPECT_EQ(BackupsBeyond(names, "hosts", 1), (Names{"hosts.lindavar-backup-20231231-235959",
                                                     "hosts.lindavar-backup-20240101-120000"}));
  EXPECT_EQ(BackupsBeyond(names, "hosts", 3), Names{});
  EXPECT_EQ(BackupsBeyond(names, "other", 0), Names{"other.lindavar-backup-20000101-000000"});
}

// The record of a save written in place reads back as it was written, and only such a text is
// taken for one: a record cut short, with a number that is not plain, or naming a copy outside
// the folder, tells nothing.
TEST(KeptFilesTest, ASaveRecordReadsBackAndNothingElseIsTakenForOne) {
  const SaveRecord record{{2097176, 18446744073709551615ULL, "hosts.lindavar-old-20240301-101010"},
                          {0, 7, "hosts.lindavar-backup-20240301-101010"}};
  const std::string text = SaveRecordText(record);
  EXPECT_EQ(text,
            "lindavar save record 1\n"
            "former 2097176 18446744073709551615 hosts.lindavar-old-20240301-101010\n"
            "written 0 7 hosts.lindavar-backup-20240301-101010\n");
  EXPECT_EQ(ParseSaveRecord(text), record);
  EXPECT_EQ(SaveRecordName("hosts"), "hosts.lindavar-saving");
  const std::string first = "lindavar save record 1\nformer 1 2 a\n";
  for (const std::string& bad : std::vector<std::string>{
           std::string(), text.substr(0, text.size() - 1), text + "\n",
           std::string("lindavar save record 2\nformer 1 2 a\nwritten 1 2 b\n"),
           first + "written 1 2 b/c\n", first + "written 1 2 ..\n", first + "written 1 2 \n",
           first + "written +1 2 b\n", first + "written 1 18446744073709551616 b\n",
           first + "written 1 b\n", first + "former 1 2 b\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseSaveRecord(bad).has_value());
  }
  EXPECT_TRUE(IsBackupName("hosts.lindavar-backup-20240301-101010", "hosts"));
  EXPECT_FALSE(IsBackupName("hosts.lindavar-old-20240301-101010", "hosts"));
  EXPECT_FALSE(IsBackupName("hosts.lindavar-backup-20240301-101010", "host"));
}

// A save removes its own kind's temporary files that are older than a save ever takes, and
// nothing else: not a fresh one (another instance may be saving), not another file's, not a
// kept copy, not a folder.
TEST(KeptFilesTest, ASaveRemovesOnlyItsOwnOldLeftovers) {
  namespace fs = std::filesystem;
  support::TempDir dir;
  const std::string hosts = dir.File("hosts");
  support::WriteFileBytes(hosts, "127.0.0.1 localhost\r\n");
  struct Leftover {
    const char* name;
    int minutes_old;
  };
  const Leftover leftovers[] = {
      {".hosts.lindavar-dead01", 11},
      {".hosts.lindavar-dead02.old", 60 * 24},
      {".hosts.lindavar-fresh1", 1},
      {".other.lindavar-dead03", 60},
      {"hosts.lindavar-old-20200101-000000", 60},
      {"hosts.lindavar-backup-20200101-000000", 60},
  };
  const auto now = fs::file_time_type::clock::now();
  for (const Leftover& leftover : leftovers) {
    const std::string path = dir.File(leftover.name);
    support::WriteFileBytes(path, "leftover");
    fs::last_write_time(fs::path(path), now - std::chrono::minutes(leftover.minutes_old));
  }
  support::MakeDirectory(dir.File(".hosts.lindavar-folder"));
  std::error_code refused;  // Windows sets no folder's time this way; a fresh one stays anyway
  fs::last_write_time(fs::path(dir.File(".hosts.lindavar-folder")), now - std::chrono::hours(1),
                      refused);

  MakeFileSystem()->SaveReplacing(hosts, "127.0.0.1 blocked.example\r\n");
  EXPECT_EQ(
      dir.Names(),
      (Names{".hosts.lindavar-folder", ".hosts.lindavar-fresh1", ".other.lindavar-dead03", "hosts",
             "hosts.lindavar-backup-20200101-000000", "hosts.lindavar-old-20200101-000000"}));
  EXPECT_EQ(support::ReadFileBytes(hosts), "127.0.0.1 blocked.example\r\n");
}

}  // namespace
}  // namespace lindavar::platform
