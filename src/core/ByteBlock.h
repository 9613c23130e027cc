// A growable block of bytes that, unlike std::string, can grow without writing the new bytes:
// a file is read straight into it, and its memory is touched once, by the read, not first by a
// fill of zeros. The store of a line list and the bytes of a file read whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lindavar {

class ByteBlock {
 public:
  ByteBlock() noexcept = default;
  explicit ByteBlock(std::string_view bytes);
  ByteBlock(const ByteBlock& other);
  ByteBlock(ByteBlock&& other) noexcept;
  ByteBlock& operator=(const ByteBlock& other);
  ByteBlock& operator=(ByteBlock&& other) noexcept;
  ~ByteBlock();

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  std::string_view view() const noexcept { return {data_, size_}; }
  std::string str() const { return std::string(view()); }

  // Room for `bytes` in all (never less than the size); std::bad_alloc when there is no memory.
  // The bytes kept do not change; a large new block gets the platform's large-block advice.
  void reserve(std::size_t bytes);
  // Sets the size. Bytes past the old size are left as they are in memory, to be written by the
  // caller before they are read. Grows the room as needed (at least by half each time, so that
  // growing by small steps costs no copy of the whole per step).
  void resize_for_overwrite(std::size_t bytes);
  // Appends bytes, which may lie in this very block.
  void append(std::string_view bytes);
  void clear() noexcept { size_ = 0; }
  // Gives back the memory beyond the size.
  void shrink_to_fit();

  friend bool operator==(const ByteBlock& block, std::string_view bytes) {
    return block.view() == bytes;
  }

 private:
  void Reallocate(std::size_t capacity);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace lindavar
