// The real Qt window: built by the Qt front end over a temporary hosts file and driven with
// Qt Test's mouse and key events on an X display, as a user drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <poll.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../platform/KilledSave.h"
#include "../platform/PosixScopes.h"
#include "FormDriver.h"
#include "app/Layout.h"
#include "app/Program.h"
#include "platform/Platform.h"
#include "platform/posix/ElevatedSave.h"
#include "platform/posix/ProgramRunner.h"
#include "support/RoutedFiles.h"
#include "support/ScopedLocale.h"
#include "support/ScriptedRunner.h"
#include "support/SystemErrors.h"
#include "vcl/Dialogs.h"
#include "vcl/Geometry.h"
#include "vcl/qt/QtWidgetSet.h"

namespace lindavar::qttest {
namespace {

using apptest::CountText;
using apptest::kAlreadyThere;
using apptest::kAskForAddress;
using apptest::kChangedElsewhere;
using apptest::kChangedElsewhereChooseAgain;
using apptest::kPickIsStale;
using ::testing::ElementsAre;

template <class W>
W* Widget(const TControl* control) {
  return control->Peer() != nullptr ? static_cast<W*>(control->Peer()->NativeHandle()) : nullptr;
}

std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A box as the tests saw it.
struct SeenBox {
  std::string kind;  // "message" or "error"
  std::string caption;
  std::string text;
  bool operator==(const SeenBox&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenBox& box) {
  return out << box.kind << " \"" << box.caption << "\": " << box.text;
}

class QtGuiTest : public apptest::FormTest {
 protected:
  QtGuiTest() {
    keep_file_line_end_ = true;  // as the Linux program runs
    Application().SetWidgetSet(&widget_set_);
    // Every modal box that opens is read and handed to the test's action (by default: closed
    // with Enter).
    watcher_.setInterval(5);
    QObject::connect(&watcher_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (box == nullptr || box == handled_) return;
      handled_ = box;
      seen_.push_back(Read(box));
      if (on_box_) {
        on_box_(box);
      } else {
        QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
      }
    });
    watcher_.start();
  }

  ~QtGuiTest() override {
    watcher_.stop();
    form_.reset();
    Application().SetWidgetSet(nullptr);
  }

  // Starts the program over these bytes and shows its window.
  void StartShown(std::string_view bytes) {
    StartWithFile(bytes);
    widget_set_.Show(form());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    QApplication::processEvents();
  }

  QWidget* Window() const { return Widget<QWidget>(&form()); }

  static SeenBox Read(QDialog* box) {
    if (auto* error = qobject_cast<QMessageBox*>(box)) {
      return {error->icon() == QMessageBox::Critical ? "error" : "other box",
              Utf8(error->windowTitle()), Utf8(error->text())};
    }
    const auto labels = box->findChildren<QLabel*>();
    return {"message", Utf8(box->windowTitle()), labels.isEmpty() ? "" : Utf8(labels[0]->text())};
  }

  std::vector<SeenBox> TakeSeen() {
    std::vector<SeenBox> seen;
    seen.swap(seen_);
    return seen;
  }

  static SeenBox MessageBox(std::string_view text) {
    return {"message", "Lindavar", std::string(text)};
  }

  // The user's input through the widgets.
  void Click(const TControl* control) {
    QTest::mouseClick(Widget<QWidget>(control), Qt::LeftButton);
    QApplication::processEvents();
  }
  void TypeInto(const TEdit* edit, const QString& text) {
    auto* line = Widget<QLineEdit>(edit);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    // What an input method does with a finished text; plain keys for ASCII alone.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(line, &typed);
  }
  void ClickRow(const TListBox* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    auto* view = Widget<QListView>(list);
    const QModelIndex index = view->model()->index(row, 0);
    // The view places a long list's rows a batch at a time as the loop comes back: a user
    // scrolls to a row once it is placed.
    QElapsedTimer waited;
    waited.start();
    do {
      view->scrollTo(index);
      QApplication::processEvents();
    } while (!view->viewport()->rect().contains(view->visualRect(index).center()) &&
             waited.elapsed() < 10000);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
  }
  void Key(const TControl* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Widget<QWidget>(control), key, modifiers);
  }

  // What the widgets show.
  static std::vector<int> ViewSelection(const TListBox* list) {
    auto* view = Widget<QListView>(list);
    std::vector<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
      rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  static std::vector<int> VclSelection(const TListBox* list) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < list->Count(); ++i) {
      if (list->Selected(i)) rows.push_back(static_cast<int>(i));
    }
    return rows;
  }
  static int ViewRows(const TListBox* list) { return Widget<QListView>(list)->model()->rowCount(); }
  static std::vector<std::string> ViewLines(const TListBox* list) {
    auto* model = Widget<QListView>(list)->model();
    std::vector<std::string> lines;
    for (int i = 0; i < model->rowCount(); ++i) {
      lines.push_back(Utf8(model->data(model->index(i, 0)).toString()));
    }
    return lines;
  }
  // The widget that has the focus when the control has it (a tab widget's tab bar).
  static QWidget* FocusOf(const TControl* control) {
    QWidget* widget = Widget<QWidget>(control);
    return widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
  }
  static int ViewCaret(const TListBox* list) {
    return Widget<QListView>(list)->selectionModel()->currentIndex().row();
  }
  std::string ShownPanel() const {
    const auto labels = Widget<QWidget>(form().StatusBar1)->findChildren<QLabel*>();
    return labels.isEmpty() ? "" : Utf8(labels[0]->text());
  }

  qt::QtWidgetSet widget_set_;
  QTimer watcher_;
  QPointer<QDialog> handled_;  // a box closed and gone is no longer the one handled
  std::function<void(QDialog*)> on_box_;
  std::vector<SeenBox> seen_;
};

// --- The window ---

TEST_F(QtGuiTest, WindowHasItsCaptionAFixedScaledSizeAndNoMaximise) {
  StartShown("a\r\n");
  QWidget* window = Window();
  EXPECT_EQ(Utf8(window->windowTitle()), "Lindavar 2010 V2.0");
  // The client area is the design's 463 x 504, scaled by the font's measured height.
  const int measured = QFontMetrics(Widget<QWidget>(form().hostsData)->font()).height();
  const QSize client(MulDivRound(463, measured, 12), MulDivRound(504, measured, 12));
  EXPECT_EQ(window->size(), client);
  EXPECT_EQ(window->minimumSize(), client);
  EXPECT_EQ(window->maximumSize(), client);
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // A resize asked for by anyone (a window manager's drag) is refused.
  window->resize(client.width() + 50, client.height() + 50);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), client);
  // The font is the Chinese one asked for at 12 pixels (96 DPI here).
  EXPECT_EQ(Widget<QWidget>(form().hostsData)->font().pixelSize(), 12);
}

TEST_F(QtGuiTest, WindowIsCentredOnTheDesktopByTheProgram) {
  StartShown("a\r\n");
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  const QRect frame = Window()->frameGeometry();
  EXPECT_EQ(frame.x(), desktop.x() + (desktop.width() - frame.width()) / 2);
  EXPECT_EQ(frame.y(), desktop.y() + (desktop.height() - frame.height()) / 2);
}

