// The index behind a list's exact search ("is this line already in the list, case aside"): a
// folded set over the list's lines, kept in step with removals, taking in lines added since
// the last search at the next one, and buildable a slice at a time while the user is idle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/AnsiText.h"
#include "core/FoldedSet.h"
#include "core/LineList.h"

namespace lindavar {

// The owner tells the index of every removal before it happens (the lines can still be read)
// and of every reset; appends need no word, as the index holds the lines [0, indexed) and takes
// the rest in bulk at the next search or slice. So a list never searched (a result list) never
// pays for an index, and a file's million lines load without one.
class EntryIndex {
 public:
  explicit EntryIndex(unsigned code_page = kCodePageUtf8) : folded_(code_page) {}

  unsigned code_page() const { return folded_.code_page(); }
  // Folding in another code page starts the index again.
  void SetCodePage(unsigned code_page);

  // The position of the first line of `lines` equal to `text` when letter case is ignored, or
  // -1. O(1) when there is none; a scan only to place a hit.
  long long FindExact(const LineList& lines, std::string_view text);

  // Indexes up to `slice_lines` more of `lines`; true while some are left.
  bool IndexSlice(const LineList& lines, std::size_t slice_lines);
  bool Complete(const LineList& lines) const { return indexed_ >= lines.size(); }

  // Before lines [first, first + count) of `lines` are removed.
  void Removing(const LineList& lines, std::size_t first, std::size_t count);
  // Before the lines whose flag is non-zero are removed (one flag per line).
  void RemovingFlagged(const LineList& lines, const std::vector<std::uint8_t>& flags);
  // After the lines were cleared or replaced.
  void Reset();

 private:
  void IndexPending(const LineList& lines);

  FoldedSet folded_;
  std::size_t indexed_ = 0;  // lines [0, indexed_) are in folded_
};

}  // namespace lindavar
