// The string list and the hooks that let a list box keep its state in step.
#include "vcl/Classes.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/HostsText.h"

namespace lindavar {

const std::string& TStrings::Strings(std::size_t index) const {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  return lines_[index];
}

void TStrings::Add(std::string_view line) {
  try {
    lines_.emplace_back(line);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources();
  } catch (const std::length_error&) {
    throw EOutOfResources();
  }
  // The hook runs last, with the line already stored, so an owner that reads the list from it sees
  // the new count. A failed add throws before either call.
  NoteChange();
  Appended(lines_.size() - 1, 1);
}

void TStrings::Delete(std::size_t index) {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  NoteChange();
  Deleted(index, 1);
}

void TStrings::DeleteFlagged(const std::vector<std::uint8_t>& flags) {
  if (flags.size() != Count()) {
    throw std::invalid_argument("DeleteFlagged: one flag per line expected");
  }
  // Each line is looked at in its own place, before any line is moved into it.
  const auto kept = std::remove_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
    // The line's address gives its index, so flags 0, 1, 0 on lines a, b, c drop b and leave a, c.
    return flags[static_cast<std::size_t>(&line - lines_.data())] != 0;
  });
  lines_.erase(kept, lines_.end());
  NoteChange();
  // The flags still go by the old positions, though the lines have moved up by now.
  DeletedFlagged(flags);
}

void TStrings::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  NoteChange();
  Reset();
}

void TStrings::SetText(std::string_view text) {
  // The old lines go first, so the text must not be a view into one of them.
  lines_.clear();
  DecodeHosts(text, [this](std::string_view line) { lines_.emplace_back(line); });
  NoteChange();
  Reset();
}

std::string TStrings::Text() const { return EncodeHosts(lines_); }

void TStrings::BeginUpdate() { ++update_count_; }

void TStrings::EndUpdate() {
  if (update_count_ == 0) return;
  // With two updates open and a line added, the first call takes the count from 2 to 1 and
  // returns; the second reaches 0 and announces once.
  if (--update_count_ > 0 || !changed_in_update_) return;
  changed_in_update_ = false;
  UpdateEnded();
}

}  // namespace lindavar
