// A list of byte strings stored in one growing block: the store behind the entry list, cheap
// enough for a million lines (one span per line, no allocation per line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ByteBlock.h"
#include "core/HostsText.h"
#include "core/PodArray.h"

namespace lindavar {

class LineList {
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };

 public:
  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view operator[](std::size_t i) const {
    return {bytes_.data() + spans_[i].offset, spans_[i].length};
  }

  void Reserve(std::size_t lines, std::size_t bytes);
  // Makes `block` the store, with no lines yet: a file read whole becomes the list in place, its
  // lines added with AppendStored and its line ends left between them as unused space. Room the
  // block has beyond its size takes lines appended later without moving it.
  void Adopt(ByteBlock block);
  // Makes the bytes of a hosts file the store, as Adopt does, and takes in its entries as
  // DecodeHosts cuts them, at most `max_lines` of them and none that ends past 4 GiB; `*all_taken`
  // tells whether every entry was taken in. One pass over the bytes with no call per line: the
  // load of a file of a million lines.
  HostsDecodeResult AdoptHostsText(ByteBlock block, std::size_t max_lines, bool* all_taken);

  // Appends the line at [offset, offset + length) of the block, which must lie after the last
  // line's end (std::invalid_argument otherwise): lines keep their order in the block. Throws
  // std::length_error for a line that ends past 4 GiB.
  void AppendStored(std::size_t offset, std::size_t length);
  // `line` may be a line of this list. Throws std::length_error when the block would pass 4 GiB
  // (spans of two 32-bit numbers: half the memory of a million lines' places).
  void Append(std::string_view line);
  // Removes one line; the lines behind it move up by one. Throws std::out_of_range for an index
  // without a line.
  void Erase(std::size_t index);
  // Removes every line whose flag is non-zero in one pass, keeping the order of the rest.
  // `flags` has one element per line (std::invalid_argument otherwise).
  void EraseFlagged(const std::vector<std::uint8_t>& flags);
  void Clear();

  // Whether a line holds a NUL byte (none read from a file does; the program can add one).
  bool has_nul_line() const { return nul_lines_ != 0; }

  // Bytes of live line content (without the space of removed lines not yet reclaimed).
  std::size_t content_bytes() const { return live_bytes_; }
  // Bytes the block holds, removed lines' space included; the block is compacted whenever
  // a removal leaves that space larger than the live content (an adopted block's line ends count
  // as such space).
  std::size_t stored_bytes() const { return bytes_.size(); }

  // The block and each line's place in it, for scans of many lines at once: lines lie in the
  // block in list order, each after the one before it, with at most unused space between them.
  const char* block() const { return bytes_.data(); }
  std::size_t offset(std::size_t i) const { return static_cast<std::size_t>(spans_[i].offset); }
  // Where line i ends in the block: offset(i) + the line's length.
  std::size_t end(std::size_t i) const {
    return static_cast<std::size_t>(spans_[i].offset) + spans_[i].length;
  }

 private:
  void CompactIfWasteful();

  ByteBlock bytes_;
  PodArray<Span> spans_;
  std::size_t live_bytes_ = 0;
  std::size_t nul_lines_ = 0;  // lines holding a NUL byte
};

}  // namespace lindavar
