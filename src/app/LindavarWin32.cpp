// The program's entry point on Windows: the application's title, the Win32 front end, the main
// form with the machine's real files and shell, and the message loop until the window is closed.
#include <windows.h>

#include "app/Unit1.h"
#include "platform/DesktopHosts.h"
#include "platform/Platform.h"
#include "platform/Prefetch.h"
#include "vcl/Forms.h"
#include "vcl/Idle.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace {

class PreparingForSaves final : public lindavar::IdleWork {
 public:
  explicit PreparingForSaves(lindavar::platform::FileSystem& files) : files_(files) {}
  bool DoIdleSlice() override {
    files_.PrepareForSaves();
    return false;
  }

 private:
  lindavar::platform::FileSystem& files_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance, (void)previous, (void)command_line, (void)show;
  using namespace lindavar;

  InitApplication();
  win32::Win32WidgetSet widget_set;
  Application().SetWidgetSet(&widget_set);

  // The real files; after each save the DNS client is told that the hosts file changed.
  const std::unique_ptr<platform::FileSystem> disk = platform::MakeDesktopHostsFileSystem();
  const std::unique_ptr<platform::Shell> shell = platform::MakeShell();
  // The hosts file is read on a thread of its own while the windows are built; the Load of
  // FormCreate takes those bytes, and any other read reads the disk.
  platform::PrefetchingFileSystem files(
      *disk, HostsPathIn(shell->SpecialFolderPath(platform::kCsidlSystem), *shell));
  std::unique_ptr<TForm1> form = CreateForm1(FormServices{files, *shell, platform::AnsiCodePage()});
  files.Discard();
  // What the first save needs is had at the first idle moment after the window shows its
  // entries, not at that save.
  PreparingForSaves preparing(files);
  Idle().Add(&preparing);
  const int exit_code = Application().Run(*form);
  Idle().Remove(&preparing);

  form.reset();
  Application().SetWidgetSet(nullptr);
  return exit_code;
}
