// The real shell: the system folder and the hosts path in it, and starting the browser.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace lindavar::platform {
namespace {

TEST(ShellTest, SystemFolderAndHostsPath) {
  std::unique_ptr<Shell> shell = MakeShell();
#ifdef _WIN32
  char expected[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryA(expected, MAX_PATH), 0u);
  EXPECT_STREQ(shell->SpecialFolderPath(kCsidlSystem).c_str(), expected);
  EXPECT_EQ(shell->HostsPathInSystemFolder(), "\\drivers\\etc\\hosts");
#else
  EXPECT_EQ(shell->SpecialFolderPath(kCsidlSystem), "/etc");
  EXPECT_EQ(shell->HostsPathInSystemFolder(), "/hosts");
#endif
  EXPECT_EQ(shell->SpecialFolderPath(0x7ABC), "") << "a folder number the shell does not know";
}

#ifndef _WIN32

// Puts PATH in front of the search path meanwhile.
class SearchPath {
 public:
  explicit SearchPath(const std::string& folder) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("PATH", folder.c_str(), 1);
  }
  ~SearchPath() {
    if (had_) {
      ::setenv("PATH", old_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

// A stand-in xdg-open that writes its arguments, one a line, to a file.
TEST(ShellTest, OpensTheAddressWithXdgOpenAndNoShell) {
  support::TempDir dir;
  const std::string out = dir.File("arguments");
  const std::string tool = dir.File("xdg-open");
  support::WriteFileBytes(tool, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + out +
                                    ".part\"\n"
                                    "mv \"" +
                                    out + ".part\" \"" + out + "\"\n");
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  // Shell syntax in the address must reach the browser as text.
  const std::string address =
      "http://example.invalid/a b;touch \"" + dir.File("pwned") + "\"&$(id)`id`'x'";
  {
    SearchPath path(dir.path() + ":/usr/bin:/bin");
    std::unique_ptr<Shell> shell = MakeShell();
    shell->OpenUrl(address, nullptr);
    for (int i = 0; i < 500 && !support::PathExists(out); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_EQ(support::ReadFileBytes(out), "1\n" + address + "\n");
  EXPECT_FALSE(support::PathExists(dir.File("pwned")));
}

TEST(ShellTest, MissingBrowserIsIgnored) {
  support::TempDir empty;
  SearchPath path(empty.path());
  std::unique_ptr<Shell> shell = MakeShell();
  EXPECT_NO_THROW(shell->OpenUrl("http://example.invalid/", nullptr));
  EXPECT_NO_THROW(shell->OpenUrl("http://example.invalid/again", nullptr));
}

#endif

}  // namespace
}  // namespace lindavar::platform
