// The search's pass in pieces of the list's block, in one of three ways:
// - an ASCII keyword between two stars (the usual search) is looked for in the piece's own bytes
//   with ASCII case ignored, every place collected and mapped to its line in one walk;
// - another ASCII pattern is matched line by line against the lines' own bytes, the matcher
//   lowering ASCII as it compares;
// - anything else (bytes from 0x80 in the keyword, a NUL in a line) folds a copy of the piece:
//   its ASCII capitals lowered in one loop, the few lines with other bytes folded again by their
//   code page's rules; then the keyword is looked for in the copy, or each line matched.
// In GBK a trail byte can be an ASCII capital, which the first two ways would read as a letter:
// there a line with bytes from 0x80 is folded by the code page and checked alone.
#include "core/LineSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/AnsiText.h"
#include "core/WideRegisters.h"
#include "core/ZiFuChuanSouSuo.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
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
    to[k] = LowerAscii(static_cast<char>(c));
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

// Whether the needle stands at `place` with ASCII case ignored, its first and last byte being
// known to fit already.
inline bool RestFits(const char* place, std::string_view needle) {
  for (std::size_t j = 1; j + 1 < needle.size(); ++j) {
    if (LowerAscii(place[j]) != needle[j]) return false;
  }
  return true;
}

// The search of a piece for a lower-case ASCII needle with ASCII case ignored, in the piece's own
// bytes: no folded copy. Letters of the needle are compared with the case bit set, other bytes as
// they are; where the needle's first and last byte both fit, the rest is compared. Every place
// found is appended to `places` in order (overlapping ones too), and the whole piece is looked at
// once, without stopping at a hit. Each step below takes the places [at, end) it can and returns
// the first place it left; `nul` records whether a NUL was among the bytes it read, `high`
// whether a byte from 0x80 was.
struct AsciiScan {
  const char* text;
  std::size_t n;
  std::string_view needle;
  std::vector<std::size_t>* places;
  bool nul = false;
  bool high = false;
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LINDAVAR_WIDE_SEARCH 1
// The places among the 32 from p where the needle's first, middle and last byte fit.
__attribute__((target("avx2"), always_inline)) inline __m256i FitsWide(
    const char* p, std::size_t mid, std::size_t m, __m256i first, __m256i first_case,
    __m256i middle, __m256i middle_case, __m256i last, __m256i last_case) {
  const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i center = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + mid));
  const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m - 1));
  return _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(front, first_case), first),
                       _mm256_cmpeq_epi8(_mm256_or_si256(center, middle_case), middle)),
      _mm256_cmpeq_epi8(_mm256_or_si256(back, last_case), last));
}

// 64 places a step with 32-byte registers, on processors that have them.
__attribute__((target("avx2"))) std::size_t ScanWide(AsciiScan& scan, std::size_t at) {
  const std::string_view needle = scan.needle;
  const std::size_t m = needle.size();
  const char* const text = scan.text;
  const __m256i first = _mm256_set1_epi8(needle.front());
  const __m256i last = _mm256_set1_epi8(needle.back());
  const __m256i first_case = _mm256_set1_epi8(IsAsciiLetter(needle.front()) ? 0x20 : 0);
  const __m256i last_case = _mm256_set1_epi8(IsAsciiLetter(needle.back()) ? 0x20 : 0);
  // A third byte, from the middle, turns away most places where only the ends fit: fewer
  // places to look at one by one, whose branches the processor cannot foresee.
  const std::size_t mid = m / 2;
  const __m256i middle = _mm256_set1_epi8(needle[mid]);
  const __m256i middle_case = _mm256_set1_epi8(IsAsciiLetter(needle[mid]) ? 0x20 : 0);
  const __m256i zero = _mm256_setzero_si256();
  __m256i nuls = zero;
  __m256i highs = zero;
  for (; at + m - 1 + 64 <= scan.n; at += 64) {
    const char* const p = text + at;
    const __m256i front0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i front1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    nuls = _mm256_or_si256(nuls, _mm256_cmpeq_epi8(_mm256_min_epu8(front0, front1), zero));
    highs = _mm256_or_si256(highs, _mm256_or_si256(front0, front1));
    const __m256i fits0 =
        FitsWide(p, mid, m, first, first_case, middle, middle_case, last, last_case);
    const __m256i fits1 =
        FitsWide(p + 32, mid, m, first, first_case, middle, middle_case, last, last_case);
    std::uint64_t mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(fits0)) |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(fits1))) << 32;
    for (; mask != 0; mask &= mask - 1) {
      const auto bit = static_cast<std::size_t>(__builtin_ctzll(mask));
      if (RestFits(p + bit, needle)) scan.places->push_back(at + bit);
    }
  }
  if (!_mm256_testz_si256(nuls, nuls)) scan.nul = true;
  if (_mm256_movemask_epi8(highs) != 0) scan.high = true;
  return at;
}

#endif

