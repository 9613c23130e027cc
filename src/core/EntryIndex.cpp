// The exact search's folded index, kept in step with a list's lines.
#include "core/EntryIndex.h"

#include <algorithm>
#include <string>

#include "core/AnsiText.h"

namespace lindavar {

void EntryIndex::SetCodePage(unsigned code_page) {
  if (code_page == folded_.code_page()) return;
  folded_ = FoldedSet(code_page);
  indexed_ = 0;
}

void EntryIndex::IndexPending(const LineList& lines) {
  const std::size_t count = lines.size();
  if (indexed_ >= count) return;
  folded_.Reserve(folded_.size() + count - indexed_);  // one table for them all
  for (; indexed_ < count; ++indexed_) folded_.Insert(lines[indexed_]);
}

bool EntryIndex::IndexSlice(const LineList& lines, std::size_t slice_lines) {
  const std::size_t count = lines.size();
  if (indexed_ >= count) return false;
  if (indexed_ == 0) folded_.Reserve(count);  // one table for every slice
  const std::size_t end =
      indexed_ + std::min(std::max<std::size_t>(slice_lines, 1), count - indexed_);
  for (; indexed_ < end; ++indexed_) folded_.Insert(lines[indexed_]);
  return indexed_ < count;
}

long long EntryIndex::FindExact(const LineList& lines, std::string_view text) {
  IndexPending(lines);
  if (!folded_.MayContain(text)) return -1;
  const unsigned code_page = folded_.code_page();
  const std::string wanted = AnsiLowerCase(text, code_page);
  // Folding keeps the length, so only lines of the same length can be equal. An ASCII text is
  // compared with ASCII capitals lowered on the way, no copy folded: a line of ASCII folds alike
  // in every code page, and a line with a byte from 0x80 keeps one folded, so it is equal to no
  // ASCII text either way.
  if (IsAscii(wanted)) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (line.size() != wanted.size()) continue;
      std::size_t k = 0;
      while (k < line.size() && LowerAscii(line[k]) == wanted[k]) ++k;
      if (k == line.size()) return static_cast<long long>(i);
    }
    return -1;
  }
  std::string folded;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.size() != wanted.size()) continue;
    folded.assign(line);
    AnsiLowerCaseInPlace(folded.data(), folded.size(), code_page);
    if (folded == wanted) return static_cast<long long>(i);
  }
  return -1;
}

void EntryIndex::Removing(const LineList& lines, std::size_t first, std::size_t count) {
  const std::size_t indexed_end = std::min(first + count, indexed_);
  for (std::size_t i = first; i < indexed_end; ++i) folded_.Remove(lines[i]);
  if (indexed_end > first) indexed_ -= indexed_end - first;
}

void EntryIndex::RemovingFlagged(const LineList& lines, const std::vector<std::uint8_t>& flags) {
  const std::size_t indexed_end = std::min(flags.size(), indexed_);
  std::size_t removed = 0;
  for (std::size_t i = 0; i < indexed_end; ++i) {
    if (flags[i] != 0) {
      folded_.Remove(lines[i]);
      ++removed;
    }
  }
  indexed_ -= removed;
}

void EntryIndex::Reset() {
  folded_.Clear();
  indexed_ = 0;
}

}  // namespace lindavar
