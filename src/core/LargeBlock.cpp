// The advice for large blocks: one function pointer, set by the platform at start.
#include "core/LargeBlock.h"

#include <atomic>

namespace lindavar {
namespace {

std::atomic<LargeBlockAdvice> advice_for_large_blocks{nullptr};

}  // namespace

void SetLargeBlockAdvice(LargeBlockAdvice advice) {
  advice_for_large_blocks.store(advice, std::memory_order_relaxed);
}

void AdviseLargeBlock(void* data, std::size_t bytes) {
  if (data == nullptr || bytes < kLargeBlockBytes) return;
  if (LargeBlockAdvice advice = advice_for_large_blocks.load(std::memory_order_relaxed)) {
    advice(data, bytes);
  }
}

}  // namespace lindavar
