// A growable block of bytes that, unlike std::string, can grow without writing the new bytes:
// a file is read straight into it, and its memory is touched once, by the read, not first by a
// fill of zeros. The store of a line list and the bytes of a file read whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/PodArray.h"

namespace lindavar {

class ByteBlock {
 public:
  ByteBlock() noexcept = default;
  explicit ByteBlock(std::string_view bytes) { append(bytes); }
  ByteBlock(const ByteBlock& other) { append(other.view()); }
  ByteBlock(ByteBlock&& other) noexcept = default;
  ByteBlock& operator=(const ByteBlock& other);
  ByteBlock& operator=(ByteBlock&& other) noexcept = default;

  char* data() noexcept { return bytes_.data(); }
  const char* data() const noexcept { return bytes_.data(); }
  std::size_t size() const noexcept { return bytes_.size(); }
  std::size_t capacity() const noexcept { return bytes_.capacity(); }
  bool empty() const noexcept { return bytes_.empty(); }
  std::string_view view() const noexcept { return {bytes_.data(), bytes_.size()}; }

  // Room for `bytes` in all (never less than the size); std::bad_alloc when there is no memory.
  // The bytes kept do not change.
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  // Room for at least `bytes` in all, grown by half at least: for bytes appended in many runs.
  void reserve_to_append(std::size_t bytes) { bytes_.reserve_to_append(bytes); }
  // Sets the size. Bytes past the old size are left as they are in memory, to be written by the
  // caller before they are read. Grows the room as needed (at least by half each time, so that
  // growing by small steps costs no copy of the whole per step).
  void resize_for_overwrite(std::size_t bytes) { bytes_.resize_for_overwrite(bytes); }
  // Appends bytes, which may lie in this very block.
  void append(std::string_view bytes);
  void clear() noexcept { bytes_.clear(); }
  // Gives back the memory beyond the size.
  void shrink_to_fit() { bytes_.shrink_to_fit(); }

  friend bool operator==(const ByteBlock& block, std::string_view bytes) {
    return block.view() == bytes;
  }

 private:
  PodArray<char> bytes_;
};

}  // namespace lindavar
