// The program's entry point on the Linux desktop: the application's title, the Qt front end,
// the main form with the machine's real files and shell, and the Qt loop until the window is
// closed.
#include <QApplication>

#include <clocale>
#include <memory>

#include "app/QtNoDisplay.h"
#include "app/Unit1.h"
#include "platform/DesktopHosts.h"
#include "platform/Platform.h"
#include "platform/Prefetch.h"
#include "vcl/Forms.h"
#include "vcl/qt/QtProgramIcon.h"
#include "vcl/qt/QtWidgetSet.h"

namespace {

// The file system every read and save of the hosts file goes through (the real files, saved
// through the writer and polkit where the user may not write them, the resolver caches told
// after each save): the one place to give the program another route to the file.
std::unique_ptr<lindavar::platform::FileSystem> MakeHostsFileSystem() {
  return lindavar::platform::MakeDesktopHostsFileSystem();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lindavar;
  const std::unique_ptr<platform::FileSystem> disk = MakeHostsFileSystem();
  const std::unique_ptr<platform::Shell> shell = platform::MakeShell();
  // The hosts file is read on a thread of its own from the first moment on, while the toolkit
  // starts and the widgets are built; the Load of FormCreate takes those bytes, and any other
  // read reads the disk.
  platform::PrefetchingFileSystem files(
      *disk, HostsPathIn(shell->SpecialFolderPath(platform::kCsidlSystem), *shell));

  NoDisplayExit no_display(argc > 0 ? argv[0] : "lindavar");
  QApplication application(argc, argv);
  no_display.End();
  // Entries are bytes in the locale's code page (platform::AnsiCodePage follows the locale):
  // QApplication has set it from the environment; set here again, before anything reads the code
  // page, so that the program does not depend on Qt's doing so.
  std::setlocale(LC_ALL, "");
  qt::SetProgramIcon();

  InitApplication();
  qt::QtWidgetSet widget_set;
  Application().SetWidgetSet(&widget_set);

  std::unique_ptr<TForm1> form = CreateForm1(FormServices{files, *shell, platform::AnsiCodePage()});
  files.Discard();
  const int exit_code = Application().Run(*form);

  form.reset();
  Application().SetWidgetSet(nullptr);
  return exit_code;
}
