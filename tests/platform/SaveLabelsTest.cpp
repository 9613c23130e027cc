// The labels of the hosts file across a save, on real files: on POSIX its ACLs and extended
// attributes (security.selinux among them), on a file system of the test's own that keeps them
// all; on Windows its security descriptor, as far as wine keeps one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "LabelsPosix.h"
#include "PosixScopes.h"
#include "core/Exceptions.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <sddl.h>

#include <vector>

#include "WidePath.h"
#else
#include <errno.h>
#include <sys/stat.h>
#endif

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::WriteFileBytes;
using Names = std::vector<std::string>;

const std::string kFormer = "# former\r\n127.0.0.1 localhost\r\n";
const std::string kNew = "127.0.0.1 localhost\r\n127.0.0.1 blocked.example\r\n";

#ifndef _WIN32

struct stat StatusOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

// A tmpfs of the test's own, in a private mount table: it keeps ACLs and every namespace of
// extended attributes, whatever the machine's /tmp is.
class SaveLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::MakeDirectory(Folder());
    mount_ = std::make_unique<TmpfsMount>(Folder(), 16 << 20);
    if (!mount_->ok()) GTEST_SKIP() << "no right to mount here: " << SystemErrorText(errno);
  }
  std::string Folder() const { return dir_.File("etc"); }
  std::string Hosts() const { return Folder() + "/hosts"; }

  support::TempDir dir_;
  std::unique_ptr<TmpfsMount> mount_;
};

// The labels a hosts file may carry: an ACL whose mask is wider than the owning group's own
// permissions (a replacement that took only the mode would make the group's rw-), an SELinux
// context, and attributes of the user and trusted namespaces.
void Label(const std::string& path) {
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(SetLabel(path, "system.posix_acl_access",
                       AclBytes({{kAclOwner, 6},
                                 {kAclUser, 6, 1234},
                                 {kAclOwningGroup, 4},
                                 {kAclMask, 6},
                                 {kAclOthers, 4}})));
  ASSERT_TRUE(SetLabel(path, "security.selinux", "system_u:object_r:net_conf_t:s0"));
  ASSERT_TRUE(SetLabel(path, "user.origin", "blocklist"));
  ASSERT_TRUE(SetLabel(path, "trusted.mark", std::string("\0\1\2", 3)));
}

TEST_F(SaveLabelsTest, TheReplacementCarriesTheFilesAclAndExtendedAttributes) {
  WriteFileBytes(Hosts(), kFormer);
  Label(Hosts());
  const auto labels = LabelsOf(Hosts());
  ASSERT_EQ(labels.size(), 4u);
  const struct stat before = StatusOf(Hosts());
  ASSERT_EQ(before.st_mode & 07777, 0664u) << "the mask shows as the group's bits";

  MakeFileSystem()->SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_NE(StatusOf(Hosts()).st_ino, before.st_ino) << "replaced, not written in place";
  EXPECT_EQ(LabelsOf(Hosts()), labels);
  EXPECT_EQ(AclPermissions(LabelsOf(Hosts())["system.posix_acl_access"], kAclOwningGroup), 4)
      << "group::r-- stays r--";
  EXPECT_EQ(StatusOf(Hosts()).st_mode & 07777, 0664u);
  EXPECT_EQ(support::NamesIn(Folder()), Names{"hosts"});
}

// A new file in a folder with a default ACL gets that ACL; the replacement of a file without
// one must not.
TEST_F(SaveLabelsTest, AFolderDefaultAclIsNotGivenToAFileThatHadNone) {
  WriteFileBytes(Hosts(), kFormer);
  ASSERT_EQ(::chmod(Hosts().c_str(), 0644), 0);
  ASSERT_TRUE(SetLabel(Folder(), "system.posix_acl_default",
                       AclBytes({{kAclOwner, 7},
                                 {kAclUser, 7, 99},
                                 {kAclOwningGroup, 5},
                                 {kAclMask, 7},
                                 {kAclOthers, 5}})));
  MakeFileSystem()->SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(LabelsOf(Hosts()), (std::map<std::string, std::string>{}));
  EXPECT_EQ(StatusOf(Hosts()).st_mode & 07777, 0644u);
}

// Refuses every labelling, as a system whose policy forbids a context would.
class LabelRefused final : public FaultHook {
 public:
  unsigned long Before(FileStep step) override { return step == FileStep::kLabel ? EPERM : 0; }
  void Wait(unsigned) override {}
};

