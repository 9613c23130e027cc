// What every peer does alike (creation, place, visibility, caption, look), and the peers of
// the simple controls: label, edit box, memo, button, bevel, group box, page control and its
// pages, status bar.
#include "vcl/qt/QtPeer.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtAccessible.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

void Dispatch(const std::function<void()>& handling) { Application().Dispatch(handling); }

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
  if (widget_ == nullptr) return;
  widget_->setObjectName(Utf8ToQString(control_.Name()));
  ApplyLook();
  ApplyCaption();
  ApplyState();
  if (control_.Kind() != ControlKind::kForm) widget_->setVisible(control_.Visible());
}

void QtPeer::Place(const Rect& place) {
  if (widget_ == nullptr) return;
  widget_->setGeometry(place.left, place.top, place.width, place.height);
}

void QtPeer::Changed(const ChangeInfo& change) {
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
  widget_->setAccessibleName(caption.isEmpty() ? Utf8ToQString(control_.Name()) : caption);
}

void QtPeer::ApplyLook() {
  if (TakesFont()) widget_->setFont(form_.FontFor(control_.Font()));
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(control_.Font().color, palette));
  widget_->setPalette(palette);
  switch (control_.Cursor()) {
    case TCursor::crHandPoint:
      widget_->setCursor(Qt::PointingHandCursor);
      break;
    case TCursor::crHelp:
      widget_->setCursor(Qt::WhatsThisCursor);
      break;
    case TCursor::crDefault:
      widget_->unsetCursor();
      break;
  }
}

namespace {

// --- Label: sizes itself to its caption; a click is the label's click.

class ClickableLabel : public QLabel, public AccessibleWidget {
 public:
  ClickableLabel(TControl& control, QWidget* parent) : QLabel(parent), control_(control) {}

  // A label with a click handler is a link: a press opens it as a click does. Any other label
  // keeps Qt's own interface (static text).
  QAccessible::Role AccessibleRole() const override {
    return control_.OnClick ? QAccessible::Link : QAccessible::NoRole;
  }
  QString AccessibleValue() const override { return text(); }
  bool AccessiblePressable() const override { return static_cast<bool>(control_.OnClick); }
  void AccessiblePress() override {
    TControl& label = control_;
    Dispatch([&label] { label.Click(); });
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      TControl& label = control_;
      Dispatch([&label] { label.Click(); });
    }
    QLabel::mouseReleaseEvent(event);
  }

 private:
  TControl& control_;
};

class LabelPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  // A self-sizing label's widget is exactly its caption's measure; its bounds are that measure
  // in design pixels.
  QSize OwnSize() const override { return AutoSizes() ? Measure() : QSize(); }
  std::optional<Extent> CaptionExtent() const override {
    const QSize measured = Measure();
    const Scaling& scale = form().scaling();
    return Extent{scale.Unscale(measured.width()), scale.Unscale(measured.height())};
  }

 protected:
  QWidget* Make(QWidget* parent) override {
    auto* label = new ClickableLabel(control(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    return label;
  }
  void ApplyCaption() override {
    QtPeer::ApplyCaption();
    static_cast<QLabel*>(widget())->setText(Utf8ToQString(control().Caption()));
  }
  void Update(const ChangeInfo& change) override {
    QtPeer::Update(change);
    // The measure may change by less than a design pixel, which moves no bounds.
    if ((change.what == Change::kText || change.what == Change::kFont) && AutoSizes()) {
      widget()->resize(OwnSize());
    }
  }

 private:
  bool AutoSizes() const { return static_cast<const TLabel&>(control()).AutoSize(); }
  // The caption in the label's font as a plain-text QLabel without margins lays it out; an
  // empty caption is as high as a line and has no width.
  QSize Measure() const {
    const QFontMetrics metrics(form().FontFor(control().Font()));
    const QString caption = Utf8ToQString(control().Caption());
    if (caption.isEmpty()) return {0, metrics.height()};
    return metrics.size(Qt::TextExpandTabs, caption);
  }
};

// --- Edit box: the user's bytes in the locale's code page (or the program's UTF-8 notes).

QString EditText(const TEdit& edit) {
  return edit.TextIsUtf8() ? Utf8ToQString(edit.Text()) : AnsiToQString(edit.Text());
}

std::string EditBytes(const TEdit& edit, const QString& text) {
  if (!edit.TextIsUtf8()) return QStringToAnsi(text);
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

class EditPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  bool TakesFocus() const override { return true; }

 protected:
  QWidget* Make(QWidget* parent) override {
    auto& edit = static_cast<TEdit&>(control());
    auto* line = new QLineEdit(parent);
    line->setFrame(edit.BorderStyle() != TBorderStyle::bsNone ||
                   edit.BevelKind() != TBevelKind::bkNone);
    QObject::connect(line, &QLineEdit::textEdited, line,
                     [&edit](const QString& text) { edit.SetTextFromUser(EditBytes(edit, text)); });
    return line;
  }
  void ApplyLook() override {
    QtPeer::ApplyLook();
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::Text, ToQColor(control().Font().color, palette));
    palette.setColor(QPalette::Base, ToQColor(control().Color(), palette));
    widget()->setPalette(palette);
  }
  void ApplyState() override {
    static_cast<QLineEdit*>(widget())->setText(EditText(static_cast<TEdit&>(control())));
  }
  void ApplyCaption() override { widget()->setAccessibleName(Utf8ToQString(control().Name())); }
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText) {
      ApplyState();
      return;
    }
    QtPeer::Update(change);
  }
};

