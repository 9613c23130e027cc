// A replacement of the hosts file cut short between ReplaceFileW's two renames leaves no hosts
// file: the former bytes under the temporary's name + ".old", and the flushed temporary beside
// them unless it is gone. The next start (or save) finishes that save or puts the file back.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WidePath.h"
#include "core/Exceptions.h"
#include "platform/KeptFiles.h"
#include "platform/Platform.h"
#include "support/ScriptedFileSystem.h"
#include "support/TempDir.h"

namespace lindavar::platform {
namespace {

using support::ReadFileBytes;
using support::TempDir;
using support::WriteFileBytes;
using Names = std::vector<std::string>;
using Outcome = InterruptedSave::Outcome;

const std::string kFormer = "# former\r\n127.0.0.1 localhost\r\n";
const std::string kNew = "# former\r\n127.0.0.1 localhost\r\n127.0.0.1 blocked.example\r\n";
const std::string kTemp = ".hosts.lindavar-k3x9qa";
const std::string kFormerCopy = kTemp + ".old";

// Sets the file's time of its last write `seconds` before now.
void WrittenAgo(const std::string& path, long long seconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
  ticks.QuadPart -= static_cast<ULONGLONG>(seconds) * 10'000'000ULL;
  const FILETIME then{ticks.LowPart, ticks.HighPart};
  HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
  CloseHandle(file);
}

class ReplaceRecoveryTest : public ::testing::Test {
 protected:
  std::string Hosts() const { return dir_.File("hosts"); }

  // The folder's backups of the hosts file.
  Names Backups() const {
    Names backups;
    for (const std::string& name : dir_.Names()) {
      if (IsBackupName(name, "hosts")) backups.push_back(name);
    }
    return backups;
  }

  TempDir dir_;
};

struct LeftState {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::string> older;  // names written an hour before the others
  Outcome outcome;
  std::optional<std::string> hosts;   // the file after the resolution
  std::optional<std::string> backup;  // the one new backup's bytes
  Names left;                         // every other name after the resolution (the backup's aside)
};

TEST_F(ReplaceRecoveryTest, EachStateACutShortReplacementLeavesIsMadeWhole) {
  const std::string other_temp = ".hosts.lindavar-0ld3r1";
  const std::vector<LeftState> states = {
      {"the file moved aside, the flushed temporary not yet in",
       {{kTemp, kNew}, {kFormerCopy, kFormer}},
       {},
       Outcome::kRecovered,
       kNew,
       kFormer,
       {"hosts"}},
      {"the temporary deleted after a failed replacement",
       {{kFormerCopy, kFormer}},
       {},
       Outcome::kTidied,
       kFormer,
       std::nullopt,
       {"hosts"}},
      {"the file there, a pair's leftovers beside it",
       {{"hosts", kNew}, {kTemp, "other"}, {kFormerCopy, kFormer}},
       {},
       Outcome::kNone,
       kNew,
       std::nullopt,
       {kTemp, kFormerCopy, "hosts"}},
      {"two pairs: the newer one is finished, the older left alone",
       {{other_temp, "older new"},
        {other_temp + ".old", "older former"},
        {kTemp, kNew},
        {kFormerCopy, kFormer}},
       {other_temp, other_temp + ".old"},
       Outcome::kRecovered,
       kNew,
       kFormer,
       {other_temp, other_temp + ".old", "hosts"}},
      {"two pairs, the newer one named first",
       {{other_temp, kNew},
        {other_temp + ".old", kFormer},
        {kTemp, "older new"},
        {kFormerCopy, "older former"}},
       {kTemp, kFormerCopy},
       Outcome::kRecovered,
       kNew,
       kFormer,
       {kTemp, kFormerCopy, "hosts"}},
      // A save of a missing file cut short: its temporary may not have been flushed whole.
      {"a temporary alone",
       {{kTemp, kNew}},
       {},
       Outcome::kNone,
       std::nullopt,
       std::nullopt,
       {kTemp}},
      {"a backup's copy being made is no temporary",
       {{kTemp + ".copy", kNew}, {kTemp + ".copy.old", kFormer}},
       {},
       Outcome::kNone,
       std::nullopt,
       std::nullopt,
       {kTemp + ".copy", kTemp + ".copy.old"}},
  };
  for (const LeftState& state : states) {
    SCOPED_TRACE(state.what);
    TempDir dir;
    for (const auto& [name, bytes] : state.files) WriteFileBytes(dir.File(name), bytes);
    for (const std::string& name : state.older) WrittenAgo(dir.File(name), 3600);
    const Names before = dir.Names();

    const InterruptedSave found = MakeFileSystem()->ResolveInterruptedSave(dir.File("hosts"));
    EXPECT_EQ(found.outcome, state.outcome) << found.reason;
    EXPECT_EQ(ReadFileBytes(dir.File("hosts")), state.hosts);
    Names names = dir.Names();
    if (state.backup) {
      const auto backup = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return IsBackupName(name, "hosts");
      });
      ASSERT_NE(backup, names.end());
      EXPECT_EQ(found.backup, dir.File(*backup));
      EXPECT_EQ(ReadFileBytes(found.backup), state.backup);
      names.erase(backup);
    } else {
      EXPECT_EQ(found.backup, "");
    }
    EXPECT_EQ(names, state.left);
    if (state.outcome == Outcome::kNone) {  // nothing touched
      for (const auto& [name, bytes] : state.files) {
        EXPECT_EQ(ReadFileBytes(dir.File(name)), bytes) << name;
      }
      EXPECT_EQ(dir.Names(), before);
    }
  }
}

