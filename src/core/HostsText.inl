// The codec's templates: included at the end of HostsText.h, not on its own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lindavar {
namespace hosts_text_internal {

// For the 64 bytes from `at`: bit i of `ends` is set when at[i] is CR or LF, bit i of `nuls` when
// it is NUL. Every line end of a block is found at once, and the NUL that ends the reading in the
// same pass: a hosts file's lines are short, and a search per line end (or a pass of its own for
// the NUL) would be most of the work.
struct Marks {
  std::uint64_t ends;
  std::uint64_t nuls;
};

// The marks of `n` bytes from `at`, n <= 64.
inline Marks MarksOfFew(const char* at, std::size_t n) {
  Marks marks{0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    if (at[i] == '\r' || at[i] == '\n') marks.ends |= std::uint64_t{1} << i;
    if (at[i] == '\0') marks.nuls |= std::uint64_t{1} << i;
  }
  return marks;
}

inline Marks MarksOf64(const char* at) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  Marks marks{0, 0};
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const auto ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    const auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
    marks.ends |= static_cast<std::uint64_t>(ends) << (16 * k);
    marks.nuls |= static_cast<std::uint64_t>(nuls) << (16 * k);
  }
  return marks;
#else
  return MarksOfFew(at, 64);
#endif
}

inline int LowestBit(std::uint64_t marks) { return std::countr_zero(marks); }

// The lines of the 64 bytes at `block` whose line ends lie before `end`, handed to add(); `line`
// is where the current line starts and moves past each line end.
template <class Add>
inline void CutGroup(const char* block, Marks marks, const char*& line, const char* end, Add& add) {
  for (; marks.ends != 0; marks.ends &= marks.ends - 1) {
    const char* const stop = block + LowestBit(marks.ends);
    if (stop < line) continue;  // the LF of a CR LF, taken with its CR
    add(std::string_view(line, static_cast<std::size_t>(stop - line)));
    line = stop + 1;
    if (*stop == '\r' && line != end && *line == '\n') ++line;  // CR LF is one line end
  }
}

// Marks of the group at `block` with every mark from the first NUL on cleared; `*nul` is then
// the NUL's place in the group, or -1.
inline Marks MarksBeforeNul(Marks marks, int* nul) {
  *nul = -1;
  if (marks.nuls != 0) {
    *nul = LowestBit(marks.nuls);
    marks.ends &= (std::uint64_t{1} << *nul) - 1;
  }
  return marks;
}

}  // namespace hosts_text_internal

template <class Add>
HostsDecodeResult DecodeHosts(std::string_view bytes, Add&& add) {
  using namespace hosts_text_internal;
  HostsDecodeResult result;
  if (bytes.empty()) return result;  // data() may be null here
  const char* const begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* line = begin;
  for (const char* block = begin; block < end; block += 64) {
    const auto left = static_cast<std::size_t>(end - block);
    int nul = -1;
    const Marks marks =
        MarksBeforeNul(left >= 64 ? MarksOf64(block) : MarksOfFew(block, left), &nul);
    if (nul >= 0) {
      // The reading ends at the first NUL: only the line ends before it count.
      end = block + nul;
      result.stopped_at_nul = true;
    }
    CutGroup(block, marks, line, end, add);
  }
  result.bytes_used = static_cast<std::size_t>(end - begin);
  // A last line without a line end; a line end that closes the text adds no entry.
  if (line < end) add(std::string_view(line, static_cast<std::size_t>(end - line)));
  return result;
}

template <class Lines>
std::string EncodeHosts(const Lines& lines, LineEnd end) {
  const std::string_view end_bytes = LineEndBytes(end);
  const auto count = lines.size();
  // Bound by reference so that an operator[] returning by value stays alive while it is read.
  std::size_t total = 0;
  for (decltype(lines.size()) i = 0; i < count; ++i) {
    const auto& item = lines[i];
    total += std::string_view(item).size() + end_bytes.size();
  }
  std::string out;
  out.reserve(total);
  for (decltype(lines.size()) i = 0; i < count; ++i) {
    const auto& item = lines[i];
    out.append(std::string_view(item));
    out.append(end_bytes);
  }
  return out;
}

