// The codec's templates: included at the end of HostsText.h, not on its own.
#pragma once

#include <cstdint>
#include <cstring>

namespace lindavar {
namespace hosts_text_internal {

// One bit for each CR or LF among the 64 bytes from `at` (bit i for at[i]), for every line end
// of a block found at once: a hosts file's lines are short, and a search per line end would be
// most of the work.
std::uint64_t LineEndMarks(const char* at);
// The same for the last `n` bytes, fewer than 64.
std::uint64_t LineEndMarks(const char* at, std::size_t n);

inline int LowestBit(std::uint64_t marks) { return __builtin_ctzll(marks); }

}  // namespace hosts_text_internal

template <class Add>
HostsDecodeResult DecodeHosts(std::string_view bytes, Add&& add) {
  using hosts_text_internal::LineEndMarks;
  HostsDecodeResult result;
  if (bytes.empty()) return result;  // data() may be null here

  const char* const begin = bytes.data();
  const char* end = begin + bytes.size();
  if (const void* nul = std::memchr(begin, '\0', bytes.size())) {
    end = static_cast<const char*>(nul);
    result.stopped_at_nul = true;
  }
  result.bytes_used = static_cast<std::size_t>(end - begin);

  const char* line = begin;
  for (const char* block = begin; block < end; block += 64) {
    const auto left = static_cast<std::size_t>(end - block);
    std::uint64_t marks = left >= 64 ? LineEndMarks(block) : LineEndMarks(block, left);
    for (; marks != 0; marks &= marks - 1) {
      const char* const stop = block + hosts_text_internal::LowestBit(marks);
      if (stop < line) continue;  // the LF of a CR LF, taken with its CR
      add(std::string_view(line, static_cast<std::size_t>(stop - line)));
      line = stop + 1;
      if (*stop == '\r' && line != end && *line == '\n') ++line;  // CR LF is one line end
    }
  }
  // A last line without a line end; a line end that closes the text adds no entry.
  if (line != end) add(std::string_view(line, static_cast<std::size_t>(end - line)));
  return result;
}

template <class Lines>
std::string EncodeHosts(const Lines& lines) {
  const auto count = lines.size();
  // Bound by reference so that an operator[] returning by value stays alive while it is read.
  std::size_t total = 0;
  for (decltype(lines.size()) i = 0; i < count; ++i) {
    const auto& item = lines[i];
    total += std::string_view(item).size() + 2;
  }
  std::string out;
  out.reserve(total);
  for (decltype(lines.size()) i = 0; i < count; ++i) {
    const auto& item = lines[i];
    out.append(std::string_view(item));
    out.append("\r\n", 2);
  }
  return out;
}

}  // namespace lindavar
