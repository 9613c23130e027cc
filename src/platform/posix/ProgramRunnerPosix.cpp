// posix_spawn with two pipes: the input fed and the errors read in one poll loop, so that a
// program that says much on standard error before it reads its input cannot stall either side.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/ProgramRunner.h"

extern char** environ;

namespace lindavar::platform {

namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Moves a descriptor above 2: a pipe end that came out as 0, 1 or 2 (this process started with
// one of them closed) would be dup2'ed onto itself in the child and keep its close-on-exec.
int AboveStandard(int fd) {
  if (fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

bool MakePipe(Fd& read_end, Fd& write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  read_end.Reset(AboveStandard(ends[0]));
  write_end.Reset(AboveStandard(ends[1]));
  return read_end.valid() && write_end.valid();
}

// Writing to a program that has stopped reading raises SIGPIPE, which would end this whole
// program. It is held back in this thread for the run, and one that the run caused is taken
// off again, so the write just fails with EPIPE.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask_);
  }
  ~SigpipeHeld() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t old_mask_{};
  bool was_pending_ = false;
};

using Clock = std::chrono::steady_clock;

class SpawnRunner final : public ProgramRunner {
 public:
  bool CanRun(const std::string& path) override {
    struct stat info {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
  }

  ProgramOutcome Run(const std::vector<std::string>& argv,
                     const std::vector<std::string_view>& input,
                     std::chrono::milliseconds timeout) override;
};

ProgramOutcome SpawnRunner::Run(const std::vector<std::string>& argv,
                                const std::vector<std::string_view>& input,
                                std::chrono::milliseconds timeout) {
  ProgramOutcome outcome;
  if (argv.empty() || argv[0].empty() || argv[0].front() != '/') {
    outcome.start_error = ENOENT;
    return outcome;
  }
  SigpipeHeld sigpipe_held;
  Fd in_read, in_write, err_read, err_write;
  if (!MakePipe(in_read, in_write) || !MakePipe(err_read, err_write)) {
    outcome.start_error = errno != 0 ? errno : EMFILE;
    return outcome;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_read.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
  // The child starts with no signal blocked and SIGPIPE as the system has it, whatever this
  // program (a GUI toolkit, the hold above) has set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  std::vector<std::string> copies(argv);
  for (std::string& arg : copies) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, copies[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    outcome.start_error = spawned;
    return outcome;
  }
  in_read.Close();
  err_write.Close();

  const bool timed = timeout.count() > 0;
  const Clock::time_point deadline = Clock::now() + timeout;
  auto remaining_ms = [&]() -> int {
    if (!timed) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000000));
  };

  ::fcntl(in_write.get(), F_SETFL, ::fcntl(in_write.get(), F_GETFL) | O_NONBLOCK);
  std::size_t piece = 0, offset = 0;
  auto skip_empty = [&] {
    while (piece < input.size() && offset >= input[piece].size()) {
      ++piece;
      offset = 0;
    }
  };
  skip_empty();
  if (piece == input.size()) in_write.Close();

  char buffer[4096];
  while (in_write.valid() || err_read.valid()) {
    pollfd fds[2];
    nfds_t count = 0;
    if (in_write.valid()) fds[count++] = {in_write.get(), POLLOUT, 0};
    if (err_read.valid()) fds[count++] = {err_read.get(), POLLIN, 0};
    const int ready = ::poll(fds, count, remaining_ms());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      outcome.timed_out = true;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_write.get()) {
        const std::string_view rest = input[piece].substr(offset);
        const ssize_t put =
            ::write(in_write.get(), rest.data(), std::min<std::size_t>(rest.size(), 1 << 16));
        if (put > 0) {
          offset += static_cast<std::size_t>(put);
          skip_empty();
          if (piece == input.size()) in_write.Close();
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
          in_write.Close();  // it stopped reading; what it says and its exit code tell why
        }
      } else {
        const ssize_t got = ::read(err_read.get(), buffer, sizeof buffer);
        if (got > 0) {
          const std::size_t keep = std::min<std::size_t>(
              static_cast<std::size_t>(got), kMaxKeptStandardError - outcome.standard_error.size());
          outcome.standard_error.append(buffer, keep);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          err_read.Close();
        }
      }
    }
  }
  in_write.Close();
  err_read.Close();

  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, outcome.timed_out || timed ? WNOHANG : 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      outcome.start_error = errno;
      return outcome;
    }
    if (done == pid) break;
    if (outcome.timed_out || remaining_ms() == 0) {
      outcome.timed_out = true;
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return outcome;
    }
    const timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
  }
  outcome.exited = WIFEXITED(status);
  if (outcome.exited) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

}  // namespace

std::unique_ptr<ProgramRunner> MakeProgramRunner() { return std::make_unique<SpawnRunner>(); }

}  // namespace lindavar::platform
