// The main window and the tree of widgets under it: creation, scaling, alignment on every
// resize of a container, fonts, tab order and centring.
#include "vcl/qt/FormPeer.h"

#include <fontconfig/fontconfig.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

#include "vcl/StdCtrls.h"
#include "vcl/qt/QtAccessible.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

// The main window, a window to assistive technologies (a plain top-level widget is a pane).
class FormWindow : public QWidget, public AccessibleWidget {
 public:
  FormWindow(Qt::WindowFlags flags, bool maximizable)
      : QWidget(nullptr, flags), maximizable_(maximizable) {}
  QAccessible::Role AccessibleRole() const override { return QAccessible::Window; }

 protected:
  // Where the frame is drawn by the toolkit itself (Qt's decoration on Wayland), its maximise
  // button does not follow the window's flags: a window that may not be maximised goes back.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && !maximizable_ &&
        windowState().testFlag(Qt::WindowMaximized)) {
      setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    QWidget::changeEvent(event);
  }

 private:
  bool maximizable_;
};

// Re-aligns a container's children whenever its widget gets a new size (a page gets its size
// from the tab widget only once that is laid out).
class AlignOnResize : public QObject {
 public:
  AlignOnResize(FormPeer& form, const TWinControl& container, QObject* parent)
      : QObject(parent), form_(form), container_(container) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      form_.AlignChildrenOf(container_, static_cast<QWidget*>(watched)->size());
    }
    return false;
  }

 private:
  FormPeer& form_;
  const TWinControl& container_;
};

QString FontconfigChineseFamily() {
  QString family;
  if (!FcInit()) return family;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result); match != nullptr) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
      family = QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace

QString FontFamilyFor(const std::string& face_utf8) {
  QString face = Utf8ToQString(face_utf8);
  const QStringList installed = QFontDatabase::families();
  if (installed.contains(face, Qt::CaseInsensitive)) return face;
  // 宋体 is SimSun by its Latin name.
  if (face == QStringLiteral("宋体") && installed.contains(QStringLiteral("SimSun"))) {
    return QStringLiteral("SimSun");
  }
  static const QString chinese = FontconfigChineseFamily();
  return chinese.isEmpty() ? face : chinese;
}

FormPeer::FormPeer(TForm& form) : QtPeer(form, *this), form_(form) {}

FormPeer::~FormPeer() {
  // The controls and their peers go first; the window then goes with its widgets.
  if (QWidget* window = widget()) delete window;
}

QFont FormPeer::FontFor(const TFont& font) const {
  QFont qfont(FontFamilyFor(font.name));
  qfont.setPixelSize(std::max(1, FontHeightAtDpi(font.pixel_height, dpi_)));
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  return qfont;
}

QSize FormPeer::ClientSize() const {
  return {scaling_(form_.ClientWidth()), scaling_(form_.ClientHeight())};
}

void FormPeer::Build() {
  QScreen* screen = QGuiApplication::primaryScreen();
  dpi_ =
      screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : kDesignDpi;
  // The design holds for a font 12 pixels high; the height the screen's font really has decides
  // the scale of everything else.
  scaling_ = Scaling(QFontMetrics(FontFor(form_.Font())).height());
  Create(nullptr);
  BuildChildren(form_, *this);
  NameByLabels(form_);
  const std::vector<QWidget*> chain = TabChain();
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QWidget* FormPeer::Make(QWidget* parent) {
  (void)parent;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const TBorderIcons icons = form_.BorderIcons();
  if (icons.system_menu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (icons.maximize) flags |= Qt::WindowMaximizeButtonHint;
  }
  auto* window = new FormWindow(flags, flags.testFlag(Qt::WindowMaximizeButtonHint));
  window->setObjectName(Utf8ToQString(form_.Name()));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->resize(ClientSize());
  if (form_.BorderStyle() != TFormBorderStyle::bsSizeable) window->setFixedSize(ClientSize());
  return window;
}

void FormPeer::BuildChildren(TWinControl& container, QtPeer& container_peer) {
  QWidget* parent = container_peer.ChildParent();
  for (TControl* child : container.Controls()) {
    std::unique_ptr<QtPeer> peer = MakePeer(*child, *this);
    QtPeer* raw = peer.get();
    child->SetPeer(std::move(peer));
    raw->Create(parent);
    if (auto* holder = dynamic_cast<TWinControl*>(child)) BuildChildren(*holder, *raw);
  }
  container_peer.ChildrenPlaced();
  if (parent != nullptr && container_peer.AlignsChildren()) {
    AlignChildrenOf(container, parent->size());
    auto* filter = new AlignOnResize(*this, container, parent);
    parent->installEventFilter(filter);
  }
}

void FormPeer::AlignChildrenOf(const TWinControl& container, QSize size) {
  const std::vector<TControl*>& children = container.Controls();
  std::vector<AlignedChild> specs;
  specs.reserve(children.size());
  for (const TControl* child : children) {
    Rect bounds = scaling_(Rect{child->Left(), child->Top(), child->Width(), child->Height()});
    if (const auto* peer = static_cast<const QtPeer*>(child->Peer())) {
      if (const QSize own = peer->OwnSize(); own.isValid()) {
        bounds.width = own.width();
        bounds.height = own.height();
      }
    }
    specs.push_back({child->Align(), bounds});
  }
  const std::vector<Rect> placed = AlignChildren(size.width(), size.height(), specs);
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (auto* peer = static_cast<QtPeer*>(children[i]->Peer())) peer->Place(placed[i]);
  }
}