#if defined(__SSE2__) && defined(__GNUC__)
// 16 places a step.
std::size_t ScanSse2(AsciiScan& scan, std::size_t at) {
  const std::string_view needle = scan.needle;
  const std::size_t m = needle.size();
  const char* const text = scan.text;
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  const __m128i first_case = _mm_set1_epi8(IsAsciiLetter(needle.front()) ? 0x20 : 0);
  const __m128i last_case = _mm_set1_epi8(IsAsciiLetter(needle.back()) ? 0x20 : 0);
  const __m128i zero = _mm_setzero_si128();
  __m128i nuls = zero;
  __m128i highs = zero;
  for (; at + m - 1 + 16 <= scan.n; at += 16) {
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + m - 1));
    nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(front, zero));
    highs = _mm_or_si128(highs, front);
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(front, first_case), first),
                                        _mm_cmpeq_epi8(_mm_or_si128(back, last_case), last))));
    for (; mask != 0; mask &= mask - 1) {
      const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
      if (RestFits(text + at + bit, needle)) scan.places->push_back(at + bit);
    }
  }
  if (_mm_movemask_epi8(nuls) != 0) scan.nul = true;
  if (_mm_movemask_epi8(highs) != 0) scan.high = true;
  return at;
}
#endif

// Every place of the needle in the piece, and whether the piece holds a NUL.
void ScanAsciiIgnoringCase(AsciiScan& scan) {
  const std::size_t m = scan.needle.size();
  std::size_t at = 0;
  if (m <= scan.n) {
#if defined(LINDAVAR_WIDE_SEARCH)
    if (UseWideRegisters()) at = ScanWide(scan, at);
#endif
#if defined(__SSE2__) && defined(__GNUC__)
    at = ScanSse2(scan, at);
#endif
  }
  // The bytes no step read: the last few places and the needle's length after them. A list whose
  // store was never made (only empty lines) has no bytes at all.
  for (std::size_t k = at; k < scan.n; ++k) {
    const auto c = static_cast<unsigned char>(scan.text[k]);
    if (c == 0) scan.nul = true;
    if (c >= 0x80) scan.high = true;
  }
  if (m <= scan.n) {
    for (; at + m <= scan.n; ++at) {
      if (LowerAscii(scan.text[at]) == scan.needle.front() &&
          LowerAscii(scan.text[at + m - 1]) == scan.needle.back() &&
          RestFits(scan.text + at, scan.needle)) {
        scan.places->push_back(at);
      }
    }
  }
}

// Whether the line holds `keyword` once folded by the code page's own rules.
bool HoldsFolded(std::string_view line, std::string_view keyword, unsigned code_page,
                 std::string& scratch) {
  scratch.assign(line);
  AnsiLowerCaseInPlace(scratch.data(), scratch.size(), code_page);
  return scratch.find(keyword) != std::string::npos;
}

// The first line in [low, high) that ends past block position `pos`, or high. Lines lie in the
// block in list order, so their ends only grow: a gallop from `low`, then halving, finds it in
// steps of the logarithm of the distance, not one step per line passed over.
std::size_t FirstLineEndingPast(const LineList& lines, std::size_t low, std::size_t high,
                                std::size_t pos) {
  const auto ends_past = [&](std::size_t i) { return lines.end(i) > pos; };
  std::size_t step = 1;
  while (low < high && !ends_past(low)) {
    // Every line before `low` ends at or before pos; try one `step` further.
    const std::size_t next = high - low > step ? low + step : high;
    if (next == high || ends_past(next)) {
      // The answer is in (low, next]: halve it.
      std::size_t lo = low + 1, hi = next;
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (ends_past(mid)) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      return lo;
    }
    low = next;
    step *= 2;
  }
  return low;
}

// Calls line_found(i) once for each line of the piece (lines [first, last), from block position
// `start`) that holds one of the places (offsets in the piece, in order) of a keyword of `length`
// bytes, in one walk over both. Lines ending before a place's end hold no place from there on;
// a place that starts before the next line's start runs over from the space or line before it.
template <class LineFound>
void ForEachLineHoldingAPlace(const LineList& lines, std::size_t first, std::size_t last,
                              std::size_t start, const std::vector<std::size_t>& places,
                              std::size_t length, LineFound&& line_found) {
  std::size_t i = first;
  for (const std::size_t place : places) {
    const std::size_t place_end = start + place + length;
    while (i + 8 < last && lines.end(i + 8) < place_end) i += 8;
    while (i < last && lines.end(i) < place_end) ++i;
    if (i == last) break;
    if (lines.offset(i) > start + place) continue;  // starts in the space before line i
    line_found(i);
    ++i;  // one row per line, however many places it holds
  }
}

}  // namespace

