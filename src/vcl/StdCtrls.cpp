// The edit box's text and the list box: items, selection flags kept in step with every change,
// the caret and anchor of extended selection, and the exact search through its entry index.
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <cstdlib>

namespace lindavar {

namespace {

// Past this many separate runs of removed rows a front end is better off re-reading the list
// than removing the runs one by one (each removal moves every row behind it).
constexpr std::size_t kMaxDeletedRunsToReport = 64;

}  // namespace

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

void TLabel::SetAutoSize(bool auto_size) {
  if (auto_size == auto_size_) return;
  auto_size_ = auto_size;
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!auto_size_) return;
  std::optional<Extent> extent;
  if (const ControlPeer* peer = Peer()) extent = peer->CaptionExtent();
  if (!extent) extent = EstimateCaptionExtent(Caption(), Font().pixel_height);
  SetBounds(Left(), Top(), extent->width, extent->height);
}

void TEdit::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  Notify(Change::kText);
}

void TListBoxStrings::Appended(std::size_t first, std::size_t count) {
  owner_.ItemsAppended(first, count);
}
void TListBoxStrings::Deleting(std::size_t first, std::size_t count) {
  owner_.ItemsDeleting(first, count);
}
void TListBoxStrings::Deleted(std::size_t first, std::size_t count) {
  owner_.ItemsDeleted(first, count);
}
void TListBoxStrings::DeletingFlagged(const std::vector<std::uint8_t>& flags) {
  owner_.ItemsFlaggedDeleting(flags);
}
void TListBoxStrings::DeletedFlagged(const std::vector<std::uint8_t>& flags) {
  owner_.ItemsFlaggedDeleted(flags);
}
void TListBoxStrings::Reset() { owner_.ItemsReset(); }
void TListBoxStrings::UpdateEnded() { owner_.ItemsUpdateEnded(); }

TListBox::TListBox(std::string name)
    : TWinControl(ControlKind::kListBox, std::move(name)), items_(*this) {
  SetColor(clWindow);
}

TListBox::~TListBox() { Idle().Remove(this); }

void TListBox::IndexWhenIdle() {
  if (!index_.Complete(items_.lines())) Idle().Add(this);
}

bool TListBox::DoIdleSlice() { return index_.IndexSlice(items_.lines(), index_slice_lines_); }

void TListBox::SetCodePage(unsigned code_page) { index_.SetCodePage(code_page); }

void TListBox::MakeFlags() {
  if (!selected_.empty() || Count() == 0) return;
  // With room for lines added later, so that the first Add after a big load moves nothing.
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
    ClearSelection();
    caret_ = static_cast<int>(index);
  }
  selected_[index] = selected ? 1 : 0;
  if (selected) {
    ++sel_count_;
  } else {
    --sel_count_;
  }
  Notify(Change::kSelection, index, 1);
}

int TListBox::ItemIndex() const {
  if (multi_select_) return caret_;
  if (sel_count_ == 0) return -1;
  const auto caret = static_cast<std::size_t>(caret_);
  if (caret < selected_.size() && selected_[caret] != 0) return caret_;
  const auto it = std::find(selected_.begin(), selected_.end(), std::uint8_t{1});
  return static_cast<int>(it - selected_.begin());
}

