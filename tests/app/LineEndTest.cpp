// The line end Save writes after every entry: the Windows program CR LF, whatever the file held;
// the Linux program the one that ended the file's first line when it was read, so that
// /etc/hosts stays as a Linux tool writes it. Every line end is read as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "FormDriver.h"

namespace lindavar::apptest {
namespace {

using ::testing::IsEmpty;

constexpr const char* kAdded = "127.0.0.1 added.test";

class LineEndTest : public FormTest {
 protected:
  // Starts the program over `file` (none: no hosts file) as the Linux or the Windows program.
  void StartOver(const std::optional<std::string>& file, bool keep_file_line_end) {
    keep_file_line_end_ = keep_file_line_end;
    std::remove(hosts_path_.c_str());
    if (file) {
      StartWithFile(*file);
    } else {
      StartWithoutFile();
    }
  }

  void Add(const std::string& entry) {
    Type(form().hostsData, entry);
    Press(form().ButtonSeQingWangZhiTianJia);
  }

  void DeleteLast() {
    ClickRow(form().ListBoxhosts, form().ListBoxhosts->Count() - 1);
    Press(form().ButtonSeQingWangZhiShanChu);
  }
};

TEST_F(LineEndTest, AnAddWritesTheFilesFirstLineEndOnLinuxAndCrLfOnWindows) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no hosts file
    std::string linux_saved;
    std::string windows_saved;
  };
  const std::string a = kAdded;
  const Case cases[] = {
      {"LF lines", "127.0.0.1 localhost\n::1 localhost\n",
       "127.0.0.1 localhost\n::1 localhost\n" + a + "\n",
       "127.0.0.1 localhost\r\n::1 localhost\r\n" + a + "\r\n"},
      {"CR LF lines", "x\r\ny\r\n", "x\r\ny\r\n" + a + "\r\n", "x\r\ny\r\n" + a + "\r\n"},
      {"lone CRs count as LF", "x\ry\r", "x\ny\n" + a + "\n", "x\r\ny\r\n" + a + "\r\n"},
      {"mixed, CR LF first", "x\r\ny\nz\r", "x\r\ny\r\nz\r\n" + a + "\r\n",
       "x\r\ny\r\nz\r\n" + a + "\r\n"},
      {"mixed, LF first", "x\ny\r\nz\r", "x\ny\nz\n" + a + "\n", "x\r\ny\r\nz\r\n" + a + "\r\n"},
      {"mixed, a lone CR first", "x\ry\r\n", "x\ny\n" + a + "\n", "x\r\ny\r\n" + a + "\r\n"},
      {"an empty first line", "\r\nx\n", "\r\nx\r\n" + a + "\r\n", "\r\nx\r\n" + a + "\r\n"},
      {"the last line without an end", "x\r\ny", "x\r\ny\r\n" + a + "\r\n",
       "x\r\ny\r\n" + a + "\r\n"},
      {"one line without an end", "x", "x\n" + a + "\n", "x\r\n" + a + "\r\n"},
      {"an empty file", "", a + "\n", a + "\r\n"},
      {"no file", std::nullopt, a + "\n", a + "\r\n"},
  };
  for (const Case& c : cases) {
    for (const bool linux_program : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (linux_program ? ", Linux" : ", Windows"));
      StartOver(c.file, linux_program);
      Add(kAdded);
      EXPECT_THAT(Boxes(), IsEmpty());
      EXPECT_EQ(FileBytes(), linux_program ? c.linux_saved : c.windows_saved);
    }
  }
}

// A file whose lines all end alike, read, added to and the entry deleted again, is the file it
// was, byte for byte: on Linux with either line end, on Windows with CR LF.
TEST_F(LineEndTest, AConsistentFileComesBackByteForByteAfterAnAddAndItsDelete) {
  struct Case {
    const char* what;
    std::string file;
    bool linux_program;
  };
  std::vector<Case> cases = {
      {"LF", "# comment\n127.0.0.1 localhost\n\n::1 ip6-localhost\t# tab\n  \n", true},
      {"CR LF", "# comment\r\n127.0.0.1 localhost\r\n\r\n\xD6\xD0 gbk bytes \r\n", true},
      {"CR LF, Windows", "# comment\r\n127.0.0.1 localhost\r\n\r\n\xD6\xD0 gbk\r\n", false},
  };
#ifndef _WIN32
  // A real ad-blocking list of 10,607 LF lines, where the shared data lies beside the checkout.
  std::ifstream real(LINDAVAR_SHARED_DATA_DIR "/hosts/adaway-hosts.txt", std::ios::binary);
  if (real) {
    std::ostringstream bytes;
    bytes << real.rdbuf();
    cases.push_back({"adaway-hosts.txt", bytes.str(), true});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver(c.file, c.linux_program);
    const int saves_before = Saves();
    Add(kAdded);
    DeleteLast();
    EXPECT_THAT(Boxes(), IsEmpty());
    EXPECT_EQ(Saves() - saves_before, 2);
    EXPECT_TRUE(FileBytes() == c.file) << "the file changed";
  }
}

}  // namespace
}  // namespace lindavar::apptest
