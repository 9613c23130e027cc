// What every peer does alike: making its window when the control is visible, finding the peer
// of a window, and pushing place, visibility, font and caption.
#include "vcl/win32/Win32Peer.h"

#include "platform/win32/Wide.h"
#include "vcl/win32/FormPeer.h"

namespace lindavar::win32 {

namespace {

// The window property that leads from a window to its peer.
constexpr wchar_t kPeerProperty[] = L"Lindavar.Peer";

}  // namespace

Win32Peer::~Win32Peer() {
  // The windows themselves go with the main window; a peer that goes first only unhooks its
  // window, so that no late notification reaches a peer that no longer exists.
  if (hwnd_ != nullptr && IsWindow(hwnd_)) RemovePropW(hwnd_, kPeerProperty);
}

Win32Peer* Win32Peer::FromWindow(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  return static_cast<Win32Peer*>(GetPropW(hwnd, kPeerProperty));
}

void Win32Peer::Place(HWND parent, const Rect& place) {
  parent_ = parent;
  place_ = place;
  if (control_.Visible() || control_.Kind() == ControlKind::kForm) MakeNow();
}

void Win32Peer::MakeNow() {
  if (hwnd_ != nullptr) return;
  if (parent_ == nullptr && control_.Kind() != ControlKind::kForm) return;
  if (control_id_ == 0) control_id_ = form_.NextControlId();
  hwnd_ = MakeWindow(parent_, place_);
  if (hwnd_ == nullptr) return;
  SetPropW(hwnd_, kPeerProperty, this);
  if (TakesFont()) ApplyFont();
  ApplyState();
  if (ShowsWhenMade()) ShowWindow(hwnd_, SW_SHOWNA);
}

HWND Win32Peer::CreateChild(const wchar_t* window_class, const wchar_t* text, DWORD style,
                            DWORD ex_style, HWND parent, const Rect& place) {
  return CreateWindowExW(ex_style, window_class, text, style | WS_CHILD, place.left, place.top,
                         place.width, place.height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id_)),
                         GetModuleHandleW(nullptr), nullptr);
}

void Win32Peer::Changed(const ChangeInfo& change) {
  if (change.what == Change::kVisible && control_.Visible() && hwnd_ == nullptr) {
    MakeNow();
    return;
  }
  Update(change);
}

void Win32Peer::Update(const ChangeInfo& change) {
  if (hwnd_ == nullptr) {
    if (change.what == Change::kFont || change.what == Change::kBounds) Repaint();
    return;
  }
  switch (change.what) {
    case Change::kVisible:
      ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case Change::kText:
      SetWindowTextW(hwnd_, platform::WideFromUtf8(control_.Caption()).c_str());
      break;
    case Change::kFont:
      if (TakesFont()) ApplyFont();
      Repaint();
      break;
    case Change::kBounds: {
      // The program moves nothing after start; the design's place, scaled, in the same parent.
      const Scaling& scale = form_.scaling();
      place_.left = scale(control_.Left());
      place_.top = scale(control_.Top());
      MoveWindow(hwnd_, place_.left, place_.top, place_.width, place_.height, TRUE);
      break;
    }
    default:
      break;
  }
}

void Win32Peer::ApplyFont() {
  if (hwnd_ == nullptr) return;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.FontFor(control_.Font())), TRUE);
}

void Win32Peer::Repaint() const {
  if (hwnd_ != nullptr) {
    InvalidateRect(hwnd_, nullptr, TRUE);
  } else if (parent_ != nullptr) {
    const RECT area{place_.left, place_.top, place_.left + place_.width,
                    place_.top + place_.height};
    InvalidateRect(parent_, &area, TRUE);
  }
}

HBRUSH Win32Peer::OnCtlColor(HDC dc) {
  (void)dc;
  return nullptr;
}

HCURSOR Win32Peer::Cursor() const {
  switch (control_.Cursor()) {
    case TCursor::crHandPoint:
      return LoadCursorW(nullptr, IDC_HAND);
    case TCursor::crHelp:
      return LoadCursorW(nullptr, IDC_HELP);
    case TCursor::crDefault:
      break;
  }
  return nullptr;
}

Rect Win32Peer::PlaceChild(const TControl& child, const Rect& aligned) const {
  (void)child;
  const Point origin = ChildOrigin();
  return {aligned.left + origin.x, aligned.top + origin.y, aligned.width, aligned.height};
}

std::unique_ptr<Win32Peer> MakePeer(TControl& control, FormPeer& form) {
  switch (control.Kind()) {
    case ControlKind::kButton:
      return MakeButtonPeer(control, form);
    case ControlKind::kLabel:
      return MakeLabelPeer(control, form);
    case ControlKind::kBevel:
      return MakeBevelPeer(control, form);
    case ControlKind::kEdit:
    case ControlKind::kMemo:
      return MakeEditPeer(control, form);
    case ControlKind::kListBox:
      return MakeListBoxPeer(control, form);
    case ControlKind::kStatusBar:
      return MakeStatusBarPeer(control, form);
    case ControlKind::kPageControl:
      return MakePageControlPeer(control, form);
    case ControlKind::kTabSheet:
      return MakeTabSheetPeer(control, form);
    case ControlKind::kGroupBox:
    case ControlKind::kForm:  // a form inside a form holds controls like a panel
      return MakeGroupBoxPeer(control, form);
  }
  return MakeGroupBoxPeer(control, form);
}

}  // namespace lindavar::win32
