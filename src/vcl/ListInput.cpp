// A click or a key on a list box, turned into the selection a native list box would report.
#include "vcl/ListInput.h"

#include <algorithm>
#include <vector>

namespace lindavar {

namespace {

std::vector<std::size_t> SelectedRows(const TListBox& list) {
  std::vector<std::size_t> rows;
  if (list.SelCount() == 0) return rows;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (list.Selected(i)) rows.push_back(i);
  }
  return rows;
}

// The rows from `from` to `to` in either direction, with those of `kept` outside the range.
std::vector<std::size_t> Range(std::size_t from, std::size_t to, std::vector<std::size_t> kept) {
  const std::size_t low = std::min(from, to);
  const std::size_t high = std::max(from, to);
  std::erase_if(kept, [&](std::size_t row) { return row >= low && row <= high; });
  for (std::size_t row = low; row <= high; ++row) kept.push_back(row);
  return kept;
}

}  // namespace

void ClickItem(TListBox& list, std::size_t index, bool shift, bool ctrl) {
  if (index >= list.Count()) return;
  const int row = static_cast<int>(index);
  if (list.MultiSelect() && shift) {
    // The anchor stays where it was.
    list.SetSelectionFromUser(Range(list.SelectionAnchor(), index,
                                    ctrl ? SelectedRows(list) : std::vector<std::size_t>{}),
                              row);
  } else if (list.MultiSelect() && ctrl) {
    std::vector<std::size_t> rows = SelectedRows(list);
    if (std::erase(rows, index) == 0) rows.push_back(index);
    list.SetSelectionFromUser(rows, row, row);
  } else {
    list.SetSelectionFromUser({index}, row, row);
  }
}

void KeyDown(TListBox& list, ListKey key, bool shift, bool ctrl) {
  const std::size_t count = list.Count();
  if (count == 0) return;
  const int last = static_cast<int>(count) - 1;
  const int from = list.ItemIndex();  // single-select: -1 when none is selected
  int to = 0;
  switch (key) {
    case ListKey::kUp:
      to = std::max(from - 1, 0);
      break;
    case ListKey::kDown:
      to = std::min(from + 1, last);
      break;
    case ListKey::kHome:
      to = 0;
      break;
    case ListKey::kEnd:
      to = last;
      break;
  }
  const auto row = static_cast<std::size_t>(to);
  if (!list.MultiSelect() || (!shift && !ctrl)) {
    list.SetSelectionFromUser({row}, to, to);
  } else if (shift) {
    list.SetSelectionFromUser(
        Range(list.SelectionAnchor(), row, ctrl ? SelectedRows(list) : std::vector<std::size_t>{}),
        to);
  } else {
    list.SetSelectionFromUser(SelectedRows(list), to);  // Ctrl alone moves the caret
  }
}

}  // namespace lindavar
