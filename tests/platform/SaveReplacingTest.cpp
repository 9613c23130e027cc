// Saving over the hosts file with real files: exact bytes, kept rights, and the refusals that
// must leave the file as it was with nothing left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PosixScopes.h"
#include "WidePath.h"
#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::TempDir;
using support::WriteFileBytes;
using Names = std::vector<std::string>;

const std::string kFormer = "# former\r\n127.0.0.1 localhost\r\n";
const std::string kNew = "127.0.0.1 localhost\r\n127.0.0.1 blocked.example\r\n";

std::string CreateErrorText(const std::string& path, unsigned long code) {
  return "Cannot create file \"" + path + "\". " + SystemErrorText(code);
}

class SaveReplacingTest : public ::testing::Test {
 protected:
  std::string Hosts() const { return dir_.File("hosts"); }

  TempDir dir_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem();
};

TEST_F(SaveReplacingTest, CreatesAMissingFile) {
  files_->SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat(Hosts().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
#endif
}

TEST_F(SaveReplacingTest, ReplacesTheBytesExactly) {
  struct Case {
    const char* what;
    std::string former;
    std::string bytes;
  };
  std::string binary;
  for (int b = 1; b < 256; ++b) binary.push_back(static_cast<char>(b));
  const Case cases[] = {
      {"longer", kFormer, kFormer + kNew},
      {"shorter", kFormer + kNew, kNew},
      {"to nothing", kFormer, ""},
      {"from nothing", "", kNew},
      {"every byte", kFormer, binary},
      {"several pieces", kFormer, std::string(2 * kFileChunk + 7, 'h') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Hosts(), c.former);
    files_->SaveReplacing(Hosts(), c.bytes);
    EXPECT_TRUE(ReadFileBytes(Hosts()) == c.bytes);
    EXPECT_EQ(dir_.Names(), Names{"hosts"});
  }
}

TEST_F(SaveReplacingTest, ManySavesLeaveNothingBehind) {
  for (int i = 0; i < 30; ++i) {
    files_->SaveReplacing(Hosts(), i % 2 ? kNew : kFormer + std::to_string(i));
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

TEST_F(SaveReplacingTest, MillionLines) {
  std::string bytes;
  bytes.reserve(32 << 20);
  for (int i = 0; i < 1000000; ++i) bytes += "127.0.0.1 host" + std::to_string(i) + ".example\r\n";
  WriteFileBytes(Hosts(), kFormer);
  files_->SaveReplacing(Hosts(), bytes);
  ReadResult back = files_->ReadWhole(Hosts());
  EXPECT_EQ(back.status, ReadStatus::kOk);
  EXPECT_EQ(back.bytes.size(), bytes.size());
  EXPECT_TRUE(back.bytes == bytes);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

// Paths are in the ANSI code page. In GBK the second byte of a character can be 0x5C, the
// byte of '\\', which must not be taken for a separator.
TEST_F(SaveReplacingTest, PathsInTheAnsiCodePage) {
#ifdef _WIN32
  if (AnsiCodePage() != 936) GTEST_SKIP() << "the names below are GBK";
#endif
  const std::string folder = "\xD6\xD0\xCE\xC4";  // "中文"
  const std::string name = "h\x81\x5C";           // ends in a character whose second byte is 0x5C
  support::MakeDirectory(dir_.File(folder));
  const std::string path = dir_.File(folder + "/" + name);
  files_->SaveReplacing(path, kFormer);
  files_->SaveReplacing(path, kNew);
  EXPECT_EQ(files_->ReadWhole(path).bytes.view(), kNew);
  EXPECT_EQ(dir_.Names(), Names{folder});
  EXPECT_EQ(dir_.Names(folder), Names{name});
}

TEST_F(SaveReplacingTest, MissingFolderIsACreateError) {
  const std::string path = dir_.File("etc/hosts");
  try {
    files_->SaveReplacing(path, kNew);
    ADD_FAILURE() << "saved into a folder that does not exist";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), CreateErrorText(path, support::PathNotFoundCode()));
  }
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_F(SaveReplacingTest, DirectoryIsACreateError) {
  support::MakeDirectory(Hosts());
  WriteFileBytes(dir_.File("hosts/inside"), kFormer);
  try {
    files_->SaveReplacing(Hosts(), kNew);
    ADD_FAILURE() << "saved over a directory";
  } catch (const EFCreateError& error) {
    const std::string prefix = "Cannot create file \"" + Hosts() + "\". ";
    EXPECT_EQ(error.Message().substr(0, prefix.size()), prefix);
    EXPECT_GT(error.Message().size(), prefix.size()) << "no reason given";
  }
  EXPECT_TRUE(support::IsDirectory(Hosts()));
  EXPECT_EQ(ReadFileBytes(dir_.File("hosts/inside")), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
  EXPECT_EQ(dir_.Names("hosts"), Names{"inside"});
}

#ifndef _WIN32

TEST_F(SaveReplacingTest, KeepsModeAndOwner) {
  WriteFileBytes(Hosts(), kFormer);
  ASSERT_EQ(::chmod(Hosts().c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(Hosts().c_str(), 1234, 4321), 0);
  }
  files_->SaveReplacing(Hosts(), kNew);
  struct stat info {};
  ASSERT_EQ(::stat(Hosts().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 4321u);
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
}

// A save lets go of every file it opened, the replaced one and the new one alike, by the time it
// returns; a former file with a second name keeps its bytes there.
TEST_F(SaveReplacingTest, EveryReplacedFileIsLetGo) {
  auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  const auto before = open_descriptors();
  const std::string big(3 * kFileChunk, 'x');
  for (int i = 0; i < 20; ++i) {
    files_->SaveReplacing(Hosts(), i % 2 ? kNew : big);
    EXPECT_EQ(open_descriptors(), before) << "after save " << i;
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
  ASSERT_EQ(::link(Hosts().c_str(), dir_.File("second").c_str()), 0);
  files_->SaveReplacing(Hosts(), kFormer);
  EXPECT_EQ(ReadFileBytes(dir_.File("second")), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(SaveReplacingTest, ReplacesTheFileALinkPointsTo) {
  WriteFileBytes(dir_.File("real"), kFormer);
  ASSERT_EQ(::symlink("real", Hosts().c_str()), 0);
  files_->SaveReplacing(Hosts(), kNew);
  struct stat info {};
  ASSERT_EQ(::lstat(Hosts().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(ReadFileBytes(dir_.File("real")), kNew);
  EXPECT_EQ(dir_.Names(), (Names{"hosts", "real"}));
}

// Without the rights to the folder (the common case: no administrator rights) or to the file
// itself. Root passes every check, so these run as "nobody" when the tests run as root.
TEST_F(SaveReplacingTest, NoRightsIsACreateErrorAndChangesNothing) {
  struct Case {
    const char* what;
    mode_t folder_mode;
    mode_t file_mode;
  };
  const Case cases[] = {
      {"folder not writable", 0555, 0666},
      {"file not writable", 0777, 0644},
  };
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_.File("etc" + std::to_string(round++));
    const std::string path = folder + "/hosts";
    support::MakeDirectory(folder);
    WriteFileBytes(path, kFormer);
    ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    {
      Unprivileged nobody;
      ASSERT_TRUE(nobody.ok());
      try {
        files_->SaveReplacing(path, kNew);
        ADD_FAILURE() << "saved without the rights";
      } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), CreateErrorText(path, EACCES));
      }
    }
    EXPECT_EQ(ReadFileBytes(path), kFormer);
    EXPECT_EQ(dir_.Names(folder.substr(dir_.path().size() + 1)), Names{"hosts"});
  }
}

// The bytes of a save as a source gives them, piece by piece, each copied to the file system's
// buffer; `ends_at` < size: a source that ends before its size.
class SlicedSource final : public SaveSource {
 public:
  SlicedSource(std::string bytes, std::size_t ends_at)
      : bytes_(std::move(bytes)), ends_at_(ends_at) {}
  std::size_t size() const override { return bytes_.size(); }
  std::string_view Piece(std::size_t offset, char* to, std::size_t room) override {
    if (offset >= ends_at_) return {};
    const std::size_t n = std::min(room, ends_at_ - offset);
    std::copy_n(bytes_.data() + offset, n, to);
    return {to, n};
  }

 private:
  std::string bytes_;
  std::size_t ends_at_;
};

TEST_F(SaveReplacingTest, WritesASourceOfManyPiecesExactly) {
  WriteFileBytes(Hosts(), kFormer);
  std::string bytes;
  while (bytes.size() < 2 * kFileChunk + kFileChunk / 2) bytes += kNew;
  SlicedSource source(bytes, bytes.size());
  files_->SaveReplacingFrom(Hosts(), source, {});
  EXPECT_EQ(ReadFileBytes(Hosts()), bytes);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

// A source that gives out before its size would leave a cut file: the save fails instead.
TEST_F(SaveReplacingTest, ASourceThatEndsEarlyKeepsTheFormerBytes) {
  WriteFileBytes(Hosts(), kFormer);
  const std::string bytes(2 * kFileChunk, 'w');
  SlicedSource source(bytes, kFileChunk + 10);
  EXPECT_THROW(files_->SaveReplacingFrom(Hosts(), source, {}), EWriteError);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

// A real write failure part-way: past the file size limit the system refuses the write, as it
// does on a full disk.
TEST_F(SaveReplacingTest, WriteFailurePartWayKeepsTheFormerBytes) {
  WriteFileBytes(Hosts(), kFormer);
  {
    FileSizeLimit limit(kFileChunk + 100);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(files_->SaveReplacing(Hosts(), std::string(3 * kFileChunk, 'w')), EWriteError);
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

// A container's /etc/hosts is a file mounted over another: no rename can replace it, so it is
// written where it is.
TEST_F(SaveReplacingTest, MountedFileIsWrittenInPlace) {
  WriteFileBytes(dir_.File("mounted"), kFormer);
  WriteFileBytes(Hosts(), "covered\r\n");
  BindMount mount(dir_.File("mounted"), Hosts());
  if (!mount.ok()) GTEST_SKIP() << "no right to mount here: " << SystemErrorText(errno);

  files_->SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(ReadFileBytes(dir_.File("mounted")), kNew);
  EXPECT_EQ(dir_.Names(), (Names{"hosts", "mounted"}));

  // The write in place cannot be atomic, but a failed one puts the former bytes back.
  {
    FileSizeLimit limit(kFileChunk + 100);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(files_->SaveReplacing(Hosts(), std::string(3 * kFileChunk, 'w')), EWriteError);
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(dir_.Names(), (Names{"hosts", "mounted"}));
}

#else  // _WIN32

TEST_F(SaveReplacingTest, ReadOnlyFileIsRefusedUntilItsMarksAreCleared) {
  WriteFileBytes(Hosts(), kFormer);
  const std::wstring wide = WidePath(Hosts());
  ASSERT_TRUE(SetFileAttributesW(
      wide.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  try {
    files_->SaveReplacing(Hosts(), kNew);
    ADD_FAILURE() << "wrote over a read-only file";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), CreateErrorText(Hosts(), support::AccessDeniedCode()));
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});

  files_->SetArchiveAttribute(Hosts());
  files_->SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(GetFileAttributesW(wide.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

// While Save has the file, no other program may open it; so another program holding it open
// makes the save fail as a create error.
TEST_F(SaveReplacingTest, FileHeldOpenByAnotherIsACreateError) {
  WriteFileBytes(Hosts(), kFormer);
  HANDLE other = CreateFileW(WidePath(Hosts()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  try {
    files_->SaveReplacing(Hosts(), kNew);
    ADD_FAILURE() << "wrote over a file another program holds";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), CreateErrorText(Hosts(), ERROR_SHARING_VIOLATION));
  }
  CloseHandle(other);
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(dir_.Names(), Names{"hosts"});
}

#endif  // _WIN32

#ifdef _WIN32
// The backup ReplaceFileW leaves of the former file is deleted before the save returns: nothing
// of a save is left beside the file.
TEST_F(SaveReplacingTest, NoBackupOutlivesTheSave) {
  WriteFileBytes(Hosts(), kFormer);
  for (int save = 0; save < 3; ++save) {
    files_->SaveReplacing(Hosts(), kNew + std::to_string(save));
    EXPECT_EQ(dir_.Names(), Names{"hosts"}) << "after save " << save;
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew + "2");
}
#endif

}  // namespace
}  // namespace lindavar::platform
