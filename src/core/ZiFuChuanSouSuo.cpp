// The wildcard matcher, done segment by segment so that no pattern can make it backtrack.
//
// A pattern under the usual rules is head*seg*seg*...*tail: head must sit at the start of the
// text, tail at its end, and the segments in between, each of fixed length, in order without
// overlap. Placing each segment at its leftmost fit leaves the most room for the ones after it,
// so one left-to-right pass decides the match: O(text * pattern) at worst, and a plain keyword
// costs one substring search. The pattern is taken apart once (PreparedPattern), so that a
// search of many lines does not walk a long pattern again for each of them.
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

using pattern_internal::FitsAt;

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

}  // namespace

// The leftmost position from `from` on where the piece fits, or kNone.
template <bool kLowerAscii>
std::size_t PreparedPattern::Find(std::string_view text, std::size_t from,
                                  const Piece& piece) const {
  const std::string_view segment = View(piece);
  if (from > text.size() || segment.size() > text.size() - from) return kNone;
  if (!piece.has_question) {  // the usual keyword
    if constexpr (kLowerAscii) {
      return FindIgnoringAsciiCase(text, from, segment);
    } else {
      return text.find(segment, from);
    }
  }
  const std::size_t anchor = piece.anchor;
  if (anchor == kNone) return from;  // only '?': any room of that length will do

  // A piece with '?' in it: look for its first literal byte (with memchr where bytes compare as
  // they are), then compare.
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

// Match, inline where a search calls it once per line, finds the pieces between the stars here.
template std::size_t PreparedPattern::Find<false>(std::string_view, std::size_t,
                                                  const Piece&) const;
template std::size_t PreparedPattern::Find<true>(std::string_view, std::size_t, const Piece&) const;

// Write the pattern as Q followed by its run of k final stars (Q empty or ending in another
// byte). Under the usual rules ('*' any run of bytes, none included, '?' one byte, every other
// byte itself) the text must match Q when k is 0 and Q* when k is 1; when k is 2 or more, Q*
// must match the text without its last byte, which the final stars need at least. Runs of stars
// inside change nothing under the usual rules, so they are collapsed to one.
PreparedPattern::PreparedPattern(std::string_view pattern) {
  pattern = pattern.substr(0, pattern.find('\0'));
  const std::size_t last_other = pattern.find_last_not_of('*');
  const std::size_t q_size = last_other == kNone ? 0 : last_other + 1;
  const std::size_t final_stars = pattern.size() - q_size;
  drops_last_ = final_stars >= 2;
  const std::string_view usual = pattern.substr(0, q_size + (final_stars > 0 ? 1 : 0));
  bytes_.reserve(usual.size());
  for (const char c : usual) {
    if (c == '*' && !bytes_.empty() && bytes_.back() == '*') continue;
    bytes_.push_back(c);
  }

  const auto piece = [this](std::size_t at, std::size_t size) {
    const std::string_view bytes(bytes_.data() + at, size);
    const bool has_question = bytes.find('?') != kNone;
    return Piece{at, size, has_question ? bytes.find_first_not_of('?') : 0, has_question};
  };
  const std::size_t first_star = bytes_.find('*');
  has_star_ = first_star != kNone;
  if (!has_star_) {
    head_ = piece(0, bytes_.size());
    return;
  }
  const std::size_t last_star = bytes_.rfind('*');
  head_ = piece(0, first_star);
  tail_ = piece(last_star + 1, bytes_.size() - last_star - 1);
  for (std::size_t p = first_star + 1; p < last_star;) {
    const std::size_t next_star = bytes_.find('*', p);
    middle_.push_back(piece(p, next_star - p));  // never empty: the runs are collapsed
    p = next_star + 1;
  }
}

std::string_view PreparedPattern::Needle() const {
  if (!has_star_ || head_.size != 0 || tail_.size != 0 || middle_.size() != 1 ||
      middle_.front().has_question) {
    return {};
  }
  return View(middle_.front());
}

bool PreparedPattern::Matches(std::string_view text) const {
  // A NUL byte ends the text, as in the C strings the search has always compared (no entry or
  // keyword holds one).
  return Match<false>(text.substr(0, text.find('\0')));
}

bool MatchText(std::string_view text, std::string_view pattern) {
  return PreparedPattern(pattern).Matches(text);
}

bool MatchTextLoweringAscii(std::string_view text, std::string_view pattern) {
  return PreparedPattern(pattern).MatchesLoweringAscii(text);
}

}  // namespace lindavar
