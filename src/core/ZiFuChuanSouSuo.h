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

}  // namespace lindavar
