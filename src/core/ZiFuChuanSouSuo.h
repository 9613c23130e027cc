// The wildcard matcher: '*' stands for any run of bytes, '?' for exactly one byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lindavar {

// A pattern taken apart once, so that matching many texts against it costs each text its own
// length and not the pattern's too: runs of stars collapsed, the fixed head and tail and the
// pieces between the stars found once. Matches(text) == MatchText(text, pattern) for every text.
class PreparedPattern {
 public:
  explicit PreparedPattern(std::string_view pattern);

  // MatchText(text, pattern): a NUL ends the text.
  bool Matches(std::string_view text) const;

  // For a pattern that is stars around one run of bytes without '?' ("*ads*", also with runs
  // of stars): that run, which every matching text holds, so that a search can find the texts
  // that may match by looking for it; empty for any other pattern. Holding it is the whole match
  // unless the pattern ends in two or more stars (then a byte must follow it too).
  std::string_view Needle() const;
  bool NeedleIsTheWholeMatch() const { return !drops_last_; }

 private:
  struct Piece {
    std::size_t at;
    std::size_t size;
    std::size_t anchor;  // the first byte other than '?', or npos (only '?'); 0 when none is '?'
    bool has_question;
  };

  std::size_t Find(std::string_view text, std::size_t from, const Piece& piece) const;
  std::string_view View(const Piece& piece) const { return {bytes_.data() + piece.at, piece.size}; }

  std::string bytes_;          // the pattern's bytes, star runs collapsed
  bool has_star_ = false;      // false: the text must fit the whole pattern, byte for byte
  bool drops_last_ = false;    // a final run of two or more stars: they need one byte at least
  Piece head_{}, tail_{};      // before the first star and after the last one
  std::vector<Piece> middle_;  // between the stars, in order, none empty
};

// True when the whole text matches the whole pattern. Bytes compare exactly (callers fold case).
// A used-up text matches only an empty rest of pattern or a rest of exactly one '*'; a final
// run of two or more stars needs at least one byte of text.
// Iterative: no recursion, O(text * pattern) time at worst, O(1) extra memory.
// A NUL byte, should one occur, ends the text or the pattern.
bool MatchText(std::string_view text, std::string_view pattern);

}  // namespace lindavar
