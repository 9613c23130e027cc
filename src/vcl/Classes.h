// Base object, events and string lists: the small part of a class library that every control
// builds on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/SysUtils.h"

namespace lindavar {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A list of byte strings (ANSI code page), with hooks through which an owner (a list box) keeps
// its own state in step with every change.
class TStrings {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  virtual ~TStrings() = default;

  std::size_t Count() const { return lines_.size(); }
  const std::string& operator[](std::size_t index) const { return lines_[index]; }
  // Raises EListError for an index out of range.
  const std::string& Strings(std::size_t index) const;

  void Add(std::string_view line);  // EOutOfResources when there is no memory for it
  void Delete(std::size_t index);   // EListError when out of range
  // Removes every line whose flag is non-zero in one pass (one flag per line), keeping the
  // order of the rest.
  void DeleteFlagged(const std::vector<std::uint8_t>& flags);
  void Clear();
  // Replaces the content with the lines of a text cut at CR LF, CR or LF.
  void SetText(std::string_view text);
  // Every line followed by CR LF.
  std::string Text() const;

  // While an update is open, changes are not announced one by one: EndUpdate announces one reset.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

 protected:
  // Hooks for the owner. They run after every change, inside an update too, so that the owner's
  // own state stays in step; only what the owner tells a front end waits for UpdateEnded.
  virtual void Appended(std::size_t first, std::size_t count) { (void)first, (void)count; }
  virtual void Deleted(std::size_t first, std::size_t count) { (void)first, (void)count; }
  virtual void DeletedFlagged(const std::vector<std::uint8_t>& flags) { (void)flags; }
  // After the content was cleared or replaced.
  virtual void Reset() {}
  // The outermost EndUpdate closed an update in which something changed.
  virtual void UpdateEnded() {}

 private:
  void NoteChange() { changed_in_update_ = changed_in_update_ || Updating(); }

  std::vector<std::string> lines_;
  int update_count_ = 0;
  bool changed_in_update_ = false;
};

using TStringList = TStrings;

}  // namespace lindavar
