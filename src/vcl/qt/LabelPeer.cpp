// A label: sizes itself to its caption in its font; a click (or an assistive press, where it has
// a click handler and so is a link) is the control's click.
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

#include "vcl/StdCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtAccessible.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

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

}  // namespace

std::unique_ptr<QtPeer> MakeLabelPeer(TControl& control, FormPeer& form) {
  return std::make_unique<LabelPeer>(control, form);
}

}  // namespace lindavar::qt
