// lindavar-hosts-writer: started by pkexec as root, it saves /etc/hosts from its standard input
// and does nothing else. The path is part of the program: no argument or environment variable
// can point it elsewhere, and it starts no other program. Whom it writes for does not matter
// (pkexec's PKEXEC_UID is not read): polkit has decided that before it starts.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Platform.h"
#include "writer/HostsWriter.h"

int main(int argc, char** /*argv*/) {
#ifdef LINDAVAR_WRITER_TEST_BUILD
  // The tests' build only: they save into a temporary folder. The installed program is built
  // without this.
  const char* from_test = ::getenv("LINDAVAR_TEST_HOSTS_PATH");
  const std::string hosts_path = from_test != nullptr ? from_test : "";
#else
  const std::string hosts_path = "/etc/hosts";
#endif
  // Nothing the caller left behind is used: no variable (pkexec already keeps few), no
  // descriptor but the three standard ones, no mask on the new file's rights (the save sets
  // them), and no signal that ends it half-way for a closed standard error or a size limit.
  ::clearenv();
  ::close_range(3, ~0U, 0);
  ::umask(077);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);

  const auto files = lindavar::platform::MakeFileSystem();
  return lindavar::writer::RunHostsWriter(hosts_path, argc - 1, STDIN_FILENO, STDERR_FILENO,
                                          *files);
}
