// The Qt side of one control: its widget, the state pushed into it when the control changes,
// and the look (font, colours, cursor) mapped from the class library's terms.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "vcl/Controls.h"
#include "vcl/Geometry.h"
#include "vcl/Peer.h"

namespace lindavar::qt {

class FormPeer;

class QtPeer : public ControlPeer {
 public:
  QtPeer(TControl& control, FormPeer& form) : control_(control), form_(form) {}
  ~QtPeer() override = default;
  QtPeer(const QtPeer&) = delete;
  QtPeer& operator=(const QtPeer&) = delete;

  void* NativeHandle() const override { return widget_.data(); }
  QWidget* widget() const { return widget_.data(); }
  TControl& control() const { return control_; }
  FormPeer& form() const { return form_; }

  // Makes the widget under `parent`, brings it up to the control's state and shows it unless
  // the control is hidden.
  void Create(QWidget* parent);
  // Puts the widget at its aligned place (in its parent's coordinates).
  virtual void Place(const Rect& place);
  // The widget the children live in, or nullptr for a control that holds none.
  virtual QWidget* ChildParent() const { return nullptr; }
  // Called once every child has its peer.
  virtual void ChildrenPlaced() {}
  // A child's caption changed where this control shows it (a page's tab).
  virtual void ChildCaptionChanged(TControl& child) { (void)child; }
  // Whether the children are placed by the class library's alignment rule (not by the widget).
  virtual bool AlignsChildren() const { return ChildParent() != nullptr; }
  // Whether the widget takes the keyboard focus (and so has a place in the tab order).
  virtual bool TakesFocus() const { return false; }
  // The size the control takes when it sizes itself; empty: the design's, scaled.
  virtual QSize OwnSize() const { return {}; }

  void Changed(const ChangeInfo& change) override;

 protected:
  virtual QWidget* Make(QWidget* parent) = 0;
  virtual void ApplyState() {}
  // Pushes one change; the base handles visibility, place, caption and look.
  virtual void Update(const ChangeInfo& change);
  virtual void ApplyCaption();
  // Font, colours and cursor; the status bar keeps the system's font.
  virtual void ApplyLook();
  virtual bool TakesFont() const { return true; }
  // Whether the control's Color fills the widget's text area and its font colour the text in
  // it (the boxes the user reads and types in), beside the window text every peer takes.
  virtual bool TakesColor() const { return false; }

 private:
  TControl& control_;
  FormPeer& form_;
  QPointer<QWidget> widget_;
};

// One peer for each kind of control.
std::unique_ptr<QtPeer> MakePeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeButtonPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeLabelPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeBevelPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeEditPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeMemoPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeListBoxPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeStatusBarPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakePageControlPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeTabSheetPeer(TControl& control, FormPeer& form);
std::unique_ptr<QtPeer> MakeGroupBoxPeer(TControl& control, FormPeer& form);

// The class library's colours as Qt draws them: the system colours from the palette.
QColor ToQColor(TColor color, const QPalette& palette);

// Runs input handling inside the application's guard; false, having run nothing, while the
// program is busy (a handler's box or wait is open).
bool Dispatch(const std::function<void()>& handling);

}  // namespace lindavar::qt
