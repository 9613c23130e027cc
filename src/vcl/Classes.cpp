// The string list: lines in one block, with hooks that let a list box keep its state in step.
#include "vcl/Classes.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/HostsText.h"

namespace lindavar {

std::string_view TStrings::Strings(std::size_t index) const {
  if (index >= lines_.size()) throw EListError(static_cast<long long>(index));
  return lines_[index];
}

template <class AppendAll>
void TStrings::AddMany(std::size_t count, AppendAll&& append_all) {
  if (count == 0) return;
  if (count > capacity_limit_ || lines_.size() > capacity_limit_ - count) throw EOutOfResources();
  const std::size_t first = lines_.size();
  try {
    append_all();
  } catch (const std::bad_alloc&) {
    throw EOutOfResources();
  } catch (const std::length_error&) {
    throw EOutOfResources();
  }
  NoteChange();
  Appended(first, count);
}

void TStrings::Add(std::string_view line) {
  // A line's length is kept in 32 bits; a longer one is refused like a list without room.
  if (line.size() > std::numeric_limits<std::uint32_t>::max()) throw EOutOfResources();
  AddMany(1, [&] { lines_.Append(line); });
}

void TStrings::AddLinesOf(const TStrings& source, std::span<const std::size_t> indices) {
  for (const std::size_t i : indices) {
    if (i >= source.Count()) throw EListError(static_cast<long long>(i));
  }
  AddMany(indices.size(), [&] { lines_.AppendLinesOf(source.lines_, indices); });
}

void TStrings::AddDecimals(std::span<const std::size_t> values) {
  AddMany(values.size(), [&] { lines_.AppendDecimals(values); });
}

void TStrings::Delete(std::size_t index) {
  if (index >= lines_.size()) throw EListError(static_cast<long long>(index));
  Deleting(index, 1);
  lines_.Erase(index);
  NoteChange();
  Deleted(index, 1);
}

void TStrings::DeleteFlagged(const std::vector<std::uint8_t>& flags) {
  if (flags.size() != lines_.size()) {
    throw std::invalid_argument("DeleteFlagged: one flag per line expected");
  }
  DeletingFlagged(flags);
  lines_.EraseFlagged(flags);
  NoteChange();
  DeletedFlagged(flags);
}

void TStrings::Reserve(std::size_t lines, std::size_t bytes) {
  try {
    lines_.Reserve(lines, bytes);
  } catch (const std::bad_alloc&) {
  }
}

void TStrings::Clear() {
  if (lines_.empty()) return;
  lines_.Clear();
  NoteChange();
  Reset();
}

void TStrings::SetText(std::string_view text) {
  lines_.Clear();
  DecodeHosts(text, [this](std::string_view line) { lines_.Append(line); });
  NoteChange();
  Reset();
}

std::string TStrings::Text() const { return EncodeHosts(lines_); }

HostsDecodeResult TStrings::TakeHostsText(ByteBlock bytes) {
  LineList::HostsCut nothing_cut;
  return TakeHostsText(std::move(bytes), nothing_cut);
}

HostsDecodeResult TStrings::TakeHostsText(ByteBlock bytes, LineList::HostsCut& cut) {
  bool all_taken = false;
  HostsDecodeResult result;
  try {
    result = lines_.AdoptHostsText(std::move(bytes), capacity_limit_, &all_taken, cut);
  } catch (const std::exception&) {
    all_taken = false;  // no memory for the spans
  }
  // The owner learns of the lines taken in, whatever stopped the taking.
  NoteChange();
  Reset();
  if (!all_taken) throw EOutOfResources();
  return result;
}

void TStrings::BeginUpdate() { ++update_count_; }

void TStrings::EndUpdate() {
  if (update_count_ == 0) return;
  if (--update_count_ > 0 || !changed_in_update_) return;
  changed_in_update_ = false;
  UpdateEnded();
}

}  // namespace lindavar
