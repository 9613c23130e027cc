// The program's entry point on the Linux desktop: the program first (its hosts file read ahead
// while Qt starts), then Qt and its front end, then the program run on them.
#include <QApplication>

#include <clocale>

#include "app/Program.h"
#include "vcl/qt/QtNoDisplay.h"
#include "vcl/qt/QtProgramIcon.h"
#include "vcl/qt/QtWidgetSet.h"

int main(int argc, char** argv) {
  lindavar::Program program;

  lindavar::qt::NoDisplayExit no_display(argc > 0 ? argv[0] : "lindavar");
  QApplication application(argc, argv);
  no_display.End();
  // Entries are bytes in the locale's code page (platform::AnsiCodePage follows the locale):
  // QApplication has set it from the environment; set here again, before anything reads the code
  // page, so that the program does not depend on Qt's doing so.
  std::setlocale(LC_ALL, "");
  lindavar::qt::SetProgramIcon();
  lindavar::qt::QtWidgetSet widget_set;

  return program.Run(widget_set);
}