// The former bytes join the five kept backups; the oldest of those goes.
TEST_F(ReplaceRecoveryTest, TheFormerBytesAreKeptAmongTheFiveBackups) {
  const Names earlier = {
      "hosts.lindavar-backup-20200101-000001", "hosts.lindavar-backup-20200101-000002",
      "hosts.lindavar-backup-20200101-000003", "hosts.lindavar-backup-20200101-000004",
      "hosts.lindavar-backup-20200101-000005"};
  for (const std::string& name : earlier) WriteFileBytes(dir_.File(name), "earlier");
  WriteFileBytes(dir_.File(kTemp), kNew);
  WriteFileBytes(dir_.File(kFormerCopy), kFormer);
  const InterruptedSave found = MakeFileSystem()->ResolveInterruptedSave(Hosts());
  ASSERT_EQ(found.outcome, Outcome::kRecovered) << found.reason;
  const Names backups = Backups();
  ASSERT_EQ(backups.size(), kBackupsKept);
  EXPECT_EQ(Names(backups.begin(), backups.end() - 1), Names(earlier.begin() + 1, earlier.end()));
  EXPECT_EQ(dir_.File(backups.back()), found.backup);
  EXPECT_EQ(ReadFileBytes(found.backup), kFormer);
}

struct RefusedStep {
  const char* what;
  bool with_temp;  // the pair, or the former file alone
  FileStep step;
};

