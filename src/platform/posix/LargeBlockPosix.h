// The POSIX platform's advice for large blocks (see core/LargeBlock.h).
#pragma once

#include <cstddef>

namespace lindavar::platform {

// Asks for huge pages for the whole 2 MiB pages inside [data, data + bytes); the outcome is not
// examined.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace lindavar::platform
