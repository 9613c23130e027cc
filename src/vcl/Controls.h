// The base of every control: name, place, visibility, font, tab order, parent and children, and
// the peer through which a native front end mirrors it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Peer.h"

namespace lindavar {

class TWinControl;

enum class TAlign { alNone, alTop, alBottom, alClient };

// The kind of a control, so that a front end can pick the native widget without casts on names.
enum class ControlKind {
  kForm,
  kPageControl,
  kTabSheet,
  kGroupBox,
  kLabel,
  kEdit,
  kMemo,
  kButton,
  kListBox,
  kStatusBar,
  kBevel,
};

class TControl : public TObject {
 public:
  TControl(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);  // appends this control to the parent's children

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align) { align_ = align; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // The caption (labels, buttons, forms, pages, group boxes) is the program's own text: UTF-8.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  int TabOrder() const { return tab_order_; }  // -1: takes no focus
  void SetTabOrder(int order) { tab_order_ = order; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Runs OnClick at once (labels and buttons); errors pass out to the caller.
  TNotifyEvent OnClick;
  virtual void Click();

  ControlPeer* Peer() const { return peer_.get(); }
  void SetPeer(std::unique_ptr<ControlPeer> peer);

 protected:
  void Notify(Change what, std::size_t first = 0, std::size_t count = 0);
  // After the caption or the font changed (the peer already told), and once a peer is attached.
  virtual void CaptionChanged() {}
  virtual void FontChanged() {}
  virtual void PeerAttached() {}

 private:
  friend class TWinControl;
  ControlKind kind_;
  std::string name_;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  std::string caption_;
  TFont font_;
  TColor color_ = clBtnFace;
  TCursor cursor_ = TCursor::crDefault;
  int tab_order_ = -1;
  int tag_ = 0;
  std::unique_ptr<ControlPeer> peer_;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  // The children outlive nothing: they are told their parent is gone.
  ~TWinControl() override;
  // In creation order.
  const std::vector<TControl*>& Controls() const { return children_; }

 private:
  friend class TControl;
  std::vector<TControl*> children_;
};

}  // namespace lindavar