TEST_F(QtGuiTest, ControlsShowTheirCaptionsColoursAndCursorsAndHiddenOnesStayHidden) {
  StartShown("a\r\n");
  EXPECT_EQ(Utf8(Widget<QPushButton>(form().ButtonSeQingWangZhiTianJia)->text()), "添加");
  EXPECT_EQ(Utf8(Widget<QLabel>(form().Label1)->text()), "请输入屏蔽网址:");
  EXPECT_EQ(Utf8(Widget<QLineEdit>(form().hostsData)->text()), "127.0.0.1 www.***.com");
  auto* tabs = Widget<QTabWidget>(form().PageControl1);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(Utf8(tabs->tabText(0)), "Hosts文件编辑");
  EXPECT_EQ(Utf8(tabs->tabText(1)), "关于我们");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(Widget<QLabel>(form().Label2)->palette().color(QPalette::WindowText),
            QColor(0, 0, 255));
  EXPECT_EQ(Widget<QLabel>(form().Label19)->palette().color(QPalette::WindowText),
            QColor(0, 128, 0));
  EXPECT_EQ(Widget<QLabel>(form().Label20)->palette().color(QPalette::WindowText),
            QColor(255, 0, 0));
  EXPECT_EQ(Widget<QLabel>(form().Label2)->cursor().shape(), Qt::WhatsThisCursor);
  EXPECT_EQ(Widget<QLabel>(form().Label19)->cursor().shape(), Qt::PointingHandCursor);
  for (const TControl* hidden :
       std::vector<const TControl*>{form().ButtonSeQingWangZhiBaoCun, form().ButtonJiaZai,
                                    form().ListBoxSearchNum, form().EditNum}) {
    EXPECT_FALSE(Widget<QWidget>(hidden)->isVisible()) << hidden->Name();
  }
  // No button is the default one.
  for (QPushButton* button : Window()->findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault()) << Utf8(button->text());
    EXPECT_FALSE(button->autoDefault()) << Utf8(button->text());
  }
  // The status bar spans the bottom with its one panel, the load text in it.
  auto* bar = Widget<QWidget>(form().StatusBar1);
  EXPECT_EQ(bar->geometry().bottom(), Window()->height() - 1);
  EXPECT_EQ(bar->width(), Window()->width());
  EXPECT_EQ(ShownPanel(), apptest::LoadText(1));
  // Labels size themselves to their captions; the label's bounds are that size in design
  // pixels, the least that scales back to it.
  auto* label = Widget<QLabel>(form().Label1);
  EXPECT_EQ(label->size(), label->sizeHint());
  const Scaling scale(QFontMetrics(Widget<QWidget>(form().hostsData)->font()).height());
  EXPECT_EQ(form().Label1->Width(), scale.Unscale(label->width()));
  EXPECT_EQ(form().Label1->Height(), scale.Unscale(label->height()));
  // A caption changed at run time: the label grows from its place to the new caption.
  const QRect before = label->geometry();
  form().Label1->SetCaption("请输入屏蔽网址 (例如 127.0.0.1 some.site):");
  QApplication::processEvents();
  EXPECT_EQ(label->size(), label->sizeHint());
  EXPECT_GT(label->width(), before.width());
  EXPECT_EQ(label->pos(), before.topLeft());
  EXPECT_EQ(form().Label1->Width(), scale.Unscale(label->width()));
}

// The characters of `text` that neither `font` nor any font Qt falls back to has: each would be
// drawn as an empty box.
QString Unshown(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  QString missing;
  for (const char32_t ch : text.toUcs4()) {
    if (!QChar::isSpace(ch) && !metrics.inFontUcs4(ch)) missing += QString::fromUcs4(&ch, 1);
  }
  return missing;
}

// Every text of the window is Chinese: on a machine without a font that has it (no Chinese font
// installed, a desktop set up in another language) they would all be rows of empty boxes.
TEST_F(QtGuiTest, EveryCaptionsCharactersAreInTheFontsTheWindowDrawsThemWith) {
  StartShown("a\r\n");
  struct Shown {
    QString what;
    QString text;
    QFont font;
  };
  std::vector<Shown> shown = {{"the window's caption", Window()->windowTitle(), Window()->font()}};
  for (QLabel* label : Window()->findChildren<QLabel*>()) {
    shown.push_back({label->objectName(), label->text(), label->font()});
  }
  for (QPushButton* button : Window()->findChildren<QPushButton*>()) {
    shown.push_back({button->objectName(), button->text(), button->font()});
  }
  for (QGroupBox* group : Window()->findChildren<QGroupBox*>()) {
    shown.push_back({group->objectName(), group->title(), group->font()});
  }
  for (QTabBar* bar : Window()->findChildren<QTabBar*>()) {
    for (int i = 0; i < bar->count(); ++i) shown.push_back({"a tab", bar->tabText(i), bar->font()});
  }
  for (QPlainTextEdit* memo : Window()->findChildren<QPlainTextEdit*>()) {
    shown.push_back({memo->objectName(), memo->toPlainText(), memo->font()});
  }
  for (QLineEdit* line : Window()->findChildren<QLineEdit*>()) {
    shown.push_back({line->objectName(), line->text(), line->font()});
  }
  // A box's text too: the one an Add of nothing opens.
  on_box_ = [&](QDialog* box) {
    for (QLabel* label : box->findChildren<QLabel*>()) {
      shown.push_back({"a box", label->text(), label->font()});
    }
    QTest::keyClick(box, Qt::Key_Escape);
  };
  TypeInto(form().hostsData, "");
  Click(form().ButtonSeQingWangZhiTianJia);
  ASSERT_THAT(TakeSeen(), ElementsAre(MessageBox(kAskForAddress)));

  QString all;
  for (const Shown& s : shown) {
    all += s.text;
    EXPECT_EQ(Utf8(Unshown(s.text, s.font)), "")
        << Utf8(s.what) << " \"" << Utf8(s.text) << "\" in " << Utf8(QFontInfo(s.font).family());
  }
  EXPECT_TRUE(all.contains(QStringLiteral("添加")) && all.contains(QStringLiteral("关于我们")))
      << "the captions were not found: " << Utf8(all);
}

TEST_F(QtGuiTest, TheAboutPageShowsItsControlsAndALinkOpensItsAddress) {
  StartShown("a\r\n");
  auto* tabs = Widget<QTabWidget>(form().PageControl1);
  tabs->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(form().PageControl1->ActivePage(), form().TabSheet2);
  EXPECT_TRUE(Widget<QWidget>(form().Memo_Updatelog)->isVisible());
  EXPECT_EQ(Utf8(Widget<QLabel>(form().Label17)->text()), "我为人人 人人为我");
  EXPECT_EQ(Widget<QLabel>(form().Label17)->font().pixelSize(), 29);
  Click(form().Label6);
  EXPECT_EQ(shell_.opened().size(), 1u);
}

TEST_F(QtGuiTest, TheWindowAndItsBoxesShowTheProgramsIconAtTheSmallSizes) {
  StartShown("a\r\n");
  const QIcon icon = Window()->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (const int size : {16, 32, 48}) {
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    // The file drawn at that size, not one scaled down from a larger one.
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image, QImage(QStringLiteral(":/lindavar/icons/lindavar-%1.png").arg(size))
                         .convertToFormat(image.format()));
  }
  // The native window has it (what the window manager shows), and so do the boxes.
  ASSERT_NE(Window()->windowHandle(), nullptr);
  EXPECT_FALSE(Window()->windowHandle()->icon().isNull());
  bool box_has_icon = false;
  on_box_ = [&](QDialog* box) {
    box_has_icon = !box->windowIcon().isNull();
    QTest::keyClick(box, Qt::Key_Escape);
  };
  TypeInto(form().hostsData, "");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kAskForAddress)));
  EXPECT_TRUE(box_has_icon);
}

TEST_F(QtGuiTest, TabVisitsThePageInItsTabOrder) {
  StartShown("a\r\n");
  const std::vector<const TControl*> order = {form().ButtonSeQingWangZhiTianJia,
                                              form().ButtonSeQingWangZhiShanChu,
                                              form().EditSearch,
                                              form().ButtonSearch,
                                              form().ListBoxSearch,
                                              form().Button1,
                                              form().ListBoxhosts,
                                              form().PageControl1,
                                              form().hostsData};
  Widget<QWidget>(form().hostsData)->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), Widget<QWidget>(form().hostsData));
  for (std::size_t i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), FocusOf(order[i]))
        << "after " << i + 1 << " Tab: " << order[i]->Name();
  }
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), FocusOf(order[i - 1]))
        << "Shift+Tab back to " << order[i - 1]->Name();
  }
}

TEST_F(QtGuiTest, EnterInTheEditBoxPressesNoButtonButPressesAFocusedOne) {
  StartShown("a\r\n");
  Key(form().hostsData, Qt::Key_Return);
  Key(form().hostsData, Qt::Key_Escape);
  EXPECT_TRUE(TakeSeen().empty());
  EXPECT_EQ(FileBytes(), "a\r\n");
  TypeInto(form().hostsData, "b");
  Widget<QWidget>(form().ButtonSeQingWangZhiTianJia)->setFocus();
  Key(form().ButtonSeQingWangZhiTianJia, Qt::Key_Return);
  EXPECT_EQ(FileBytes(), "a\r\nb\r\n");
}

// --- Add and its outcomes ---

TEST_F(QtGuiTest, AddSavesTheTypedEntryOrTellsWhyNot) {
  StartShown("127.0.0.1 a.test\r\n");
  TypeInto(form().hostsData, "http://127.0.0.1 中文.test/");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(), "127.0.0.1 a.test\r\n127.0.0.1 中文.test\r\n");
  EXPECT_EQ(ShownPanel(), CountText(2));
  EXPECT_EQ(ViewRows(form().ListBoxhosts), 2);
  EXPECT_EQ(ViewLines(form().ListBoxhosts).back(), "127.0.0.1 中文.test");
  EXPECT_EQ(Utf8(Widget<QLineEdit>(form().hostsData)->text()), "");
  EXPECT_TRUE(TakeSeen().empty());

  // Refused: an empty text, and a line the list holds already (letter case aside).
  Click(form().ButtonSeQingWangZhiTianJia);
  TypeInto(form().hostsData, "127.0.0.1 A.TEST");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kAskForAddress), MessageBox(kAlreadyThere)));
  EXPECT_EQ(ViewRows(form().ListBoxhosts), 2);
  EXPECT_EQ(Saves(), 1);
}

