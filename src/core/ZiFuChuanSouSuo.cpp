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

namespace lindavar {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// True when the segment ('?' takes any byte) fits at text[at], the room having been checked.
bool FitsAt(const char* at, std::string_view segment) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '?' && segment[i] != at[i]) return false;
  }
  return true;
}

}  // namespace

// The leftmost position from `from` on where the piece fits, or kNone.
std::size_t PreparedPattern::Find(std::string_view text, std::size_t from,
                                  const Piece& piece) const {
  const std::string_view segment = View(piece);
  if (from > text.size() || segment.size() > text.size() - from) return kNone;
  if (!piece.has_question) return text.find(segment, from);  // the usual keyword
  const std::size_t anchor = piece.anchor;
  if (anchor == kNone) return from;  // only '?': any room of that length will do

  // A piece with '?' in it: look for its first literal byte, then compare.
  const std::size_t last_start = text.size() - segment.size();
  const char wanted = segment[anchor];
  for (std::size_t start = from; start <= last_start; ++start) {
    const void* hit = std::memchr(text.data() + start + anchor, wanted, last_start - start + 1);
    if (hit == nullptr) return kNone;
    start = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - anchor;
    if (FitsAt(text.data() + start, segment)) return start;
  }
  return kNone;
}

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
  text = text.substr(0, text.find('\0'));
  if (drops_last_) {
    if (text.empty()) return false;
    text.remove_suffix(1);
  }
  if (!has_star_) return text.size() == head_.size && FitsAt(text.data(), View(head_));
  if (head_.size > text.size() || tail_.size > text.size() - head_.size) return false;
  if (!FitsAt(text.data(), View(head_)) ||
      !FitsAt(text.data() + text.size() - tail_.size, View(tail_))) {
    return false;
  }

  // Placing each piece at its leftmost fit leaves the most room for the ones after it.
  const std::string_view middle = text.substr(head_.size, text.size() - head_.size - tail_.size);
  std::size_t used = 0;  // bytes of `middle` taken by the pieces placed so far
  for (const Piece& piece : middle_) {
    const std::size_t found = Find(middle, used, piece);
    if (found == kNone) return false;
    used = found + piece.size;
  }
  return true;
}

bool MatchText(std::string_view text, std::string_view pattern) {
  return PreparedPattern(pattern).Matches(text);
}

}  // namespace lindavar