void TListBox::SetItemIndex(int index) {
  const bool in_range = index >= 0 && static_cast<std::size_t>(index) < Count();
  if (multi_select_) {
    if (!in_range || index == caret_) return;
    caret_ = index;
  } else {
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

long long TListBox::FindStringExact(std::string_view text) const {
  return index_.FindExact(items_.lines(), text);
}

void TListBox::DeleteSelected() {
  if (sel_count_ == 0) return;
  // A copy: the hooks rebuild selected_ while the flags are still being read.
  const std::vector<std::uint8_t> flags = selected_;
  items_.DeleteFlagged(flags);
}

void TListBox::SetSelectionFromUser(const std::vector<std::size_t>& selected, int caret) {
  ApplySelection(selected, caret);
  FireClick();
}

void TListBox::SetSelectionFromUser(const std::vector<std::size_t>& selected, int caret,
                                    int anchor) {
  ApplySelection(selected, caret);
  anchor_ = anchor >= 0 && static_cast<std::size_t>(anchor) < Count() ? anchor : -1;
  FireClick();
}

void TListBox::ApplySelection(const std::vector<std::size_t>& selected, int caret) {
  const std::size_t count = Count();
  for (std::size_t index : selected) {
    if (index >= count) throw EListError(static_cast<long long>(index));
  }
  ClearSelection();
  if (!selected.empty()) MakeFlags();
  for (std::size_t index : selected) {
    if (selected_[index] == 0) {
      selected_[index] = 1;
      ++sel_count_;
    }
  }
  caret_ = caret >= 0 && static_cast<std::size_t>(caret) < count ? caret : 0;
}

void TListBox::ItemsAppended(std::size_t first, std::size_t count) {
  if (!selected_.empty()) selected_.resize(selected_.size() + count, 0);
  if (!items_.Updating()) Notify(Change::kItemsAppended, first, count);
}

void TListBox::ItemsDeleting(std::size_t first, std::size_t count) {
  index_.Removing(items_.lines(), first, count);
}

void TListBox::ItemsDeleted(std::size_t first, std::size_t count) {
  if (!selected_.empty()) {
    const auto begin = selected_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    sel_count_ -= static_cast<std::size_t>(std::count(begin, end, std::uint8_t{1}));
    selected_.erase(begin, end);
    if (Count() == 0) selected_.clear();  // no flags for no items
  }
  ClampCaret();
  if (!items_.Updating()) Notify(Change::kItemsDeleted, first, count);
}

void TListBox::ItemsFlaggedDeleting(const std::vector<std::uint8_t>& flags) {
  index_.RemovingFlagged(items_.lines(), flags);
}

void TListBox::ItemsFlaggedDeleted(const std::vector<std::uint8_t>& flags) {
  // The survivors keep their own selection flags, in their new places.
  sel_count_ = 0;
  if (!selected_.empty()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
      if (flags[i] != 0) continue;
      selected_[kept] = selected_[i];
      sel_count_ += selected_[kept];
      ++kept;
    }
    selected_.resize(kept);
    if (kept == 0) selected_.clear();
  }
  ClampCaret();
  if (items_.Updating() || Peer() == nullptr) return;

  // The runs from the last to the first, so that each range is still valid when it arrives
  // after the ones behind it were removed.
  std::vector<ChangeInfo> runs;
  for (std::size_t i = flags.size(); i > 0;) {
    if (flags[i - 1] == 0) {
      --i;
      continue;
    }
    const std::size_t end = i;
    while (i > 0 && flags[i - 1] != 0) --i;
    runs.push_back(ChangeInfo{Change::kItemsDeleted, i, end - i});
    if (runs.size() > kMaxDeletedRunsToReport) break;
  }
  if (runs.empty()) return;
  if (runs.size() > kMaxDeletedRunsToReport) {
    Notify(Change::kItemsReset);
    return;
  }
  for (const ChangeInfo& run : runs) Notify(run.what, run.first, run.count);
}

void TListBox::ItemsReset() {
  // The flags are made at the first selection: a load of a million lines writes none of them.
  std::vector<std::uint8_t>().swap(selected_);
  sel_count_ = 0;
  caret_ = 0;
  anchor_ = -1;
  index_.Reset();
  if (!items_.Updating()) Notify(Change::kItemsReset);
}

void TListBox::ItemsUpdateEnded() { Notify(Change::kItemsReset); }

void TListBox::ClearSelection() {
  if (sel_count_ == 0) return;
  std::fill(selected_.begin(), selected_.end(), std::uint8_t{0});
  sel_count_ = 0;
}

void TListBox::ClampCaret() {
  const int last = static_cast<int>(Count()) - 1;
  caret_ = std::max(std::min(caret_, last), 0);
  if (anchor_ > last) anchor_ = last;
}

std::size_t TListBox::SelectionAnchor() const {
  if (anchor_ >= 0 && static_cast<std::size_t>(anchor_) < Count()) {
    return static_cast<std::size_t>(anchor_);
  }
  return static_cast<std::size_t>(caret_);
}

void TListBox::FireClick() { Click(); }

}  // namespace lindavar