// --- Memo: lines joined by CR LF in the control, by line breaks in the widget.

class MemoPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  bool TakesFocus() const override { return true; }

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
  void ApplyCaption() override { widget()->setAccessibleName(Utf8ToQString(control().Name())); }
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kText) {
      ApplyState();
      return;
    }
    QtPeer::Update(change);
  }

 private:
  bool applying_ = false;
};

// --- Button: a click, or Enter while it has the focus; never the default button.

class Button : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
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
    QObject::connect(button, &QPushButton::clicked, button,
                     [&target] { Dispatch([&target] { target.Click(); }); });
    return button;
  }
  void ApplyCaption() override {
    QtPeer::ApplyCaption();
    static_cast<QPushButton*>(widget())->setText(Utf8ToQString(control().Caption()));
  }
};

// --- Bevel: a drawn rule, lowered.

class BevelWidget : public QWidget {
 public:
  BevelWidget(const TBevel& bevel, QWidget* parent) : QWidget(parent), bevel_(bevel) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int w = width() - 1, h = height() - 1;
    if (bevel_.Shape() == TBevelShape::bsBottomLine) {
      painter.setPen(dark);
      painter.drawLine(0, h - 1, w, h - 1);
      painter.setPen(light);
      painter.drawLine(0, h, w, h);
    } else {
      painter.setPen(dark);
      painter.drawLine(0, 0, w, 0);
      painter.drawLine(0, 0, 0, h);
      painter.setPen(light);
      painter.drawLine(0, h, w, h);
      painter.drawLine(w, 0, w, h);
    }
  }

 private:
  const TBevel& bevel_;
};

class BevelPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;

 protected:
  QWidget* Make(QWidget* parent) override {
    return new BevelWidget(static_cast<const TBevel&>(control()), parent);
  }
};

// --- Group box: a frame (with no caption here) whose children stand in its own coordinates.

class GroupBoxPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  QWidget* ChildParent() const override { return widget(); }

 protected:
  QWidget* Make(QWidget* parent) override { return new QGroupBox(parent); }
  void ApplyCaption() override {
    QtPeer::ApplyCaption();
    static_cast<QGroupBox*>(widget())->setTitle(Utf8ToQString(control().Caption()));
  }
};

// --- Pages: a page is a plain widget that the tab widget shows.

class TabSheetPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  QWidget* ChildParent() const override { return widget(); }
  void Place(const Rect& place) override { (void)place; }  // the tab widget places its pages

 protected:
  QWidget* Make(QWidget* parent) override {
    (void)parent;  // adopted by the page control once every page exists
    return new QWidget(nullptr);
  }
  void ApplyCaption() override;
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kVisible) return;  // a page shows when it is the active one
    QtPeer::Update(change);
  }
};

class PageControlPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  QWidget* ChildParent() const override { return nullptr; }
  bool AlignsChildren() const override { return false; }
  bool TakesFocus() const override { return true; }

  void ChildrenPlaced() override {
    auto* tabs = static_cast<QTabWidget*>(widget());
    auto& pages = static_cast<TPageControl&>(control());
    for (TTabSheet* sheet : pages.Pages()) {
      auto* page =
          sheet->Peer() != nullptr ? static_cast<QWidget*>(sheet->Peer()->NativeHandle()) : nullptr;
      if (page != nullptr) tabs->addTab(page, Utf8ToQString(sheet->Caption()));
    }
    ShowActive();
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, &pages](int index) {
      if (showing_) return;
      const std::vector<TTabSheet*> sheets = pages.Pages();
      if (index < 0 || static_cast<std::size_t>(index) >= sheets.size()) return;
      TTabSheet* page = sheets[static_cast<std::size_t>(index)];
      Dispatch([&pages, page] { pages.SetActivePageFromUser(page); });
    });
  }

  void CaptionChanged(const TTabSheet& sheet) {
    auto* tabs = static_cast<QTabWidget*>(widget());
    const int index = tabs->indexOf(static_cast<QWidget*>(sheet.Peer()->NativeHandle()));
    if (index >= 0) tabs->setTabText(index, Utf8ToQString(sheet.Caption()));
  }

 protected:
  QWidget* Make(QWidget* parent) override {
    auto* tabs = new QTabWidget(parent);
    tabs->setTabPosition(QTabWidget::North);
    tabs->setFocusPolicy(Qt::TabFocus);
    return tabs;
  }
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kActivePage) {
      ShowActive();
      return;
    }
    QtPeer::Update(change);
  }

 private:
  void ShowActive() {
    auto* tabs = static_cast<QTabWidget*>(widget());
    TTabSheet* active = static_cast<TPageControl&>(control()).ActivePage();
    if (active == nullptr || active->Peer() == nullptr) return;
    showing_ = true;
    tabs->setCurrentWidget(static_cast<QWidget*>(active->Peer()->NativeHandle()));
    showing_ = false;
  }
  bool showing_ = false;
};

