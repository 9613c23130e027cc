// Real faults on real files, through the form as the user meets them: the file's marks, another
// program holding the file open without sharing (for a moment, for good, during the start), a
// full disk, and a file another program rewrites while it is read. No byte of the hosts file is
// lost in any of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FormDriver.h"
#include "platform/Platform.h"
#include "support/OtherProgram.h"
#include "support/SystemErrors.h"
#include "vcl/SysUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include "platform/PosixScopes.h"
#endif

namespace lindavar::apptest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string kFormer = "# hosts\r\n127.0.0.1 localhost\r\n";

class RealFaultTest : public FormTest {
 protected:
  void Add(const std::string& text) {
    Type(form().hostsData, text);
    Press(form().ButtonSeQingWangZhiTianJia);
  }
};

// The read-only, hidden and system marks are cleared and the file saved, with the archive mark
// alone afterwards. (A POSIX file has no marks: a file of mode 0444 is saved as the system's
// rights allow, keeping its mode.)
TEST_F(RealFaultTest, AMarkedFileIsSavedAndItsMarksCleared) {
  StartWithFile(kFormer);
#ifdef _WIN32
  ASSERT_TRUE(support::SetAttributes(hosts_path_, support::kAttributeReadOnly |
                                                      support::kAttributeHidden |
                                                      support::kAttributeSystem));
#else
  ASSERT_EQ(::chmod(hosts_path_.c_str(), 0444), 0);
  if (::geteuid() != 0) GTEST_SKIP() << "only root may write a file of mode 0444";
#endif
  Add("127.0.0.1 a.com");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kFormer + "127.0.0.1 a.com\r\n");
  EXPECT_EQ(Panel(), CountText(3));
  EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts", StartsWith("hosts.lindavar-backup-")));
#ifdef _WIN32
  EXPECT_EQ(support::Attributes(hosts_path_), support::kAttributeArchive);
#else
  struct stat info {};
  ASSERT_EQ(::stat(hosts_path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
#endif
}

#ifdef _WIN32

std::string CannotCreate(const std::string& path, unsigned long code) {
  return ErrorBoxText("Cannot create file \"" + platform::AnsiToUtf8(path) + "\". " +
                      platform::SystemErrorText(code));
}

unsigned WaitedMs(const support::ScriptedFileSystem& files) {
  return std::accumulate(files.waits().begin(), files.waits().end(), 0u);
}

// A virus scanner holds the file for 300 ms just as the user presses Add: saved after the wait.
TEST_F(RealFaultTest, AFileHeldForAMomentIsSavedAfterTheWait) {
  StartWithFile(kFormer);
  files_.WaitForReal(true);
  support::FileHolder other(hosts_path_);
  ASSERT_TRUE(other.held());
  other.ReleaseAfter(300);
  Add("127.0.0.1 a.com");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kFormer + "127.0.0.1 a.com\r\n");
  EXPECT_EQ(Panel(), CountText(3));
  EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts", StartsWith("hosts.lindavar-backup-")));
  EXPECT_GT(WaitedMs(files_), 0u);
  EXPECT_LT(WaitedMs(files_), platform::kShareRetryTotalMs);
}

// Held for good: the create error after the waits, the file untouched; once the other program
// lets go, the next Add writes the whole list.
TEST_F(RealFaultTest, AFileHeldForGoodGivesTheErrorAndALaterAddSaves) {
  StartWithFile(kFormer);
  files_.WaitForReal(true);
  support::FileHolder other(hosts_path_);
  ASSERT_TRUE(other.held());
  Add("127.0.0.1 a.com");
  EXPECT_THAT(Boxes(), ElementsAre(Error(CannotCreate(hosts_path_, ERROR_SHARING_VIOLATION))));
  EXPECT_EQ(WaitedMs(files_), platform::kShareRetryTotalMs);
  other.Release();
  EXPECT_EQ(FileBytes(), kFormer);
  EXPECT_THAT(HostsFolderNames(), ElementsAre("hosts"));
  EXPECT_EQ(Panel(), LoadText(2));

  Add("127.0.0.1 b.com");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kFormer + "127.0.0.1 a.com\r\n127.0.0.1 b.com\r\n");
  EXPECT_EQ(Panel(), CountText(4));
}

// Held for a moment while the program starts: read after the wait, so the list is whole and
// saves go on as ever.
TEST_F(RealFaultTest, AFileHeldDuringTheStartIsReadAfterTheWait) {
  support::WriteFileBytes(hosts_path_, kFormer);
  files_.WaitForReal(true);
  support::FileHolder other(hosts_path_);
  ASSERT_TRUE(other.held());
  other.ReleaseAfter(300);
  Start();
  EXPECT_THAT(Entries(), ElementsAre("# hosts", "127.0.0.1 localhost"));
  EXPECT_EQ(Panel(), LoadText(2));
  EXPECT_GT(WaitedMs(files_), 0u);
  other.Release();
  Add("127.0.0.1 a.com");
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(FileBytes(), kFormer + "127.0.0.1 a.com\r\n");
}

