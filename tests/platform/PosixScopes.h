// POSIX conditions that make real saves fail, each undone at the end of its scope: a file size
// limit, the rights of an unprivileged user, and a private mount table for bind mounts and
// read-only folders.
#pragma once

#ifndef _WIN32

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace lindavar::platform {

// Writes past `bytes` fail with EFBIG instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
  bool ok_ = false;
};

// Root passes every permission check, so a test run as root acts as "nobody" meanwhile (only
// the effective IDs change, so root comes back at the end).
class Unprivileged {
 public:
  static constexpr uid_t kNobody = 65534;
  Unprivileged() {
    if (::geteuid() != 0) {
      ok_ = true;
      return;
    }
    was_root_ = true;
    ok_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
  }
  ~Unprivileged() {
    if (!was_root_) return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) ::_exit(99);  // cannot go on without root
  }
  bool ok() const { return ok_; }

 private:
  bool was_root_ = false;
  bool ok_ = false;
};

// Gives this process its own mount table once (nothing outside sees its mounts), so that a test
// can bind-mount a file over another, as a container's /etc/hosts is.
inline bool OwnMountTable() {
  static const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

class BindMount {
 public:
  BindMount(const std::string& source, const std::string& target) : target_(target) {
    ok_ =
        OwnMountTable() && ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    if (ok_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }

 private:
  std::string target_;
  bool ok_ = false;
};

// `folder` seen read-only from here on (bound over itself, then the binding made read-only), as
// /etc is on a read-only root: every write below it fails with EROFS.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::string& folder) : folder_(folder) {
    bound_ =
        OwnMountTable() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    ok_ = bound_ &&
          ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyMount() {
    if (bound_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  bool bound_ = false;
  bool ok_ = false;
};

// A small file system of its own at `target` (an empty folder), so that a test can fill it: a
// full disk that needs no real disk.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& target, std::size_t bytes) : target_(target) {
    const std::string options = "size=" + std::to_string(bytes);
    ok_ = OwnMountTable() &&
          ::mount("tmpfs", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~TmpfsMount() {
    if (ok_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string target_;
  bool ok_ = false;
};

}  // namespace lindavar::platform

#endif  // _WIN32
