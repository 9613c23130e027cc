// The hosts file's entries as the program holds them: the lines in one compact store and the
// index that tells whether a line is already there, case aside, kept in step with every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "core/ByteBlock.h"
#include "core/EntryIndex.h"
#include "core/HostsText.h"
#include "core/LineList.h"

namespace lindavar {

class EntryList {
 public:
  explicit EntryList(unsigned code_page) : index_(code_page) {}

  std::size_t size() const { return lines_.size(); }
  std::string_view operator[](std::size_t index) const { return lines_[index]; }
  const LineList& lines() const { return lines_; }

  // Replaces the entries with those of a hosts file's bytes, cut as DecodeHosts cuts them (a NUL
  // ends them), keeping the bytes' own buffer as the store: a file read whole becomes the list
  // without a copy. With more lines than the list takes (or no memory for them) it keeps those
  // that fit and raises EOutOfResources.
  HostsDecodeResult TakeHostsText(ByteBlock bytes);

  void Add(std::string_view entry);  // EOutOfResources when the list has no room
  void Delete(std::size_t index);    // EListError when out of range
  // Removes every entry whose flag is non-zero (one flag per entry), keeping the order of the
  // rest.
  void DeleteFlagged(const std::vector<std::uint8_t>& flags);
  void Clear();

  // The position of the first entry equal to `text` when letter case is ignored, or -1.
  long long FindExact(std::string_view text) { return index_.FindExact(lines_, text); }
  // Builds a slice of that search's index ahead of the search (the program does it while the
  // user is idle); true while some entries are left.
  bool IndexSlice(std::size_t entries) { return index_.IndexSlice(lines_, entries); }
  bool Indexed() const { return index_.Complete(lines_); }

  // The most entries the list takes: beyond it Add and TakeHostsText raise EOutOfResources
  // ("Unable to insert a line"), as a native list does when it has no room left.
  void SetCapacityLimit(std::size_t max_entries) { capacity_limit_ = max_entries; }

 private:
  LineList lines_;
  EntryIndex index_;
  std::size_t capacity_limit_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace lindavar
