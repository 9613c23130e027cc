// inotify reports every entry of a folder that changes, by name: the file is written and closed,
// or another takes its place by a rename (the way careful programs save, this one included),
// or it is created or removed. One report reaches the program for all the events one read
// takes in.
#include "vcl/qt/QtFileWatch.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace lindavar::qt {

namespace {

// Written and closed, replaced by a rename, created, removed or renamed away. A write still
// going on (IN_MODIFY) is not reported: its close is, once the file is whole.
constexpr std::uint32_t kEntryEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

class InotifyWatch final : public FileWatchPeer {
 public:
  InotifyWatch(int fd, std::string name, std::function<void()> changed)
      : fd_(fd),
        name_(std::move(name)),
        changed_(std::move(changed)),
        notifier_(fd, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { ReadEvents(); });
  }
  ~InotifyWatch() override { ::close(fd_); }
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;

 private:
  void ReadEvents() {
    bool ours = false;
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        inotify_event event{};
        std::memcpy(&event, buffer.data() + at, sizeof(event));
        const char* name = buffer.data() + at + sizeof(event);
        // A full queue drops events: the file may have changed among them.
        if ((event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && name_ == name)) ours = true;
        at += static_cast<ssize_t>(sizeof(event) + event.len);
      }
    }
    if (ours) changed_();
  }

  int fd_;
  std::string name_;
  std::function<void()> changed_;
  QSocketNotifier notifier_;
};

}  // namespace

std::unique_ptr<FileWatchPeer> MakeFileWatch(const std::string& path,
                                             std::function<void()> changed) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::inotify_add_watch(fd, folder.c_str(), kEntryEvents | IN_ONLYDIR) < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(fd, name, std::move(changed));
}

}  // namespace lindavar::qt
