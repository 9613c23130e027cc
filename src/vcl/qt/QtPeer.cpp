// What every peer does alike (creation, place, visibility, caption, look), and the peer of each
// kind of control.
#include "vcl/qt/QtPeer.h"

#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

// Carries a control's state into its Qt widget, in the way shared by the kinds of control.
// MakePeer picks the peer by kind, and Create makes the widget through the virtual Make and brings
// it up to date. Later changes enter through Changed, which hands them to the virtual Update,
// where a derived peer can take its own and pass the rest to the base. Input runs the other way,
// through Dispatch, whose false result tells the caller that the handling did not run.
bool Dispatch(const std::function<void()>& handling) {
  return Application().DispatchInput(handling);
}

// A system colour is looked up in the given palette, and one without a case of its own gets the
// Window colour; any other colour is split into its red, green and blue parts.
QColor ToQColor(TColor color, const QPalette& palette) {
  if (IsSystemColor(color)) {
    switch (SystemColorOf(color)) {
      case TSystemColor::kWindowText:
        return palette.color(QPalette::WindowText);
      case TSystemColor::kBtnFace:
        return palette.color(QPalette::Button);
      case TSystemColor::kBtnText:
        return palette.color(QPalette::ButtonText);
      case TSystemColor::kWindow:
        return palette.color(QPalette::Base);
    }
    return palette.color(QPalette::Window);
  }
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

void QtPeer::Create(QWidget* parent) {
  widget_ = Make(parent);
  // A peer may have no widget; Place and Changed then do nothing.
  if (widget_ == nullptr) return;
  widget_->setObjectName(Utf8ToQString(control_.Name()));
  ApplyLook();
  ApplyCaption();
  ApplyState();
  // Comes last, so that the widget has its look and caption before it can appear. A form is left
  // as it is here.
  if (control_.Kind() != ControlKind::kForm) widget_->setVisible(control_.Visible());
}

void QtPeer::Place(const Rect& place) {
  if (widget_ == nullptr) return;
  widget_->setGeometry(place.left, place.top, place.width, place.height);
}

void QtPeer::Changed(const ChangeInfo& change) {
  // widget_ is a QPointer, so it also turns null when Qt deletes the widget along with its parent.
  if (widget_ == nullptr) return;
  Update(change);
}

void QtPeer::Update(const ChangeInfo& change) {
  switch (change.what) {
    case Change::kVisible:
      widget_->setVisible(control_.Visible());
      break;
    case Change::kText:
      ApplyCaption();
      break;
    case Change::kFont:
      ApplyLook();
      break;
    case Change::kBounds:
      // New bounds are not set on this widget alone: the parent's children are aligned again
      // together, within the current size of the widget that holds them.
      if (TWinControl* parent = control_.Parent()) {
        if (parent->Peer() != nullptr && widget_->parentWidget() != nullptr) {
          form_.AlignChildrenOf(*parent, widget_->parentWidget()->size());
        }
      }
      break;
    default:
      break;
  }
}

void QtPeer::ApplyCaption() {
  const QString caption = Utf8ToQString(control_.Caption());
  if (control_.Kind() == ControlKind::kForm) widget_->setWindowTitle(caption);
  // A screen reader needs some name: with an empty caption, a control named "Edit1" is announced
  // as "Edit1".
  widget_->setAccessibleName(caption.isEmpty() ? Utf8ToQString(control_.Name()) : caption);
}

void QtPeer::ApplyLook() {
  if (TakesFont()) widget_->setFont(form_.FontFor(control_.Font()));
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(control_.Font().color, palette));
  if (TakesColor()) {
    palette.setColor(QPalette::Text, ToQColor(control_.Font().color, palette));
    palette.setColor(QPalette::Base, ToQColor(control_.Color(), palette));
  }
  widget_->setPalette(palette);
  switch (control_.Cursor()) {
    case TCursor::crHandPoint:
      widget_->setCursor(Qt::PointingHandCursor);
      break;
    case TCursor::crHelp:
      widget_->setCursor(Qt::WhatsThisCursor);
      break;
    case TCursor::crDefault:
      // Without a cursor of its own the widget shows its parent's.
      widget_->unsetCursor();
      break;
  }
}

std::unique_ptr<QtPeer> MakePeer(TControl& control, FormPeer& form) {
  switch (control.Kind()) {
    case ControlKind::kButton:
      return MakeButtonPeer(control, form);
    case ControlKind::kLabel:
      return MakeLabelPeer(control, form);
    case ControlKind::kBevel:
      return MakeBevelPeer(control, form);
    case ControlKind::kEdit:
      return MakeEditPeer(control, form);
    case ControlKind::kMemo:
      return MakeMemoPeer(control, form);
    case ControlKind::kListBox:
      return MakeListBoxPeer(control, form);
    case ControlKind::kStatusBar:
      return MakeStatusBarPeer(control, form);
    case ControlKind::kPageControl:
      return MakePageControlPeer(control, form);
    case ControlKind::kTabSheet:
      return MakeTabSheetPeer(control, form);
    case ControlKind::kGroupBox:
    case ControlKind::kForm:  // a form inside a form holds controls like a panel
      return MakeGroupBoxPeer(control, form);
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return MakeGroupBoxPeer(control, form);
}

}  // namespace lindavar::qt
