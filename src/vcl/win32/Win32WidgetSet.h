// The Win32 front end of our class library: attaches native windows to a form, shows the
// program's boxes, and runs the message loop.
#pragma once

#include <memory>
#include <string>

#include "vcl/Forms.h"
#include "vcl/Peer.h"

namespace lindavar::win32 {

class ApplicationWindow;
class ImeSwitcher;

class Win32WidgetSet : public WidgetSet {
 public:
  Win32WidgetSet();
  ~Win32WidgetSet() override;

  void AttachForm(TForm& form) override;
  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  int Run(TForm& main_form) override;
  void TitleChanged(const std::string& title) override;

  // Shows an attached form as Run does, without running a loop (for tests that drive the
  // window themselves).
  void Show(TForm& form);

 private:
  void* OwnerWindow() const;

  std::unique_ptr<ImeSwitcher> ime_;
  // Made with the main form, which it owns; the program's button on the taskbar.
  std::unique_ptr<ApplicationWindow> application_;
  TForm* main_form_ = nullptr;
};

}  // namespace lindavar::win32
