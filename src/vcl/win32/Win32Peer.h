// The native side of one control: its window, the notifications its parent receives about it,
// and the state it pushes into the window when the control changes.
#pragma once

#include <windows.h>

#include <memory>

#include "vcl/Controls.h"
#include "vcl/Geometry.h"
#include "vcl/Peer.h"

namespace lindavar::win32 {

class FormPeer;

class Win32Peer : public ControlPeer {
 public:
  Win32Peer(TControl& control, FormPeer& form) : control_(control), form_(form) {}
  ~Win32Peer() override;
  Win32Peer(const Win32Peer&) = delete;
  Win32Peer& operator=(const Win32Peer&) = delete;

  void* NativeHandle() const override { return hwnd_; }
  HWND hwnd() const { return hwnd_; }
  TControl& control() const { return control_; }
  FormPeer& form() const { return form_; }

  // Remembers the control's place (client coordinates of `parent`) and makes its window,
  // unless the control is hidden: a hidden control gets a window only once it is shown.
  void Place(HWND parent, const Rect& place);
  HWND native_parent() const { return parent_; }
  const Rect& place() const { return place_; }

  void Changed(const ChangeInfo& change) override;

  // What the native parent hears about this control; the form routes it here.
  virtual void OnCommand(UINT code) { (void)code; }
  virtual LRESULT OnNotify(const NMHDR& header) {
    (void)header;
    return 0;
  }
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& item) {
    (void)item;
    return false;
  }
  // The brush and colours for the control's background and text; nullptr: the system's.
  virtual HBRUSH OnCtlColor(HDC dc);
  // The cursor over the control; nullptr: the window class's own.
  HCURSOR Cursor() const;
  // Drawn on the native parent's surface beneath the children (frames, rules).
  virtual void PaintOnParent(HDC dc) { (void)dc; }
  // Drawn on the control's own window beneath its children (a group box's frame).
  virtual void PaintOwn(HDC dc) { (void)dc; }

  // For controls that hold others: the window their children live in, the offset of this
  // control's client area in it, and the size the children align in.
  virtual HWND ChildParent() const { return nullptr; }
  virtual Point ChildOrigin() const { return {}; }
  virtual Rect ChildClient() const { return {0, 0, place_.width, place_.height}; }
  // The place of a child, given its aligned rectangle in this control's client area, in the
  // coordinates of ChildParent().
  virtual Rect PlaceChild(const TControl& child, const Rect& aligned) const;
  // Called once every child has its peer.
  virtual void ChildrenPlaced() {}
  // A child's caption changed where this control shows it (a page's tab).
  virtual void ChildCaptionChanged(TControl& child) { (void)child; }

  // The peer whose window this is, or nullptr.
  static Win32Peer* FromWindow(HWND hwnd);

 protected:
  // Makes the window (not yet visible) at the place; nullptr for a control drawn by its parent.
  virtual HWND MakeWindow(HWND parent, const Rect& place) = 0;
  // Brings the new window up to the control's state (text, items, selection).
  virtual void ApplyState() {}
  // Pushes one change; the base handles visibility, place, font and caption.
  virtual void Update(const ChangeInfo& change);
  // Whether the control's own font goes to its window (the status bar keeps the system's).
  virtual bool TakesFont() const { return true; }
  // Whether the window is shown as soon as it is made (pages: only the active one).
  virtual bool ShowsWhenMade() const { return control_.Visible(); }

  void ApplyFont();
  void Repaint() const;
  // A control that sizes itself (a label) sets its own width and height before its window is
  // made.
  void set_size(int width, int height) {
    place_.width = width;
    place_.height = height;
  }
  // The window was destroyed with its parent.
  void ForgetWindow() { hwnd_ = nullptr; }
  friend class FormPeer;
  HWND CreateChild(const wchar_t* window_class, const wchar_t* text, DWORD style, DWORD ex_style,
                   HWND parent, const Rect& place);
  int control_id() const { return control_id_; }

 private:
  void MakeNow();

  TControl& control_;
  FormPeer& form_;
  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  Rect place_;
  int control_id_ = 0;
};

// One peer for each kind of control.
std::unique_ptr<Win32Peer> MakePeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeButtonPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeLabelPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeBevelPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeEditPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeListBoxPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeStatusBarPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakePageControlPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeTabSheetPeer(TControl& control, FormPeer& form);
std::unique_ptr<Win32Peer> MakeGroupBoxPeer(TControl& control, FormPeer& form);

}  // namespace lindavar::win32
