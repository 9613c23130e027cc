// A bevel: a lowered rule drawn by a widget of its own that takes no input.
#include <QPainter>
#include <QWidget>

#include "vcl/ExtCtrls.h"
#include "vcl/qt/FormPeer.h"

namespace lindavar::qt {

namespace {

// Keeps a reference to the bevel and reads its shape at each paint, so the bevel must outlive any
// painting.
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
    // The last column and row inside the widget, so that the far edges are not clipped.
    const int w = width() - 1, h = height() - 1;
    if (bevel_.Shape() == TBevelShape::bsBottomLine) {
      // With a height of 4, the dark line falls on row 2 and the light one on row 3.
      painter.setPen(dark);
      painter.drawLine(0, h - 1, w, h - 1);
      painter.setPen(light);
      painter.drawLine(0, h, w, h);
    } else {
      painter.setPen(dark);
      painter.drawLine(0, 0, w, 0);
      painter.drawLine(0, 0, 0, h);
      // Drawn after the dark edges, so light wins at the two corners they share.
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
    // The cast is unchecked: the control given to MakeBevelPeer must be a TBevel.
    return new BevelWidget(static_cast<const TBevel&>(control()), parent);
  }
};

}  // namespace

std::unique_ptr<QtPeer> MakeBevelPeer(TControl& control, FormPeer& form) {
  return std::make_unique<BevelPeer>(control, form);
}

}  // namespace lindavar::qt
