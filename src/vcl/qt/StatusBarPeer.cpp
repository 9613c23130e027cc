// The status bar: its panels laid out by the control's rule, in the system's font, a status bar
// to assistive technologies.
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtAccessible.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

// Shows status panels as QLabel children of one plain widget. ApplyState, run by Create and again
// on kPanels, adds the labels still lacking, fills them through ShowPanel and lays them out; Place
// lays them out anew for the bar's new size. panels_ matches the control's Panels() index for
// index, and its labels belong to the bar widget as their Qt parent.
class StatusBarWidget : public QWidget, public AccessibleWidget {
 public:
  using QWidget::QWidget;
  QAccessible::Role AccessibleRole() const override { return QAccessible::StatusBar; }
};

class StatusBarPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;

  void Place(const Rect& place) override {
    // The base sets the geometry first, since LayOutPanels reads the widget's width and height.
    QtPeer::Place(place);
    LayOutPanels();
  }

 protected:
  QWidget* Make(QWidget* parent) override { return new StatusBarWidget(parent); }
  bool TakesFont() const override { return false; }
  void ApplyState() override {
    const auto& bar = static_cast<const TStatusBar&>(control());
    // Panels beyond kMaxStatusPanels get no label.
    const std::size_t count = std::min(bar.Panels().size(), kMaxStatusPanels);
    while (panels_.size() < count) {
      auto* panel = new QLabel(widget());
      panel->setTextFormat(Qt::PlainText);
      panel->setFrameShape(QFrame::Panel);
      panel->setIndent(2);
      // A child added to a parent already on screen stays hidden until it is shown.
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
    // The shape decides whether a frame is drawn at all: with pbNone the shadow set above has no
    // effect.
    label->setFrameShape(panel.bevel == TStatusPanelBevel::pbNone ? QFrame::NoFrame
                                                                  : QFrame::Panel);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= panel.alignment == TAlignment::taCenter         ? Qt::AlignHCenter
             : panel.alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    label->setAlignment(align);
    QPalette palette = label->palette();
    // TakesFont keeps out the control's font but not its colour, which each label gets here.
    palette.setColor(QPalette::WindowText, ToQColor(control().Font().color, palette));
    label->setPalette(palette);
  }
  void LayOutPanels() {
    // Place calls this even when there is no widget.
    if (widget() == nullptr) return;
    const auto& bar = static_cast<const TStatusBar&>(control());
    const std::vector<int> edges = bar.PanelRightEdges(widget()->width());
    int left = 0;
    for (std::size_t i = 0; i < panels_.size() && i < edges.size(); ++i) {
      // An edge left of the one before gives an empty panel rather than a negative width: edges
      // 100, 80 and 300 give widths 100, 0 and 200.
      const int right = std::max(left, edges[i]);
      panels_[i]->setGeometry(left, 0, right - left, widget()->height());
      left = right;
    }
  }

  std::vector<QLabel*> panels_;
};

}  // namespace

std::unique_ptr<QtPeer> MakeStatusBarPeer(TControl& control, FormPeer& form) {
  return std::make_unique<StatusBarPeer>(control, form);
}

}  // namespace lindavar::qt
