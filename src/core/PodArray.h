// A growable array of plain values (trivially copyable) kept with malloc and realloc: a big one
// grows in place or by remapping its pages where the C library can, with no copy, and new
// elements are not written until the caller writes them. The spans of a line list.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace lindavar {

template <class T>
class PodArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PodArray() noexcept = default;
  PodArray(const PodArray&) = delete;
  PodArray& operator=(const PodArray&) = delete;
  PodArray(PodArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PodArray& operator=(PodArray&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~PodArray() { std::free(data_); }

  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }

  // Room for exactly `count` in all, for a size known before the elements come. std::bad_alloc
  // when there is no memory; the elements kept do not change.
  void reserve(std::size_t count) {
    if (count > capacity_) Reallocate(count);
  }
  // Room for at least `count` in all, for more elements to be appended: grows by half at least,
  // so that many runs of appends move the elements a few times in all, not once a run (a heap
  // that copies a block to grow it, as Windows' may, would otherwise copy the whole each time).
  void reserve_to_append(std::size_t count) {
    if (count > capacity_) Grow(count);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = value;
  }
  // Fewer elements keep the first ones; more leave the new ones unwritten.
  void resize_for_overwrite(std::size_t count) {
    if (count > capacity_) Grow(count);
    size_ = count;
  }
  void erase(std::size_t index) noexcept {
    std::memmove(data_ + index, data_ + index + 1, (size_ - index - 1) * sizeof(T));
    --size_;
  }
  void clear() noexcept { size_ = 0; }
  // Gives back the memory beyond the size (all of it for an empty array).
  void shrink_to_fit() {
    if (capacity_ == size_) return;
    if (size_ == 0) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
      return;
    }
    Reallocate(size_);
  }

 private:
  void Grow(std::size_t count) {
    const std::size_t half = capacity_ / 2;
    const std::size_t grown = capacity_ + (half > 16 ? half : 16);
    Reallocate(count > grown ? count : grown);
  }
  void Reallocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* moved = std::realloc(data_, count * sizeof(T));
    if (moved == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(moved);
    capacity_ = count;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace lindavar