TEST_F(QtGuiTest, TheMessageBoxIsReadCopiedWithCtrlCAndDismissed) {
  StartShown("a\r\n");
  std::string copied;
  bool shift_copied = false;
  int width = 0;
  bool has_icon = true;
  bool ok_default = false;
  QString button_text;
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  on_box_ = [&](QDialog* box) {
    width = box->width();
    has_icon = false;
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) has_icon = true;
    }
    const auto buttons = box->findChildren<QPushButton*>();
    if (buttons.size() == 1) {
      ok_default = buttons[0]->isDefault();
      button_text = buttons[0]->text();
    }
    QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    shift_copied = QGuiApplication::clipboard()->text() != QStringLiteral("before");
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    copied = Utf8(QGuiApplication::clipboard()->text());
    QTest::keyClick(focus, Qt::Key_Escape);
  };
  TypeInto(form().hostsData, "");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kAskForAddress)));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // Esc closed it
  EXPECT_FALSE(shift_copied);
  EXPECT_EQ(copied, MessageBoxCopyText("Lindavar", kAskForAddress, "OK"));
  EXPECT_EQ(Utf8(button_text), "OK");
  EXPECT_TRUE(ok_default);
  EXPECT_FALSE(has_icon);
  EXPECT_LE(width, QGuiApplication::primaryScreen()->geometry().width() / 2 + 64);
  // The program goes on: the window is there and takes input again.
  TypeInto(form().hostsData, "b");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(), "a\r\nb\r\n");
}

TEST_F(QtGuiTest, AFailedSaveShowsTheErrorBoxWithTheStopIconAndKeepsTheLine) {
  StartShown("a\r\n");
  files_.FailNextCreate(support::AccessDeniedCode());
  TypeInto(form().hostsData, "b");
  Click(form().ButtonSeQingWangZhiTianJia);
  const std::vector<SeenBox> seen = TakeSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, "error");  // the critical (stop) icon
  EXPECT_EQ(seen[0].caption, "Lindavar");
  EXPECT_THAT(seen[0].text, ::testing::StartsWith("Cannot create file \"" + hosts_path_ + "\". "));
  EXPECT_EQ(FileBytes(), "a\r\n");
  EXPECT_EQ(ViewLines(form().ListBoxhosts), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ShownPanel(), apptest::LoadText(1));  // the count text was not reached
}

// Every box is the window's own (its transient parent, which a Wayland compositor places it
// over), also while another window has the focus; and the window that may not be maximised goes
// back when a frame drawn by the toolkit (Wayland's) asks for it.
TEST_F(QtGuiTest, EveryBoxIsTheWindowsOwnAndTheWindowIsNeverMaximised) {
  StartShown("a\r\n");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  std::vector<QWindow*> parents;
  on_box_ = [&](QDialog* box) {
    parents.push_back(box->windowHandle() != nullptr ? box->windowHandle()->transientParent()
                                                     : nullptr);
    QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
  };
  Click(form().ButtonSeQingWangZhiTianJia);  // the sample entry: a message box
  files_.FailNextCreate(support::AccessDeniedCode());
  TypeInto(form().hostsData, "b");
  Click(form().ButtonSeQingWangZhiTianJia);  // a failed save: the error box
  EXPECT_THAT(parents, ElementsAre(Window()->windowHandle(), Window()->windowHandle()));
  EXPECT_EQ(TakeSeen().size(), 2u);

  Window()->setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  EXPECT_FALSE(Window()->windowState().testFlag(Qt::WindowMaximized));
}

// --- Selection and delete ---

TEST_F(QtGuiTest, ShiftAndCtrlClicksSelectByTheListBoxRulesAndDeleteRemovesThem) {
  StartShown("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  const TListBox* list = form().ListBoxhosts;
  // Click 2, Ctrl+click 5, Shift+click 8: the range from the last anchor (5) alone.
  ClickRow(list, 2);
  ClickRow(list, 5, Qt::ControlModifier);
  ClickRow(list, 8, Qt::ShiftModifier);
  EXPECT_EQ(VclSelection(list), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(ViewSelection(list), VclSelection(list));
  EXPECT_EQ(ViewCaret(list), 8);
  // Ctrl+click adds one more; Shift+Down extends from the anchor.
  ClickRow(list, 0, Qt::ControlModifier);
  EXPECT_EQ(ViewSelection(list), (std::vector<int>{0, 5, 6, 7, 8}));
  Key(list, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(VclSelection(list), (std::vector<int>{0, 1}));
  EXPECT_EQ(ViewSelection(list), VclSelection(list));
  EXPECT_EQ(ViewCaret(list), 1);
  ClickRow(list, 3, Qt::ControlModifier);
  Click(form().ButtonSeQingWangZhiShanChu);
  EXPECT_EQ(FileBytes(), "2\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  EXPECT_EQ(ViewLines(list), (std::vector<std::string>{"2", "4", "5", "6", "7", "8", "9"}));
  EXPECT_TRUE(ViewSelection(list).empty());
  EXPECT_EQ(ShownPanel(), CountText(7));
  // Nothing selected: nothing goes.
  Click(form().ButtonSeQingWangZhiShanChu);
  EXPECT_EQ(ViewRows(list), 7);
  EXPECT_TRUE(TakeSeen().empty());
}

TEST_F(QtGuiTest, ARowWhoseTextCannotBeMadeShowsEmptyAndTheProgramGoesOn) {
  StartShown("a\r\nb\r\nc\r\n");
  TListBox* list = form().ListBoxhosts;
  const std::function<std::string(std::size_t)> rows = list->OnData;
  // The row is made while Qt paints, out of the reach of the application's error box.
  list->OnData = [&rows](std::size_t row) -> std::string {
    if (row == 1) throw std::bad_alloc();
    return rows(row);
  };
  Widget<QListView>(list)->viewport()->repaint();
  EXPECT_EQ(ViewLines(list), (std::vector<std::string>{"a", "", "c"}));
  list->OnData = rows;
  TypeInto(form().hostsData, "d");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(ViewLines(list), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(FileBytes(), "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_TRUE(TakeSeen().empty());
}

// --- Search ---

TEST_F(QtGuiTest, WildcardSearchShowsTheRowsAndAPickedRowIsDeleted) {
  StartShown("127.0.0.1 ads.example\r\n# comment\r\n127.0.0.1 good.test\r\n0.0.0.0 ADS.other\r\n");
  TypeInto(form().EditSearch, "a?s*");
  Click(form().ButtonSearch);
  EXPECT_EQ(ViewLines(form().ListBoxSearch),
            (std::vector<std::string>{"127.0.0.1 ads.example", "0.0.0.0 ADS.other"}));
  ClickRow(form().ListBoxSearch, 1);
  EXPECT_EQ(form().EditNum->Text(), "3");
  Click(form().Button1);
  EXPECT_EQ(FileBytes(), "127.0.0.1 ads.example\r\n# comment\r\n127.0.0.1 good.test\r\n");
  // The search ran again: one row left.
  EXPECT_EQ(ViewLines(form().ListBoxSearch), (std::vector<std::string>{"127.0.0.1 ads.example"}));
  EXPECT_EQ(ShownPanel(), CountText(3));
  EXPECT_TRUE(TakeSeen().empty());
}

TEST_F(QtGuiTest, AStalePickDeletesNothingAndSaysSo) {
  StartShown("a\r\nx\r\nx\r\n");
  TypeInto(form().EditSearch, "x");
  Click(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);  // entry 1
  ClickRow(form().ListBoxhosts, 0);
  Click(form().ButtonSeQingWangZhiShanChu);
  Click(form().Button1);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kPickIsStale)));
  EXPECT_EQ(FileBytes(), "x\r\nx\r\n");
  EXPECT_EQ(ViewLines(form().ListBoxhosts), (std::vector<std::string>{"x", "x"}));
}

// --- Another program's change ---

// Another program rewrites the file (one line added, one removed) before an Add, a Delete and
// a found entry's Delete: the window shows what the file holds then, the Add goes into it, the
// Deletes delete nothing, and a box says so each time. LINDAVAR_SHOTS names a folder for the
// pictures of the two boxes.
TEST_F(QtGuiTest, AnotherProgramsChangeIsLoadedAndToldBeforeAnAddAndEachDelete) {
  const std::string at_start = "127.0.0.1 localhost\n0.0.0.0 removed.example\n";
  const std::string other = "127.0.0.1 localhost\n10.8.0.1 vpn.example\n";
  const char* shots = std::getenv("LINDAVAR_SHOTS");
  auto shoot_as = [&](const char* name) {
    on_box_ = [=](QDialog* box) {
      if (shots != nullptr) box->grab().save(QString::fromUtf8(shots) + "/" + name);
      QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
    };
  };
  StartShown(at_start);
  support::WriteFileBytes(hosts_path_, other);
  shoot_as("qt-changed-add.png");
  TypeInto(form().hostsData, "127.0.0.1 ads.example");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), other + "127.0.0.1 ads.example\n");
  EXPECT_EQ(ViewLines(form().ListBoxhosts),
            (std::vector<std::string>{"127.0.0.1 localhost", "10.8.0.1 vpn.example",
                                      "127.0.0.1 ads.example"}));
  EXPECT_EQ(ShownPanel(), CountText(3));

  ClickRow(form().ListBoxhosts, 1);
  support::WriteFileBytes(hosts_path_, at_start);
  shoot_as("qt-changed-delete.png");
  Click(form().ButtonSeQingWangZhiShanChu);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kChangedElsewhereChooseAgain)));
  EXPECT_EQ(FileBytes(), at_start);
  EXPECT_EQ(ViewLines(form().ListBoxhosts),
            (std::vector<std::string>{"127.0.0.1 localhost", "0.0.0.0 removed.example"}));
  EXPECT_EQ(ShownPanel(), CountText(2));

  on_box_ = nullptr;
  TypeInto(form().EditSearch, "removed");
  Click(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);
  support::WriteFileBytes(hosts_path_, other);
  Click(form().Button1);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kChangedElsewhereChooseAgain)));
  EXPECT_EQ(FileBytes(), other);
  EXPECT_EQ(ViewRows(form().ListBoxSearch), 0);
  EXPECT_EQ(ViewRows(form().ListBoxSearchNum), 0);
  EXPECT_EQ(ViewLines(form().ListBoxhosts),
            (std::vector<std::string>{"127.0.0.1 localhost", "10.8.0.1 vpn.example"}));
  EXPECT_EQ(ShownPanel(), CountText(2));
}

