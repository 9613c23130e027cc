// The page control's pages and active page, the status bar's panels and their layout.
#include "vcl/ComCtrls.h"

#include <algorithm>

namespace lindavar {

std::vector<TTabSheet*> TPageControl::Pages() const {
  std::vector<TTabSheet*> pages;
  for (TControl* child : Controls()) {
    // The kind check is what makes the cast valid, as other controls may be children too.
    if (child->Kind() == ControlKind::kTabSheet) pages.push_back(static_cast<TTabSheet*>(child));
  }
  return pages;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page == active_) return;
  // Null passes, and leaves no page active.
  if (page != nullptr && page->Parent() != this) return;  // not one of ours
  active_ = page;
  Notify(Change::kActivePage);
}

void TStatusBar::SetPanelText(std::size_t index, std::string text) {
  if (index >= panels_.size()) throw EListError(static_cast<long long>(index));
  if (panels_[index].text == text) return;
  panels_[index].text = std::move(text);
  Notify(Change::kPanels, index, 1);
}

std::vector<int> TStatusBar::PanelRightEdges(int bar_width) const {
  const std::size_t count = std::min(panels_.size(), kMaxStatusPanels);
  std::vector<int> edges(count);
  int edge = 0;
  for (std::size_t i = 0; i < count; ++i) {
    edge += panels_[i].width;
    edges[i] = edge;
  }
  // Widths 50, 80 and 50 in a bar 400 wide give the edges 50, 130 and 400. With more panels than
  // the limit, the last one laid out takes the rest of the bar. An empty vector has no back().
  if (count > 0) edges.back() = bar_width;
  return edges;
}

}  // namespace lindavar
