// A multiset of lines folded for case, for the "is this line already in the list" test of Add:
// O(1) per lookup, insertion and removal instead of a scan of the whole list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lindavar {

class FoldedSet {
 public:
  explicit FoldedSet(unsigned code_page) : code_page_(code_page) {}

  unsigned code_page() const { return code_page_; }
  // Each takes the line as stored (unfolded) and folds it in the set's code page.
  void Insert(std::string_view line);
  void Remove(std::string_view line);  // one occurrence; no-op when absent
  // May, very rarely, answer true for a line that only shares a hash with a held one: callers
  // confirm a hit against the real lines (a hit is the rare case of Add).
  bool MayContain(std::string_view line) const;
  void Clear();
  std::size_t size() const { return count_; }

 private:
  std::uint64_t HashFolded(std::string_view line) const;

  unsigned code_page_;
  std::vector<std::uint64_t> slots_;  // open addressing; 0 = empty
  std::size_t count_ = 0;
};

}  // namespace lindavar
