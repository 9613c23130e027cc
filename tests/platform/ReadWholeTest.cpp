// Reading the hosts file whole: exact bytes, and the three ways of failing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "support/ScriptedFileSystem.h"
#include "support/SystemErrors.h"
#include "support/TempDir.h"

#include "WidePath.h"

namespace lindavar::platform {
namespace {

using support::TempDir;

std::string EveryByteTwice() {
  std::string bytes;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

class ReadWholeTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::unique_ptr<FileSystem> files_ = MakeFileSystem();
};

TEST_F(ReadWholeTest, GivesTheFileBytesExactly) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"line ends of every kind", "a\r\nb\rc\n\n\r\r\nd"},
      {"NUL and bytes 0x80 to 0xFF", EveryByteTwice()},
      {"a UTF-8 mark and GBK text", "\xEF\xBB\xBF# \xD6\xD0\xCE\xC4\r\n127.0.0.1 a\r\n"},
      // More than one piece of kFileChunk, ending part-way into the last.
      {"several pieces", std::string(2 * kFileChunk + 12345, '\x91') + "end"},
      // The read that finds the end comes right after a full piece.
      {"two whole pieces", std::string(2 * kFileChunk - 3, 'h') + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.File("hosts");
    support::WriteFileBytes(path, c.bytes);
    ReadResult result = files_->ReadWhole(path);
    EXPECT_EQ(result.status, ReadStatus::kOk);
    EXPECT_EQ(result.bytes.size(), c.bytes.size());
    EXPECT_TRUE(result.bytes == c.bytes);
  }
}

TEST_F(ReadWholeTest, MissingFileOrFolder) {
  EXPECT_EQ(files_->ReadWhole(dir_.File("hosts")).status, ReadStatus::kMissing);
  EXPECT_EQ(files_->ReadWhole(dir_.File("etc/hosts")).status, ReadStatus::kMissing);
  EXPECT_TRUE(dir_.Names().empty()) << "reading created something";
}

TEST_F(ReadWholeTest, DirectoryCannotBeOpened) {
  support::MakeDirectory(dir_.File("hosts"));
  ReadResult result = files_->ReadWhole(dir_.File("hosts"));
  EXPECT_EQ(result.status, ReadStatus::kOpenFailed);
  EXPECT_TRUE(result.bytes.empty());
}

TEST_F(ReadWholeTest, RefusedOpenAndFailedRead) {
  support::ScriptedFileSystem files;
  const std::string path = dir_.File("hosts");
  const std::string content = std::string(3 * kFileChunk, 'x');
  support::WriteFileBytes(path, content);

  files.FailNextOpen(support::AccessDeniedCode());
  EXPECT_EQ(files.ReadWhole(path).status, ReadStatus::kOpenFailed);
  files.FailNextOpen(support::FileNotFoundCode());
  EXPECT_EQ(files.ReadWhole(path).status, ReadStatus::kMissing);

  // The first piece arrives, the second read fails: not whole, so not kOk.
  files.FailNextRead(support::IoErrorCode(), /*skip=*/1);
  ReadResult result = files.ReadWhole(path);
  EXPECT_EQ(result.status, ReadStatus::kReadFailed);
  EXPECT_LT(result.bytes.size(), content.size());
  EXPECT_EQ(files.PendingScript(), 0);

  // Nothing scripted any more: the same file reads whole.
  result = files.ReadWhole(path);
  EXPECT_EQ(result.status, ReadStatus::kOk);
  EXPECT_TRUE(result.bytes == content);

  // A failure at any piece gives the file's start as far as it was read, and no more.
  for (int skip : {0, 2}) {
    SCOPED_TRACE(skip);
    files.FailNextRead(support::IoErrorCode(), skip);
    result = files.ReadWhole(path);
    EXPECT_EQ(result.status, ReadStatus::kReadFailed);
    EXPECT_LT(result.bytes.size(), content.size());
    EXPECT_TRUE(result.bytes.view() == std::string_view(content).substr(0, result.bytes.size()));
    EXPECT_EQ(files.PendingScript(), 0);
  }
}

