// Idle work: the queue's slices, and the list box's index built a slice at a time while its
// items change between the slices.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AnsiText.h"
#include "vcl/Idle.h"
#include "vcl/StdCtrls.h"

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

// The position of the first line equal to `text` when ASCII case is ignored, by a plain scan.
long long Scan(const TListBox& list, const std::string& text) {
  const std::string wanted = AnsiLowerCase(text, kCodePageUtf8);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (AnsiLowerCase(list.Items()[i], kCodePageUtf8) == wanted) return static_cast<long long>(i);
  }
  return -1;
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

TEST(ListBoxIdleIndexTest, AnIndexBuiltBetweenChangesFindsWhatAScanFinds) {
  std::mt19937 rng(77);
  const auto random_line = [&] { return "0.0.0.0 h" + std::to_string(rng() % 300) + ".example"; };
  for (int round = 0; round < 20; ++round) {
    TListBox list("ListBoxhosts");
    list.SetCodePage(kCodePageUtf8);
    list.SetIndexSliceLines(7);
    for (int i = 0; i < 200; ++i) list.Items().Add(random_line());
    list.IndexWhenIdle();
    for (int step = 0; step < 300; ++step) {
      switch (rng() % 6) {
        case 0:
        case 1:
          Idle().RunSlice();
          break;
        case 2:
          list.Items().Add(rng() % 2 ? random_line()
                                     : "0.0.0.0 H" + std::to_string(rng() % 300) + ".EXAMPLE");
          break;
        case 3:
          if (list.Count() > 0) list.Items().Delete(rng() % list.Count());
          break;
        case 4:
          if (rng() % 10 == 0) {  // a reload: the index starts again
            list.Items().TakeHostsText(ByteBlock("0.0.0.0 h1.example\r\n0.0.0.0 H2.example"));
            list.IndexWhenIdle();
          }
          break;
        default: {
          const std::string wanted = random_line();
          ASSERT_EQ(list.FindStringExact(wanted), Scan(list, wanted))
              << "round " << round << " step " << step;
        }
      }
    }
    while (Idle().RunSlice()) {
    }
    for (int k = 0; k < 300; ++k) {
      const std::string wanted = "0.0.0.0 h" + std::to_string(k) + ".example";
      ASSERT_EQ(list.FindStringExact(wanted), Scan(list, wanted)) << k;
    }
  }
  EXPECT_TRUE(Idle().Empty());  // every list was removed from the queue with it
}

}  // namespace
}  // namespace lindavar