#endif  // _WIN32

// A full disk: the write error, the file's former bytes and no temporary left; after the user
// deletes entries the smaller file fits and is saved. Natively on a small tmpfs of the test's
// own; under wine on the one named by LINDAVAR_SMALL_DISK (an empty tmpfs of 1 MiB that the CI
// script mounts, as a Windows program cannot).
TEST_F(RealFaultTest, AFullDiskKeepsTheFormerBytesAndASmallerListSaves) {
  std::string disk;
#ifdef _WIN32
  const char* unix_disk = std::getenv("LINDAVAR_SMALL_DISK");
  if (unix_disk == nullptr || *unix_disk == '\0') GTEST_SKIP() << "LINDAVAR_SMALL_DISK not set";
  disk = std::string("Z:") + unix_disk;
  for (char& c : disk) c = c == '/' ? '\\' : c;
  // A folder of this run's own: the 32-bit and 64-bit test programs share the one disk.
  disk += "\\run" + std::to_string(GetCurrentProcessId());
  support::MakeDirectory(disk);
#else
  disk = tmp_.File("disk");
  support::MakeDirectory(disk);
  platform::TmpfsMount mount(disk, 1 << 20);
  if (!mount.ok()) GTEST_SKIP() << "no right to mount a tmpfs here";
#endif
  shell_.set_system_folder(disk);
  const std::string suffix = shell_.HostsPathInSystemFolder();
  for (std::size_t at = suffix.find(support::kPathSeparator, 1); at != std::string::npos;
       at = suffix.find(support::kPathSeparator, at + 1)) {
    support::MakeDirectory(disk + suffix.substr(0, at));
  }
  hosts_path_ = disk + suffix;
  hosts_folder_ = hosts_path_.substr(0, hosts_path_.rfind(support::kPathSeparator));
  // The disk is shared by the 32-bit and 64-bit runs under wine, so everything this run left on
  // it (the hosts file, the run's backup) goes, also when a check fails.
  struct EmptyFolderAtEnd {
    ~EmptyFolderAtEnd() {
      for (const std::string& name : support::NamesIn(folder)) {
        std::remove((folder + support::kPathSeparator + name).c_str());
      }
#ifdef _WIN32
      for (std::string at = folder; at.size() >= disk.size(); at = at.substr(0, at.rfind('\\'))) {
        RemoveDirectoryA(at.c_str());
      }
#endif
    }
    const std::string& folder;
    const std::string& disk;
  } empty_at_end{hosts_folder_, disk};
  // 640 KiB: its temporary copy cannot fit beside it in 1 MiB.
  std::string former;
  for (int i = 0; former.size() < 640 * 1024; ++i) {
    former += "0.0.0.0 host" + std::to_string(i) + ".example\r\n";
  }
  support::WriteFileBytes(hosts_path_, former);
  Start();
  const std::size_t lines = Entries().size();

  Add("127.0.0.1 a.com");
  EXPECT_THAT(Boxes(), ElementsAre(Error("Stream write error.")));
  EXPECT_TRUE(FileBytes() == former);
  EXPECT_EQ(Panel(), LoadText(static_cast<int>(lines)));

  // Select all but the first ten entries and the new one, and delete them.
  std::vector<std::size_t> rows;
  for (std::size_t i = 10; i < lines; ++i) rows.push_back(i);
  ClickRow(form().ListBoxhosts, 10);
  ClickRow(form().ListBoxhosts, lines - 1, /*shift=*/true);
  Press(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(Boxes(), IsEmpty());
  std::string kept;
  for (std::size_t i = 0, at = 0; i < 10; ++i) {
    const std::size_t end = former.find("\r\n", at) + 2;
    kept += former.substr(at, end - at);
    at = end;
  }
  EXPECT_TRUE(FileBytes() == kept + "127.0.0.1 a.com\r\n");
  EXPECT_EQ(Panel(), CountText(11));
  // Nothing of ours is left on the disk but the hosts file and the run's backup, of the file as
  // it was found.
  const std::vector<std::string> names = support::NamesIn(hosts_folder_);
  ASSERT_THAT(names, ElementsAre("hosts", StartsWith("hosts.lindavar-backup-")));
  EXPECT_TRUE(support::ReadFileBytes(hosts_folder_ + support::kPathSeparator + names[1]) == former);
}

}  // namespace
}  // namespace lindavar::apptest
