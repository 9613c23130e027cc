// The installed program's hosts file system: the read ahead at start (the first read of its file
// gets the bytes read ahead, every other read goes to the disk, and nothing read ahead outlives
// the start or a save), the resolver told after a save that succeeded only, and the saves and
// resolutions a route takes.
#include "platform/DesktopHosts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "support/ScriptedFileSystem.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

namespace lindavar::platform {
namespace {

// Answers each read with the path and a number counting the reads, so that a test can tell a
// read ahead from a read done later.
class CountingFiles : public FileSystem {
 public:
  ReadResult ReadWhole(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reads.push_back(path);
    return {ReadStatus::kOk, ByteBlock(path + "#" + std::to_string(reads.size()))};
  }
  void SetArchiveAttribute(const std::string& path) override { attributes.push_back(path); }
  SaveResult SaveReplacingFrom(const std::string& path, SaveSource& source,
                               const SaveRequest& /*request*/) override {
    saves.push_back(path + "=" + BytesOf(source));
    return {};
  }
  InterruptedSave ResolveInterruptedSave(const std::string& /*path*/) override {
    ++resolves;
    InterruptedSave found;
    found.outcome = resolution;
    return found;
  }
  std::vector<std::string> reads, attributes, saves;
  InterruptedSave::Outcome resolution = InterruptedSave::Outcome::kNone;
  int resolves = 0;

