// The search's pass in pieces of the list's block: each piece of lines is copied once into a
// buffer with its ASCII capitals lowered in one loop, the few lines with other bytes folded again
// by their code page's rules, and then scanned as a whole for a plain keyword (one hit per line
// is enough) or line by line with the matcher for a keyword with wildcards.
#include "core/LineSearch.h"

#include <cstring>
#include <string>

#include "core/AnsiText.h"
#include "core/ZiFuChuanSouSuo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lindavar {
namespace {

// Lines are folded and scanned this many bytes at a time (a longer line is a piece of its own):
// small enough for the caches, large enough that the work per piece is nothing.
constexpr std::size_t kPieceBytes = 256 * 1024;

// Copies n bytes lowering A to Z, which every code page does to ASCII bytes that are not trail
// bytes; true when a byte from 0x80 was seen, so that the caller folds those lines properly.
bool CopyLoweringAscii(const char* from, std::size_t n, char* to) {
  unsigned seen = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  // Sixteen bytes at once: a byte is a capital when, moved by 0x80 - 'A', it lands among the 26
  // smallest signed values; bytes from 0x80 never do.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i past_z = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i case_bit = _mm_set1_epi8('a' - 'A');
  for (; k + 16 <= n; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
    const __m128i capitals = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), past_z);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                     _mm_or_si128(bytes, _mm_and_si128(capitals, case_bit)));
    seen |= static_cast<unsigned>(_mm_movemask_epi8(bytes));
  }
#endif
  for (; k < n; ++k) {
    const auto c = static_cast<unsigned char>(from[k]);
    seen |= c & 0x80;
    to[k] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
  }
  return seen != 0;
}

// The first place of `needle` (not empty) in [text, text + n), or n.
std::size_t FindLiteral(const char* text, std::size_t n, std::string_view needle) {
  const std::size_t m = needle.size();
  if (m > n) return n;
  if (m == 1) {
    const void* hit = std::memchr(text, needle.front(), n);
    return hit == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(hit) - text);
  }
  std::size_t at = 0;
#if defined(__SSE2__) && defined(__GNUC__)
  // Sixteen places at once: where both the needle's first and last byte stand, compare the rest.
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  for (; at + m - 1 + 16 <= n; at += 16) {
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + m - 1));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(front, first), _mm_cmpeq_epi8(back, last))));
    while (mask != 0) {
      const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(text + at + bit + 1, needle.data() + 1, m - 2) == 0) return at + bit;
      mask &= mask - 1;
    }
  }
#endif
  const std::size_t found = std::string_view(text, n).find(needle, at);
  return found == std::string_view::npos ? n : found;
}

// The keyword of a pattern "*keyword*" whose keyword holds no wildcard (and no NUL, where the
// matcher would stop), or empty when the pattern has another shape.
std::string_view PlainKeyword(std::string_view pattern) {
  if (pattern.size() < 3 || pattern.front() != '*' || pattern.back() != '*') return {};
  const std::string_view keyword = pattern.substr(1, pattern.size() - 2);
  if (keyword.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos) return {};
  return keyword;
}

}  // namespace

void FindMatchingLines(const LineList& lines, std::string_view folded_pattern, unsigned code_page,
                       const std::function<void(std::size_t)>& found) {
  const std::string_view keyword = PlainKeyword(folded_pattern);
  const std::size_t count = lines.size();
  const char* const block = lines.block();
  std::string buffer;  // one piece, folded; grows to the longest piece and no further
  for (std::size_t first = 0; first < count;) {
    // The piece: lines [first, last), bytes [start, start + size) of the block.
    const std::size_t start = lines.offset(first);
    std::size_t last = first + 1;
    std::size_t size = lines[first].size();
    while (last < count) {
      const std::size_t end = lines.offset(last) + lines[last].size() - start;
      if (end > kPieceBytes) break;
      size = end;
      ++last;
    }
    if (buffer.size() < size) buffer.resize(size);
    char* const folded = buffer.data();
    if (CopyLoweringAscii(block + start, size, folded)) {
      for (std::size_t i = first; i < last; ++i) {
        const std::string_view line = lines[i];
        char* const at = folded + (lines.offset(i) - start);
        std::memcpy(at, line.data(), line.size());
        AnsiLowerCaseInPlace(at, line.size(), code_page);
      }
    }

    if (!keyword.empty() && std::memchr(folded, '\0', size) == nullptr) {
      // Hits in order: lines ending before a hit's end cannot hold a hit before it; a hit that
      // starts before the next line's start runs over from the space or line before it.
      std::size_t from = 0;
      std::size_t i = first;
      while (i < last) {
        const std::size_t hit = from + FindLiteral(folded + from, size - from, keyword);
        if (hit >= size) break;
        while (i < last && lines.offset(i) - start + lines[i].size() < hit + keyword.size()) ++i;
        if (i == last) break;
        const std::size_t line_start = lines.offset(i) - start;
        if (line_start <= hit) {
          found(i);
          from = line_start + lines[i].size();
          ++i;
        } else {
          from = line_start;
        }
      }
    } else {
      for (std::size_t i = first; i < last; ++i) {
        const std::string_view line(folded + (lines.offset(i) - start), lines[i].size());
        if (MatchText(line, folded_pattern)) found(i);
      }
    }
    first = last;
  }
}

}  // namespace lindavar
