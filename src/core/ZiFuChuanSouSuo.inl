// The matcher's part that a search runs once per line, inline where it is called: included at
// the end of ZiFuChuanSouSuo.h, not on its own.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/AnsiText.h"

namespace lindavar {
namespace pattern_internal {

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
inline bool FitsAt(const char* at, std::string_view segment) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '?' && segment[i] != TextByte<kLowerAscii>(at[i])) return false;
  }
  return true;
}

}  // namespace pattern_internal

template <bool kLowerAscii>
inline bool PreparedPattern::Match(std::string_view text) const {
  if (drops_last_) {
    if (text.empty()) return false;
    text.remove_suffix(1);
  }
  if (!has_star_) {
    return text.size() == head_.size &&
           pattern_internal::FitsAt<kLowerAscii>(text.data(), View(head_));
  }
  if (head_.size > text.size() || tail_.size > text.size() - head_.size) return false;
  if (!pattern_internal::FitsAt<kLowerAscii>(text.data(), View(head_)) ||
      !pattern_internal::FitsAt<kLowerAscii>(text.data() + text.size() - tail_.size, View(tail_))) {
    return false;
  }

  // Placing each piece at its leftmost fit leaves the most room for the ones after it.
  const std::string_view middle = text.substr(head_.size, text.size() - head_.size - tail_.size);
  std::size_t used = 0;  // bytes of `middle` taken by the pieces placed so far
  for (const Piece& piece : middle_) {
    const std::size_t found = Find<kLowerAscii>(middle, used, piece);
    if (found == std::string_view::npos) return false;
    used = found + piece.size;
  }
  return true;
}

inline bool PreparedPattern::MatchesLoweringAscii(std::string_view text) const {
  return Match<true>(text);
}

}  // namespace lindavar
