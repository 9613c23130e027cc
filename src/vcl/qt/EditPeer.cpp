// Single- and multi-line edit boxes. Their text is the user's, bytes in the locale's code page
// (or the program's UTF-8 notes), converted at this boundary only; typing updates the control's
// text, the program's changes go to the widget without coming back as typing. The memo joins its
// lines by CR LF in the control, by line breaks in the widget.
#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>

#include "vcl/StdCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

QString EditText(const TEdit& edit) {
  return edit.TextIsUtf8() ? Utf8ToQString(edit.Text()) : AnsiToQString(edit.Text());
}

std::string EditBytes(const TEdit& edit, const QString& text) {
  if (!edit.TextIsUtf8()) return QStringToAnsi(text);
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// What both boxes do alike: they take the focus, are named by the control's name (their text
// is no caption), and show the program's new text as their state.
class BoxPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  bool TakesFocus() const override { return true; }

 protected:
  void ApplyCaption() override { widget()->setAccessibleName(Utf8ToQString(control().Name())); }
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText) {
      ApplyState();
      return;
    }
    QtPeer::Update(change);
  }
};

class EditPeer : public BoxPeer {
 public:
  using BoxPeer::BoxPeer;

 protected:
  bool TakesColor() const override { return true; }
  QWidget* Make(QWidget* parent) override {
    auto& edit = static_cast<TEdit&>(control());
    auto* line = new QLineEdit(parent);
    line->setFrame(edit.BorderStyle() != TBorderStyle::bsNone ||
                   edit.BevelKind() != TBevelKind::bkNone);
    QObject::connect(line, &QLineEdit::textEdited, line,
                     [&edit](const QString& text) { edit.SetTextFromUser(EditBytes(edit, text)); });
    return line;
  }
  void ApplyState() override {
    static_cast<QLineEdit*>(widget())->setText(EditText(static_cast<TEdit&>(control())));
  }
};

class MemoPeer : public BoxPeer {
 public:
  using BoxPeer::BoxPeer;

 protected:
  QWidget* Make(QWidget* parent) override {
    auto& memo = static_cast<TMemo&>(control());
    auto* box = new QPlainTextEdit(parent);
    box->setTabChangesFocus(true);  // Tab moves on, as in a dialog
    box->setLineWrapMode(memo.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    if (memo.BorderStyle() == TBorderStyle::bsNone && memo.BevelKind() == TBevelKind::bkNone) {
      box->setFrameShape(QFrame::NoFrame);
    }
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [this, box, &memo] {
      if (applying_) return;
      QString text = box->toPlainText();
      text.replace(QChar('\n'), QStringLiteral("\r\n"));
      memo.SetTextFromUser(EditBytes(memo, text));
    });
    return box;
  }
  void ApplyState() override {
    QString text = EditText(static_cast<TEdit&>(control()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    applying_ = true;
    static_cast<QPlainTextEdit*>(widget())->setPlainText(text);
    applying_ = false;
  }

 private:
  bool applying_ = false;
};

}  // namespace

std::unique_ptr<QtPeer> MakeEditPeer(TControl& control, FormPeer& form) {
  return std::make_unique<EditPeer>(control, form);
}

std::unique_ptr<QtPeer> MakeMemoPeer(TControl& control, FormPeer& form) {
  return std::make_unique<MemoPeer>(control, form);
}

}  // namespace lindavar::qt
