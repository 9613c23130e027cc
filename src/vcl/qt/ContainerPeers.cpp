// Controls that hold others: a group box (a frame whose children stand in its own coordinates)
// and a page (a plain widget that the page control's tab widget adopts, places and shows).
#include <QGroupBox>
#include <QWidget>

#include "vcl/Controls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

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
  // The caption is the page's tab, which the page control shows.
  void ApplyCaption() override {
    QtPeer::ApplyCaption();
    if (TWinControl* pages = control().Parent(); pages != nullptr && pages->Peer() != nullptr) {
      static_cast<QtPeer*>(pages->Peer())->ChildCaptionChanged(control());
    }
  }
  void Update(const ChangeInfo& change) override {
    if (change.what == Change::kVisible) return;  // a page shows when it is the active one
    QtPeer::Update(change);
  }
};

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

}  // namespace

std::unique_ptr<QtPeer> MakeTabSheetPeer(TControl& control, FormPeer& form) {
  return std::make_unique<TabSheetPeer>(control, form);
}

std::unique_ptr<QtPeer> MakeGroupBoxPeer(TControl& control, FormPeer& form) {
  return std::make_unique<GroupBoxPeer>(control, form);
}

}  // namespace lindavar::qt
