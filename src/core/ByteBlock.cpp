// The byte block's appends, which must mind bytes of the block itself.
#include "core/ByteBlock.h"

#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace lindavar {

ByteBlock& ByteBlock::operator=(const ByteBlock& other) {
  if (this != &other) {
    ByteBlock copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void ByteBlock::append(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t size = bytes_.size();
  if (bytes.size() > std::numeric_limits<std::size_t>::max() - size) throw std::bad_alloc();
  // Bytes of this very block move with it when it grows: keep their offset instead.
  const std::less<const char*> before;
  const char* const start = bytes_.data();
  const bool own =
      start != nullptr && !before(bytes.data(), start) && before(bytes.data(), start + size);
  const std::size_t source = own ? static_cast<std::size_t>(bytes.data() - start) : 0;
  bytes_.resize_for_overwrite(size + bytes.size());
  std::memmove(bytes_.data() + size, own ? bytes_.data() + source : bytes.data(), bytes.size());
}

}  // namespace lindavar
