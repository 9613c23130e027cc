// The Linux program started with no display: one line on standard error and exit code 1, not
// Qt's abort. Each case starts Qt in a child process of its own (a death test) with the
// environment a user would have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

#include "vcl/qt/QtNoDisplay.h"

namespace lindavar::qt {
namespace {

// Makes the QApplication as the program's main does, under `display` (nullptr: unset) and no
// Wayland display, on the platform Qt picks by default for a desktop session.
[[noreturn]] void StartProgram(const char* display) {
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
  if (display != nullptr) {
    ::setenv("DISPLAY", display, 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  static char name[] = "/usr/bin/lindavar";
  static char* argv[] = {name, nullptr};
  static int argc = 1;
  NoDisplayExit no_display(argv[0]);
  QApplication application(argc, argv);
  no_display.End();
  std::exit(0);
}

TEST(NoDisplayExitDeathTest, WithoutADisplayTheProgramSaysSoInOneLineAndExitsWith1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string line = std::string("lindavar: ") + kNoDisplayText + "\n";
  struct Case {
    const char* what;
    const char* display;
  };
  const Case cases[] = {
      {"DISPLAY unset", nullptr},
      {"DISPLAY empty", ""},
      {"DISPLAY names no server", ":93517"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(StartProgram(c.display), ::testing::ExitedWithCode(1), ::testing::StrEq(line));
  }
}

// What Qt says while the guard holds its messages reaches the handler before it, once, at End.
std::vector<std::string> passed_on;
void Record(QtMsgType, const QMessageLogContext& context, const QString& text) {
  passed_on.push_back(std::string(context.category != nullptr ? context.category : "") + ": " +
                      text.toStdString());
}

TEST(NoDisplayExitTest, WhereADisplayOpensQtsMessagesArePassedOnAtTheEnd) {
  const QtMessageHandler before = qInstallMessageHandler(Record);
  {
    NoDisplayExit no_display("lindavar");
    qWarning("said while held");
    EXPECT_TRUE(passed_on.empty());
    no_display.End();
    EXPECT_EQ(passed_on, std::vector<std::string>{"default: said while held"});
    qWarning("said after");
  }
  EXPECT_EQ(passed_on,
            (std::vector<std::string>{"default: said while held", "default: said after"}));
  qInstallMessageHandler(before);
}

}  // namespace
}  // namespace lindavar::qt
