// The line store: one byte block and one span per line, compacted when removals leave more
// dead space than live content.
#include "core/LineList.h"

#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace lindavar {

namespace {

// The most bytes the block may hold: offsets and lengths are 32-bit.
constexpr std::size_t kMaxBlock = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void LineList::Reserve(std::size_t lines, std::size_t bytes) {
  // A million lines' spans and bytes are blocks of many megabytes, reserved before any is used.
  spans_.reserve(lines);  // both advised by the blocks themselves
  bytes_.reserve(bytes);
}

namespace {

bool HoldsNul(const char* data, std::size_t size) {
  return size != 0 && std::memchr(data, '\0', size) != nullptr;
}

}  // namespace

void LineList::Adopt(ByteBlock block) {
  spans_.clear();
  live_bytes_ = 0;
  nul_lines_ = 0;
  bytes_ = std::move(block);
}

HostsDecodeResult LineList::AdoptHostsText(ByteBlock block, std::size_t max_lines,
                                           bool* all_taken) {
  Clear();
  // Spans for as many lines as a file of lines of 16 bytes has, reserved at once and touched only
  // as they are written (room not used costs nothing); a file of shorter lines grows them on the
  // way, cheaply where the C library moves a big block's pages instead of its bytes.
  spans_.reserve(block.size() / 16 + 64);
  Adopt(std::move(block));
  const char* const base = bytes_.data();
  bool taken = true;
  std::size_t live = 0;
  const HostsDecodeResult result = DecodeHosts(bytes_.view(), [&](std::string_view line) {
    const auto offset = static_cast<std::size_t>(line.data() - base);
    if (!taken || spans_.size() >= max_lines || offset + line.size() > kMaxBlock) {
      taken = false;
      return;
    }
    spans_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(line.size())});
    live += line.size();
  });
  live_bytes_ = live;
  nul_lines_ = 0;  // the codec ends every line before a NUL
  *all_taken = taken;
  return result;
}

void LineList::AppendStored(std::size_t offset, std::size_t length) {
  if (offset > kMaxBlock || length > kMaxBlock - offset) {
    throw std::length_error("LineList: a line past 4 GiB");
  }
  const std::size_t last_end = spans_.empty() ? 0 : spans_.back().offset + spans_.back().length;
  if (offset < last_end || offset > bytes_.size() || length > bytes_.size() - offset) {
    throw std::invalid_argument("LineList: a stored line out of the block or out of order");
  }
  spans_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  live_bytes_ += length;
  if (HoldsNul(bytes_.data() + offset, length)) ++nul_lines_;
}

void LineList::Append(std::string_view line) {
  if (bytes_.size() > kMaxBlock || line.size() > kMaxBlock - bytes_.size()) {
    throw std::length_error("LineList: 4 GiB of text");
  }
  // A line of this very list moves with the block when it grows: keep its offset instead.
  const std::less<const char*> before;
  const bool own = !line.empty() && !before(line.data(), bytes_.data()) &&
                   before(line.data(), bytes_.data() + bytes_.size());
  const std::size_t source = own ? static_cast<std::size_t>(line.data() - bytes_.data()) : 0;

  const std::size_t offset = bytes_.size();
  bytes_.resize_for_overwrite(offset + line.size());
  if (!line.empty()) {
    std::memcpy(bytes_.data() + offset, own ? bytes_.data() + source : line.data(), line.size());
  }
  spans_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(line.size())});
  live_bytes_ += line.size();
  if (HoldsNul(bytes_.data() + offset, line.size())) ++nul_lines_;
}

void LineList::Erase(std::size_t index) {
  if (index >= spans_.size()) throw std::out_of_range("LineList: no line at that index");
  const Span span = spans_[index];
  if (nul_lines_ != 0 && HoldsNul(bytes_.data() + span.offset, span.length)) --nul_lines_;
  spans_.erase(index);
  live_bytes_ -= span.length;
  // The block's last line gives its space back at once.
  if (span.offset + span.length == bytes_.size()) bytes_.resize_for_overwrite(span.offset);
  CompactIfWasteful();
}

void LineList::EraseFlagged(const std::vector<std::uint8_t>& flags) {
  if (flags.size() != spans_.size()) {
    throw std::invalid_argument("LineList: one flag per line expected");
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (flags[i] != 0) {
      live_bytes_ -= spans_[i].length;
      if (nul_lines_ != 0 && HoldsNul(bytes_.data() + spans_[i].offset, spans_[i].length)) {
        --nul_lines_;
      }
    } else {
      spans_[kept++] = spans_[i];
    }
  }
  spans_.resize_for_overwrite(kept);
  CompactIfWasteful();
}

void LineList::Clear() {
  spans_.clear();
  bytes_.clear();
  live_bytes_ = 0;
  nul_lines_ = 0;
}

void LineList::CompactIfWasteful() {
  if (spans_.empty()) {
    bytes_.clear();
    return;
  }
  if (bytes_.size() - live_bytes_ <= live_bytes_) return;
  // Spans lie in the block in list order (lines are only appended), so moving each line down
  // to the end of the one before it never overwrites a line still to be moved.
  std::uint32_t end = 0;
  for (Span& span : spans_) {
    if (span.offset != end) {
      std::memmove(bytes_.data() + end, bytes_.data() + span.offset, span.length);
      span.offset = end;
    }
    end += span.length;
  }
  bytes_.resize_for_overwrite(static_cast<std::size_t>(end));
  // After a large removal give the memory back too, not just the space in the block.
  if (bytes_.capacity() > 4 * bytes_.size() && bytes_.capacity() > (1u << 20)) {
    bytes_.shrink_to_fit();
  }
}

}  // namespace lindavar
