// The search's pass over the entry list: every line that matches a lower-cased wildcard pattern
// once the line is lower-cased too, found by folding the list's block a piece at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "core/LineList.h"

namespace lindavar {

// Finds each line i, in list order, for which
// MatchText(AnsiLowerCase(lines[i], code_page), folded_pattern) is true, and hands them to
// `found` in runs: each call gets the next matching lines' indices in order (never none), so
// that rows can be made for many at once while their bytes are still in the caches. The lines
// are folded piece by piece; a pattern of a keyword without wildcards between a star on each
// side (the usual search) is looked for in the piece's folded bytes instead of line by line.
// `found` must not change `lines`.
void FindMatchingLines(const LineList& lines, std::string_view folded_pattern, unsigned code_page,
                       const std::function<void(std::span<const std::size_t>)>& found);

}  // namespace lindavar
