// The read ahead at start: the first read of its file gets the bytes read ahead, every other read
// goes to the disk, and nothing read ahead outlives the start or a save.
#include "platform/Prefetch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
  InterruptedSave ResolveInterruptedSave(const std::string& /*path*/) override { return {}; }
  std::vector<std::string> reads, attributes, saves;

 private:
  std::mutex mutex_;
};

TEST(PrefetchTest, TheFirstReadOfTheFileGetsTheBytesReadAhead) {
  CountingFiles disk;
  PrefetchingFileSystem files(disk, "hosts");
  EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#1");
  EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#2");  // a reload reads the disk
  EXPECT_EQ(files.ReadWhole("other").bytes.view(), "other#3");
  files.SetArchiveAttribute("hosts");
  files.SaveReplacing("hosts", "bytes");
  EXPECT_EQ(disk.reads, (std::vector<std::string>{"hosts", "hosts", "other"}));
  EXPECT_EQ(disk.attributes, std::vector<std::string>{"hosts"});
  EXPECT_EQ(disk.saves, std::vector<std::string>{"hosts=bytes"});
}

TEST(PrefetchTest, ReadsOfOtherFilesComeFromTheDiskWhileTheReadAheadWaits) {
  CountingFiles disk;
  PrefetchingFileSystem files(disk, "hosts");
  const std::string other(files.ReadWhole("other").bytes.view());
  const std::string hosts(files.ReadWhole("hosts").bytes.view());
  // Either may have reached the disk first; each got its own file's bytes.
  EXPECT_EQ(other.substr(0, 6), "other#");
  EXPECT_EQ(hosts.substr(0, 6), "hosts#");
  EXPECT_EQ(disk.reads.size(), 2u);
}

TEST(PrefetchTest, DiscardOrASaveDropsTheBytesReadAhead) {
  {
    CountingFiles disk;
    PrefetchingFileSystem files(disk, "hosts");
    files.Discard();
    EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#2");
  }
  {
    CountingFiles disk;
    PrefetchingFileSystem files(disk, "hosts");
    files.SaveReplacing("hosts", "new");
    EXPECT_EQ(files.ReadWhole("hosts").bytes.view(), "hosts#2");  // not the bytes before the save
  }
  {
    CountingFiles disk;
    PrefetchingFileSystem files(disk, "");  // no path: nothing read ahead
    EXPECT_EQ(files.ReadWhole("").bytes.view(), "#1");
  }
  {
    CountingFiles disk;
    PrefetchingFileSystem files(disk, "hosts");  // never read: the thread ends with the object
  }
}

// The real file system behind it: the bytes read ahead are the file's, whole.
TEST(PrefetchTest, ReadsARealFileAheadWhole) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "lindavar-prefetch-hosts";
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "0.0.0.0 host" + std::to_string(i) + ".example\r\n";
  {
    std::unique_ptr<FileSystem> disk = MakeFileSystem();
    disk->SaveReplacing(path, content);
    PrefetchingFileSystem files(*disk, path);
    const ReadResult read = files.ReadWhole(path);
    EXPECT_EQ(read.status, ReadStatus::kOk);
    EXPECT_TRUE(read.bytes == content);
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lindavar::platform
