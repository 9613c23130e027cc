// The main window: the frame of fixed size, the placement on the desktop, the scaling of the
// design to the screen's font, the fonts of the controls, and the one place where the native
// notifications of every control are turned into calls on our controls.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/Geometry.h"
#include "vcl/win32/Win32Peer.h"

namespace lindavar::win32 {

class ImeSwitcher;

// The window classes of the front end.
inline constexpr wchar_t kFormClass[] = L"LindavarForm";
inline constexpr wchar_t kPanelClass[] = L"LindavarPanel";

class FormPeer : public Win32Peer {
 public:
  FormPeer(TForm& form, ImeSwitcher& ime);
  ~FormPeer() override;

  // Creates the window and, under it, the windows of every control (not yet shown).
  void Build();
  // Shows the window at its place on the desktop and puts the focus on the first control.
  void Show();
  // The window that owns this one (the application's); set before Build.
  void set_owner(HWND owner) { owner_ = owner; }
  // While a message loop runs for this window, closing it ends the loop.
  void set_ends_loop(bool on) { ends_loop_ = on; }

  TForm& vcl_form() const { return form_; }
  const Scaling& scaling() const { return scaling_; }
  ImeSwitcher& ime() const { return ime_; }
  // The font of the design, at this screen's resolution; owned by the form peer.
  HFONT FontFor(const TFont& font);
  int NextControlId() { return next_id_++; }

  // The messages a window that holds controls receives about them (WM_COMMAND, WM_NOTIFY,
  // WM_DRAWITEM, WM_CTLCOLOR*, WM_SETCURSOR, WM_NEXTDLGCTL): the answer when handled.
  std::optional<LRESULT> RouteFromChild(UINT message, WPARAM wparam, LPARAM lparam);
  // Draws what the peers of `container`'s children draw on it.
  void PaintChildFrames(HWND container, HDC dc);

  // The outer size of the window for the scaled client area.
  SIZE OuterSize() const;
  DWORD FrameStyle() const;
  DWORD FrameExStyle() const;

 protected:
  HWND MakeWindow(HWND parent, const Rect& place) override;
  void Update(const ChangeInfo& change) override;
  HWND ChildParent() const override { return hwnd(); }
  Rect ChildClient() const override;

 private:
  friend void RegisterWindowClasses();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void BuildChildren(TWinControl& container, Win32Peer& container_peer);
  void ArrangeTabOrder(const std::vector<Win32Peer*>& peers);
  void MoveFocus(bool previous);
  // One message of RouteFromChild each.
  std::optional<LRESULT> CommandFromChild(UINT id, UINT code, HWND child);
  std::optional<LRESULT> NotifyFromChild(const NMHDR& header);
  std::optional<LRESULT> DrawChild(const DRAWITEMSTRUCT& item);
  std::optional<LRESULT> ColourChild(HWND child, HDC dc);
  std::optional<LRESULT> SetCursorOverChild(HWND child);

  TForm& form_;
  ImeSwitcher& ime_;
  Scaling scaling_;
  int dpi_ = kDesignDpi;
  std::vector<std::pair<TFont, HFONT>> fonts_;
  std::vector<Win32Peer*> peers_;  // every control's peer, in creation order
  HWND owner_ = nullptr;
  HWND last_focus_ = nullptr;
  bool ends_loop_ = false;
  int next_id_ = 100;  // clear of IDOK, IDCANCEL and the other dialog command numbers
};

// Registers the front end's window classes (once per process).
void RegisterWindowClasses();

// A system colour of the class library or a plain one, as GDI takes it.
COLORREF ToColorRef(TColor color);
// GDI's number (COLOR_*) of a system colour of the class library.
int SysColorIndex(TColor color);

}  // namespace lindavar::win32