void FormPeer::CollectTabChain(const TWinControl& container, std::vector<QWidget*>& chain) const {
  std::vector<TControl*> children = container.Controls();
  auto key = [](const TControl* control) {
    const int order = control->TabOrder();
    return order < 0 ? INT_MAX : order;
  };
  std::stable_sort(children.begin(), children.end(),
                   [&](const TControl* a, const TControl* b) { return key(a) < key(b); });
  for (const TControl* child : children) {
    const auto* peer = static_cast<const QtPeer*>(child->Peer());
    if (peer == nullptr || peer->widget() == nullptr || !child->Visible()) continue;
    if (peer->TakesFocus()) {
      // A tab widget hands its focus to its tab bar.
      QWidget* focus = peer->widget();
      chain.push_back(focus->focusProxy() != nullptr ? focus->focusProxy() : focus);
    }
    if (const auto* holder = dynamic_cast<const TWinControl*>(child)) {
      CollectTabChain(*holder, chain);
    }
  }
}

namespace {

QWidget* NativeOf(const TControl* control) {
  const auto* peer = static_cast<const QtPeer*>(control->Peer());
  return peer != nullptr ? peer->widget() : nullptr;
}

}  // namespace

void FormPeer::NameByLabels(const TWinControl& container) {
  for (const TControl* child : container.Controls()) {
    if (const auto* label = dynamic_cast<const TLabel*>(child)) {
      const TWinControl* named = label->FocusControl();
      auto* text = static_cast<QLabel*>(NativeOf(label));
      QWidget* target = named != nullptr ? NativeOf(named) : nullptr;
      if (text != nullptr && target != nullptr) {
        // With no name of its own the control takes its buddy's text, and Qt reports the two
        // as label and labelled.
        text->setBuddy(target);
        target->setAccessibleName(QString());
      }
    }
    if (const auto* holder = dynamic_cast<const TWinControl*>(child)) NameByLabels(*holder);
  }
}

std::vector<QWidget*> FormPeer::TabChain() const {
  std::vector<QWidget*> chain;
  CollectTabChain(form_, chain);
  return chain;
}

void FormPeer::Centre() {
  QWidget* window = widget();
  QScreen* screen =
      window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect frame = window->frameGeometry();
  Point origin{window->x(), window->y()};
  switch (form_.Position()) {
    case TFormPosition::poDesktopCenter: {
      const QRect desktop = screen->virtualGeometry();
      origin = DesktopCentre(Rect{desktop.x(), desktop.y(), desktop.width(), desktop.height()},
                             frame.width(), frame.height());
      break;
    }
    case TFormPosition::poScreenCenter: {
      const QRect one = screen->geometry();
      origin = DesktopCentre(Rect{one.x(), one.y(), one.width(), one.height()}, frame.width(),
                             frame.height());
      break;
    }
    case TFormPosition::poDesigned:
      origin = {form_.Left(), form_.Top()};
      break;
  }
  // move() places the frame's corner: the window manager's frame, where one runs, included.
  window->move(origin.x, origin.y);
}

void FormPeer::Show() {
  QWidget* window = widget();
  if (window == nullptr) return;
  Centre();
  window->show();
  // Where a window manager runs, the frame is known only once the window is mapped.
  QCoreApplication::processEvents();
  Centre();
  window->activateWindow();
  window->raise();
  const std::vector<QWidget*> chain = TabChain();
  // The first control of the page takes the focus, as when the form is first activated.
  for (QWidget* candidate : chain) {
    if (candidate->isVisible() && candidate->focusPolicy() != Qt::NoFocus &&
        !candidate->inherits("QTabBar")) {
      candidate->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

void FormPeer::Update(const ChangeInfo& change) {
  QWidget* window = widget();
  if (window == nullptr) return;
  if (change.what == Change::kBounds) {
    if (form_.BorderStyle() != TFormBorderStyle::bsSizeable) {
      window->setFixedSize(ClientSize());
    } else {
      window->resize(ClientSize());
    }
    return;
  }
  if (change.what == Change::kVisible) return;  // shown by Show(), closed by its frame
  QtPeer::Update(change);
}

}  // namespace lindavar::qt
