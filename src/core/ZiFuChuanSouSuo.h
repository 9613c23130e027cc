// The wildcard matcher: '*' stands for any run of bytes, '?' for exactly one byte.
#pragma once

#include <string_view>

namespace lindavar {

// True when the whole text matches the whole pattern. Bytes compare exactly (callers fold case).
// A used-up text matches only an empty rest of pattern or a rest of exactly one '*'; a final
// run of two or more stars needs at least one byte of text.
// Iterative: no recursion, O(text * pattern) time at worst, O(1) extra memory.
// A NUL byte, should one occur, ends the text or the pattern.
bool MatchText(std::string_view text, std::string_view pattern);

// MatchText(text with its capitals A to Z lowered, pattern) without a lowered copy of the text,
// for a pattern with no capital A to Z. Neither string may hold a NUL (no cut is made here): for
// callers that know their lines hold none.
bool MatchTextLoweringAscii(std::string_view text, std::string_view pattern);

}  // namespace lindavar
