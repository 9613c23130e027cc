// Base object, events and string lists: the small part of a class library that every control
// builds on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ByteBlock.h"
#include "core/HostsText.h"
#include "core/LineList.h"
#include "vcl/SysUtils.h"

namespace lindavar {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A list of byte strings (ANSI code page), stored compactly (one block, one span per line) so
// that a list box of a million items costs little more than its text.
class TStrings {
 public:
  virtual ~TStrings() = default;

  std::size_t Count() const { return lines_.size(); }
  std::string_view operator[](std::size_t index) const { return lines_[index]; }
  // Raises EListError for an index out of range.
  std::string_view Strings(std::size_t index) const;

  void Add(std::string_view line);  // EOutOfResources when the list has no room
  // Adds the lines of `source` at `indices`, or each value's decimal digits, as one change:
  // many lines for the price of one. EOutOfResources, with nothing added, when they do not all
  // fit.
  void AddLinesOf(const TStrings& source, std::span<const std::size_t> indices);
  void AddDecimals(std::span<const std::size_t> values);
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
  // The same, with the lines `cut` cut from those bytes while they were read.
  HostsDecodeResult TakeHostsText(ByteBlock bytes, LineList::HostsCut& cut);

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

  const LineList& lines() const { return lines_; }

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
  void NoteChange() { changed_in_update_ = changed_in_update_ || Updating(); }
  template <class AppendAll>
  void AddMany(std::size_t count, AppendAll&& append_all);

  std::size_t capacity_limit_ = static_cast<std::size_t>(-1);
};

using TStringList = TStrings;

}  // namespace lindavar