void TabSheetPeer::ApplyCaption() {
  QtPeer::ApplyCaption();
  if (TWinControl* parent = control().Parent(); parent != nullptr && parent->Peer() != nullptr) {
    if (auto* pages = dynamic_cast<PageControlPeer*>(parent->Peer())) {
      pages->CaptionChanged(static_cast<const TTabSheet&>(control()));
    }
  }
}

// --- Status bar: its panels laid out by the control's rule, in the system's font.

class StatusBarWidget : public QWidget, public AccessibleWidget {
 public:
  using QWidget::QWidget;
  QAccessible::Role AccessibleRole() const override { return QAccessible::StatusBar; }
};

class StatusBarPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;

  void Place(const Rect& place) override {
    QtPeer::Place(place);
    LayOutPanels();
  }

 protected:
  QWidget* Make(QWidget* parent) override { return new StatusBarWidget(parent); }
  bool TakesFont() const override { return false; }
  void ApplyState() override {
    const auto& bar = static_cast<const TStatusBar&>(control());
    const std::size_t count = std::min(bar.Panels().size(), kMaxStatusPanels);
    while (panels_.size() < count) {
      auto* panel = new QLabel(widget());
      panel->setTextFormat(Qt::PlainText);
      panel->setFrameShape(QFrame::Panel);
      panel->setIndent(2);
      panel->show();
      panels_.push_back(panel);
    }
    for (std::size_t i = 0; i < count; ++i) ShowPanel(i);
    LayOutPanels();
  }
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kPanels) {
      ApplyState();
      return;
    }
    QtPeer::Update(change);
  }

 private:
  void ShowPanel(std::size_t index) {
    const TStatusPanel& panel = static_cast<const TStatusBar&>(control()).Panels()[index];
    QLabel* label = panels_[index];
    label->setText(Utf8ToQString(panel.text));
    label->setAccessibleName(Utf8ToQString(panel.text));
    label->setFrameShadow(panel.bevel == TStatusPanelBevel::pbRaised ? QFrame::Raised
                                                                     : QFrame::Sunken);
    label->setFrameShape(panel.bevel == TStatusPanelBevel::pbNone ? QFrame::NoFrame
                                                                  : QFrame::Panel);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= panel.alignment == TAlignment::taCenter         ? Qt::AlignHCenter
             : panel.alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    label->setAlignment(align);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(control().Font().color, palette));
    label->setPalette(palette);
  }
  void LayOutPanels() {
    if (widget() == nullptr) return;
    const auto& bar = static_cast<const TStatusBar&>(control());
    const std::vector<int> edges = bar.PanelRightEdges(widget()->width());
    int left = 0;
    for (std::size_t i = 0; i < panels_.size() && i < edges.size(); ++i) {
      const int right = std::max(left, edges[i]);
      panels_[i]->setGeometry(left, 0, right - left, widget()->height());
      left = right;
    }
  }

  std::vector<QLabel*> panels_;
};

}  // namespace

std::unique_ptr<QtPeer> MakePeer(TControl& control, FormPeer& form) {
  switch (control.Kind()) {
    case ControlKind::kButton:
      return std::make_unique<ButtonPeer>(control, form);
    case ControlKind::kLabel:
      return std::make_unique<LabelPeer>(control, form);
    case ControlKind::kBevel:
      return std::make_unique<BevelPeer>(control, form);
    case ControlKind::kEdit:
      return std::make_unique<EditPeer>(control, form);
    case ControlKind::kMemo:
      return std::make_unique<MemoPeer>(control, form);
    case ControlKind::kListBox:
      return MakeListBoxPeer(control, form);
    case ControlKind::kStatusBar:
      return std::make_unique<StatusBarPeer>(control, form);
    case ControlKind::kPageControl:
      return std::make_unique<PageControlPeer>(control, form);
    case ControlKind::kTabSheet:
      return std::make_unique<TabSheetPeer>(control, form);
    case ControlKind::kGroupBox:
    case ControlKind::kForm:  // a form inside a form holds controls like a panel
      return std::make_unique<GroupBoxPeer>(control, form);
  }
  return std::make_unique<GroupBoxPeer>(control, form);
}

}  // namespace lindavar::qt
