// The wildcard matcher against its defining recursion (worked as a table, so that long inputs
// stay cheap), a pattern prepared once against several texts, and the search's pass over a list
// against matching each line alone.
//
// Input: one byte n, then the pattern's n bytes, then the text; the text's lines (cut at LF) are
// the list the search goes over, with the pattern as its keyword.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "core/AnsiText.h"
#include "core/LineList.h"
#include "core/LineSearch.h"
#include "core/ZiFuChuanSouSuo.h"

namespace {

using lindavar::MatchText;

// match[i] tells whether the text from byte i on matches the whole pattern, by the recursion's
// own steps: a rest of exactly one star takes anything; a used-up text matches only a used-up
// pattern; a star takes no byte or one more; '?' one byte; any other byte itself. Both strings
// end at their first NUL.
std::vector<bool> ReferenceSuffixMatches(std::string_view text, std::string_view pattern) {
  text = text.substr(0, text.find('\0'));
  pattern = pattern.substr(0, pattern.find('\0'));
  const std::size_t t = text.size();
  const std::size_t p = pattern.size();
  // row[j] = M(i, j) for the current i; next[j] = M(i + 1, j).
  std::vector<bool> next(p + 1), row(p + 1), first_column(t + 1);
  for (std::size_t i = t + 1; i-- > 0;) {
    for (std::size_t j = p + 1; j-- > 0;) {
      bool m;
      if (j < p && pattern[j] == '*' && j + 1 == p) {
        m = true;
      } else if (i == t) {
        m = j == p;
      } else if (j < p && pattern[j] == '*') {
        m = row[j + 1] || next[j];
      } else if (j < p && pattern[j] == '?') {
        m = next[j + 1];
      } else {
        m = j < p && pattern[j] == text[i] && next[j + 1];
      }
      row[j] = m;
    }
    first_column[i] = row[0];
    next.swap(row);
  }
  return first_column;
}

void CheckSearch(std::string_view text, std::string_view keyword, unsigned code_page) {
  lindavar::LineList lines;
  std::vector<std::string_view> views;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    lines.Append(line);
    views.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const std::string pattern = lindavar::AnsiLowerCase("*" + std::string(keyword) + "*", code_page);
  std::vector<std::size_t> expected;
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (MatchText(lindavar::AnsiLowerCase(views[i], code_page), pattern)) expected.push_back(i);
  }
  std::vector<std::size_t> found;
  lindavar::FindMatchingLines(lines, pattern, code_page,
                              [&found](std::span<const std::size_t> run) {
                                FUZZ_CHECK(!run.empty());
                                found.insert(found.end(), run.begin(), run.end());
                              });
  FUZZ_CHECK(found == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view pattern = rest.substr(0, data[0]);
  const std::string_view text = rest.substr(pattern.size());

  const std::vector<bool> expected = ReferenceSuffixMatches(text, pattern);
  FUZZ_CHECK(MatchText(text, pattern) == expected[0]);

  // One preparation, many texts: every suffix of the text up to its first NUL.
  const lindavar::PreparedPattern prepared(pattern);
  const std::size_t usable = text.substr(0, text.find('\0')).size();
  for (std::size_t i = 0; i <= usable; ++i) {
    FUZZ_CHECK(prepared.Matches(text.substr(i)) == expected[i]);
  }

  if (!pattern.empty()) {
    CheckSearch(text, pattern, lindavar::kCodePageGbk);
    CheckSearch(text, pattern, lindavar::kCodePageUtf8);
  }
  return 0;
}
