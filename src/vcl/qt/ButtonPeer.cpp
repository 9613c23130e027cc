// A push button: a click, or Enter while it has the focus, is the control's click; it is never
// the default button.
#include <QKeyEvent>
#include <QPushButton>

#include "vcl/StdCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

class Button : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // Make turns autoDefault off, and with it QPushButton's own answer to Return, so the click is
  // made here; Return with Shift or Ctrl held goes on to the base class.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      // Emits clicked as the mouse does, so both reach the control through the connection in Make;
      // a disabled button emits nothing.
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

class ButtonPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  bool TakesFocus() const override { return true; }

 protected:
  QWidget* Make(QWidget* parent) override {
    auto* button = new Button(parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    TControl& target = control();
    // The lambda holds the control by reference, so the control must outlive the button, whose
    // destruction ends the connection.
    QObject::connect(button, &QPushButton::clicked, button,
                     [&target] { Dispatch([&target] { target.Click(); }); });
    return button;
  }
  void ApplyCaption() override {
    QtPeer::ApplyCaption();
    // The cast holds because Make returns a Button.
    static_cast<QPushButton*>(widget())->setText(Utf8ToQString(control().Caption()));
  }
};

}  // namespace

std::unique_ptr<QtPeer> MakeButtonPeer(TControl& control, FormPeer& form) {
  return std::make_unique<ButtonPeer>(control, form);
}

}  // namespace lindavar::qt
