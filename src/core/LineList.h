// A list of byte strings stored in one growing block: the store behind a list box's items,
// cheap enough for a million lines (one span per line, no allocation per line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar {

class LineList {
 public:
  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view operator[](std::size_t i) const {
    return {bytes_.data() + spans_[i].offset, spans_[i].length};
  }

  void Reserve(std::size_t lines, std::size_t bytes);
  // `line` may be a line of this list. Throws std::length_error for a line of 4 GiB or more.
  void Append(std::string_view line);
  // Removes one line; the lines behind it move up by one. Throws std::out_of_range for an index
  // without a line.
  void Erase(std::size_t index);
  // Removes every line whose flag is non-zero in one pass, keeping the order of the rest.
  // `flags` has one element per line (std::invalid_argument otherwise).
  void EraseFlagged(const std::vector<std::uint8_t>& flags);
  void Clear();

  // Bytes of live line content (without the space of removed lines not yet reclaimed).
  std::size_t content_bytes() const { return live_bytes_; }
  // Bytes the block holds, removed lines' space included; the block is compacted whenever
  // that space would exceed the live content.
  std::size_t stored_bytes() const { return bytes_.size(); }

 private:
  struct Span {
    std::uint64_t offset;
    std::uint32_t length;
  };
  void CompactIfWasteful();

  std::vector<char> bytes_;
  std::vector<Span> spans_;
  std::size_t live_bytes_ = 0;
};

}  // namespace lindavar
