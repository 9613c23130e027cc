// Base object, events and string lists: the small part of a class library that every control
// builds on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ByteBlock.h"
#include "core/HostsText.h"
#include "core/LineList.h"
#include "core/PodArray.h"
#include "vcl/SysUtils.h"

namespace lindavar {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A list of byte strings (ANSI code page), stored compactly (one block, one span per line) so
// that a list box of a million items costs little more than its text. The lines another list
// holds, added to an empty list, are named by their index there rather than copied, and values'
// decimal digits added to an empty list are kept as the values: the rows a search finds in a
// million entries then cost four bytes each instead of a copy of every line, and their numbers,
// which are those same indices, are read from the rows and cost nothing more. Such a list takes
// its own copy (numbers their own values) before it or the other list changes otherwise than by
// lines added at the end; what it gives is the same either way.
class TStrings {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  virtual ~TStrings();

  std::size_t Count() const {
    switch (form_) {
      case Form::kOwn:
        return lines_.size();
      case Form::kIndicesOf:
        return indices_read_;
      default:
        return picks_.size();
    }
  }
  // The view stays valid until the list, or the one whose lines it names, changes.
  std::string_view operator[](std::size_t index) const {
    return form_ == Form::kOwn ? lines_[index] : Named(index);
  }
  // Raises EListError for an index out of range.
  std::string_view Strings(std::size_t index) const;

  void Add(std::string_view line);  // EOutOfResources when the list has no room
  // Adds the lines of `source` at `indices`, or each value's decimal digits, as one change:
  // many lines for the price of one. EOutOfResources, with nothing added, when they do not all
  // fit.
  void AddLinesOf(const TStrings& source, std::span<const std::size_t> indices);
  void AddDecimals(std::span<const std::size_t> values);
  // AddDecimals(indices), where `indices` are what `rows` was just given (by AddLinesOf) for the
  // lines it has beyond this list's count: a row's number then is the index by which it names its
  // line, read from there instead of kept a second time. Other indices are kept as AddDecimals
  // keeps them.
  void AddIndicesOf(const TStrings& rows, std::span<const std::size_t> indices);
  // Room for `lines` lines of `bytes` bytes in all, made at once before they come, so that lines
  // added in many runs fill their memory once instead of moving it as it grows. Without the
  // memory nothing is made, and the lines are given room as they come.
  void Reserve(std::size_t lines, std::size_t bytes);
  void Delete(std::size_t index);  // EListError when out of range
  void Clear();
  // Replaces the content with the lines of a text cut at CR LF, CR or LF.
  void SetText(std::string_view text);
  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the content with the entries of a hosts file's bytes (cut as DecodeHosts cuts them,
  // so a NUL ends them), keeping the bytes' own buffer as the store: a file read whole becomes
  // the list without a copy. With more lines than the list takes (or no memory for them), it
  // keeps those that fit and raises EOutOfResources.
  HostsDecodeResult TakeHostsText(ByteBlock bytes);

  // Removes every line whose flag is non-zero in one pass (one flag per line), keeping the
  // order of the rest.
  void DeleteFlagged(const std::vector<std::uint8_t>& flags);

  // While an update is open, changes are not announced one by one: EndUpdate announces one reset.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

  // The most lines the list takes; Add beyond it raises EOutOfResources ("Unable to insert a
  // line"), as a native list does when it has no room left.
  void SetCapacityLimit(std::size_t max_lines) { capacity_limit_ = max_lines; }

  // The lines in one store (a list that names another's lines or keeps values takes its copy
  // here first).
  const LineList& lines() const;

 protected:
  // Hooks for the owner (a list box). They run for every change, inside an update too, so that
  // the owner's own state stays in step; only what the owner tells a front end waits for
  // UpdateEnded.
  virtual void Appended(std::size_t first, std::size_t count) { (void)first, (void)count; }
  // Before lines [first, first + count) go: they can still be read.
  virtual void Deleting(std::size_t first, std::size_t count) { (void)first, (void)count; }
  virtual void Deleted(std::size_t first, std::size_t count) { (void)first, (void)count; }
  // Before the lines flagged for DeleteFlagged go, and after.
  virtual void DeletingFlagged(const std::vector<std::uint8_t>& flags) { (void)flags; }
  virtual void DeletedFlagged(const std::vector<std::uint8_t>& flags) { (void)flags; }
  // After the content was cleared or replaced.
  virtual void Reset() {}
  // The outermost EndUpdate closed an update in which something changed.
  virtual void UpdateEnded() {}

  LineList lines_;
  int update_count_ = 0;
  bool changed_in_update_ = false;

 private:
  // Where the lines are: in lines_; named by index in another list; kept as values whose
  // decimal digits are the lines; or such values read from the indices of a kLinesOf list.
  enum class Form { kOwn, kLinesOf, kDecimals, kIndicesOf };

  std::string_view Named(std::size_t index) const;
  // Makes the lines this list's own, in lines_, with no change seen from outside. EOutOfResources
  // without the memory, nothing changed then.
  void TakeOwnCopy();
  // Lets go of the indices or values a list of another form holds: it then has its own lines,
  // none unless a copy was taken.
  void DropForm();
  // Before this list changes otherwise than by lines added at the end: the lists naming its
  // lines take their copies.
  void LetViewersGo();
  // Before a kLinesOf list lets go of its indices: the lists reading their values from them are
  // given the values, as their own.
  void HandIndicesToReaders();
  // What a list naming lines of another, or reading its indices, is left with when it cannot
  // have its own copy as the other lets go: no lines, and its owner told so.
  void EmptyForLackOfMemory();
  // The value behind line `index` of a kDecimals or kIndicesOf list.
  std::uint32_t ValueAt(std::size_t index) const {
    return form_ == Form::kIndicesOf ? source_->picks_[index] : picks_[index];
  }

  void NoteChange() { changed_in_update_ = changed_in_update_ || Updating(); }
  template <class AppendAll>
  void AddMany(std::size_t count, AppendAll&& append_all);

  std::size_t capacity_limit_ = static_cast<std::size_t>(-1);

  Form form_ = Form::kOwn;
  // kLinesOf: the list whose lines these are; kIndicesOf: the list whose indices are the values.
  const TStrings* source_ = nullptr;
  PodArray<std::uint32_t> picks_;  // kLinesOf: indices in source_; kDecimals: the values
  std::size_t indices_read_ = 0;   // kIndicesOf: the lines, the first of source_'s indices
  // kDecimals, kIndicesOf: the digits of the values read so far (the nodes never move, so a view
  // of them stays valid until the list changes).
  mutable std::unordered_map<std::size_t, std::string> digits_;
  // The lists naming lines of this one (of a kOwn list) or reading its indices (of a kLinesOf
  // list).
  mutable std::vector<TStrings*> viewers_;
};

using TStringList = TStrings;

}  // namespace lindavar
