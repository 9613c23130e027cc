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

bool FitsAt(std::string_view text, std::size_t at, std::string_view segment) {
  return at <= text.size() && segment.size() <= text.size() - at &&
         FitsAt(text.data() + at, segment);
}

// The leftmost position from `from` on where the segment fits, or kNone.
std::size_t FindSegment(std::string_view text, std::size_t from, std::string_view segment) {
  if (from > text.size() || segment.size() > text.size() - from) return kNone;
  if (segment.find('?') == kNone) return text.find(segment, from);  // the usual keyword
  const std::size_t anchor = segment.find_first_not_of('?');
  if (anchor == kNone) return from;  // only '?': any room of that length will do

  // A segment with '?' in it: look for its first literal byte with memchr, then compare.
  const std::size_t last_start = text.size() - segment.size();
  const char wanted = segment[anchor];
  std::size_t start = from;
  while (start <= last_start) {
    const char* scan = text.data() + start + anchor;
    const void* hit = std::memchr(scan, wanted, last_start - start + 1);
    if (hit == nullptr) return kNone;
    start = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - anchor;
    if (FitsAt(text.data() + start, segment)) return start;
    ++start;
  }
  return kNone;
}

// The whole text against the whole pattern under the usual rules: '*' any run of bytes, none
// included, '?' one byte, every other byte itself.
bool MatchUsual(std::string_view text, std::string_view pattern) {
  const std::size_t first_star = pattern.find('*');
  if (first_star == kNone) return text.size() == pattern.size() && FitsAt(text.data(), pattern);

  const std::size_t last_star = pattern.rfind('*');
  const std::string_view head = pattern.substr(0, first_star);
  const std::string_view tail = pattern.substr(last_star + 1);
  if (head.size() > text.size() || tail.size() > text.size() - head.size()) return false;
  if (!FitsAt(text, 0, head) || !FitsAt(text, text.size() - tail.size(), tail)) return false;

  const std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
  std::size_t used = 0;  // bytes of `middle` taken by the segments placed so far
  for (std::size_t p = first_star + 1; p < last_star;) {
    const std::size_t next_star = pattern.find('*', p);
    const std::string_view segment = pattern.substr(p, next_star - p);
    if (!segment.empty()) {
      const std::size_t found = FindSegment(middle, used, segment);
      if (found == kNone) return false;
      used = found + segment.size();
    }
    p = next_star + 1;
  }
  return true;
}

}  // namespace

bool MatchText(std::string_view text, std::string_view pattern) {
  // A NUL byte ends either string, as in the C strings the search has always compared (no entry
  // or keyword holds one).
  text = text.substr(0, text.find('\0'));
  pattern = pattern.substr(0, pattern.find('\0'));

  // pattern = Q followed by its run of final stars; Q is empty or ends in another byte.
  const std::size_t last_other = pattern.find_last_not_of('*');
  const std::size_t q_size = last_other == kNone ? 0 : last_other + 1;
  const std::size_t final_stars = pattern.size() - q_size;
  if (final_stars == 0) return MatchUsual(text, pattern);

  // One final star takes any rest of the text; it is a prefix of the pattern, so no copy.
  const std::string_view q_star = pattern.substr(0, q_size + 1);
  if (final_stars == 1) return MatchUsual(text, q_star);

  // Two or more final stars need at least one byte: the text's last byte goes to them.
  return !text.empty() && MatchUsual(text.substr(0, text.size() - 1), q_star);
}

}  // namespace lindavar
