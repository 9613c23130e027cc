// Work done while the user leaves the program idle: the front end runs a slice of it whenever
// no input is waiting, and waits for input only when none is left. Slices are short, so input
// that comes meanwhile waits no longer than one slice. A front end whose loop does not look at
// the queue on its own sets a wake-up, called whenever work is queued.
#pragma once

#include <functional>
#include <vector>

namespace lindavar {

class IdleWork {
 public:
  virtual ~IdleWork() = default;
  // Does a short piece of the work; true while some is left.
  virtual bool DoIdleSlice() = 0;
};

class IdleQueue {
 public:
  // Queues the work (once: queued work is not queued again) until its slices say it is done or
  // it is removed. A work must be removed before it is destroyed.
  void Add(IdleWork* work);
  void Remove(IdleWork* work);
  // Runs one slice of the oldest work; true while any work is left.
  bool RunSlice();
  bool Empty() const { return works_.empty(); }
  // Called (on the queuing thread, the user-interface one) each time Add queues a work that was
  // not queued yet; empty: none.
  void SetWakeUp(std::function<void()> wake_up) { wake_up_ = std::move(wake_up); }

 private:
  std::vector<IdleWork*> works_;
  std::function<void()> wake_up_;
};

IdleQueue& Idle();

}  // namespace lindavar
