// Page control with its pages, and the status bar with its panels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vcl/Controls.h"

namespace lindavar {

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(std::string name) : TWinControl(ControlKind::kTabSheet, std::move(name)) {}
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index) { image_index_ = index; }

 private:
  int image_index_ = -1;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(std::string name)
      : TWinControl(ControlKind::kPageControl, std::move(name)) {}
  // The pages are the children of kind kTabSheet, in creation order.
  std::vector<TTabSheet*> Pages() const;
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* page);  // by the program: the peer is told
  void SetActivePageFromUser(TTabSheet* page) { active_ = page; }

 private:
  TTabSheet* active_ = nullptr;
};

// The most panels a status bar lays out; the rest are not shown.
inline constexpr std::size_t kMaxStatusPanels = 128;

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TStatusPanelBevel { pbNone, pbLowered, pbRaised };

struct TStatusPanel {
  std::string text;  // UTF-8
  int width = 50;
  TAlignment alignment = TAlignment::taLeftJustify;
  TStatusPanelBevel bevel = TStatusPanelBevel::pbLowered;
};

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(std::string name) : TWinControl(ControlKind::kStatusBar, std::move(name)) {}
  std::vector<TStatusPanel>& Panels() { return panels_; }
  const std::vector<TStatusPanel>& Panels() const { return panels_; }
  // Sets a panel's text; setting the text it already shows changes nothing.
  void SetPanelText(std::size_t index, std::string text);
  // The right edge of each panel in a bar `bar_width` wide: the sum of the widths up to it,
  // the last reaching the bar's end; at most kMaxStatusPanels are laid out.
  std::vector<int> PanelRightEdges(int bar_width) const;
  bool SizeGrip() const { return size_grip_; }
  void SetSizeGrip(bool on) { size_grip_ = on; }

 private:
  std::vector<TStatusPanel> panels_;
  bool size_grip_ = false;
};

}  // namespace lindavar
