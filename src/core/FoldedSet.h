// A multiset of lines folded for case, for the "is this line already in the list" test of Add:
// O(1) per lookup, insertion and removal instead of a scan of the whole list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/LineList.h"

namespace lindavar {

// Each distinct line takes one 64-bit slot: 56 bits of the hash of its folded bytes and an
// 8-bit count of its copies (the rare line with 255 copies or more keeps its count in a side
// table). Open addressing with linear probing; the table grows by half when three quarters
// full, so growth never leaves more than 16 bytes per distinct line (Reserve may take more, and
// removals do not shrink the table).
class FoldedSet {
 public:
  explicit FoldedSet(unsigned code_page) : code_page_(code_page) {}

  unsigned code_page() const { return code_page_; }
  // Each takes the line as stored (unfolded) and folds it in the set's code page.
  void Insert(std::string_view line);
  // Inserts lines [first, first + count) of `lines`, as many Inserts would, but growing the
  // table once and with its memory fetched ahead: a whole file's lines at a fraction of the cost.
  void InsertLines(const LineList& lines, std::size_t first, std::size_t count);
  void Remove(std::string_view line);  // one occurrence; no-op when absent
  // May, very rarely, answer true for a line that only shares a hash with a held one: callers
  // confirm a hit against the real lines (a hit is the rare case of Add).
  bool MayContain(std::string_view line) const;
  void Clear();
  // Makes room for `lines` distinct lines without further growth.
  void Reserve(std::size_t lines);
  std::size_t size() const { return count_; }  // lines held, every copy counted
  // The table's bytes (each line with 255 copies or more adds a small side entry).
  std::size_t memory_bytes() const { return slots_.capacity() * sizeof(std::uint64_t); }

 private:
  std::uint64_t HashFolded(std::string_view line) const;
  std::size_t Home(std::uint64_t hash) const;
  std::size_t Find(std::uint64_t key) const;  // the key's slot, or the empty slot ending its run
  void Rehash(std::size_t capacity);
  void InsertKey(std::uint64_t key);  // the table has room for one more distinct key
  void EraseSlot(std::size_t index);

  unsigned code_page_;
  std::vector<std::uint64_t> slots_;  // open addressing; 0 = empty
  std::size_t count_ = 0;
  std::size_t used_ = 0;                                       // occupied slots (distinct hashes)
  std::unordered_map<std::uint64_t, std::size_t> big_counts_;  // keys whose count byte is 255
};

}  // namespace lindavar
