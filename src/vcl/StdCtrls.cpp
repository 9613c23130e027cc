// The edit box's text and the list box: items, selection flags kept in step with every change,
// the caret and anchor of extended selection, for rows of its own or of its owner.
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace lindavar {

namespace {

// Past this many separate runs of removed rows a front end is better off re-reading the list
// than removing the runs one by one (each removal moves every row behind it).
constexpr std::size_t kMaxDeletedRunsToReport = 64;

}  // namespace

// Only the first byte of each UTF-8 character adds width; continuation bytes match neither branch.
// At pixel height -12, an ASCII letter followed by one three-byte character comes to 6 + 12 = 18
// wide and 12 high.
Extent EstimateCaptionExtent(std::string_view caption_utf8, int font_pixel_height) {
  const int height = std::abs(font_pixel_height);
  const int half = (height + 1) / 2;
  int width = 0;
  for (const char byte : caption_utf8) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80) {
      width += half;
    } else if ((b & 0xC0) != 0x80) {  // the first byte of a character outside ASCII
      width += height;
    }
  }
  return {width, height};
}

// Turning it off leaves the last computed size in place, because AdjustBounds then returns at
// once.
void TLabel::SetAutoSize(bool auto_size) {
  if (auto_size == auto_size_) return;
  auto_size_ = auto_size;
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!auto_size_) return;
  std::optional<Extent> extent;
  if (const ControlPeer* peer = Peer()) extent = peer->CaptionExtent();
  // Reached with no peer, and also when the peer answers nullopt because it cannot measure.
  if (!extent) extent = EstimateCaptionExtent(Caption(), Font().pixel_height);
  SetBounds(Left(), Top(), extent->width, extent->height);
}

void TEdit::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  Notify(Change::kText);
}

// `first` can be dropped because RowsAppended takes its own count_ as the first new row; the
// list's count must therefore still be the old one here.
void TListBoxStrings::Appended(std::size_t /*first*/, std::size_t count) {
  owner_.RowsAppended(count);
}
void TListBoxStrings::Deleted(std::size_t first, std::size_t count) {
  owner_.RowsDeleted(first, count);
}
void TListBoxStrings::DeletedFlagged(const std::vector<std::uint8_t>& flags) {
  owner_.RowsDeleted(flags);
}
void TListBoxStrings::Reset() { owner_.RowsReset(Count()); }
// Notify directly rather than through Tell, which stays silent while the items are updating.
void TListBoxStrings::UpdateEnded() { owner_.Notify(Change::kItemsReset); }

TListBox::TListBox(std::string name)
    : TWinControl(ControlKind::kListBox, std::move(name)), items_(*this) {
  SetColor(clWindow);
}

void TListBox::SetStyle(TListBoxStyle style) {
  items_.Clear();
  style_ = style;
  // A virtual list's rows are not in items_, so clearing those does not drop its count; this does,
  // along with selection, caret and anchor.
  RowsReset(0);
}

std::string TListBox::Row(std::size_t index) const {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  if (style_ == TListBoxStyle::lbStandard) return items_[index];
  // A virtual list without a handler shows empty rows instead of failing.
  return OnData ? OnData(index) : std::string();
}

void TListBox::Clear() {
  if (style_ == TListBoxStyle::lbStandard) {
    items_.Clear();
  } else {
    RowsReset(0);
  }
}

// Only the message is held back during an update: the callers have already brought count, flags
// and caret up to date.
void TListBox::Tell(Change what, std::size_t first, std::size_t count) {
  if (!items_.Updating()) Notify(what, first, count);
}

// Must run before any write into selected_, which may still be empty while the list has rows. For
// 3200 rows it reserves 3200 + 100 + 64 = 3364 flags.
void TListBox::MakeFlags() {
  if (!selected_.empty() || Count() == 0) return;
  // With room for rows added later, so that the first Add after a big load moves nothing.
  selected_.reserve(Count() + Count() / 32 + 64);
  selected_.resize(Count(), 0);
}

bool TListBox::Selected(std::size_t index) const {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  return !selected_.empty() && selected_[index] != 0;
}

