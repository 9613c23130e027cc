// A file descriptor owned: closed when its owner goes.
#pragma once

#include <errno.h>
#include <unistd.h>

namespace lindavar::platform {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // False when close reported a failure. Linux frees the descriptor even on EINTR, and by then
  // the data has been flushed, so that counts as closed.
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 || errno == EINTR;
  }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace lindavar::platform
