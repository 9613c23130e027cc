// Advice to the system for the few large blocks a big entry list needs (its spans, its folded
// index, the file's bytes): the platform may back them with huge pages, which makes their first
// touch far cheaper where every page fault is dear (in a virtual machine, thousands of faults
// cost more than the work on the bytes). Core only passes the blocks on; the platform decides.
#pragma once

#include <cstddef>

namespace lindavar {

using LargeBlockAdvice = void (*)(void* data, std::size_t bytes);

// Blocks smaller than this are not worth advice.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

// Set once by the platform before the first large block (no advice until then, and none where
// the platform gives none).
void SetLargeBlockAdvice(LargeBlockAdvice advice);

// Passes a freshly allocated block, not yet touched, to the advice when it is large enough.
void AdviseLargeBlock(void* data, std::size_t bytes);

}  // namespace lindavar