// The program opened twice on one file: each window follows the other's saves, and each Add
// keeps what the other added.
TEST_F(QtGuiTest, TwoWindowsOnOneFileFollowEachOthersAddsAndBothStay) {
  StartShown("127.0.0.1 localhost\n");
  std::unique_ptr<TForm1> first = std::move(form_);
  Start();
  widget_set_.Show(form());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
  TypeInto(first->hostsData, "127.0.0.1 first.example");
  Click(first->ButtonSeQingWangZhiTianJia);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewRows(form().ListBoxhosts) == 2; }, 1000));
  EXPECT_EQ(ShownPanel(), apptest::LoadText(2));
  TypeInto(form().hostsData, "127.0.0.1 second.example");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(),
            "127.0.0.1 localhost\n127.0.0.1 first.example\n127.0.0.1 second.example\n");
  EXPECT_EQ(ViewRows(form().ListBoxhosts), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewRows(first->ListBoxhosts) == 3; }, 1000));
  EXPECT_TRUE(TakeSeen().empty());
  first.reset();
}

// --- The window follows the file ---

// Another program writes the file in place, then replaces it by a rename (a new inode, as most
// careful programs save): within a second of each the list and the load text show it, with no
// box, the result and the pick emptied and the keyword kept.
TEST_F(QtGuiTest, AnotherProgramsChangeShowsWithinASecondWithoutABox) {
  StartShown("127.0.0.1 localhost\n0.0.0.0 ads.example\n");
  TypeInto(form().EditSearch, "example");
  Click(form().ButtonSearch);
  ClickRow(form().ListBoxSearch, 0);
  ASSERT_EQ(form().EditNum->Text(), "1");
  support::WriteFileBytes(hosts_path_, "127.0.0.1 localhost\n10.8.0.1 vpn.example\n");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return ViewLines(form().ListBoxhosts) ==
               std::vector<std::string>{"127.0.0.1 localhost", "10.8.0.1 vpn.example"};
      },
      1000));
  EXPECT_EQ(ShownPanel(), apptest::LoadText(2));
  EXPECT_EQ(ViewRows(form().ListBoxSearch), 0);
  EXPECT_EQ(form().EditNum->Text(), "");
  EXPECT_EQ(Utf8(Widget<QLineEdit>(form().EditSearch)->text()), "example");

  const std::string beside = hosts_path_ + ".new";
  support::WriteFileBytes(beside, "# replaced\n127.0.0.1 localhost\n10.8.0.1 vpn.example\n");
  ASSERT_EQ(std::rename(beside.c_str(), hosts_path_.c_str()), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewRows(form().ListBoxhosts) == 3; }, 1000));
  EXPECT_EQ(ShownPanel(), apptest::LoadText(3));
  EXPECT_TRUE(TakeSeen().empty());
}

// The program's own save is no change: its count text stays (a reload would show the load text).
// A change while a box is open waits under the box and shows once it is closed.
TEST_F(QtGuiTest, NoReloadForTheOwnSaveAndNoneUnderABoxUntilItCloses) {
  StartShown("127.0.0.1 localhost\n");
  TypeInto(form().hostsData, "127.0.0.1 b.example");
  Click(form().ButtonSeQingWangZhiTianJia);
  QTest::qWait(300);
  EXPECT_EQ(ShownPanel(), CountText(2));

  const std::string other = "127.0.0.1 localhost\n10.8.0.1 vpn.example\n0.0.0.0 c.example\n";
  std::vector<int> rows_under_box;
  on_box_ = [&](QDialog* box) {
    support::WriteFileBytes(hosts_path_, other);
    QTest::qWait(300);  // the box's loop reads the system's report meanwhile
    rows_under_box.push_back(ViewRows(form().ListBoxhosts));
    QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
  };
  TypeInto(form().hostsData, "");
  Click(form().ButtonSeQingWangZhiTianJia);  // asks for an address
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rows_under_box.empty(); }, 5000));
  EXPECT_THAT(rows_under_box, ElementsAre(2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewRows(form().ListBoxhosts) == 3; }, 1000));
  EXPECT_EQ(ShownPanel(), apptest::LoadText(3));
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kAskForAddress)));
  EXPECT_EQ(FileBytes(), other);
}

// --- A save that waits for consent ---

