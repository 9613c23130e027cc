// The string list: lines in one block, with hooks that let a list box keep its state in step.
#include "vcl/Classes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/HostsText.h"

namespace lindavar {

namespace {

// Indices and values are kept in 32 bits; a list of more lines than that holds its own.
constexpr std::size_t kMostNamed = std::numeric_limits<std::uint32_t>::max();

// Lines of another list are copied, or values written, this many at a time.
constexpr std::size_t kCopyRun = 4096;

}  // namespace

TStrings::~TStrings() {
  DropForm();  // the lists reading this one's indices are given them
  // The lists naming lines of this one take their copies; one without the memory is emptied.
  while (!viewers_.empty()) {
    TStrings* viewer = viewers_.back();
    try {
      viewer->TakeOwnCopy();
    } catch (...) {
      viewer->EmptyForLackOfMemory();
    }
  }
}

void TStrings::EmptyForLackOfMemory() {
  DropForm();
  lines_.Clear();
  NoteChange();
  Reset();
}

std::string_view TStrings::Strings(std::size_t index) const {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  return (*this)[index];
}

std::string_view TStrings::Named(std::size_t index) const {
  if (form_ == Form::kLinesOf) return source_->lines_[picks_[index]];
  auto [at, fresh] = digits_.try_emplace(index);
  if (fresh) at->second = std::to_string(ValueAt(index));
  return at->second;
}

const LineList& TStrings::lines() const {
  // The copy changes nothing that can be read: the same lines, in one store.
  if (form_ != Form::kOwn) const_cast<TStrings*>(this)->TakeOwnCopy();
  return lines_;
}

void TStrings::TakeOwnCopy() {
  if (form_ == Form::kOwn) return;
  LineList own;
  try {
    std::size_t run[kCopyRun];
    const std::size_t count = Count();
    // Room for all at once (a value's digits at their longest: address space alone), so that
    // the runs below move nothing.
    std::size_t bytes = count * (std::numeric_limits<std::uint32_t>::digits10 + 1);
    if (form_ == Form::kLinesOf) {
      bytes = 0;
      for (const std::uint32_t i : picks_) bytes += source_->lines_[i].size();
    }
    own.Reserve(count, bytes);
    for (std::size_t first = 0; first < count; first += kCopyRun) {
      const std::size_t n = std::min(kCopyRun, count - first);
      if (form_ == Form::kLinesOf) {
        for (std::size_t k = 0; k < n; ++k) run[k] = picks_[first + k];
        own.AppendLinesOf(source_->lines_, std::span<const std::size_t>(run, n));
      } else {
        for (std::size_t k = 0; k < n; ++k) run[k] = ValueAt(first + k);
        own.AppendDecimals(std::span<const std::size_t>(run, n));
      }
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfResources();
  } catch (const std::length_error&) {
    throw EOutOfResources();
  }
  lines_ = std::move(own);
  DropForm();
}

void TStrings::DropForm() {
  if (form_ == Form::kLinesOf) HandIndicesToReaders();
  if (form_ == Form::kLinesOf || form_ == Form::kIndicesOf) {
    auto& viewers = source_->viewers_;
    viewers.erase(std::find(viewers.begin(), viewers.end(), this));
  }
  form_ = Form::kOwn;
  source_ = nullptr;
  indices_read_ = 0;
  picks_.clear();  // the room stays, for the next rows
  digits_.clear();
}

void TStrings::HandIndicesToReaders() {
  while (!viewers_.empty()) {
    TStrings* reader = viewers_.back();
    viewers_.pop_back();
    // The same values at the same places, now its own: the digits read so far stay as they are.
    reader->form_ = Form::kDecimals;
    reader->source_ = nullptr;
    const std::size_t count = std::exchange(reader->indices_read_, 0);
    try {
      if (viewers_.empty()) {
        reader->picks_ = std::move(picks_);  // this list lets them go: the last reader keeps them
      } else {
        reader->picks_.clear();
        reader->picks_.reserve(count);
        std::copy_n(picks_.data(), count, reader->picks_.data());
      }
      reader->picks_.resize_for_overwrite(count);
    } catch (const std::bad_alloc&) {
      reader->EmptyForLackOfMemory();
    }
  }
}

void TStrings::LetViewersGo() {
  // A kLinesOf list's readers are given its indices as it drops them (DropForm).
  if (form_ != Form::kOwn) return;
  while (!viewers_.empty()) viewers_.back()->TakeOwnCopy();  // each leaves the list as it goes
}

template <class AppendAll>
void TStrings::AddMany(std::size_t count, AppendAll&& append_all) {
  if (count == 0) return;
  if (count > capacity_limit_ || Count() > capacity_limit_ - count) throw EOutOfResources();
  const std::size_t first = Count();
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
  TakeOwnCopy();
  AddMany(1, [&] { lines_.Append(line); });
}

void TStrings::AddLinesOf(const TStrings& source, std::span<const std::size_t> indices) {
  for (const std::size_t i : indices) {
    if (i >= source.Count()) throw EListError(static_cast<long long>(i));
  }
  const bool by_index = &source != this && source.form_ == Form::kOwn &&
                        source.Count() <= kMostNamed &&
                        (form_ == Form::kLinesOf ? source_ == &source : Count() == 0);
  if (!by_index) {
    TakeOwnCopy();
    const LineList& from = source.lines();
    AddMany(indices.size(), [&] { lines_.AppendLinesOf(from, indices); });
    return;
  }
  AddMany(indices.size(), [&] {
    picks_.reserve_to_append(picks_.size() + indices.size());
    if (form_ != Form::kLinesOf) {
      source.viewers_.push_back(this);  // the last step that can fail
      lines_.Clear();
      form_ = Form::kLinesOf;
      source_ = &source;
    }
    for (const std::size_t i : indices) picks_.push_back(static_cast<std::uint32_t>(i));
  });
}

void TStrings::AddDecimals(std::span<const std::size_t> values) {
  const bool as_values =
      (form_ == Form::kDecimals || Count() == 0) &&
      std::all_of(values.begin(), values.end(), [](std::size_t v) { return v <= kMostNamed; });
  if (!as_values) {
    TakeOwnCopy();
    AddMany(values.size(), [&] { lines_.AppendDecimals(values); });
    return;
  }
  AddMany(values.size(), [&] {
    picks_.reserve_to_append(picks_.size() + values.size());
    if (form_ != Form::kDecimals) {
      lines_.Clear();
      form_ = Form::kDecimals;
    }
    for (const std::size_t value : values) picks_.push_back(static_cast<std::uint32_t>(value));
  });
}

void TStrings::AddIndicesOf(const TStrings& rows, std::span<const std::size_t> indices) {
  const std::size_t have = Count();
  const bool from_rows =
      &rows != this && rows.form_ == Form::kLinesOf &&
      (form_ == Form::kIndicesOf ? source_ == &rows : have == 0) && rows.picks_.size() >= have &&
      rows.picks_.size() - have == indices.size() &&
      std::equal(indices.begin(), indices.end(), rows.picks_.begin() + have,
                 [](std::size_t value, std::uint32_t index) { return value == index; });
  if (!from_rows) {
    AddDecimals(indices);
    return;
  }
  AddMany(indices.size(), [&] {
    if (form_ != Form::kIndicesOf) {
      rows.viewers_.push_back(this);  // the last step that can fail
      lines_.Clear();
      picks_.clear();
      form_ = Form::kIndicesOf;
      source_ = &rows;
    }
    indices_read_ += indices.size();
  });
}

void TStrings::Delete(std::size_t index) {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  TakeOwnCopy();
  LetViewersGo();
  Deleting(index, 1);
  lines_.Erase(index);
  NoteChange();
  Deleted(index, 1);
}

void TStrings::DeleteFlagged(const std::vector<std::uint8_t>& flags) {
  if (flags.size() != Count()) {
    throw std::invalid_argument("DeleteFlagged: one flag per line expected");
  }
  TakeOwnCopy();
  LetViewersGo();
  DeletingFlagged(flags);
  lines_.EraseFlagged(flags);
  NoteChange();
  DeletedFlagged(flags);
}

void TStrings::Reserve(std::size_t lines, std::size_t bytes) {
  // Address space alone, whichever form the lines come in: memory not written costs nothing.
  try {
    picks_.reserve(lines);
    lines_.Reserve(lines, bytes);
  } catch (const std::bad_alloc&) {
  }
}

void TStrings::Clear() {
  if (Count() == 0) return;  // no list names lines of an empty one
  LetViewersGo();
  DropForm();
  lines_.Clear();
  NoteChange();
  Reset();
}

void TStrings::SetText(std::string_view text) {
  LetViewersGo();
  DropForm();
  lines_.Clear();
  DecodeHosts(text, [this](std::string_view line) { lines_.Append(line); });
  NoteChange();
  Reset();
}

std::string TStrings::Text() const { return EncodeHosts(lines()); }

HostsDecodeResult TStrings::TakeHostsText(ByteBlock bytes) {
  LetViewersGo();
  DropForm();
  bool all_taken = false;
  HostsDecodeResult result;
  try {
    result = lines_.AdoptHostsText(std::move(bytes), capacity_limit_, &all_taken);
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