#ifdef _WIN32
// Another program that locked a range of the file for a moment holds up the piece it covers,
// wherever that piece is: the read waits for it, as a save waits, and gives the file whole; a
// range locked for good fails the read after the longest wait. (POSIX reads meet no such locks.)
TEST_F(ReadWholeTest, ARangeLockedForAMomentIsWaitedFor) {
  const std::string path = dir_.File("hosts");
  std::string content;
  for (int i = 0; content.size() < 5 * kFileChunk + 321; ++i) {
    content += "0.0.0.0 host" + std::to_string(i) + ".example\r\n";
  }
  support::WriteFileBytes(path, content);
  struct Case {
    int skip, times;
    bool whole;
  };
  const Case cases[] = {{0, 1, true},
                        {4, 3, true},
                        {5, 2, true},
                        {3, 8, true},
                        {0, support::ScriptedFileSystem::kForever, false},
                        {2, support::ScriptedFileSystem::kForever, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << " " << c.times);
    support::ScriptedFileSystem files;
    files.FailStep(FileStep::kRead, ERROR_LOCK_VIOLATION, c.skip, c.times);
    const ReadResult result = files.ReadWhole(path);
    unsigned waited = 0;
    for (const unsigned wait : files.waits()) waited += wait;
    if (c.whole) {
      EXPECT_EQ(result.status, ReadStatus::kOk);
      EXPECT_TRUE(result.bytes == content);
      EXPECT_EQ(files.PendingScript(), 0);
      EXPECT_FALSE(files.waits().empty());
      EXPECT_LT(waited, kShareRetryTotalMs);
    } else {
      EXPECT_EQ(result.status, ReadStatus::kReadFailed);
      EXPECT_LT(result.bytes.size(), content.size());
      EXPECT_TRUE(result.bytes.view() == std::string_view(content).substr(0, result.bytes.size()));
      EXPECT_EQ(waited, kShareRetryTotalMs);
    }
  }
}

// Other readers may hold the file meanwhile, a writer may not. (POSIX has no share modes.)
TEST_F(ReadWholeTest, SharesWithReadersNotWriters) {
  const std::string path = dir_.File("hosts");
  support::WriteFileBytes(path, "127.0.0.1 a\r\n");
  const std::wstring wide = WidePath(path);
  HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files_->ReadWhole(path).status, ReadStatus::kOk);
  CloseHandle(reader);

  HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files_->ReadWhole(path).status, ReadStatus::kOpenFailed);
  CloseHandle(writer);
  EXPECT_EQ(files_->ReadWhole(path).status, ReadStatus::kOk);
}
#endif  // _WIN32

// Another program rewrites the file in place, again and again, between two contents of other
// sizes, while it is read: a read gives what the file held at one moment or counts as not read
// whole, never bytes of both contents (on Windows the share modes keep the writer out; elsewhere
// the read is checked against the file's size and times and tried again).
TEST_F(ReadWholeTest, AFileRewrittenWhileItIsReadIsNeverTakenHalf) {
  const std::string path = dir_.File("hosts");
  const std::string small(300 * 1024, 's');
  const std::string large(5 * kFileChunk + 17, 'L');
  support::WriteFileBytes(path, small);
  std::atomic<bool> stop{false};
  std::atomic<int> rewrites{0};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      // Not the support helper: a refused open (the reader's share mode) is no failure here.
      if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        const std::string& bytes = i % 2 == 0 ? large : small;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        ++rewrites;
      }
#ifdef _WIN32
      // A gap now and then, or the reader's tries would all meet the writer.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
    }
  });
  auto files = MakeFileSystem();
  int whole = 0;
  // Until the writer has rewritten it many times (and no more than a few seconds' worth).
  for (int i = 0; i < 100 || (rewrites < 50 && i < 5000); ++i) {
    const ReadResult result = files->ReadWhole(path);
    if (result.status == ReadStatus::kOk) {
      ++whole;
      // The file only ever holds a start of one content (it is cut, then written from its
      // start), so that is all a whole read may give: never bytes of both.
      const std::string_view bytes = result.bytes.view();
      const bool one_content =
          (bytes.find_first_not_of('s') == std::string_view::npos &&
           bytes.size() <= small.size()) ||
          (bytes.find_first_not_of('L') == std::string_view::npos && bytes.size() <= large.size());
      EXPECT_TRUE(one_content) << "a read of " << bytes.size() << " bytes mixing both contents";
    } else {
      // Not read whole: read and found changing, or (Windows) held by the writer throughout.
      EXPECT_TRUE(result.status == ReadStatus::kReadFailed ||
                  result.status == ReadStatus::kOpenFailed);
    }
  }
  stop = true;
  writer.join();
  EXPECT_GT(rewrites.load(), 0);
  RecordProperty("whole_reads", whole);
}

}  // namespace
}  // namespace lindavar::platform
