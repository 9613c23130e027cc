// The wildcard matcher, done segment by segment so that no pattern can make it backtrack.
//
// A pattern under the usual rules is head*seg*seg*...*tail: head must sit at the start of the
// text, tail at its end, and the segments in between, each of fixed length, in order without
// overlap. Placing each segment at its leftmost fit leaves the most room for the ones after it,
// so one left-to-right pass decides the match: O(text * pattern) at worst, O(1) memory, and a
// plain keyword costs one substring search.
#include "core/ZiFuChuanSouSuo.h"

#include <cstddef>
#include <cstring>

#include "core/AnsiText.h"
#include "core/WideRegisters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace lindavar {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// How text bytes compare with pattern bytes: as they are, or with A to Z read as a to z (for a
// pattern without capitals, matched against text that was not folded).
template <bool kLowerAscii>
inline char TextByte(char c) {
  if constexpr (kLowerAscii) {
    return LowerAscii(c);
  } else {
    return c;
  }
}

// True when the segment ('?' takes any byte) fits at text[at], the room having been checked.
template <bool kLowerAscii>
bool FitsAt(const char* at, std::string_view segment) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '?' && segment[i] != TextByte<kLowerAscii>(at[i])) return false;
  }
  return true;
}

template <bool kLowerAscii>
bool FitsAt(std::string_view text, std::size_t at, std::string_view segment) {
  return at <= text.size() && segment.size() <= text.size() - at &&
         FitsAt<kLowerAscii>(text.data() + at, segment);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define LINDAVAR_WIDE_FIND 1
// 32 places at a time with 32-byte registers, on processors that have them; returns the first
// place not looked at when there is no hit before it (*hit stays kNone).
__attribute__((target("avx2"))) std::size_t FindIgnoringAsciiCaseWide(std::string_view text,
                                                                      std::size_t at,
                                                                      std::string_view segment,
                                                                      std::size_t* hit) {
  const std::size_t m = segment.size();
  const std::size_t n = text.size();
  const __m256i first = _mm256_set1_epi8(segment.front());
  const __m256i last = _mm256_set1_epi8(segment.back());
  const __m256i first_case = _mm256_set1_epi8(IsAsciiLetter(segment.front()) ? 0x20 : 0);
  const __m256i last_case = _mm256_set1_epi8(IsAsciiLetter(segment.back()) ? 0x20 : 0);
  for (; at + m - 1 + 32 <= n; at += 32) {
    const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at));
    const __m256i back =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at + m - 1));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(front, first_case), first),
                         _mm256_cmpeq_epi8(_mm256_or_si256(back, last_case), last))));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(mask));
      if (FitsAt<true>(text.data() + place, segment)) {
        *hit = place;
        return place;
      }
    }
  }
  return at;
}

#endif

// The first place from `from` of a segment without '?' in text whose capitals A to Z count as
// small letters: many places at a time where the segment's first and last byte both fit.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::size_t from,
                                  std::string_view segment) {
  const std::size_t m = segment.size();
  const std::size_t n = text.size();
  std::size_t at = from;
#if defined(LINDAVAR_WIDE_FIND)
  if (UseWideRegisters()) {
    std::size_t hit = kNone;
    at = FindIgnoringAsciiCaseWide(text, at, segment, &hit);
    if (hit != kNone) return hit;
  }
#endif
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(segment.front());
  const __m128i last = _mm_set1_epi8(segment.back());
  const __m128i first_case = _mm_set1_epi8(IsAsciiLetter(segment.front()) ? 0x20 : 0);
  const __m128i last_case = _mm_set1_epi8(IsAsciiLetter(segment.back()) ? 0x20 : 0);
  for (; at + m - 1 + 16 <= n; at += 16) {
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i back =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + m - 1));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(front, first_case), first),
                                        _mm_cmpeq_epi8(_mm_or_si128(back, last_case), last))));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(mask));
      if (FitsAt<true>(text.data() + place, segment)) return place;
    }
  }
#endif
  for (; at + m <= n; ++at) {
    if (FitsAt<true>(text.data() + at, segment)) return at;
  }
  return kNone;
}

