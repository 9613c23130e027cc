// The shell on a POSIX desktop: the system folder is /etc, and web addresses go to xdg-open.
#include <errno.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

#include "platform/Platform.h"

extern char** environ;

namespace lindavar::platform {

namespace {

class PosixShell final : public Shell {
 public:
  PosixShell() = default;
  PosixShell(const PosixShell&) = delete;
  PosixShell& operator=(const PosixShell&) = delete;
  ~PosixShell() override { ReapFinished(); }

  std::string SpecialFolderPath(int csidl) override { return csidl == kCsidlSystem ? "/etc" : ""; }

  std::string HostsPathInSystemFolder() override { return "/hosts"; }

  // xdg-open hands the address to the browser and ends; it is started directly, never through
  // a shell, so nothing in the address is taken as a command.
  void OpenUrl(const std::string& address, void* /*owner_window*/) override {
    ReapFinished();
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) {
      children_.push_back(pid);
    }
  }

 private:
  // The outcome is not examined, but a finished child is collected so that it leaves no zombie
  // behind; one still running is collected at a later call.
  void ReapFinished() {
    std::erase_if(children_, [](pid_t pid) {
      pid_t done;
      do {
        done = ::waitpid(pid, nullptr, WNOHANG);
      } while (done < 0 && errno == EINTR);
      return done != 0;  // collected, or no longer ours to collect
    });
  }

  std::vector<pid_t> children_;
};

}  // namespace

std::unique_ptr<Shell> MakeShell() { return std::make_unique<PosixShell>(); }

}  // namespace lindavar::platform