void TListBox::SetSelected(std::size_t index, bool selected) {
  if (index >= Count()) throw EListError(static_cast<long long>(index));
  if (Selected(index) == selected) return;
  MakeFlags();
  if (!multi_select_ && selected) {
    // Before the new flag is written: this zeroes sel_count_, so the increment below ends at
    // exactly 1.
    ClearSelection();
    caret_ = static_cast<int>(index);
  }
  // Flags are strictly 0 or 1, since other methods count the ones or add the flags up to get
  // sel_count_.
  selected_[index] = selected ? 1 : 0;
  if (selected) {
    ++sel_count_;
  } else {
    --sel_count_;
  }
  Notify(Change::kSelection, index, 1);
}

std::vector<std::uint8_t> TListBox::SelectionFlags() const {
  if (selected_.empty()) return std::vector<std::uint8_t>(Count(), 0);
  return selected_;
}

int TListBox::ItemIndex() const {
  if (multi_select_) return caret_;
  if (sel_count_ == 0) return -1;
  const auto caret = static_cast<std::size_t>(caret_);
  if (caret < selected_.size() && selected_[caret] != 0) return caret_;
  // The caret can be off the selected row after a deletion: with row 5 selected, removing row 2
  // moves the flag to 4 while the caret stays at 5. A non-zero sel_count_ means the search finds a
  // flag.
  const auto it = std::find(selected_.begin(), selected_.end(), std::uint8_t{1});
  return static_cast<int>(it - selected_.begin());
}

void TListBox::SetItemIndex(int index) {
  const bool in_range = index >= 0 && static_cast<std::size_t>(index) < Count();
  if (multi_select_) {
    if (!in_range || index == caret_) return;
    caret_ = index;
  } else {
    // sel_count_ is tested before the flag is read, because a count of 1 implies that the flags
    // exist.
    if (in_range && sel_count_ == 1 && selected_[static_cast<std::size_t>(index)] != 0) return;
    if (!in_range && sel_count_ == 0) return;
    ClearSelection();
    if (in_range) {
      MakeFlags();
      selected_[static_cast<std::size_t>(index)] = 1;
      sel_count_ = 1;
      caret_ = index;
    }
  }
  Notify(Change::kSelection);
}

void TListBox::DeleteSelected() {
  if (sel_count_ == 0 || style_ != TListBoxStyle::lbStandard) return;
  // SelectionFlags returns a copy, which matters because RowsDeleted compacts selected_ while it
  // is still reading the flags it was given.
  items_.DeleteFlagged(SelectionFlags());
}

// Leaves anchor_ alone, so successive Shift selections all extend from the same row.
void TListBox::SetSelectionFromUser(const std::vector<std::size_t>& selected, int caret) {
  ApplySelection(selected, caret);
  Click();
}

void TListBox::SetSelectionFromUser(const std::vector<std::size_t>& selected, int caret,
                                    int anchor) {
  ApplySelection(selected, caret);
  anchor_ = anchor >= 0 && static_cast<std::size_t>(anchor) < Count() ? anchor : -1;
  // Last, so that an OnClick handler already sees the new selection, caret and anchor.
  Click();
}

void TListBox::ApplySelection(const std::vector<std::size_t>& selected, int caret) {
  const std::size_t count = Count();
  // Every index is checked before anything changes, so a bad one throws with the old selection
  // intact.
  for (std::size_t index : selected) {
    if (index >= count) throw EListError(static_cast<long long>(index));
  }
  ClearSelection();
  if (!selected.empty()) MakeFlags();
  for (std::size_t index : selected) {
    // A row listed twice is counted once: {2, 2, 5} gives a sel_count_ of 2.
    if (selected_[index] == 0) {
      selected_[index] = 1;
      ++sel_count_;
    }
  }
  caret_ = caret >= 0 && static_cast<std::size_t>(caret) < count ? caret : 0;
}

void TListBox::RowsAppended(std::size_t count) {
  if (count == 0) return;
  const std::size_t first = count_;
  count_ += count;
  if (!selected_.empty()) selected_.resize(count_, 0);
  Tell(Change::kItemsAppended, first, count);
}

