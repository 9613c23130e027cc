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

// Each distinct line takes five bytes: a 32-bit fingerprint of its folded bytes in one array and
// a one-byte count of its copies in a parallel one (the rare line with 255 copies or more keeps
// its count in a side table), so a lookup that finds nothing, the usual case of Add, reads one
// array only. Lines that share a fingerprint are one entry to the set; callers confirm a hit.
//
// The fingerprint also places its line: its home slot is the fingerprint scaled to the table, and
// every run of the table is kept in the order of home and fingerprint (Robin Hood order, ties by
// fingerprint). A lookup therefore stops at the first slot whose line would come after its own,
// found or not, which keeps probes short up to nine tenths full. The table grows by a quarter, so
// growth never leaves more than 7 bytes per distinct line; Reserve takes 5.7 a line. Removals do
// not shrink it.
class FoldedSet {
 public:
  explicit FoldedSet(unsigned code_page) : code_page_(code_page) {}

  unsigned code_page() const { return code_page_; }
  // Each takes the line as stored (unfolded) and folds it in the set's code page.
  void Insert(std::string_view line);
  // Inserts lines [first, first + count) of `lines`, as many Inserts would, but growing the
  // table once and with its memory fetched ahead: a whole file's lines at a fraction of the cost.
  void InsertLines(const LineList& lines, std::size_t first, std::size_t count);
  // One occurrence; no-op when absent. A line that is not held but shares its fingerprint with
  // one that is takes that one's copy: callers remove only lines they inserted.
  void Remove(std::string_view line);
  // May, rarely (about one lookup in a thousand at four million distinct lines), answer true for
  // a line that only shares a fingerprint with a held one: callers confirm a hit against the real
  // lines (a hit is the rare case of Add). Never false for a held line.
  bool MayContain(std::string_view line) const;
  void Clear();
  // Makes room for `lines` distinct lines without further growth.
  void Reserve(std::size_t lines);
  std::size_t size() const { return count_; }  // lines held, every copy counted
  // The table's bytes (each line with 255 copies or more adds a small side entry).
  std::size_t memory_bytes() const {
    return keys_.capacity() * sizeof(std::uint32_t) + counts_.capacity();
  }

 private:
  std::uint32_t Fingerprint(std::string_view line) const;
  std::size_t Home(std::uint32_t key) const {
    // Scaled, not masked: no power-of-two size needed, so the table can grow by a quarter.
    return static_cast<std::size_t>((std::uint64_t{key} * keys_.size()) >> 32);
  }
  std::size_t Distance(std::size_t slot, std::size_t home) const {
    return slot >= home ? slot - home : slot + keys_.size() - home;
  }
  // The slot holding `key`, or the slot where it belongs (empty, or holding the first line that
  // comes after it); *found tells which.
  std::size_t Find(std::uint32_t key, bool* found) const;
  void Rehash(std::size_t capacity);
  void Grow(std::size_t lines);  // room for `lines` distinct lines, growing by a quarter or more
  // Puts a line at slot `index`, where Find placed it, moving the rest of its run on by one.
  void PlaceAt(std::size_t index, std::uint32_t key, std::uint8_t copies);
  void InsertKey(std::uint32_t key);  // the table has room for one more distinct key
  void EraseSlot(std::size_t index);

  unsigned code_page_;
  std::vector<std::uint32_t> keys_;   // 0 = empty
  std::vector<std::uint8_t> counts_;  // copies of keys_[i]; 255: in big_counts_
  std::size_t count_ = 0;
  std::size_t used_ = 0;                                       // occupied slots (distinct keys)
  std::unordered_map<std::uint32_t, std::size_t> big_counts_;  // keys whose count byte is 255
};

}  // namespace lindavar
