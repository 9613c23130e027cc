// A push button: its click is the control's click.
#include <windows.h>

#include <commctrl.h>

#include "platform/win32/Wide.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/FormPeer.h"

namespace lindavar::win32 {

namespace {

class ButtonPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;

  void OnCommand(UINT code) override {
    // A press while a handler's box or wait is open (an assistive technology's default action
    // reaches the button even so) is refused, as a click is: one handler at a time.
    if (code != BN_CLICKED || Application().Busy()) return;
    control().Click();
  }

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override {
    const auto& button = static_cast<const TButton&>(control());
    const DWORD style =
        WS_TABSTOP | WS_CLIPSIBLINGS | (button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    return CreateChild(WC_BUTTONW, platform::WideFromUtf8(control().Caption()).c_str(), style, 0,
                       parent, place);
  }
};

}  // namespace

std::unique_ptr<Win32Peer> MakeButtonPeer(TControl& control, FormPeer& form) {
  return std::make_unique<ButtonPeer>(control, form);
}

}  // namespace lindavar::win32