// Another client of the X display, as the window manager and the desktop are: it pings a window,
// covers it with a window of its own and takes that away, clicks into it and asks it to close,
// all through the X server, on a connection of its own (usable from a thread of the test's).
class XClient {
 public:
  XClient() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!ok()) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    delete_window_ = Atom("WM_DELETE_WINDOW");
    // A window answers a ping on the root window, where the window manager listens.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~XClient() { xcb_disconnect(connection_); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool ok() const { return xcb_connection_has_error(connection_) == 0; }

  // Pings `window`; the milliseconds until it answered, or -1 when it had not after `limit_ms`.
  long long Ping(xcb_window_t window, int limit_ms) {
    const std::uint32_t stamp = ++stamp_;
    SendProtocol(window, ping_, stamp);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limit_ms) {
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(limit_ms - waited.elapsed()));
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool answer =
            (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
            IsPingAnswer(reinterpret_cast<xcb_client_message_event_t*>(event), stamp);
        std::free(event);
        if (answer) return waited.elapsed();
      }
    }
    return -1;
  }

  // Asks `window` to close, as the window manager does for the close button or Alt+F4.
  void AskToClose(xcb_window_t window) { SendProtocol(window, delete_window_, XCB_CURRENT_TIME); }

  // A click of the left button at `at` (in `window`'s coordinates; `global` on the screen).
  void Click(xcb_window_t window, QPoint at, QPoint global) {
    for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
      xcb_button_press_event_t event{};
      event.response_type = type;
      event.detail = 1;
      event.time = ++time_;
      event.root = screen_->root;
      event.event = window;
      event.root_x = static_cast<std::int16_t>(global.x());
      event.root_y = static_cast<std::int16_t>(global.y());
      event.event_x = static_cast<std::int16_t>(at.x());
      event.event_y = static_cast<std::int16_t>(at.y());
      event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
      event.same_screen = 1;
      xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection_);
  }

  // Puts a red window over `area` and takes it away again: what it covered is the window's
  // below to paint again, or it keeps the red.
  void CoverAndUncover(const QRect& area) {
    const xcb_window_t cover = xcb_generate_id(connection_);
    const std::uint32_t values[] = {kRed, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, cover, screen_->root,
                      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                      static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, cover);
    Sync();
    covered_red_ = Red(area);
    xcb_destroy_window(connection_, cover);
    Sync();
  }
  bool CoverWasDrawn() const { return covered_red_; }

  // Whether the middle of `area` on the screen shows the cover's red.
  bool Red(const QRect& area) {
    const QPoint middle = area.center();
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                                          static_cast<std::int16_t>(middle.x()),
                                          static_cast<std::int16_t>(middle.y()), 1, 1, 0xffffffffu),
                            nullptr);
    if (image == nullptr) return false;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image),
                std::min<std::size_t>(sizeof pixel, xcb_get_image_data_length(image)));
    std::free(image);
    return (pixel & 0xffffffu) == kRed;
  }

  bool Viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
  }

 private:
  static constexpr std::uint32_t kRed = 0xff0000;

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }
  void SendProtocol(xcb_window_t window, xcb_atom_t protocol, std::uint32_t stamp) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = protocol;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }
  bool IsPingAnswer(const xcb_client_message_event_t* message, std::uint32_t stamp) const {
    return message->type == protocols_ && message->data.data32[0] == ping_ &&
           message->data.data32[1] == stamp;
  }
  // Every request so far done by the server, then a moment for it to draw.
  void Sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  xcb_connection_t* connection_;
  xcb_screen_t* screen_ = nullptr;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, ping_ = XCB_ATOM_NONE, delete_window_ = XCB_ATOM_NONE;
  std::uint32_t stamp_ = 0;
  std::uint32_t time_ = 1000;
  bool covered_red_ = false;
};

// The window saving through pkexec and the writer, as a user who may not write the hosts file
// saves: a stand-in for pkexec notes each run and holds it, as polkit's password dialog does,
// until the test lets it go on to the real writer (built to save this test's file).
class QtConsentTest : public QtGuiTest {
 protected:
  QtConsentTest() : pkexec_(tmp_.File("pkexec")), runs_(tmp_.File("runs")), go_(tmp_.File("go")) {
    support::WriteFileBytes(pkexec_, "#!/bin/sh\necho run >> '" + runs_ + "'\nwhile [ ! -e '" +
                                         go_ + "' ]; do sleep 0.02; done\nexec \"$@\"\n");
    ::chmod(pkexec_.c_str(), 0755);
    ::setenv("LINDAVAR_TEST_HOSTS_PATH", hosts_path_.c_str(), 1);
    runner_ = platform::MakeProgramRunner(waiter_);
    elevating_ = std::make_unique<support::RoutedFiles>(
        files_, *runner_, platform::WriterRoute::Writer{pkexec_, kWriter, hosts_path_},
        [](const std::string&) { return false; });
  }
  ~QtConsentTest() override {
    form_.reset();
    ::unsetenv("LINDAVAR_TEST_HOSTS_PATH");
  }

  void StartSavingThroughTheWriter(std::string_view bytes) {
    support::WriteFileBytes(hosts_path_, bytes);
    form_ = CreateForm1(FormServices{elevating_->files, shell_, code_page_, keep_file_line_end_});
    widget_set_.Show(form());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    QApplication::processEvents();
  }

  void LetThePasswordBeTyped() { support::WriteFileBytes(go_, ""); }
  int Runs() const {
    const std::optional<std::string> said = support::ReadFileBytes(runs_);
    return said ? static_cast<int>(std::count(said->begin(), said->end(), '\n')) : 0;
  }

  // A control's middle in the window's coordinates and on the screen.
  QPoint InWindow(const TControl* control) const {
    QWidget* widget = Widget<QWidget>(control);
    return widget->mapTo(Window(), widget->rect().center());
  }
  QPoint OnScreen(const TControl* control) const {
    QWidget* widget = Widget<QWidget>(control);
    return widget->mapToGlobal(widget->rect().center());
  }

  static constexpr const char* kWriter = LINDAVAR_TEST_WRITER;
  const std::string pkexec_, runs_, go_;
  ModalWaiter waiter_;
  std::unique_ptr<platform::ProgramRunner> runner_;
  std::unique_ptr<support::RoutedFiles> elevating_;
};

// While the save waits for the password the window answers the window manager's ping, paints
// what another window uncovered, drops the clicks it is given (none runs a handler, then or
// later) and keeps a request to close until the save has ended; then it closes. The save itself
// goes on to its end: the file holds the entry, after one run of the writer.
TEST_F(QtConsentTest, WhileTheSaveWaitsTheWindowLivesHoldsInputAndClosesAfterIt) {
  XClient x;
  ASSERT_TRUE(x.ok());
  StartSavingThroughTheWriter("127.0.0.1 localhost\n");
  const auto window = static_cast<xcb_window_t>(Window()->winId());
  const QRect area(Window()->mapToGlobal(QPoint(0, 0)), Window()->size());
  // The click the test gives is one the window takes while nothing waits: 搜索 with no keyword.
  x.Click(window, InWindow(form().ButtonSearch), OnScreen(form().ButtonSearch));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !seen_.empty(); }, 5000));
  ASSERT_THAT(TakeSeen(), ElementsAre(MessageBox(apptest::kEmptyKeyword)));

  const QPoint search_in = InWindow(form().ButtonSearch), search_at = OnScreen(form().ButtonSearch);
  const QPoint add_in = InWindow(form().ButtonSeQingWangZhiTianJia),
               add_at = OnScreen(form().ButtonSeQingWangZhiTianJia);
  long long answered_ms = -1;
  bool repainted = false, open_after_close = false;
  std::thread desktop([&] {
    XClient other;
    for (int i = 0; i < 1000 && Runs() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    answered_ms = other.Ping(window, 5000);
    other.CoverAndUncover(area);
    for (int i = 0; i < 100 && !repainted; ++i) {
      repainted = other.CoverWasDrawn() && !other.Red(area);
      if (!repainted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    other.Click(window, search_in, search_at);
    other.Click(window, add_in, add_at);
    other.AskToClose(window);
    // Another ping: the click and the close have been handled by the time it is answered.
    other.Ping(window, 5000);
    open_after_close = other.Viewable(window);
    LetThePasswordBeTyped();
  });
  const bool quits = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  TypeInto(form().hostsData, "127.0.0.1 slow.test");
  Click(form().ButtonSeQingWangZhiTianJia);
  desktop.join();
  std::printf("the window answered a ping %lld ms after it was sent, during the wait\n",
              answered_ms);
  EXPECT_GE(answered_ms, 0) << "no answer to the ping while the save waited";
  EXPECT_TRUE(repainted) << "the uncovered window kept the other window's picture";
  EXPECT_TRUE(open_after_close) << "the window closed in the middle of its save";
  EXPECT_EQ(FileBytes(), "127.0.0.1 localhost\n127.0.0.1 slow.test\n");
  EXPECT_EQ(Runs(), 1);
  QTest::qWait(200);  // whatever input was queued would run now
  EXPECT_THAT(TakeSeen(), ElementsAre()) << "a click given during the wait ran its handler";
  EXPECT_EQ(Runs(), 1) << "a second Add ran";
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Window()->isVisible(); }, 5000))
      << "the close asked for during the save was lost";
  QApplication::setQuitOnLastWindowClosed(quits);
}

// Another program changed the file before an Add: the window finds it itself, reloads, and the
// Add saves into what the file holds now with one run of the writer, so one password.
TEST_F(QtConsentTest, AnotherProgramsChangeIsFoundBeforeTheOneConsent) {
  const std::string other = "127.0.0.1 localhost\n10.8.0.1 vpn.example\n";
  StartSavingThroughTheWriter("127.0.0.1 localhost\n");
  LetThePasswordBeTyped();
  support::WriteFileBytes(hosts_path_, other);
  TypeInto(form().hostsData, "127.0.0.1 ads.example");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kChangedElsewhere)));
  EXPECT_EQ(FileBytes(), other + "127.0.0.1 ads.example\n");
  EXPECT_EQ(Runs(), 1);
}

// --- Text that is not the code page's ---

