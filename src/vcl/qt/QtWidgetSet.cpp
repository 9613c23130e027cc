// The front end's entry points: attaching a form, the message box and the default error box,
// the idle work on a zero timer, the file watch, and the Qt loop.
#include "vcl/qt/QtWidgetSet.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <climits>
#include <functional>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/Idle.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtAccessible.h"
#include "vcl/qt/QtFileWatch.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

// The message box: the text wrapped within half the screen's width in the system's message
// font, one "OK" that is both the default and the cancel button, centred on the screen;
// Ctrl+C (without Shift or Alt) beeps and copies its seven lines.
class MessageBox : public QDialog, public AccessibleWidget {
 public:
  MessageBox(const QString& caption, const std::string& text, QWidget* owner)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
        caption_(caption),
        text_(text) {
    setObjectName(kMessageBoxName);
    setWindowTitle(caption);
    setModal(true);
    QScreen* screen = owner != nullptr && owner->screen() != nullptr
                          ? owner->screen()
                          : QGuiApplication::primaryScreen();
    const int half = screen != nullptr ? screen->geometry().width() / 2 : 512;

    auto* label = new QLabel(Utf8ToQString(text), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    const QRect needed = QFontMetrics(label->font())
                             .boundingRect(QRect(0, 0, half, INT_MAX / 2),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, label->text());
    label->setFixedSize(std::max(needed.width(), 1), std::max(needed.height(), 1));

    auto* button = new QPushButton(QString::fromLatin1(kMessageBoxButton), this);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addSpacing(label->fontMetrics().height() / 2);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    button->setFocus();
    adjustSize();
    if (screen != nullptr) {
      const QRect area = screen->geometry();
      move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }
  }

  // An alert, as Qt's own message boxes are, whose value is its text: a screen reader reads it
  // out when the box opens.
  QAccessible::Role AccessibleRole() const override { return QAccessible::AlertMessage; }
  QString AccessibleValue() const override { return Utf8ToQString(text_); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_C && held == Qt::ControlModifier) {
      QApplication::beep();
      const QByteArray caption = caption_.toUtf8();
      QGuiApplication::clipboard()->setText(Utf8ToQString(MessageBoxCopyText(
          std::string(caption.constData(), static_cast<std::size_t>(caption.size())), text_,
          kMessageBoxButton)));
      return;
    }
    QDialog::keyPressEvent(event);  // Enter and Esc close, as OK does
  }

 private:
  QString caption_;
  std::string text_;
};

// Lets idle work start once the main window has painted for the first time: until then the
// window's own first paint is what the user waits for.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(std::function<void()> painted, QObject* parent)
      : QObject(parent), painted_(std::move(painted)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // After this paint has reached the screen, not within it.
      QTimer::singleShot(0, parent(), painted_);
    }
    return false;
  }

 private:
  std::function<void()> painted_;
};

// The box is the window's own (its transient parent), whichever window is active: a compositor
// that places windows itself (Wayland's) then puts it over the window, never at a place of its
// own choosing.
void AttachToOwner(QDialog& box, QWidget* owner) {
  if (owner == nullptr) return;
  box.winId();  // the native window, made now so that it can be given its parent before it shows
  if (box.windowHandle() != nullptr && owner->windowHandle() != nullptr) {
    box.windowHandle()->setTransientParent(owner->windowHandle());
  }
}

// Holds the user's input while the program waits, as a modal box would: every input event to
// any of the program's widgets is dropped, not queued, and a close of `main` is refused and
// handed to the application, which closes the window once the handler that waits has ended.
class InputHold : public QObject {
 public:
  explicit InputHold(QWidget* main) : main_(main) {
    QApplication::instance()->installEventFilter(this);
  }
  ~InputHold() override { QApplication::instance()->removeEventFilter(this); }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && watched == main_) {
      event->ignore();
      Application().AfterHandling(main_, [window = QPointer<QWidget>(main_)] {
        if (window != nullptr) window->close();
      });
      return true;
    }
    return IsInput(event->type()) && watched->isWidgetType();
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::TabletMove:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

  QPointer<QWidget> main_;
};

}  // namespace

QtWidgetSet::QtWidgetSet() : idle_timer_(std::make_unique<QTimer>()) {
  InstallAccessibleFactory();
  // A zero timer fires once the window system's events are all handled: idle time.
  idle_timer_->setInterval(0);
  QObject::connect(idle_timer_.get(), &QTimer::timeout, idle_timer_.get(), [this] {
    if (!Idle().RunSlice()) idle_timer_->stop();
  });
  Idle().SetWakeUp([this] {
    if (painted_ && !idle_timer_->isActive()) idle_timer_->start();
  });
}

void QtWidgetSet::WatchFirstPaint(QWidget* window) {
  if (window == nullptr || painted_) return;
  window->installEventFilter(new FirstPaintWatch(
      [this] {
        painted_ = true;
        if (!Idle().Empty() && !idle_timer_->isActive()) idle_timer_->start();
      },
      idle_timer_.get()));
}

QtWidgetSet::~QtWidgetSet() { Idle().SetWakeUp({}); }

void QtWidgetSet::AttachForm(TForm& form) {
  auto peer = std::make_unique<FormPeer>(form);
  FormPeer* raw = peer.get();
  form.SetPeer(std::move(peer));
  raw->Build();
  if (main_form_ == nullptr) {
    main_form_ = &form;
    WatchFirstPaint(static_cast<QWidget*>(form.Handle()));
  }
}

QWidget* QtWidgetSet::OwnerWindow() const {
  return main_form_ != nullptr ? static_cast<QWidget*>(main_form_->Handle()) : nullptr;
}

void QtWidgetSet::ShowMessage(const std::string& text) {
  MessageBox box(Utf8ToQString(Application().Title()), text, OwnerWindow());
  AttachToOwner(box, OwnerWindow());
  box.exec();
}

void QtWidgetSet::ShowErrorBox(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Utf8ToQString(Application().Title()), Utf8ToQString(text),
                  QMessageBox::Ok, OwnerWindow());
  box.setObjectName(kErrorBoxName);
  box.setTextFormat(Qt::PlainText);
  AttachToOwner(box, OwnerWindow());
  box.exec();
}

void QtWidgetSet::Show(TForm& form) {
  if (form.Peer() == nullptr) AttachForm(form);
  static_cast<FormPeer*>(form.Peer())->Show();
}

std::unique_ptr<FileWatchPeer> QtWidgetSet::WatchFile(const std::string& path,
                                                      const std::function<void()>& changed) {
  return MakeFileWatch(path, changed);
}

bool QtWidgetSet::ModalWait(std::span<const WaitSource> sources, int timeout_ms) {
  QEventLoop loop;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  notifiers.reserve(sources.size());
  for (const WaitSource& source : sources) {
    auto notifier = std::make_unique<QSocketNotifier>(
        source.descriptor, source.for_writing ? QSocketNotifier::Write : QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    notifiers.push_back(std::move(notifier));
  }
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (timeout_ms >= 0) timer.start(timeout_ms);
  // Idle work waits with the user: no work of the program's runs beside the handler that waits.
  const bool idle_was_running = idle_timer_->isActive();
  idle_timer_->stop();
  {
    const InputHold hold(main_form_ != nullptr ? static_cast<QWidget*>(main_form_->Handle())
                                               : nullptr);
    loop.exec();
  }
  if (idle_was_running) idle_timer_->start();
  return true;
}

int QtWidgetSet::Run(TForm& main_form) {
  Show(main_form);
  return QApplication::exec();
}

}  // namespace lindavar::qt
