// A multiset of lines folded for case, for the "is this line already in the list" test of Add:
// O(1) per lookup, insertion and removal instead of a scan of the whole list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lindavar {

// A flat open-addressing table with linear probing: each distinct line takes a slot of a 32-bit
// fingerprint of its folded bytes and a count of its copies, eight bytes, and the table is kept
// at most seven eighths full. Lines that share a fingerprint are one entry to the set; callers
// confirm a hit.
class FoldedSet {
 public:
  explicit FoldedSet(unsigned code_page) : code_page_(code_page) {}

  unsigned code_page() const { return code_page_; }
  // Each takes the line as stored (unfolded) and folds it in the set's code page.
  void Insert(std::string_view line);
  // One occurrence; no-op when absent. A line that is not held but shares its fingerprint with
  // one that is takes that one's copy: callers remove only lines they inserted.
  void Remove(std::string_view line);
  // May, rarely (about one lookup in a thousand at four million distinct lines), answer true for
  // a line that only shares a fingerprint with a held one: callers confirm a hit against the real
  // lines (a hit is the rare case of Add). Never false for a held line.
  bool MayContain(std::string_view line) const;
  // Empties the set and gives its memory back.
  void Clear();
  // Makes room for `lines` distinct lines, where the table has none for them: one allocation,
  // with a third to spare for the lines added after it.
  void Reserve(std::size_t lines);
  std::size_t size() const { return count_; }  // lines held, every copy counted

 private:
  struct Slot {
    std::uint32_t fingerprint = 0;
    std::uint32_t count = 0;  // 0: the slot is empty
  };

  std::uint32_t Fingerprint(std::string_view line) const;
  // The slot a fingerprint's probe starts at: the fingerprint scaled to the table's size.
  std::size_t Home(std::uint32_t fingerprint) const;
  // The slot holding `fingerprint`, or the empty slot where its probe ends.
  std::size_t Find(std::uint32_t fingerprint) const;
  void Rehash(std::size_t capacity);
  void EraseSlot(std::size_t index);

  unsigned code_page_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;  // lines held, every copy counted
  std::size_t used_ = 0;   // slots in use (distinct fingerprints)
};

}  // namespace lindavar
