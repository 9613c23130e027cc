// Idle work: the queue's slices, each work in turn, and the front end's wake-up.
#include <gtest/gtest.h>

#include <stdexcept>

#include "vcl/Idle.h"

namespace lindavar {
namespace {

class CountedWork : public IdleWork {
 public:
  explicit CountedWork(int slices, bool throws = false) : left_(slices), throws_(throws) {}
  bool DoIdleSlice() override {
    ++calls;
    if (throws_) throw std::runtime_error("no memory");
    return --left_ > 0;
  }
  int calls = 0;

 private:
  int left_;
  bool throws_;
};

TEST(IdleQueueTest, RunsEachWorkInTurnUntilItIsDone) {
  IdleQueue queue;
  EXPECT_FALSE(queue.RunSlice());  // nothing to do
  CountedWork first(2), second(1);
  queue.Add(&first);
  queue.Add(&second);
  queue.Add(&first);  // queued once only
  EXPECT_TRUE(queue.RunSlice());
  EXPECT_TRUE(queue.RunSlice());  // the first is done after its second slice
  EXPECT_FALSE(queue.RunSlice());
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(second.calls, 1);
  EXPECT_TRUE(queue.Empty());

  // A failing slice drops its work and shows nothing; a removed work is never called.
  CountedWork failing(5, /*throws=*/true), removed(5);
  queue.Add(&failing);
  queue.Add(&removed);
  queue.Remove(&removed);
  EXPECT_FALSE(queue.RunSlice());
  EXPECT_EQ(failing.calls, 1);
  EXPECT_EQ(removed.calls, 0);
}

TEST(IdleQueueTest, WakesTheFrontEndOnlyWhenNewWorkIsQueued) {
  IdleQueue queue;
  int wakes = 0;
  queue.SetWakeUp([&wakes] { ++wakes; });
  CountedWork work(2), other(1);
  queue.Add(&work);
  EXPECT_EQ(wakes, 1);
  queue.Add(&work);  // already queued: the front end is already awake for it
  EXPECT_EQ(wakes, 1);
  queue.Add(&other);
  EXPECT_EQ(wakes, 2);
  while (queue.RunSlice()) {
  }
  queue.Add(&work);  // queued again once done
  EXPECT_EQ(wakes, 3);
  queue.Remove(&work);
  queue.SetWakeUp({});
  queue.Add(&other);  // no wake-up set: nothing called
  EXPECT_EQ(wakes, 3);
  queue.Remove(&other);
}

}  // namespace
}  // namespace lindavar
