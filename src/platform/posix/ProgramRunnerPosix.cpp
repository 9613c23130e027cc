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

#include "platform/Waiter.h"
#include "platform/posix/Fd.h"
#include "platform/posix/ProgramRunner.h"

extern char** environ;

namespace lindavar::platform {

namespace {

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

// The end of a run's time, or none (a zero timeout).
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds timeout)
      : timed_(timeout.count() > 0), at_(Clock::now() + timeout) {}
  bool timed() const { return timed_; }
  // For poll: -1 (no end), else the milliseconds left, 0 once past.
  int RemainingMs() const {
    if (!timed_) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000000));
  }

 private:
  bool timed_;
  Clock::time_point at_;
};

// The input still to be written, piece after piece.
class PendingInput {
 public:
  explicit PendingInput(const std::vector<std::string_view>& pieces) : pieces_(pieces) {
    SkipWritten();
  }
  bool done() const { return piece_ == pieces_.size(); }
  std::string_view rest() const { return pieces_[piece_].substr(offset_); }
  void Written(std::size_t bytes) {
    offset_ += bytes;
    SkipWritten();
  }

 private:
  void SkipWritten() {
    while (piece_ < pieces_.size() && offset_ >= pieces_[piece_].size()) {
      ++piece_;
      offset_ = 0;
    }
  }

  const std::vector<std::string_view>& pieces_;
  std::size_t piece_ = 0;
  std::size_t offset_ = 0;
};

// Starts argv[0] with `input` as its standard input, `errors` as its standard error and its
// standard output on /dev/null. Returns 0, or the error that kept it from starting.
int Spawn(const std::vector<std::string>& argv, const Fd& input, const Fd& errors, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors.get(), STDERR_FILENO);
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

  std::vector<std::string> copies(argv);
  std::vector<char*> args;
  args.reserve(copies.size() + 1);
  for (std::string& arg : copies) args.push_back(arg.data());
  args.push_back(nullptr);
  const int spawned =
      ::posix_spawn(&pid, copies[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

// Writes what the program's standard input takes now; closes it when all is written, or when
// the program stopped reading (what it says and its exit code tell why).
void FeedSome(Fd& to_program, PendingInput& input) {
  const std::string_view rest = input.rest();
  const ssize_t put =
      ::write(to_program.get(), rest.data(), std::min<std::size_t>(rest.size(), 1 << 16));
  if (put > 0) {
    input.Written(static_cast<std::size_t>(put));
    if (input.done()) to_program.Close();
  } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
    to_program.Close();
  }
}

// Keeps what the program has said on standard error, up to kMaxKeptStandardError bytes; closes
// the pipe at its end.
void ListenSome(Fd& from_program, std::string& said) {
  char buffer[4096];
  const ssize_t got = ::read(from_program.get(), buffer, sizeof buffer);
  if (got > 0) {
    said.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(got),
                                              kMaxKeptStandardError - said.size()));
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    from_program.Close();
  }
}

// The pipes still open, as poll and the waiter are asked about them; how many.
nfds_t OpenPipes(const Fd& to_program, const Fd& from_program, pollfd* fds, WaitFor* waits) {
  nfds_t count = 0;
  if (to_program.valid()) {
    waits[count] = {to_program.get(), true};
    fds[count++] = {to_program.get(), POLLOUT, 0};
  }
  if (from_program.valid()) {
    waits[count] = {from_program.get(), false};
    fds[count++] = {from_program.get(), POLLIN, 0};
  }
  return count;
}

// Feeds the input and listens in one loop until both pipes are closed, waiting through `waiter`
// (which may come back early: a look without waiting tells what is ready). False when the
// deadline passed first.
bool Exchange(Fd& to_program, Fd& from_program, PendingInput& input, const Deadline& deadline,
              std::string& said, Waiter& waiter) {
  ::fcntl(to_program.get(), F_SETFL, ::fcntl(to_program.get(), F_GETFL) | O_NONBLOCK);
  if (input.done()) to_program.Close();
  while (to_program.valid() || from_program.valid()) {
    pollfd fds[2];
    WaitFor waits[2];
    const nfds_t count = OpenPipes(to_program, from_program, fds, waits);
    waiter.Wait(std::span<const WaitFor>(waits, count), deadline.RemainingMs());
    const int ready = ::poll(fds, count, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      if (deadline.timed() && deadline.RemainingMs() == 0) return false;
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == to_program.get()) {
        FeedSome(to_program, input);
      } else {
        ListenSome(from_program, said);
      }
    }
  }
  return true;
}

// Waits for the program to end, killing it once the deadline has passed (at once when it has
// already); fills in how it ended.
void Reap(pid_t pid, const Deadline& deadline, ProgramOutcome& outcome) {
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, outcome.timed_out || deadline.timed() ? WNOHANG : 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      outcome.start_error = errno;
      return;
    }
    if (done == pid) break;
    if (outcome.timed_out || deadline.RemainingMs() == 0) {
      outcome.timed_out = true;
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    const timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
  }
  outcome.exited = WIFEXITED(status);
  if (outcome.exited) outcome.exit_code = WEXITSTATUS(status);
}

class SpawnRunner final : public ProgramRunner {
 public:
  explicit SpawnRunner(Waiter& waiter) : waiter_(waiter) {}

  bool CanRun(const std::string& path) override {
    struct stat info {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
  }

  ProgramOutcome Run(const std::vector<std::string>& argv,
                     const std::vector<std::string_view>& input,
                     std::chrono::milliseconds timeout) override;

 private:
  Waiter& waiter_;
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
  pid_t pid = 0;
  outcome.start_error = Spawn(argv, in_read, err_write, pid);
  if (outcome.start_error != 0) return outcome;
  in_read.Close();
  err_write.Close();

  const Deadline deadline(timeout);
  PendingInput pending(input);
  outcome.timed_out =
      !Exchange(in_write, err_read, pending, deadline, outcome.standard_error, waiter_);
  in_write.Close();
  err_read.Close();
  Reap(pid, deadline, outcome);
  return outcome;
}

}  // namespace

std::unique_ptr<ProgramRunner> MakeProgramRunner(Waiter& waiter) {
  return std::make_unique<SpawnRunner>(waiter);
}

}  // namespace lindavar::platform
