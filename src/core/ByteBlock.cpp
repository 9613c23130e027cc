// The byte block: malloc/realloc/free, so that a big block grows in place or by remapping its
// pages where the C library can (glibc moves a block of many megabytes without copying it).
#include "core/ByteBlock.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include "core/LargeBlock.h"

namespace lindavar {

ByteBlock::ByteBlock(std::string_view bytes) { append(bytes); }

ByteBlock::ByteBlock(const ByteBlock& other) { append(other.view()); }

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBlock& ByteBlock::operator=(const ByteBlock& other) {
  if (this != &other) {
    ByteBlock copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

ByteBlock::~ByteBlock() { std::free(data_); }

void ByteBlock::Reallocate(std::size_t capacity) {
  if (capacity == 0) {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    return;
  }
  const bool fresh = data_ == nullptr;
  void* moved = std::realloc(data_, capacity);
  if (moved == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(moved);
  capacity_ = capacity;
  // Advice counts for memory not yet touched: a fresh block, or the new tail of a grown one
  // (the advice takes only the whole large pages inside what it is given).
  if (fresh) {
    AdviseLargeBlock(data_, capacity_);
  } else if (capacity_ > size_) {
    AdviseLargeBlock(data_ + size_, capacity_ - size_);
  }
}

void ByteBlock::reserve(std::size_t bytes) {
  if (bytes > capacity_) Reallocate(bytes);
}

void ByteBlock::resize_for_overwrite(std::size_t bytes) {
  if (bytes > capacity_) {
    const std::size_t half = capacity_ / 2;
    const std::size_t grown =
        capacity_ > std::numeric_limits<std::size_t>::max() - half ? bytes : capacity_ + half;
    Reallocate(bytes > grown ? bytes : grown);
  }
  size_ = bytes;
}

void ByteBlock::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > std::numeric_limits<std::size_t>::max() - size_) throw std::bad_alloc();
  // Bytes of this very block move with it when it grows: keep their offset instead.
  const std::less<const char*> before;
  const bool own =
      data_ != nullptr && !before(bytes.data(), data_) && before(bytes.data(), data_ + size_);
  const std::size_t source = own ? static_cast<std::size_t>(bytes.data() - data_) : 0;
  const std::size_t at = size_;
  resize_for_overwrite(size_ + bytes.size());
  std::memmove(data_ + at, own ? data_ + source : bytes.data(), bytes.size());
}

void ByteBlock::shrink_to_fit() {
  if (capacity_ > size_) Reallocate(size_);
}

}  // namespace lindavar
