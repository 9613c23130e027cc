// Base object, events and string lists: the small part of a class library that every control
// builds on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FoldedSet.h"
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

  void Add(std::string_view line);
  void Delete(std::size_t index);  // EListError when out of range
  void Clear();
  // Replaces the content with the lines of a text cut at CR LF, CR or LF.
  void SetText(std::string_view text);
  // Every line followed by CR LF.
  std::string Text() const;

  // While an update is open, changes are not announced one by one: EndUpdate announces one reset.
  void BeginUpdate();
  void EndUpdate();

  const LineList& lines() const { return lines_; }

 protected:
  // Hooks for the owner (a list box): called after each change.
  virtual void Appended(std::size_t first, std::size_t count) { (void)first, (void)count; }
  virtual void Deleted(std::size_t first, std::size_t count) { (void)first, (void)count; }
  virtual void Reset() {}

  LineList lines_;
  int update_count_ = 0;
  bool changed_in_update_ = false;
};

using TStringList = TStrings;

}  // namespace lindavar