TEST_F(QtGuiTest, BytesTheCodePageCannotShowAreShownReplacedAndSavedUnchanged) {
  StartShown("ok\r\n\xFF\xFE bad\r\n");
  EXPECT_EQ(ViewLines(form().ListBoxhosts)[1], "\uFFFD\uFFFD bad");
  TypeInto(form().hostsData, "new");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(), "ok\r\n\xFF\xFE bad\r\nnew\r\n");
}

TEST_F(QtGuiTest, UnderAGbkLocaleTypedTextIsSavedAsGbkAndFoundByGbksCaseRules) {
  support::ScopedLocale gbk(support::kGbkLocale);
  if (!gbk.ok()) GTEST_SKIP() << "no zh_CN.GBK locale here (scripts/install-deps.sh makes it)";
  code_page_ = platform::AnsiCodePage();  // read after the locale is set, as the program does
  ASSERT_EQ(code_page_, 936u);
  StartShown("127.0.0.1 \xD6\xD0.test\r\n");
  EXPECT_EQ(ViewLines(form().ListBoxhosts)[0], "127.0.0.1 中.test");
  TypeInto(form().hostsData, "127.0.0.1 ＡＢ中.test");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_EQ(FileBytes(), "127.0.0.1 \xD6\xD0.test\r\n127.0.0.1 \xA3\xC1\xA3\xC2\xD6\xD0.test\r\n");
  EXPECT_EQ(ViewLines(form().ListBoxhosts).back(), "127.0.0.1 ＡＢ中.test");
  // Full-width small letters find the full-width capitals, as GBK folds them.
  TypeInto(form().EditSearch, "ａｂ");
  Click(form().ButtonSearch);
  EXPECT_EQ(ViewLines(form().ListBoxSearch), (std::vector<std::string>{"127.0.0.1 ＡＢ中.test"}));
  // A character GBK lacks reaches the file as '?'.
  TypeInto(form().hostsData, "127.0.0.1 กx.test");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_THAT(*FileBytes(), ::testing::EndsWith("\r\n127.0.0.1 ?x.test\r\n"));
  EXPECT_TRUE(TakeSeen().empty());
}

// --- What assistive technologies read (AT-SPI takes these interfaces as they are) ---

// Qt's accessibility is on only where an assistive technology's bus is (AT-SPI's, which
// scripts/ci/qt.sh starts for these): only then do the lists tell their interfaces of changed
// rows. Without it the tests skip, unless LINDAVAR_ATSPI_BUS says one was started.
class QtAccessibilityTest : public QtGuiTest {
 protected:
  void SetUp() override {
    // The bridge connects to the bus once the loop has run; waited for once.
    static const bool active = [] {
      const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      if (session == nullptr || *session == '\0') return QAccessible::isActive();
      return QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
    }();
    if (active) return;
    if (std::getenv("LINDAVAR_ATSPI_BUS") != nullptr) {
      FAIL() << "an AT-SPI bus was started, but Qt's accessibility did not come on";
    }
    GTEST_SKIP() << "no AT-SPI bus, so Qt's accessibility is off (scripts/ci/qt.sh starts one)";
  }

  static QAccessibleInterface* Of(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
  }
  static QAccessibleInterface* Of(const TControl* control) { return Of(Widget<QWidget>(control)); }
  static std::string Name(QAccessibleInterface* a) { return Utf8(a->text(QAccessible::Name)); }
  static std::string Value(QAccessibleInterface* a) { return Utf8(a->text(QAccessible::Value)); }
  // The children of `a` with this role, depth first.
  static std::vector<QAccessibleInterface*> Find(QAccessibleInterface* a, QAccessible::Role role) {
    std::vector<QAccessibleInterface*> found;
    for (int i = 0; i < a->childCount(); ++i) {
      QAccessibleInterface* child = a->child(i);
      if (child == nullptr) continue;
      if (child->role() == role) found.push_back(child);
      for (QAccessibleInterface* deeper : Find(child, role)) found.push_back(deeper);
    }
    return found;
  }
  static void Press(QAccessibleInterface* a) {
    ASSERT_NE(a->actionInterface(), nullptr);
    ASSERT_TRUE(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
  }
};

TEST_F(QtAccessibilityTest, TheWindowAndItsControlsTellTheirRolesNamesAndTexts) {
  StartShown("a\r\n");
  QAccessibleInterface* window = Of(Window());
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(Name(window), "Lindavar 2010 V2.0");

  // The edit box: named by the label before it, its text as value and as text.
  QAccessibleInterface* edit = Of(form().hostsData);
  EXPECT_EQ(edit->role(), QAccessible::EditableText);
  EXPECT_EQ(Name(edit), "请输入屏蔽网址:");
  EXPECT_EQ(Value(edit), "127.0.0.1 www.***.com");
  const auto labels = edit->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->object(), Widget<QObject>(form().Label1));
  TypeInto(form().hostsData, "127.0.0.1 中文.test");
  ASSERT_NE(edit->textInterface(), nullptr);
  EXPECT_EQ(Utf8(edit->textInterface()->text(0, edit->textInterface()->characterCount())),
            "127.0.0.1 中文.test");
  // One no label names keeps the control's name; the About page's are named by their labels.
  EXPECT_EQ(Name(Of(form().EditSearch)), "EditSearch");
  EXPECT_EQ(Name(Of(form().Edit_Ver)), "Lindavar ver");
  EXPECT_EQ(Value(Of(form().Edit_Ver)), "2.0.20100516");
  EXPECT_EQ(Name(Of(form().Memo_Updatelog)), "更新说明:");

  // Buttons by their captions; a press is a click.
  const std::vector<std::pair<const TControl*, std::string>> buttons = {
      {form().ButtonSeQingWangZhiTianJia, "添加"},
      {form().ButtonSeQingWangZhiShanChu, "删除"},
      {form().ButtonSearch, "搜索"},
      {form().Button1, "删除"}};
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(Of(button)->role(), QAccessible::PushButton) << button->Name();
    EXPECT_EQ(Name(Of(button)), caption) << button->Name();
  }
  // Qt's press of a button is an animated click, a moment later.
  Press(Of(form().ButtonSeQingWangZhiTianJia));
  EXPECT_TRUE(QTest::qWaitFor([this] { return Saves() == 1; }, 5000));
  EXPECT_EQ(FileBytes(), "a\r\n127.0.0.1 中文.test\r\n");

  // A label is static text by its caption; a link label a link that a press opens.
  EXPECT_EQ(Of(form().Label1)->role(), QAccessible::StaticText);
  EXPECT_EQ(Name(Of(form().Label1)), "请输入屏蔽网址:");
  QAccessibleInterface* link = Of(form().Label19);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(Name(link), "恶意网站Hosts屏蔽文件");
  Press(link);
  EXPECT_EQ(shell_.opened().size(), 1u);

  // The status bar and its panel's text; the pages' tabs.
  QAccessibleInterface* bar = Of(form().StatusBar1);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  const auto panels = Find(bar, QAccessible::StaticText);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(Name(panels[0]), CountText(2));
  std::vector<std::string> tabs;
  for (QAccessibleInterface* tab : Find(Of(form().PageControl1), QAccessible::PageTab)) {
    tabs.push_back(Name(tab));
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"Hosts文件编辑", "关于我们"}));
  EXPECT_TRUE(TakeSeen().empty());
}