// The leftmost position from `from` on where the segment fits, or kNone.
template <bool kLowerAscii>
std::size_t FindSegment(std::string_view text, std::size_t from, std::string_view segment) {
  if (from > text.size() || segment.size() > text.size() - from) return kNone;
  if (segment.find('?') == kNone) {  // the usual keyword
    if constexpr (kLowerAscii) {
      return FindIgnoringAsciiCase(text, from, segment);
    } else {
      return text.find(segment, from);
    }
  }
  const std::size_t anchor = segment.find_first_not_of('?');
  if (anchor == kNone) return from;  // only '?': any room of that length will do

  // A segment with '?' in it: look for its first literal byte (with memchr where bytes compare
  // as they are), then compare.
  const std::size_t last_start = text.size() - segment.size();
  const char wanted = segment[anchor];
  std::size_t start = from;
  while (start <= last_start) {
    if constexpr (kLowerAscii) {
      while (start <= last_start && LowerAscii(text[start + anchor]) != wanted) ++start;
      if (start > last_start) return kNone;
    } else {
      const char* scan = text.data() + start + anchor;
      const void* hit = std::memchr(scan, wanted, last_start - start + 1);
      if (hit == nullptr) return kNone;
      start = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - anchor;
    }
    if (FitsAt<kLowerAscii>(text.data() + start, segment)) return start;
    ++start;
  }
  return kNone;
}

// The whole text against the whole pattern under the usual rules: '*' any run of bytes, none
// included, '?' one byte, every other byte itself.
template <bool kLowerAscii>
bool MatchUsual(std::string_view text, std::string_view pattern) {
  const std::size_t first_star = pattern.find('*');
  if (first_star == kNone) {
    return text.size() == pattern.size() && FitsAt<kLowerAscii>(text.data(), pattern);
  }

  const std::size_t last_star = pattern.rfind('*');
  const std::string_view head = pattern.substr(0, first_star);
  const std::string_view tail = pattern.substr(last_star + 1);
  if (head.size() > text.size() || tail.size() > text.size() - head.size()) return false;
  if (!FitsAt<kLowerAscii>(text, 0, head) ||
      !FitsAt<kLowerAscii>(text, text.size() - tail.size(), tail)) {
    return false;
  }

  const std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
  std::size_t used = 0;  // bytes of `middle` taken by the segments placed so far
  for (std::size_t p = first_star + 1; p < last_star;) {
    const std::size_t next_star = pattern.find('*', p);
    const std::string_view segment = pattern.substr(p, next_star - p);
    if (!segment.empty()) {
      const std::size_t found = FindSegment<kLowerAscii>(middle, used, segment);
      if (found == kNone) return false;
      used = found + segment.size();
    }
    p = next_star + 1;
  }
  return true;
}

// pattern = Q followed by its run of final stars; Q is empty or ends in another byte.
template <bool kLowerAscii>
bool MatchWhole(std::string_view text, std::string_view pattern) {
  const std::size_t last_other = pattern.find_last_not_of('*');
  const std::size_t q_size = last_other == kNone ? 0 : last_other + 1;
  const std::size_t final_stars = pattern.size() - q_size;
  if (final_stars == 0) return MatchUsual<kLowerAscii>(text, pattern);

  // One final star takes any rest of the text; it is a prefix of the pattern, so no copy.
  const std::string_view q_star = pattern.substr(0, q_size + 1);
  if (final_stars == 1) return MatchUsual<kLowerAscii>(text, q_star);

  // Two or more final stars need at least one byte: the text's last byte goes to them.
  return !text.empty() && MatchUsual<kLowerAscii>(text.substr(0, text.size() - 1), q_star);
}

}  // namespace

bool MatchText(std::string_view text, std::string_view pattern) {
  // A NUL byte ends either string, as in the C strings the search has always compared (no entry
  // or keyword holds one).
  text = text.substr(0, text.find('\0'));
  pattern = pattern.substr(0, pattern.find('\0'));
  return MatchWhole<false>(text, pattern);
}

bool MatchTextLoweringAscii(std::string_view text, std::string_view pattern) {
  return MatchWhole<true>(text, pattern);
}

}  // namespace lindavar
