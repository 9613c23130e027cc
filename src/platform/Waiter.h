// How the file layer waits for something outside the program: a program it started (pkexec and
// the writer) to take its input or to say something, or a file another program holds for a
// moment. The program's composition hands in a waiter that keeps the window alive meanwhile, as
// under a message box; without one the thread blocks.
#pragma once

#include <span>

namespace lindavar::platform {

// A file descriptor (POSIX) and whether the wait is for it to take bytes or to give some (or be
// closed).
struct WaitFor {
  int descriptor = -1;
  bool for_writing = false;
};

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns once one of `descriptors` is ready, `timeout_ms` has passed (negative: no end), or
  // sooner: the caller looks itself at what is ready and at the time.
  virtual void Wait(std::span<const WaitFor> descriptors, int timeout_ms) = 0;
};

// Blocks the calling thread (poll on POSIX; on Windows, which waits on no descriptors here,
// Sleep).
Waiter& BlockingWaiter();

}  // namespace lindavar::platform