TEST_F(QtAccessibilityTest, TheListsTellTheirRowsAndWhichAreSelected) {
  StartShown("127.0.0.1 a.test\r\n# two\r\n\r\n127.0.0.1 中文.test\r\n");
  const TListBox* entries = form().ListBoxhosts;
  QAccessibleInterface* list = Of(entries);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_EQ(list->childCount(), static_cast<int>(entries->Count()));
  ASSERT_NE(list->tableInterface(), nullptr);
  EXPECT_EQ(list->tableInterface()->rowCount(), 4);
  const std::vector<std::string> lines = {"127.0.0.1 a.test", "# two", "", "127.0.0.1 中文.test"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem) << i;
    EXPECT_EQ(Name(list->child(i)), lines[static_cast<std::size_t>(i)]) << i;
  }
  // The selection the list box's rules made, row by row.
  ClickRow(entries, 1);
  ClickRow(entries, 3, Qt::ControlModifier);
  std::vector<bool> selected;
  for (int i = 0; i < 4; ++i) selected.push_back(list->child(i)->state().selected);
  EXPECT_EQ(selected, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(list->tableInterface()->selectedCellCount(), 2);
  // A screen reader's toggle or select of a row is a Ctrl+click by the list box's rules, so the
  // rows shown selected are the ones Delete deletes.
  list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(VclSelection(entries), (std::vector<int>{0, 1}));
  EXPECT_TRUE(list->tableInterface()->selectRow(2));
  EXPECT_EQ(VclSelection(entries), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ViewSelection(entries), VclSelection(entries));
  EXPECT_EQ(ViewCaret(entries), 2);
  // After the delete the rows are fewer and none is selected.
  Click(form().ButtonSeQingWangZhiShanChu);
  EXPECT_EQ(FileBytes(), "127.0.0.1 中文.test\r\n");
  ASSERT_EQ(list->childCount(), 1);
  EXPECT_EQ(Name(list->child(0)), "127.0.0.1 中文.test");
  EXPECT_EQ(list->tableInterface()->selectedCellCount(), 0);
  // An added row is there too, after the rows read before.
  TypeInto(form().hostsData, "127.0.0.1 new.test");
  Click(form().ButtonSeQingWangZhiTianJia);
  ASSERT_EQ(list->childCount(), 2);
  EXPECT_EQ(Name(list->child(0)), "127.0.0.1 中文.test");
  EXPECT_EQ(Name(list->child(1)), "127.0.0.1 new.test");
  // The result list likewise; selecting a result there picks it, as a click does.
  TypeInto(form().EditSearch, "中文");
  Click(form().ButtonSearch);
  QAccessibleInterface* results = Of(form().ListBoxSearch);
  EXPECT_EQ(results->role(), QAccessible::List);
  ASSERT_EQ(results->childCount(), 1);
  EXPECT_EQ(Name(results->child(0)), "127.0.0.1 中文.test");
  EXPECT_TRUE(results->tableInterface()->selectRow(0));
  EXPECT_EQ(form().EditNum->Text(), "0");
  Click(form().Button1);
  EXPECT_EQ(FileBytes(), "127.0.0.1 new.test\r\n");
  ASSERT_EQ(list->childCount(), 1);
  EXPECT_EQ(Name(list->child(0)), "127.0.0.1 new.test");
  EXPECT_TRUE(TakeSeen().empty());
}

// A screen reader's press of a button or a link behind an open message box is refused, as a
// click there is: no second handler runs beside the one whose box is open, then or afterwards.
TEST_F(QtAccessibilityTest, APressBehindAnOpenBoxIsRefused) {
  StartShown("a\n");
  TypeInto(form().hostsData, "");
  std::vector<const TControl*> pressed = {form().ButtonSeQingWangZhiTianJia, form().ButtonSearch};
  on_box_ = [&](QDialog* box) {
    for (const TControl* control : pressed) Press(Of(control));
    QTest::qWait(300);  // Qt's press of a button clicks a moment later
    QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
  };
  Press(Of(form().ButtonSeQingWangZhiTianJia));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !seen_.empty(); }, 5000));
  QTest::qWait(500);
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(kAskForAddress)));
  on_box_ = nullptr;
  // With the box closed a press is a click again.
  Press(Of(form().ButtonSearch));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !seen_.empty(); }, 5000));
  EXPECT_THAT(TakeSeen(), ElementsAre(MessageBox(apptest::kEmptyKeyword)));
}

TEST_F(QtAccessibilityTest, TheBoxesTellTheirCaptionTextAndButtonWhichAPressCloses) {
  StartShown("a\r\n");
  struct Read {
    QAccessible::Role role;
    std::string name, value, text;
    std::vector<std::string> buttons;
  };
  std::vector<Read> reads;
  on_box_ = [&](QDialog* box) {
    QAccessibleInterface* a = Of(box);
    Read read{a->role(), Name(a), Value(a), "", {}};
    for (QAccessibleInterface* text : Find(a, QAccessible::StaticText)) {
      if (!Name(text).empty()) read.text = Name(text);
    }
    const auto buttons = Find(a, QAccessible::PushButton);
    for (QAccessibleInterface* button : buttons) read.buttons.push_back(Name(button));
    reads.push_back(read);
    if (buttons.size() == 1) Press(buttons[0]);  // as a screen reader's user presses OK
  };
  TypeInto(form().hostsData, "");
  Click(form().ButtonSeQingWangZhiTianJia);
  files_.FailNextCreate(support::AccessDeniedCode());
  TypeInto(form().hostsData, "b");
  Click(form().ButtonSeQingWangZhiTianJia);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the press closed the boxes";
  const std::string error = TakeSeen()[1].text;
  for (const auto& [read, text] :
       {std::pair{reads[0], std::string(kAskForAddress)}, std::pair{reads[1], error}}) {
    EXPECT_EQ(read.role, QAccessible::AlertMessage);
    EXPECT_EQ(read.name, "Lindavar");
    EXPECT_EQ(read.value, text);
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(read.buttons, std::vector<std::string>{"OK"});
  }
}

// --- A save cut short ---

// A save written in place (the hosts file bind-mounted, as a container's /etc/hosts) killed in
// a child before one of its steps, then the program started over what it left: the file made
// whole and the box saying where the former bytes are; a file left whole saying nothing; and
// where the user may not mend it and dismisses pkexec's dialog, the torn lines shown as they
// are and nothing written. LINDAVAR_SHOTS names a folder for the pictures of the two boxes.
class QtInterruptedSaveTest : public QtGuiTest {
 protected:
  enum class Left { kFormer, kNew, kTorn };

  void SetUp() override {
    support::WriteFileBytes(mounted_, "");
    support::WriteFileBytes(hosts_path_, "");
    mount_ = std::make_unique<platform::BindMount>(mounted_, hosts_path_);
    if (!mount_->ok()) GTEST_SKIP() << "no right to mount here";
    // Lines that differ from side to side, in several pieces of a write each, so that a kill
    // between two writes leaves a torn file.
    while (former_.size() < 2 * platform::kFileChunk + 10) {
      former_ += "127.0.0.1 former" + std::to_string(former_.size()) + "\n";
    }
    while (new_.size() < 3 * platform::kFileChunk + 10) {
      new_ += "0.0.0.0 new" + std::to_string(new_.size()) + "\n";
    }
  }
  void TearDown() override {
    form_.reset();
    mount_.reset();
    const char* shots = std::getenv("LINDAVAR_SHOTS");
    if (shots != nullptr && !shot_.second.isNull()) {
      EXPECT_TRUE(shot_.second.save(QString::fromUtf8(shots) + "/" + shot_.first));
    }
  }

  // Kills a save of new_ over former_ before each step in turn, until it leaves the file as
  // `left` with both whole copies beside it.
  void CutASaveShort(Left left) {
    for (int at = 1;; ++at) {
      for (const std::string& name : HostsFolderNames()) {
        if (name != "hosts" && name != "mounted") std::remove(tmp_.File(name).c_str());
      }
      support::WriteFileBytes(mounted_, former_);
      ASSERT_EQ(platform::SaveKilledAt(at, hosts_path_, new_), platform::SaveEnd::kKilled)
          << "no step left the file so";
      const std::optional<std::string> now = support::ReadFileBytes(hosts_path_);
      const Left found = now == former_ ? Left::kFormer : now == new_ ? Left::kNew : Left::kTorn;
      if (found == left && !Copy("hosts.lindavar-old-").empty() &&
          !Copy("hosts.lindavar-new-").empty()) {
        return;
      }
    }
  }

  // The path of the one name in the folder that starts so, or "".
  std::string Copy(std::string_view start) const {
    for (const std::string& name : HostsFolderNames()) {
      if (name.starts_with(start)) return tmp_.File(name);
    }
    return "";
  }

  static std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find('\n', at);
      lines.push_back(bytes.substr(at, end - at));
      at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return lines;
  }

  // Each box closed with Enter once it is read, its picture taken first and saved as `name` at
  // the end (by root again: a box may be shown while the test acts as another user).
  void ShootAs(const char* name) {
    on_box_ = [this, name](QDialog* box) {
      shot_ = {name, box->grab()};
      QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Return);
    };
  }

  std::pair<const char*, QPixmap> shot_;
  std::string mounted_ = tmp_.File("mounted");
  std::unique_ptr<platform::BindMount> mount_;
  std::string former_;
  std::string new_;
};

