// The blocking wait: the file layer here waits only for time to pass.
#include <windows.h>

#include "platform/Waiter.h"

namespace lindavar::platform {

namespace {

class SleepWaiter final : public Waiter {
 public:
  void Wait(std::span<const WaitFor> descriptors, int timeout_ms) override {
    (void)descriptors;
    ::Sleep(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
  }
};

}  // namespace

Waiter& BlockingWaiter() {
  static SleepWaiter waiter;
  return waiter;
}

}  // namespace lindavar::platform
