// The codec's templates: included at the end of HostsText.h, not on its own.
#pragma once

#include <cstring>

namespace lindavar {
namespace hosts_text_internal {

// The first `byte` in [from, end), or end. memchr keeps the scan of a big file out of per-byte
// code of ours.
inline const char* FindByteOrEnd(const char* from, const char* end, char byte) {
  const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end - from));
  return hit != nullptr ? static_cast<const char*>(hit) : end;
}

}  // namespace hosts_text_internal

template <class Add>
HostsDecodeResult DecodeHosts(std::string_view bytes, Add&& add) {
  using hosts_text_internal::FindByteOrEnd;
  HostsDecodeResult result;
  if (bytes.empty()) return result;  // data() may be null here

  const char* const begin = bytes.data();
  const char* end = begin + bytes.size();
  if (const void* nul = std::memchr(begin, '\0', bytes.size())) {
    end = static_cast<const char*>(nul);
    result.stopped_at_nul = true;
  }
  result.bytes_used = static_cast<std::size_t>(end - begin);

  // The next CR and the next LF are each looked up again only once the line start has passed
  // them, so an LF-only file costs one failed CR scan in all, not one per line.
  const char* next_cr = FindByteOrEnd(begin, end, '\r');
  const char* next_lf = FindByteOrEnd(begin, end, '\n');
  const char* line = begin;
  while (line != end) {
    const char* const stop = next_cr < next_lf ? next_cr : next_lf;
    add(std::string_view(line, static_cast<std::size_t>(stop - line)));
    if (stop == end) break;  // the last line had no line end
    line = stop + 1;
    if (stop == next_cr) {
      if (line != end && *line == '\n') {
        ++line;
        next_lf = FindByteOrEnd(line, end, '\n');
      }
      next_cr = FindByteOrEnd(line, end, '\r');
    } else {
      next_lf = FindByteOrEnd(line, end, '\n');
    }
  }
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
