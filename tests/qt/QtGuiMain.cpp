// The GUI tests' main: one QApplication on the X display for every test, set up as the
// program's own main sets it up.
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "vcl/qt/QtProgramIcon.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::puts("qt_gui_tests: no X display (run under xvfb-run): skipped");
    return 77;
  }
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "");
  lindavar::qt::SetProgramIcon();  // as the program's main does
  return RUN_ALL_TESTS();
}
