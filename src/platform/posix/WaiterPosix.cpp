// The blocking wait: one poll.
#include <poll.h>

#include <vector>

#include "platform/Waiter.h"

namespace lindavar::platform {

namespace {

class PollWaiter final : public Waiter {
 public:
  void Wait(std::span<const WaitFor> descriptors, int timeout_ms) override {
    std::vector<pollfd> fds;
    fds.reserve(descriptors.size());
    for (const WaitFor& on : descriptors) {
      fds.push_back({on.descriptor, static_cast<short>(on.for_writing ? POLLOUT : POLLIN), 0});
    }
    // An interrupted poll returns early, which a waiter may do.
    ::poll(fds.data(), fds.size(), timeout_ms < 0 ? -1 : timeout_ms);
  }
};

}  // namespace

Waiter& BlockingWaiter() {
  static PollWaiter waiter;
  return waiter;
}

}  // namespace lindavar::platform