TEST_F(SaveLabelsTest, ALabelThatCannotBeGivenKeepsTheFileAsItWas) {
  WriteFileBytes(Hosts(), kFormer);
  Label(Hosts());
  const auto labels = LabelsOf(Hosts());
  const ino_t inode = StatusOf(Hosts()).st_ino;
  LabelRefused refused;
  try {
    MakeFileSystem(&refused)->SaveReplacing(Hosts(), kNew);
    ADD_FAILURE() << "saved without the labels";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file \"" + Hosts() + "\". " + SystemErrorText(EPERM));
  }
  EXPECT_EQ(ReadFileBytes(Hosts()), kFormer);
  EXPECT_EQ(StatusOf(Hosts()).st_ino, inode);
  EXPECT_EQ(LabelsOf(Hosts()), labels);
  EXPECT_EQ(support::NamesIn(Folder()), Names{"hosts"});
}

// A bind-mounted file is written where it is: it keeps its labels because it stays itself.
TEST_F(SaveLabelsTest, AFileWrittenInPlaceKeepsItsLabels) {
  WriteFileBytes(Folder() + "/mounted", kFormer);
  WriteFileBytes(Hosts(), "covered\r\n");
  Label(Folder() + "/mounted");
  const auto labels = LabelsOf(Folder() + "/mounted");
  BindMount mount(Folder() + "/mounted", Hosts());
  ASSERT_TRUE(mount.ok()) << SystemErrorText(errno);
  MakeFileSystem()->SaveReplacing(Hosts(), kNew);
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(LabelsOf(Hosts()), labels);
  EXPECT_EQ(support::NamesIn(Folder()), (Names{"hosts", "mounted"}));
}

// The run's backup carries the labels too: as a second name of the replaced file where the file
// is replaced, as a copy given them where it is written in place.
TEST_F(SaveLabelsTest, TheBackupCarriesTheFilesLabelsWhetherLinkedOrCopied) {
  for (const bool mounted : {false, true}) {
    SCOPED_TRACE(mounted ? "written in place" : "replaced");
    const std::string original = mounted ? Folder() + "/mounted" : Hosts();
    WriteFileBytes(original, kFormer);
    Label(original);
    const auto labels = LabelsOf(original);
    std::unique_ptr<BindMount> mount;
    if (mounted) {
      WriteFileBytes(Hosts(), "covered\r\n");
      mount = std::make_unique<BindMount>(original, Hosts());
      ASSERT_TRUE(mount->ok()) << SystemErrorText(errno);
    }
    MakeFileSystem()->SaveReplacing(Hosts(), kNew, {nullptr, true});
    EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
    std::string backup;
    for (const std::string& name : support::NamesIn(Folder())) {
      if (name.starts_with("hosts.lindavar-backup-")) backup = Folder() + "/" + name;
    }
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(ReadFileBytes(backup), kFormer);
    EXPECT_EQ(LabelsOf(backup), labels);
    EXPECT_EQ(StatusOf(backup).st_mode & 07777, 0664u);
    mount.reset();
    for (const std::string& name : support::NamesIn(Folder())) {
      ::unlink((Folder() + "/" + name).c_str());
    }
  }
}

#else  // _WIN32

std::string Utf8FromWideForTest(const std::wstring& wide) {
  std::string narrow;
  for (wchar_t c : wide) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}

// The file's access list in the system's text form; empty when none can be read.
std::wstring AccessListOf(const std::string& path) {
  const std::wstring wide = WidePath(path);
  DWORD needed = 0;
  GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<BYTE> descriptor(needed);
  if (needed == 0 || !GetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                       needed, &needed)) {
    return L"";
  }
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return L"";
  }
  std::wstring list = text;
  LocalFree(text);
  return list;
}

bool SetAccessList(const std::string& path, const wchar_t* list) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(list, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return false;
  }
  const BOOL set = SetFileSecurityW(WidePath(path).c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return set != FALSE;
}

// ReplaceFileW gives the replacement the replaced file's security descriptor: an access list of
// its own (administrators may change it, no one else may even read it) stays as the system
// reports it. Wine keeps no descriptor on disk, only the Unix mode it maps an access list to (an
// access list that reads back otherwise is that mapping), which the replacement keeps too.
TEST(SaveLabelsTest, TheReplacementKeepsTheFilesAccessList) {
  support::TempDir dir;
  const std::string hosts = dir.File("hosts");
  WriteFileBytes(hosts, kFormer);
  const std::wstring fresh = AccessListOf(hosts);
  ASSERT_TRUE(SetAccessList(hosts, L"D:P(A;;FA;;;BA)"));
  const std::wstring before = AccessListOf(hosts);
  ASSERT_NE(before, L"");
  ASSERT_NE(before, fresh) << "the access list was not changed";
  MakeFileSystem()->SaveReplacing(hosts, kNew);
  EXPECT_EQ(ReadFileBytes(hosts), kNew);
  EXPECT_EQ(AccessListOf(hosts), before) << Utf8FromWideForTest(AccessListOf(hosts));
}

#endif  // _WIN32

}  // namespace
}  // namespace lindavar::platform
