// The queue of idle work.
#include "vcl/Idle.h"

#include <algorithm>

namespace lindavar {

void IdleQueue::Add(IdleWork* work) {
  if (std::find(works_.begin(), works_.end(), work) != works_.end()) return;
  works_.push_back(work);
  if (wake_up_) wake_up_();
}

void IdleQueue::Remove(IdleWork* work) {
  works_.erase(std::remove(works_.begin(), works_.end(), work), works_.end());
}

bool IdleQueue::RunSlice() {
  if (works_.empty()) return false;
  IdleWork* const work = works_.front();
  // Idle work is no answer to anything the user did: a failure is not shown, the work is only
  // dropped (whatever needs it later does it then, and reports its own failure there).
  bool more = false;
  try {
    more = work->DoIdleSlice();
  } catch (...) {
    more = false;
  }
  // The slice may have removed its own work (or another): look again before removing.
  if (!more) Remove(work);
  return !works_.empty();
}

IdleQueue& Idle() {
  static IdleQueue queue;
  return queue;
}

}  // namespace lindavar