// A step the system refuses loses nothing: the whole copies stay where they were, no backup is
// left, no save creates the file meanwhile, and a later resolution finishes the work.
TEST_F(ReplaceRecoveryTest, ARefusedStepLeavesTheCopiesForALaterResolution) {
  const std::vector<RefusedStep> rows = {
      {"the temporary not given the file's access list", true, FileStep::kLabel},
      {"the temporary not moved in", true, FileStep::kReplace},
      {"the former file not put back", false, FileStep::kPutBack},
  };
  for (const RefusedStep& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string hosts = dir.File("hosts");
    if (row.with_temp) WriteFileBytes(dir.File(kTemp), kNew);
    WriteFileBytes(dir.File(kFormerCopy), kFormer);
    const Names before = dir.Names();
    support::ScriptedFileSystem files;
    files.FailStep(row.step, ERROR_ACCESS_DENIED, 0, support::ScriptedFileSystem::kForever);

    const InterruptedSave found = files.ResolveInterruptedSave(hosts);
    EXPECT_EQ(found.outcome, Outcome::kNotRecovered);
    EXPECT_EQ(found.reason, SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(found.old_copy, dir.File(kFormerCopy));
    EXPECT_EQ(found.new_copy, row.with_temp ? dir.File(kTemp) : "");
    EXPECT_EQ(dir.Names(), before);
    try {
      files.SaveReplacing(hosts, "# another\r\n");
      ADD_FAILURE() << "a save created the file beside the unresolved copies";
    } catch (const EFCreateError& error) {
      EXPECT_EQ(error.reason(), SystemErrorText(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(dir.Names(), before);
    EXPECT_EQ(ReadFileBytes(dir.File(kFormerCopy)), kFormer);

    files.ClearScript();
    const InterruptedSave later = files.ResolveInterruptedSave(hosts);
    EXPECT_EQ(later.outcome, row.with_temp ? Outcome::kRecovered : Outcome::kTidied);
    EXPECT_EQ(ReadFileBytes(hosts), row.with_temp ? kNew : kFormer);
  }
}

// The save itself, refused as ReplaceFileW fails at its worst (the file moved to the backup
// name) and then unable to put the file back: it reports the failure and leaves the former file
// under the backup name alone. What comes next, a start or a save, puts it back first.
TEST_F(ReplaceRecoveryTest, AFormerFileThatCouldNotBePutBackIsPutBackFirst) {
  for (const bool by_save : {false, true}) {
    SCOPED_TRACE(by_save ? "the next save" : "the next start");
    TempDir dir;
    const std::string hosts = dir.File("hosts");
    WriteFileBytes(hosts, kFormer);
    const ReadResult loaded = MakeFileSystem()->ReadWhole(hosts);  // as the window loads it
    support::ScriptedFileSystem files;
    files.FailStep(FileStep::kReplace, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    files.FailStep(FileStep::kPutBack, ERROR_ACCESS_DENIED);
    EXPECT_THROW(files.SaveReplacing(hosts, kNew), EWriteError);
    EXPECT_EQ(files.PendingScript(), 0);
    const Names left = dir.Names();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".hosts.lindavar-") && left[0].ends_with(".old")) << left[0];
    EXPECT_EQ(ReadFileBytes(dir.File(left[0])), kFormer);

    if (by_save) {
      // The file put back is the one loaded: the save goes on, not taken for another program's.
      SaveRequest request;
      request.expected = &loaded.state;
      EXPECT_TRUE(MakeFileSystem()->SaveReplacing(hosts, kNew, request).saved);
      EXPECT_EQ(ReadFileBytes(hosts), kNew);
    } else {
      EXPECT_EQ(MakeFileSystem()->ResolveInterruptedSave(hosts).outcome, Outcome::kTidied);
      EXPECT_EQ(ReadFileBytes(hosts), kFormer);
    }
    EXPECT_EQ(dir.Names(), Names{"hosts"});
  }
}

// The child: a save killed where ReplaceFileW, failing at its worst, has moved the file to the
// backup name, before anything could put it back. Run only by the test below.
constexpr unsigned kKilledCode = 77;
constexpr const char* kChildFolder = "LINDAVAR_REPLACE_KILL_FOLDER";

class KilledAtThePutBack final : public FaultHook {
 public:
  unsigned long Before(FileStep step) override {
    if (step == FileStep::kPutBack) TerminateProcess(GetCurrentProcess(), kKilledCode);
    return step == FileStep::kReplace ? ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 : 0;
  }
  void Wait(unsigned /*milliseconds*/) override {}
};

TEST(ReplaceRecoveryChild, DISABLED_SavesAndIsKilledBetweenTheRenames) {
  const char* folder = std::getenv(kChildFolder);
  ASSERT_NE(folder, nullptr);
  KilledAtThePutBack hook;
  MakeFileSystem(&hook)->SaveReplacing(std::string(folder) + "\\hosts", kNew);
  ADD_FAILURE() << "the save was not killed";
}

TEST_F(ReplaceRecoveryTest, ASaveKilledBetweenTheRenamesIsFinishedAtTheNextStart) {
  WriteFileBytes(Hosts(), kFormer);
  wchar_t program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(program) +
                         L"\" --gtest_also_run_disabled_tests"
                         L" --gtest_filter=ReplaceRecoveryChild.* --gtest_brief=1";
  ASSERT_TRUE(
      SetEnvironmentVariableW(WidePath(kChildFolder).c_str(), WidePath(dir_.path()).c_str()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableW(WidePath(kChildFolder).c_str(), nullptr);
  ASSERT_TRUE(started) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 60'000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ASSERT_EQ(code, kKilledCode);

  // What the kill left: no hosts file, the former bytes and the written temporary beside it.
  const Names left = dir_.Names();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0] + ".old", left[1]);
  EXPECT_EQ(ReadFileBytes(dir_.File(left[0])), kNew);
  EXPECT_EQ(ReadFileBytes(dir_.File(left[1])), kFormer);

  const InterruptedSave found = MakeFileSystem()->ResolveInterruptedSave(Hosts());
  ASSERT_EQ(found.outcome, Outcome::kRecovered) << found.reason;
  EXPECT_EQ(ReadFileBytes(Hosts()), kNew);
  EXPECT_EQ(ReadFileBytes(found.backup), kFormer);
  const Names backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(dir_.Names(), (Names{"hosts", backups[0]}));
  // Once whole, nothing more to resolve.
  EXPECT_EQ(MakeFileSystem()->ResolveInterruptedSave(Hosts()).outcome, Outcome::kNone);
}

}  // namespace
}  // namespace lindavar::platform
#endif  // _WIN32
