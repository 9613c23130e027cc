// The base control: state setters that tell the peer only of real changes, and the parent link.
#include "vcl/Controls.h"

#include <algorithm>

namespace lindavar {

// The state setters here return early when the value is unchanged; otherwise they store it first
// and then call Notify, so a peer that reads the control back sees the new state. Without a peer,
// Notify does nothing. A parent link has two ends, parent_ here and a raw pointer in the parent's
// children_, and SetParent changes both. Destruction goes through it too, so a living parent keeps
// no dangling entry.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Notify(Change::kBounds);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Change::kVisible);
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Notify(Change::kText);
  CaptionChanged();
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  Notify(Change::kFont);
  FontChanged();
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  // Colour and cursor changes go out as kFont, so a peer cannot tell from the kind alone which of
  // the three changed.
  Notify(Change::kFont);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Notify(Change::kFont);
}

void TControl::SetPeer(std::unique_ptr<ControlPeer> peer) {
  peer_ = std::move(peer);
  if (peer_) PeerAttached();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Notify(Change what, std::size_t first, std::size_t count) {
  if (peer_) peer_->Changed(ChangeInfo{what, first, count});
}

TWinControl::~TWinControl() {
  // A child destroyed after its parent must not reach back into it.
  for (TControl* child : children_) child->parent_ = nullptr;
}

}  // namespace lindavar