template <class Lines>
HostsTextPieces<Lines>::HostsTextPieces(const Lines& lines, LineEnd end)
    : lines_(lines), end_(LineEndBytes(end)) {
  for (std::size_t i = 0, n = lines.size(); i < n; ++i) {
    const auto& item = lines[i];
    size_ += std::string_view(item).size() + end_.size();
  }
}

namespace hosts_text_internal {

// Lines of a list that keeps them in one block (a line list) can lie there already followed by
// the line end `end`, as the lines of a file read with such ends do: the text of lines
// [first, *last) as it lies in the block from line first's start, taking lines while they lie
// so and fit in `room`. In one piece, such lines cost the save no work of their own.
template <class Lines>
std::string_view RunAsStored(const Lines& lines, std::string_view end_bytes, std::size_t first,
                             std::size_t room, std::size_t* last) {
  if constexpr (requires {
                  lines.block();
                  lines.offset(first);
                  lines.end(first);
                }) {
    const char* const block = lines.block();
    const std::size_t stored = lines.stored_bytes();
    const std::size_t start = lines.offset(first);
    const std::size_t count = lines.size();
    std::size_t stop = start;
    std::size_t k = first;
    for (; k < count && lines.offset(k) == stop; ++k) {
      const std::size_t end = lines.end(k);
      const std::size_t next = end + end_bytes.size();
      if (next > stored || next - start > room ||
          std::string_view(block + end, end_bytes.size()) != end_bytes) {
        break;
      }
      stop = next;
    }
    *last = k;
    return {block + start, stop - start};
  } else {
    (void)lines, (void)end_bytes, (void)room;
    *last = first;
    return {};
  }
}

template <class Lines>
std::size_t CopyRunAsStored(const Lines& lines, std::string_view end_bytes, std::size_t first,
                            char* to, std::size_t room, std::size_t* last) {
  const std::string_view run = RunAsStored(lines, end_bytes, first, room, last);
  if (!run.empty()) std::memcpy(to, run.data(), run.size());
  return run.size();
}

}  // namespace hosts_text_internal

template <class Lines>
std::size_t HostsTextPieces<Lines>::Next(char* to, std::size_t room) {
  const std::size_t count = lines_.size();
  std::size_t written = 0;
  while (written < room && line_ < count) {
    if (at_ == 0) {
      std::size_t last = line_;
      written += hosts_text_internal::CopyRunAsStored(lines_, end_, line_, to + written,
                                                      room - written, &last);
      if (last > line_) {
        line_ = last;
        continue;
      }
    }
    const auto& item = lines_[line_];
    const std::string_view line(item);
    if (at_ < line.size()) {
      const std::size_t n = std::min(line.size() - at_, room - written);
      std::memcpy(to + written, line.data() + at_, n);
      written += n;
      at_ += n;
      if (written == room) break;
    }
    // The line end, whole or its LF alone when the last piece ended between a CR and its LF.
    const std::size_t whole = line.size() + end_.size();
    while (at_ < whole && written < room) to[written++] = end_[at_++ - line.size()];
    if (at_ == whole) {
      ++line_;
      at_ = 0;
    }
  }
  return written;
}

template <class Lines>
std::string_view HostsTextPieces<Lines>::NextInPlace(char* to, std::size_t room) {
  if (at_ == 0 && line_ < lines_.size()) {
    std::size_t last = line_;
    const std::string_view run = hosts_text_internal::RunAsStored(lines_, end_, line_, room, &last);
    // A short run is copied with what follows it instead: lines with other ends between runs
    // (a file of mixed line ends) would otherwise make a write of every few lines.
    const std::size_t worth = room / 2 < kMinPieceInPlace ? room / 2 : kMinPieceInPlace;
    if (last > line_ && (run.size() >= worth || last == lines_.size())) {
      line_ = last;
      return run;
    }
  }
  return {to, Next(to, room)};
}

}  // namespace lindavar
