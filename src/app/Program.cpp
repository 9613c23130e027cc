// The program's composition, the same on every front end.
#include "app/Program.h"

#include <vector>

#include "app/Unit1.h"
#include "vcl/Forms.h"

namespace lindavar {

void ModalWaiter::Wait(std::span<const platform::WaitFor> descriptors, int timeout_ms) {
  if (std::this_thread::get_id() == user_interface_) {
    std::vector<WaitSource> sources;
    sources.reserve(descriptors.size());
    for (const platform::WaitFor& on : descriptors) {
      sources.push_back({on.descriptor, on.for_writing});
    }
    if (Application().ModalWait(sources, timeout_ms)) return;
  }
  platform::BlockingWaiter().Wait(descriptors, timeout_ms);
}

Program::Program()
    : shell_(platform::MakeShell()),
      files_(platform::MakeDesktopHostsFileSystem(
          waiter_, HostsPathIn(shell_->SpecialFolderPath(platform::kCsidlSystem), *shell_))) {}

int Program::Run(WidgetSet& widget_set) {
  InitApplication();
  Application().SetWidgetSet(&widget_set);
  std::unique_ptr<TForm1> form = CreateForm1(FormServices{
      *files_, *shell_, platform::AnsiCodePage(), platform::DesktopHostsKeepLineEnd()});
  // Any later read (a reload) reads the disk, never bytes that may no longer be the file's.
  files_->Discard();
  const int exit_code = Application().Run(*form);

  form.reset();
  Application().SetWidgetSet(nullptr);
  return exit_code;
}

}  // namespace lindavar