void FindMatchingLines(const LineList& lines, std::string_view folded_pattern, unsigned code_page,
                       const std::function<void(std::span<const std::size_t>)>& found_run) {
  // Taken apart once for the whole search: a pattern of many stars costs each line its own
  // length, not the pattern's too. A pattern of stars around a keyword without wildcards (the
  // usual search, however many stars) is looked for by that keyword; where holding it is not the
  // whole match (two or more final stars), each line that holds it is matched as well.
  const std::string_view pattern = folded_pattern.substr(0, folded_pattern.find('\0'));
  const PreparedPattern prepared(pattern);
  const std::string_view keyword = prepared.Needle();
  const bool keyword_decides = prepared.NeedleIsTheWholeMatch();
  // An ASCII keyword is found in the lines' own bytes with ASCII case ignored: folding changes
  // no other byte into ASCII, so every line that holds the keyword folded is among the hits.
  // Only where a trail byte may be an ASCII capital (a line of a double-byte code page with
  // bytes from 0x80) can a hit be false; such a line is folded and checked alone.
  const bool ascii_keyword = !keyword.empty() && IsAscii(keyword);
  // Any other pattern is matched line by line. An ASCII one is matched against the lines' own
  // bytes by the matcher that lowers ASCII as it compares, where no line holds a NUL (the
  // matcher would end a line there) and folding cannot differ from lowering ASCII (a line of a
  // double-byte code page with bytes from 0x80 is folded first).
  const bool nul_free = !lines.has_nul_line();
  const bool lowering_match = !ascii_keyword && nul_free && IsAscii(pattern);
  const bool double_byte = IsLeadByte(0x81, code_page);
  const std::size_t count = lines.size();
  const char* const block = lines.block();
  std::string buffer;               // one piece, folded; grows to the longest piece and no further
  std::string scratch;              // one line, folded
  std::vector<std::size_t> places;  // of the keyword in one piece
  std::vector<std::size_t> run;     // the matching lines of one piece
  for (std::size_t first = 0; first < count;) {
    // The piece: lines [first, last), bytes [start, start + size) of the block.
    const std::size_t start = lines.offset(first);
    const std::size_t last =
        std::max(first + 1, FirstLineEndingPast(lines, first, count, start + kPieceBytes));
    const std::size_t size = lines.offset(last - 1) + lines[last - 1].size() - start;
    places.clear();
    bool placed = false;       // `places` holds the keyword's places in the piece's own bytes
    bool piece_ascii = false;  // no byte of the piece is from 0x80: each of its lines is ASCII
    if (ascii_keyword) {
      // The rows wait until the piece is known to hold no NUL inside a line: a NUL ends a line
      // for the matcher, so such a piece takes the matcher's way instead (a NUL between the
      // lines changes no line's match).
      AsciiScan scan{block + start, size, keyword, &places};
      ScanAsciiIgnoringCase(scan);
      placed = !scan.nul || nul_free;
      piece_ascii = !scan.high;
    }

    if (placed) {
      ForEachLineHoldingAPlace(
          lines, first, last, start, places, keyword.size(), [&](std::size_t i) {
            const std::string_view line = lines[i];
            // A line here holds no NUL (that piece takes the matcher's way).
            const bool folds_as_ascii = !double_byte || piece_ascii || IsAscii(line);
            if (folds_as_ascii ? keyword_decides || prepared.MatchesLoweringAscii(line)
                               : HoldsFolded(line, keyword, code_page, scratch) &&
                                     (keyword_decides || prepared.Matches(scratch))) {
              run.push_back(i);
            }
          });
    } else if (lowering_match) {
      // Where the piece has no byte from 0x80, none of its lines needs looking at for one.
      const bool lines_may_fold = double_byte && !IsAscii(std::string_view(block + start, size));
      for (std::size_t i = first; i < last; ++i) {
        const std::string_view line = lines[i];
        const bool matches = lines_may_fold && !IsAscii(line)
                                 ? prepared.Matches(AnsiLowerCase(line, code_page))
                                 : prepared.MatchesLoweringAscii(line);
        if (matches) run.push_back(i);
      }
    } else {
      if (buffer.size() < size) buffer.resize(size);
      char* const folded = buffer.data();
      if (CopyLoweringAscii(block + start, size, folded)) {
        for (std::size_t i = first; i < last; ++i) {
          const std::string_view line = lines[i];
          char* const at = folded + (lines.offset(i) - start);
          if (!line.empty()) std::memcpy(at, line.data(), line.size());
          AnsiLowerCaseInPlace(at, line.size(), code_page);
        }
      }
      if (!keyword.empty() && std::memchr(folded, '\0', size) == nullptr) {
        places.clear();
        for (std::size_t hit = FindLiteral(folded, size, keyword); hit < size;
             hit += 1 + FindLiteral(folded + hit + 1, size - hit - 1, keyword)) {
          places.push_back(hit);
        }
        ForEachLineHoldingAPlace(
            lines, first, last, start, places, keyword.size(), [&](std::size_t i) {
              const std::string_view line(folded + (lines.offset(i) - start), lines[i].size());
              if (keyword_decides || prepared.Matches(line)) run.push_back(i);
            });
      } else {
        for (std::size_t i = first; i < last; ++i) {
          const std::string_view line(folded + (lines.offset(i) - start), lines[i].size());
          if (prepared.Matches(line)) run.push_back(i);
        }
      }
    }
    if (!run.empty()) found_run(run);
    run.clear();
    first = last;
  }
}

}  // namespace lindavar
