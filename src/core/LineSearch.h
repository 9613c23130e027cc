// The search's pass over the entry list: every line that matches a lower-cased wildcard pattern
// once the line is lower-cased too, found by folding and scanning the list's block in bulk.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/LineList.h"

namespace lindavar {

// Calls found(i) for each line i, in list order, for which
// MatchText(AnsiLowerCase(lines[i], code_page), folded_pattern) is true. The lines are folded
// piece by piece into one buffer; a pattern of a keyword without wildcards between a star on each
// side (the usual search) is looked up in the folded bytes directly instead of line by line.
// `found` must not change `lines`.
void FindMatchingLines(const LineList& lines, std::string_view folded_pattern, unsigned code_page,
                       const std::function<void(std::size_t)>& found);

}  // namespace lindavar
