// The page control: a tab widget that adopts its pages' widgets once every page exists; a tab
// the user picks becomes the active page.
#include <QTabWidget>

#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

// Mirrors a page control in a QTabWidget and keeps the active page of both in step. ChildrenPlaced
// fills the tabs from the pages' own widgets, selects the active page and only then listens for
// tab changes, so that filling the tabs is not mistaken for a pick. After that a user's pick goes
// through Dispatch to the control, while a change made in the control arrives in Update and ends
// in ShowActive. Both directions raise the same Qt signal, and showing_ tells them apart.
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
      // Qt reports -1 when no tab is left; with three sheets only 0 to 2 get past here.
      if (index < 0 || static_cast<std::size_t>(index) >= sheets.size()) return;
      TTabSheet* page = sheets[static_cast<std::size_t>(index)];
      // A page switched while the program is busy goes back to the control's page.
      if (!Dispatch([&pages, page] { pages.SetActivePageFromUser(page); })) ShowActive();
    });
  }

  void ChildCaptionChanged(TControl& child) override {
    auto* tabs = static_cast<QTabWidget*>(widget());
    const int index = tabs->indexOf(static_cast<QWidget*>(child.Peer()->NativeHandle()));
    // The index is -1 for a page not yet added; addTab reads its caption later.
    if (index >= 0) tabs->setTabText(index, Utf8ToQString(child.Caption()));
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
    // setCurrentWidget emits currentChanged before it returns, so the flag has to be up around the
    // call.
    showing_ = true;
    tabs->setCurrentWidget(static_cast<QWidget*>(active->Peer()->NativeHandle()));
    showing_ = false;
  }
  bool showing_ = false;
};

}  // namespace

std::unique_ptr<QtPeer> MakePageControlPeer(TControl& control, FormPeer& form) {
  return std::make_unique<PageControlPeer>(control, form);
}

}  // namespace lindavar::qt
