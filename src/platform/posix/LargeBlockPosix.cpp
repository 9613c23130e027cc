// Huge pages for the large blocks of a big entry list (Linux transparent huge pages, where the
// system offers them on request): one fault per 2 MiB instead of one per 4 KiB.
#include <sys/mman.h>

#include <cstdint>

#include "platform/posix/LargeBlockPosix.h"

namespace lindavar::platform {

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Only the whole 2 MiB pages inside the block: the advice must not reach memory around it.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
  // A system without them refuses (EINVAL): the block simply gets ordinary pages.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace lindavar::platform
