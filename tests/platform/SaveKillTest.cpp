// A save killed before each of its steps in turn, in a child process (as a crash or a kill -9
// would end it): afterwards the hosts file holds exactly its former bytes or exactly the new
// ones, or, while it was being written in place, a record and a whole copy of each lie beside
// it, from which the next start makes it whole. The ordering of the flushes gives the same after
// a power loss.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KilledSave.h"
#include "LabelsPosix.h"
#include "PosixScopes.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lindavar::platform {
namespace {

#ifndef _WIN32

using support::ReadFileBytes;
using support::WriteFileBytes;

struct KillCase {
  const char* what;
  bool mounted;      // the hosts file bind-mounted: written in place
  bool other_owner;  // saved by "nobody" into root's file: written in place to keep its owner
  bool backup;       // the first save of a run, which keeps the file as it was
  std::size_t former_size, new_size;
  bool tears;  // a kill between two writes in place leaves the file torn
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.what; }

class SaveKillTest : public ::testing::TestWithParam<KillCase> {};

// After each kill, a resolution as at the next start (by the same user): the file holds its
// former bytes or the new ones whole, a torn file has been finished from the new bytes' copy and
// its former bytes kept as a backup, and neither the record nor a copy is left.
TEST_P(SaveKillTest, EveryStepLeavesAFileThatTheNextStartMakesWhole) {
  const KillCase& c = GetParam();
  support::TempDir dir;
  const std::string hosts = dir.File("hosts");
  // The bytes of the file as it is and as it is saved, in several pieces each, so that a kill
  // comes between writes; the lines differ, so that a torn file shows.
  std::string former, saved;
  while (former.size() < c.former_size)
    former += "127.0.0.1 former" + std::to_string(former.size()) + "\n";
  while (saved.size() < c.new_size) saved += "0.0.0.0 new" + std::to_string(saved.size()) + "\r\n";
  const std::string mounted = dir.File("mounted");
  WriteFileBytes(hosts, "covered\r\n");
  WriteFileBytes(mounted, "");
  std::unique_ptr<BindMount> mount;
  if (c.mounted) {
    mount = std::make_unique<BindMount>(mounted, hosts);
    if (!mount->ok()) GTEST_SKIP() << "no right to mount here";
  }
  ASSERT_TRUE(SetLabel(mounted, "user.origin", "blocklist"));
  const std::string& original = c.mounted ? mounted : hosts;
  if (c.other_owner) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(hosts.c_str(), 0666), 0);
  }

  int at = 1;
  int torn = 0;
  for (;; ++at) {
    SCOPED_TRACE("killed before step " + std::to_string(at));
    WriteFileBytes(original, former);
    ASSERT_TRUE(SetLabel(original, "user.origin", "blocklist"));
    struct stat before {};
    ASSERT_EQ(::stat(hosts.c_str(), &before), 0);
    const SaveEnd end = SaveKilledAt(at, hosts, saved, {nullptr, c.backup}, c.other_owner);
    ASSERT_NE(end, SaveEnd::kFailed) << "the save failed at step " << at;
    const bool killed = end == SaveEnd::kKilled;
    const auto left = ReadFileBytes(hosts);
    const bool whole = left == former || left == saved;
    InterruptedSave resolved;
    {
      std::unique_ptr<Unprivileged> nobody;
      if (c.other_owner) nobody = std::make_unique<Unprivileged>();
      resolved = MakeFileSystem()->ResolveInterruptedSave(hosts);
    }
    const auto now = ReadFileBytes(hosts);
    if (whole) {
      EXPECT_NE(resolved.outcome, InterruptedSave::Outcome::kRecovered);
      EXPECT_TRUE(now == left) << "a whole file is left as it is";
    } else {
      ++torn;
      ASSERT_EQ(resolved.outcome, InterruptedSave::Outcome::kRecovered) << resolved.reason;
      EXPECT_TRUE(now == saved) << "finished from the new bytes' copy";
      EXPECT_TRUE(ReadFileBytes(resolved.backup) == former);
      EXPECT_EQ(LabelsOf(resolved.backup), LabelsOf(original));
      EXPECT_TRUE(resolved.backup.starts_with(dir.File("hosts.lindavar-backup-")));
    }
    bool backup_left = false;
    for (const std::string& name : dir.Names()) {
      const std::string path = dir.File(name);
      if (name.starts_with("hosts.lindavar-backup-")) {
        backup_left = true;
        EXPECT_TRUE(ReadFileBytes(path) == former) << "a backup holds the bytes before";
      } else if (name != "hosts" && name != "mounted") {
        EXPECT_TRUE(name.starts_with(".hosts.lindavar-")) << name;  // a temporary: removed later
      }
    }
    if (!c.backup && whole) {
      EXPECT_FALSE(backup_left) << "no backup unless asked or recovered";
    }
    for (const std::string& name : dir.Names()) {
      if (name != "hosts" && name != "mounted") std::remove(dir.File(name).c_str());
    }
    if (!killed) {
      EXPECT_TRUE(now == saved);
      EXPECT_EQ(backup_left, c.backup) << "only the run's backup stays";
      struct stat after {};
      ASSERT_EQ(::stat(hosts.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino == before.st_ino, c.mounted || c.other_owner) << "written in place";
      break;
    }
  }
  EXPECT_GT(at, 5) << "too few steps to have tried much";
  EXPECT_EQ(torn > 0, c.tears) << torn << " torn files";
}

constexpr std::size_t kPiece = kFileChunk;
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveKillTest,
    ::testing::Values(
        KillCase{"replaced", false, false, false, 2 * kPiece + 10, 3 * kPiece + 10, false},
        KillCase{"replaced, with the backup", false, false, true, 2 * kPiece + 10, kPiece, false},
        KillCase{"in place, longer", true, false, false, 2 * kPiece + 10, 3 * kPiece + 10, true},
        KillCase{"in place, shorter", true, false, false, 3 * kPiece + 10, kPiece + 10, true},
        KillCase{"in place, with the backup", true, false, true, 2 * kPiece + 10, kPiece + 10,
                 true},
        KillCase{"in place, another owner's", false, true, false, 2 * kPiece, kPiece + 10, true}),
    [](const ::testing::TestParamInfo<KillCase>& param) {
      std::string name;
      for (const char* c = param.param.what; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name.push_back(*c);
      }
      return name;
    });

#endif  // _WIN32

}  // namespace
}  // namespace lindavar::platform