TEST_F(QtInterruptedSaveTest, ATornFileIsMadeWholeAtStartAndTheBoxSaysWhereTheFormerBytesAre) {
  CutASaveShort(Left::kTorn);
  ShootAs("qt-recovered.png");
  StartShown(*support::ReadFileBytes(hosts_path_));  // the torn bytes, as they are
  const std::vector<SeenBox> seen = TakeSeen();
  ASSERT_EQ(seen.size(), 1u);
  const std::string said = "Hosts文件上次保存时被中断, 已按当时要保存的内容恢复. 保存前的内容在: ";
  ASSERT_TRUE(seen[0].text.starts_with(said)) << seen[0];
  const std::string backup = seen[0].text.substr(said.size());
  EXPECT_TRUE(backup.starts_with(hosts_path_ + ".lindavar-backup-")) << backup;
  EXPECT_EQ(support::ReadFileBytes(backup), former_);
  EXPECT_EQ(FileBytes(), new_);
  EXPECT_EQ(ViewLines(form().ListBoxhosts), LinesOf(new_));
  EXPECT_EQ(ShownPanel(), apptest::LoadText(static_cast<int>(LinesOf(new_).size())));
  EXPECT_EQ(Copy("hosts.lindavar-old-"), "");
  EXPECT_EQ(Copy("hosts.lindavar-new-"), "");

  on_box_ = nullptr;
  TypeInto(form().hostsData, "127.0.0.1 added.example");
  Click(form().ButtonSeQingWangZhiTianJia);
  EXPECT_TRUE(TakeSeen().empty());
  EXPECT_EQ(FileBytes(), new_ + "127.0.0.1 added.example\n");
  EXPECT_EQ(support::ReadFileBytes(backup), former_) << "the run's backup is the former bytes";
}

// The save was cut short where the file still held, or already held, one side whole: the start
// tidies what the save left and says nothing.
TEST_F(QtInterruptedSaveTest, AFileLeftWholeIsLoadedAsItIsWithNoBox) {
  for (const Left left : {Left::kFormer, Left::kNew}) {
    SCOPED_TRACE(left == Left::kFormer ? "former" : "new");
    form_.reset();
    CutASaveShort(left);
    const std::string bytes = left == Left::kFormer ? former_ : new_;
    Start();
    widget_set_.Show(form());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    EXPECT_TRUE(TakeSeen().empty());
    EXPECT_EQ(FileBytes(), bytes);
    EXPECT_EQ(ViewLines(form().ListBoxhosts), LinesOf(bytes));
    EXPECT_EQ(Copy("hosts.lindavar-old-"), "");
    EXPECT_EQ(Copy("hosts.lindavar-new-"), "");
  }
}

TEST_F(QtInterruptedSaveTest, RefusedConsentShowsTheTornLinesAndWritesNothing) {
  CutASaveShort(Left::kTorn);
  const std::string torn = *support::ReadFileBytes(hosts_path_);
  const std::string old_copy = Copy("hosts.lindavar-old-");
  const std::string new_copy = Copy("hosts.lindavar-new-");
  const std::vector<std::string> names_before = HostsFolderNames();
  ASSERT_EQ(::chmod(tmp_.path().c_str(), 0755), 0);  // the user may look, not write
  support::ScriptedRunner runner;
  const char* pkexec = "/usr/bin/pkexec";
  const char* writer = "/usr/libexec/lindavar/lindavar-hosts-writer";
  runner.runnable = {pkexec, writer};
  runner.outcomes = {support::ScriptedRunner::Exit(
      platform::kPkexecDismissed, "Error executing command as another user: Request dismissed\n")};
  support::RoutedFiles elevating(files_, runner, {pkexec, writer, hosts_path_});
  ShootAs("qt-not-recovered.png");
  {
    platform::Unprivileged user;
    ASSERT_TRUE(user.ok());
    ::testing::internal::CaptureStderr();
    form_ = CreateForm1(FormServices{elevating.files, shell_, code_page_, true});
    ::testing::internal::GetCapturedStderr();
  }
  widget_set_.Show(form());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
  EXPECT_THAT(TakeSeen(),
              ElementsAre(MessageBox(
                  "Hosts文件上次保存时被中断, 未能恢复: Request dismissed. 完整的副本在: " +
                  old_copy + " 和 " + new_copy)));
  EXPECT_EQ(runner.calls.size(), 1u) << "consent is asked once, at start";
  EXPECT_EQ(ViewLines(form().ListBoxhosts), LinesOf(torn));
  EXPECT_EQ(FileBytes(), torn);
  EXPECT_EQ(HostsFolderNames(), names_before);
  EXPECT_EQ(Saves(), 0);
  form_.reset();  // before the file system it was given
}

// After consent was refused at start, the next Add resolves the record first, consent given now:
// the file then holds what the save cut short was writing, not the torn lines the list was loaded
// from, so the window loads it again, tells of the recovery and where the bytes before are (not
// of another program's change), and the Add goes into it through the writer.
TEST_F(QtInterruptedSaveTest, AfterRefusedConsentTheNextAddGoesIntoTheRecoveredLines) {
  CutASaveShort(Left::kTorn);
  ::setenv("LINDAVAR_TEST_HOSTS_PATH", hosts_path_.c_str(), 1);
  const std::unique_ptr<platform::ProgramRunner> real = platform::MakeProgramRunner();
  support::ScriptedRunner runner;
  const char* pkexec = "/usr/bin/pkexec";
  const char* writer = "/usr/libexec/lindavar/lindavar-hosts-writer";
  runner.runnable = {pkexec, writer};
  runner.outcomes = {support::ScriptedRunner::Exit(platform::kPkexecDismissed)};
  // Consent given from the second time on: the tests' build of the writer runs, as root.
  runner.acts = [&](const support::ScriptedRunner::Call& call) {
    if (runner.calls.size() < 2) return;
    runner.outcomes.push_back(
        real->Run({LINDAVAR_TEST_WRITER}, {call.input}, std::chrono::seconds(60)));
  };
  // The user's own looks, at start and before the Add's save, which may not write.
  for (int look = 0; look < 2; ++look) {
    files_.ResolveNextBy([](const std::string&) {
      platform::InterruptedSave found;
      found.outcome = platform::InterruptedSave::Outcome::kNotRecovered;
      found.reason = "Permission denied";
      return found;
    });
  }
  support::RoutedFiles elevating(files_, runner, {pkexec, writer, hosts_path_},
                                 [](const std::string&) { return false; });
  form_ = CreateForm1(FormServices{elevating.files, shell_, code_page_, true});
  widget_set_.Show(form());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
  ASSERT_EQ(TakeSeen().size(), 1u);

  TypeInto(form().hostsData, "127.0.0.1 added.example");
  Click(form().ButtonSeQingWangZhiTianJia);
  const std::vector<SeenBox> seen = TakeSeen();
  ASSERT_EQ(seen.size(), 1u);
  const std::string said = "Hosts文件上次保存时被中断, 已按当时要保存的内容恢复. 保存前的内容在: ";
  ASSERT_TRUE(seen[0].text.starts_with(said)) << seen[0];
  const std::string backup = seen[0].text.substr(said.size());
  EXPECT_TRUE(backup.starts_with(hosts_path_ + ".lindavar-backup-")) << backup;
  EXPECT_EQ(support::ReadFileBytes(backup), former_)
      << "the bytes before the save cut short are kept as a backup";
  EXPECT_EQ(runner.calls.size(), 3u) << "refused at start, then the resolution and the save";
  std::vector<std::string> lines = LinesOf(new_);
  lines.push_back("127.0.0.1 added.example");
  EXPECT_EQ(ViewLines(form().ListBoxhosts), lines);
  EXPECT_EQ(FileBytes(), new_ + "127.0.0.1 added.example\n");
  EXPECT_EQ(Copy("hosts.lindavar-old-"), "");
  EXPECT_EQ(Copy("hosts.lindavar-new-"), "");
  form_.reset();  // before the file system it was given
  ::unsetenv("LINDAVAR_TEST_HOSTS_PATH");
}

// --- A million lines ---

TEST_F(QtGuiTest, AMillionLinesAppearAndTheLastIsDeleted) {
  constexpr int kLines = 1000000;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kLines) * 24);
  for (int i = 0; i < kLines; ++i) bytes += "127.0.0.1 h" + std::to_string(i) + ".test\r\n";
  StartShown(bytes);
  const TListBox* list = form().ListBoxhosts;
  EXPECT_EQ(ViewRows(list), kLines);
  EXPECT_EQ(ShownPanel(), apptest::LoadText(kLines));
  auto* view = Widget<QListView>(list);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  ClickRow(list, kLines - 1);
  EXPECT_EQ(VclSelection(list), std::vector<int>{kLines - 1});
  Click(form().ButtonSeQingWangZhiShanChu);
  EXPECT_EQ(ViewRows(list), kLines - 1);
  EXPECT_EQ(ShownPanel(), CountText(kLines - 1));
  EXPECT_EQ(FileBytes()->size(), bytes.size() - std::string("127.0.0.1 h999999.test\r\n").size());
}

}  // namespace
}  // namespace lindavar::qttest