// The program's composition, the same on every front end.
#include "app/Program.h"

#include "app/Unit1.h"
#include "platform/DesktopHosts.h"
#include "vcl/Forms.h"

namespace lindavar {

Program::Program()
    : disk_(platform::MakeDesktopHostsFileSystem()),
      shell_(platform::MakeShell()),
      files_(*disk_, HostsPathIn(shell_->SpecialFolderPath(platform::kCsidlSystem), *shell_)) {}

int Program::Run(WidgetSet& widget_set) {
  InitApplication();
  Application().SetWidgetSet(&widget_set);
  std::unique_ptr<TForm1> form = CreateForm1(
      FormServices{files_, *shell_, platform::AnsiCodePage(), platform::DesktopHostsKeepLineEnd()});
  // Any later read (a reload) reads the disk, never bytes that may no longer be the file's.
  files_.Discard();
  const int exit_code = Application().Run(*form);

  form.reset();
  Application().SetWidgetSet(nullptr);
  return exit_code;
}

}  // namespace lindavar
