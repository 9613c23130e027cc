// The Win32 front end of our class library: attaches native windows to a form, shows the
// program's boxes, watches files, and runs the message loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/Peer.h"

namespace lindavar::win32 {

class ApplicationWindow;
class FolderWatch;
class ImeSwitcher;

class Win32WidgetSet : public WidgetSet {
 public:
  Win32WidgetSet();
  ~Win32WidgetSet() override;

  void AttachForm(TForm& form) override;
  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  int Run(TForm& main_form) override;
  // A message loop that dispatches everything but the user's input to the windows (dropped),
  // until the time has passed; the Windows file layer waits on no descriptors. Alt+F4 and the
  // close button still reach the form, whose close waits for the program (FormPeer).
  bool ModalWait(std::span<const WaitSource> sources, int timeout_ms) override;
  void TitleChanged(const std::string& title) override;
  std::unique_ptr<FileWatchPeer> WatchFile(const std::string& path,
                                           const std::function<void()>& changed) override;

  // Shows an attached form as Run does, without running a loop (for tests that drive the
  // window themselves).
  void Show(TForm& form);
  // Waits at most `milliseconds` for input or a change of a watched folder, and reports a
  // watch's change; Run's loop waits so whenever no message is left (for tests that drive the
  // window themselves, as their loop waits).
  void WaitForInputOrChange(unsigned long milliseconds);

 private:
  void* OwnerWindow() const;

  std::unique_ptr<ImeSwitcher> ime_;
  // Made with the main form, which it owns; the program's button on the taskbar.
  std::unique_ptr<ApplicationWindow> application_;
  TForm* main_form_ = nullptr;
  std::vector<FolderWatch*> watches_;  // each listed by itself while it lives
};

}  // namespace lindavar::win32