 private:
  std::mutex mutex_;
};

class CountingCache : public ResolverCache {
 public:
  void HostsChanged() override {
    ++told;
    if (fails) throw std::runtime_error("no resolver");
  }
  int told = 0;
  bool fails = false;
};

TEST(ReadAheadTest, TheFirstReadOfTheFileGetsTheBytesReadAhead) {
  CountingFiles disk;
  CountingCache cache;
  DesktopHostsFileSystem files(disk, cache, nullptr, "hosts");
  EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#1");
  EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#2");  // a reload reads the disk
  EXPECT_EQ(files.ReadWhole("other").bytes.view(), "other#3");
  files.SetArchiveAttribute("hosts");
  files.SaveReplacing("hosts", "bytes");
  EXPECT_EQ(disk.reads, (std::vector<std::string>{"hosts", "hosts", "other"}));
  EXPECT_EQ(disk.attributes, std::vector<std::string>{"hosts"});
  EXPECT_EQ(disk.saves, std::vector<std::string>{"hosts=bytes"});
}

TEST(ReadAheadTest, ReadsOfOtherFilesComeFromTheDiskWhileTheReadAheadWaits) {
  CountingFiles disk;
  CountingCache cache;
  DesktopHostsFileSystem files(disk, cache, nullptr, "hosts");
  const std::string other(files.ReadWhole("other").bytes.view());
  const std::string hosts(files.ReadWhole("hosts").bytes.view());
  // Either may have reached the disk first; each got its own file's bytes.
  EXPECT_EQ(other.substr(0, 6), "other#");
  EXPECT_EQ(hosts.substr(0, 6), "hosts#");
  EXPECT_EQ(disk.reads.size(), 2u);
}

TEST(ReadAheadTest, DiscardASaveOrARecoveryDropsTheBytesReadAhead) {
  {
    CountingFiles disk;
    CountingCache cache;
    DesktopHostsFileSystem files(disk, cache, nullptr, "hosts");
    files.Discard();
    EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#2");
  }
  {
    CountingFiles disk;
    CountingCache cache;
    DesktopHostsFileSystem files(disk, cache, nullptr, "hosts");
    files.SaveReplacing("hosts", "new");
    EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#2");  // not the bytes before the save
  }
  for (const auto outcome :
       {InterruptedSave::Outcome::kTidied, InterruptedSave::Outcome::kRecovered}) {
    CountingFiles disk;
    disk.resolution = outcome;
    CountingCache cache;
    DesktopHostsFileSystem files(disk, cache, nullptr, "hosts");
    files.ResolveInterruptedSave("hosts");
    // Only a recovery changed the file.
    EXPECT_EQ(files.ReadWhole("hosts").bytes.view(),
              outcome == InterruptedSave::Outcome::kRecovered ? "hosts#2" : "hosts#1");
  }
  {
    CountingFiles disk;
    CountingCache cache;
    DesktopHostsFileSystem files(disk, cache, nullptr, "");  // no path: nothing read ahead
    EXPECT_EQ(files.ReadWhole("").bytes.view(), "#1");
  }
  {
    CountingFiles disk;
    CountingCache cache;
    DesktopHostsFileSystem files(disk, cache, nullptr,
                                 "hosts");  // never read: the thread ends with the object
  }
}

// The real file system behind it: the bytes read ahead are the file's, whole.
TEST(ReadAheadTest, ReadsARealFileAheadWhole) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "lindavar-prefetch-hosts";
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "0.0.0.0 host" + std::to_string(i) + ".example\r\n";
  {
    std::unique_ptr<FileSystem> disk = MakeFileSystem();
    CountingCache cache;
    disk->SaveReplacing(path, content);
    DesktopHostsFileSystem files(*disk, cache, nullptr, path);
    const ReadResult read = files.ReadWhole(path);
    EXPECT_EQ(read.status, ReadStatus::kOk);
    EXPECT_TRUE(read.bytes == content);
  }
  std::remove(path.c_str());
}

TEST(ResolverNoticeTest, TellsTheCacheAfterEachSaveThatSucceeded) {
  support::TempDir dir;
  const std::string hosts = dir.File("hosts");
  support::ScriptedFileSystem disk;
  CountingCache cache;
  DesktopHostsFileSystem files(disk, cache, nullptr, "");

  files.SaveReplacing(hosts, "a\r\n");
  EXPECT_EQ(cache.told, 1);
  EXPECT_EQ(support::ReadFileBytes(hosts), "a\r\n");

  disk.FailNextCreate(support::AccessDeniedCode());
  EXPECT_THROW(files.SaveReplacing(hosts, "b\r\n"), EFCreateError);
  disk.FailNextWrite(support::DiskFullCode());
  EXPECT_THROW(files.SaveReplacing(hosts, "b\r\n"), EWriteError);
  EXPECT_EQ(cache.told, 1) << "told of a save that failed";

  cache.fails = true;
  EXPECT_NO_THROW(files.SaveReplacing(hosts, "c\r\n"));
  EXPECT_EQ(cache.told, 2);
  EXPECT_EQ(support::ReadFileBytes(hosts), "c\r\n");

  // A save from pieces, as the program makes them, is told of too.
  ViewSource pieces("d\r\n");
  files.SaveReplacingFrom(hosts, pieces, {});
  EXPECT_EQ(cache.told, 3);
  EXPECT_EQ(support::ReadFileBytes(hosts), "d\r\n");
  disk.FailNextWrite(support::DiskFullCode());
  ViewSource failing("e\r\n");
  EXPECT_THROW(files.SaveReplacingFrom(hosts, failing, {}), EWriteError);
  EXPECT_EQ(cache.told, 3) << "told of a save that failed";

  // A save that found the file changed by another program wrote nothing: nothing to tell.
  const FileState stale{true, 1, 2, 3, 4, 5};
  EXPECT_FALSE(files.SaveReplacing(hosts, "f\r\n", {&stale, false}).saved);
  EXPECT_EQ(cache.told, 3);

  // Reading passes through, untold.
  EXPECT_EQ(files.ReadWhole(hosts).status, ReadStatus::kOk);
  EXPECT_EQ(cache.told, 3);
}

// A recovery at start finishes a save cut short: only that changes the file.
TEST(ResolverNoticeTest, TellsTheCacheAfterARecoveryOnly) {
  using Outcome = InterruptedSave::Outcome;
  support::ScriptedFileSystem disk;
  CountingCache cache;
  DesktopHostsFileSystem files(disk, cache, nullptr, "");
  for (const Outcome outcome :
       {Outcome::kNone, Outcome::kTidied, Outcome::kNotRecovered, Outcome::kRecovered}) {
    disk.ResolveNextBy([outcome](const std::string&) {
      InterruptedSave found;
      found.outcome = outcome;
      found.backup = outcome == Outcome::kRecovered ? "hosts.lindavar-backup-1" : "";
      return found;
    });
  }
  for (const int told : {0, 0, 0, 1}) {  // after each outcome in turn
    files.ResolveInterruptedSave("hosts");
    EXPECT_EQ(cache.told, told);
  }
  cache.fails = true;
  disk.ResolveNextBy([](const std::string&) {
    InterruptedSave found;
    found.outcome = Outcome::kRecovered;
    found.backup = "hosts.lindavar-backup-2";
    return found;
  });
  EXPECT_EQ(files.ResolveInterruptedSave("hosts").backup, "hosts.lindavar-backup-2")
      << "a cache that fails changes no outcome";
  EXPECT_EQ(cache.told, 2);
}

// A route that takes the file "routed" and records what it is given.
class RecordingRoute : public SaveRoute {
 public:
  bool Takes(const std::string& path) override { return path == "routed"; }
  SaveResult Save(const std::string& path, SaveSource& source,
                  const SaveRequest& /*request*/) override {
    saves.push_back(path + "=" + BytesOf(source));
    if (fails) throw EWriteError();
    return {saved, {}};
  }
  InterruptedSave Resolve(const std::string& path, InterruptedSave found) override {
    resolved.push_back(path);
    found.outcome = InterruptedSave::Outcome::kRecovered;
    return found;
  }
  std::vector<std::string> saves, resolved;
  bool saved = true;
  bool fails = false;
};

// A save or a resolution goes the route's way for the files it takes, the disk's for the rest;
// the cache is told after what the route saved or recovered as after the disk's.
TEST(SaveRouteTest, TakesTheSavesAndTheTornFilesOfItsOwnFilesOnly) {
  using Outcome = InterruptedSave::Outcome;
  CountingFiles disk;
  CountingCache cache;
  RecordingRoute route;
  DesktopHostsFileSystem files(disk, cache, &route, "");
  files.SaveReplacing("routed", "r");
  files.SaveReplacing("other", "o");
  EXPECT_EQ(route.saves, std::vector<std::string>{"routed=r"});
  EXPECT_EQ(disk.saves, std::vector<std::string>{"other=o"});
  EXPECT_EQ(cache.told, 2);
  route.saved = false;  // the route found the file changed by another program
  EXPECT_FALSE(files.SaveReplacing("routed", "r").saved);
  route.fails = true;
  EXPECT_THROW(files.SaveReplacing("routed", "r"), EWriteError);
  EXPECT_EQ(cache.told, 2) << "told of a save that wrote nothing";
  EXPECT_EQ(files.ReadWhole("routed").bytes.view(), "routed#1") << "reads go to the disk";

  // The disk's look first; the route only for what the disk could not mend.
  for (const Outcome outcome :
       {Outcome::kNone, Outcome::kTidied, Outcome::kRecovered, Outcome::kNotRecovered}) {
    disk.resolution = outcome;
    route.resolved.clear();
    const InterruptedSave routed = files.ResolveInterruptedSave("routed");
    const InterruptedSave other = files.ResolveInterruptedSave("other");
    const bool by_route = outcome == Outcome::kNotRecovered;
    EXPECT_EQ(route.resolved,
              by_route ? std::vector<std::string>{"routed"} : std::vector<std::string>{});
    EXPECT_EQ(routed.outcome, by_route ? Outcome::kRecovered : outcome);
    EXPECT_EQ(other.outcome, outcome);
  }
  EXPECT_EQ(disk.resolves, 8);
  EXPECT_EQ(cache.told, 5) << "the disk's recoveries of both files and the route's of one";
}

}  // namespace
}  // namespace lindavar::platform