void TListBox::RowsDeleted(std::size_t first, std::size_t count) {
  // Compared by subtraction because first + count could wrap around. With 5 rows, first 3 allows a
  // count of up to 2.
  if (first > count_ || count > count_ - first) throw EListError(static_cast<long long>(first));
  if (count == 0) return;
  count_ -= count;
  if (!selected_.empty()) {
    const auto begin = selected_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    // Counted before the erase, while the removed flags can still be read.
    sel_count_ -= static_cast<std::size_t>(std::count(begin, end, std::uint8_t{1}));
    selected_.erase(begin, end);
    if (count_ == 0) selected_.clear();  // no flags for no rows
  }
  ClampCaret();
  Tell(Change::kItemsDeleted, first, count);
}

void TListBox::RowsDeleted(const std::vector<std::uint8_t>& flags) {
  // The flags describe the rows before the removal, and count_ still holds that former number.
  if (flags.size() != count_) {
    throw std::invalid_argument("RowsDeleted: one flag per row expected");
  }
  const auto removed = static_cast<std::size_t>(
      std::count_if(flags.begin(), flags.end(), [](std::uint8_t f) { return f != 0; }));
  count_ -= removed;
  // The survivors keep their own selection flags, in their new places.
  sel_count_ = 0;
  if (!selected_.empty()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
      if (flags[i] != 0) continue;
      // Compacts in place; kept never passes i, so no flag is overwritten before it is read.
      // Removing by {0, 1, 0} from {1, 1, 0} leaves {1, 0} and a count of 1.
      selected_[kept] = selected_[i];
      sel_count_ += selected_[kept];
      ++kept;
    }
    selected_.resize(kept);
    if (kept == 0) selected_.clear();
  }
  ClampCaret();
  if (items_.Updating() || Peer() == nullptr || removed == 0) return;

  // The runs from the last to the first, so that each range is still valid when it arrives
  // after the ones behind it were removed.
  std::vector<ChangeInfo> runs;
  // Flags {1, 0, 1, 1} give the run at 2 of length 2, then the run at 0 of length 1.
  for (std::size_t i = flags.size(); i > 0;) {
    if (flags[i - 1] == 0) {
      --i;
      continue;
    }
    const std::size_t end = i;
    while (i > 0 && flags[i - 1] != 0) --i;
    runs.push_back(ChangeInfo{Change::kItemsDeleted, i, end - i});
    // Checked while collecting, before any run is sent, so the peer gets either all the runs or
    // the single reset.
    if (runs.size() > kMaxDeletedRunsToReport) {
      Notify(Change::kItemsReset);
      return;
    }
  }
  for (const ChangeInfo& run : runs) Notify(run.what, run.first, run.count);
}

void TListBox::RowsReset(std::size_t count) {
  count_ = count;
  // The flags are made at the first selection: a load of a million rows writes none of them.
  std::vector<std::uint8_t>().swap(selected_);
  sel_count_ = 0;
  caret_ = 0;
  anchor_ = -1;
  Tell(Change::kItemsReset);
}

void TListBox::ClearSelection() {
  if (sel_count_ == 0) return;
  std::fill(selected_.begin(), selected_.end(), std::uint8_t{0});
  sel_count_ = 0;
}

// Expects count_ to be lowered already. Going from 5 rows to 3 moves a caret of 4 to 2; with no
// rows left the caret becomes 0 and the anchor -1.
void TListBox::ClampCaret() {
  const int last = static_cast<int>(Count()) - 1;
  caret_ = std::max(std::min(caret_, last), 0);
  if (anchor_ > last) anchor_ = last;
}

std::size_t TListBox::SelectionAnchor() const {
  if (anchor_ >= 0 && static_cast<std::size_t>(anchor_) < Count()) {
    return static_cast<std::size_t>(anchor_);
  }
  // On an empty list this is 0, which is not an existing row.
  return static_cast<std::size_t>(caret_);
}

}  // namespace lindavar
