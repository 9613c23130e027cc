// The main window and the panels that hold controls: creation of the whole tree of windows,
// scaling, placement, fonts, focus, and the routing of every control's notifications.
#include "vcl/win32/FormPeer.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "platform/win32/Wide.h"
#include "vcl/win32/Win32Text.h"
#include "vcl/win32/WindowProcGuard.h"

namespace lindavar::win32 {

namespace {

// Fonts are shared by the controls that have the same face, height, style and character set;
// the colour is drawn separately.
bool SameShape(const TFont& a, const TFont& b) {
  return a.name == b.name && a.pixel_height == b.pixel_height && a.charset == b.charset &&
         a.bold == b.bold && a.italic == b.italic && a.underline == b.underline;
}

// The character set GDI is asked for, widened to the Chinese one where the code page needs it.
BYTE CharsetOf(const TFont& font) {
  return CharsetForChineseText(font.charset == TFontCharset::kAnsi ? ANSI_CHARSET
                                                                   : DEFAULT_CHARSET);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  LRESULT result = 0;
  bool handled = false;
  const bool finished = GuardWindowProc([&] {
    if (const std::optional<LRESULT> routed = form->RouteFromChild(message, wparam, lparam)) {
      result = *routed;
      handled = true;
      return;
    }
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        form->PaintChildFrames(hwnd, dc);
        EndPaint(hwnd, &paint);
        handled = true;
        break;
      }
      case WM_PRINTCLIENT:
        form->PaintChildFrames(hwnd, reinterpret_cast<HDC>(wparam));
        handled = true;
        break;
      case WM_CLOSE:
        // A multi-line edit asks its parent to close on Esc, as in a dialog; a panel is no
        // dialog, and the main window closes only by its own frame.
        handled = true;
        break;
      default:
        break;
    }
  });
  if (finished && handled) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int SysColorIndex(TColor color) {
  switch (SystemColorOf(color)) {
    case TSystemColor::kWindowText:
      return COLOR_WINDOWTEXT;
    case TSystemColor::kBtnFace:
      return COLOR_BTNFACE;
    case TSystemColor::kBtnText:
      return COLOR_BTNTEXT;
    case TSystemColor::kWindow:
      return COLOR_WINDOW;
  }
  return COLOR_BTNFACE;
}

COLORREF ToColorRef(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(SysColorIndex(color));
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

void RegisterWindowClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  HINSTANCE instance = GetModuleHandleW(nullptr);

  WNDCLASSEXW form{};
  form.cbSize = sizeof(form);
  form.style = CS_DBLCLKS;
  form.lpfnWndProc = &FormPeer::WindowProc;
  form.hInstance = instance;
  form.hIcon = LoadIconW(instance, L"MAINICON");
  if (form.hIcon == nullptr) form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);

  WNDCLASSEXW panel{};
  panel.cbSize = sizeof(panel);
  panel.style = CS_DBLCLKS;
  panel.lpfnWndProc = &PanelProc;
  panel.hInstance = instance;
  panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  panel.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  panel.lpszClassName = kPanelClass;
  RegisterClassExW(&panel);
}

FormPeer::FormPeer(TForm& form, ImeSwitcher& ime)
    : Win32Peer(form, *this), form_(form), ime_(ime) {}

FormPeer::~FormPeer() {
  if (HWND window = hwnd(); window != nullptr && IsWindow(window)) {
    // The controls and their peers are gone by now: the window closes without us.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
  for (auto& [font, handle] : fonts_) DeleteObject(handle);
}

HFONT FormPeer::FontFor(const TFont& font) {
  for (const auto& [known, handle] : fonts_) {
    if (SameShape(known, font)) return handle;
  }
  LOGFONTW logical{};
  logical.lfHeight = -FontHeightAtDpi(font.pixel_height, dpi_);  // negative: character height
  logical.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  logical.lfItalic = font.italic ? TRUE : FALSE;
  logical.lfUnderline = font.underline ? TRUE : FALSE;
  logical.lfCharSet = CharsetOf(font);
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logical.lfQuality = DEFAULT_QUALITY;
  logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = platform::WideFromUtf8(font.name);
  wcsncpy(logical.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT handle = CreateFontIndirectW(&logical);
  fonts_.emplace_back(font, handle);
  return handle;
}

DWORD FormPeer::FrameStyle() const {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  const TBorderIcons icons = form_.BorderIcons();
  if (icons.system_menu) {
    style |= WS_SYSMENU;
    if (icons.minimize) style |= WS_MINIMIZEBOX;
    if (icons.maximize) style |= WS_MAXIMIZEBOX;
  }
  if (form_.BorderStyle() == TFormBorderStyle::bsSizeable) style |= WS_THICKFRAME;
  return style;
}

DWORD FormPeer::FrameExStyle() const {
  return form_.BorderStyle() == TFormBorderStyle::bsDialog ? WS_EX_DLGMODALFRAME : 0;
}

SIZE FormPeer::OuterSize() const {
  RECT frame{0, 0, scaling_(form_.ClientWidth()), scaling_(form_.ClientHeight())};
  AdjustWindowRectEx(&frame, FrameStyle(), FALSE, FrameExStyle());
  return {frame.right - frame.left, frame.bottom - frame.top};
}

Rect FormPeer::ChildClient() const {
  return {0, 0, scaling_(form_.ClientWidth()), scaling_(form_.ClientHeight())};
}

void FormPeer::Build() {
  RegisterWindowClasses();
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  // The design holds for a font 12 pixels high; the font the screen really gives decides the
  // scale of everything else.
  HGDIOBJ previous = SelectObject(screen, FontFor(form_.Font()));
  SIZE zero{};
  GetTextExtentPoint32W(screen, L"0", 1, &zero);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  scaling_ = Scaling(zero.cy);

  const SIZE outer = OuterSize();
  Place(nullptr, Rect{0, 0, outer.cx, outer.cy});
  if (hwnd() == nullptr) return;
  BuildChildren(form_, *this);
}

HWND FormPeer::MakeWindow(HWND parent, const Rect& place) {
  (void)parent;
  return CreateWindowExW(FrameExStyle(), kFormClass,
                         platform::WideFromUtf8(form_.Caption()).c_str(), FrameStyle(), place.left,
                         place.top, place.width, place.height, owner_, nullptr,
                         GetModuleHandleW(nullptr), this);
}

void FormPeer::BuildChildren(TWinControl& container, Win32Peer& container_peer) {
  const std::vector<TControl*>& children = container.Controls();
  // Every child gets its peer first: a label that sizes itself measures its caption through it,
  // and the alignment below takes the sizes that result.
  std::vector<Win32Peer*> made;
  made.reserve(children.size());
  for (TControl* child : children) {
    std::unique_ptr<Win32Peer> peer = MakePeer(*child, *this);
    Win32Peer* raw = peer.get();
    child->SetPeer(std::move(peer));
    peers_.push_back(raw);
    made.push_back(raw);
  }

  std::vector<AlignedChild> specs;
  specs.reserve(children.size());
  for (TControl* child : children) {
    specs.push_back({child->Align(),
                     scaling_(Rect{child->Left(), child->Top(), child->Width(), child->Height()})});
  }
  const Rect client = container_peer.ChildClient();
  const std::vector<Rect> aligned = AlignChildren(client.width, client.height, specs);

  for (std::size_t i = 0; i < children.size(); ++i) {
    TControl& child = *children[i];
    made[i]->Place(container_peer.ChildParent(), container_peer.PlaceChild(child, aligned[i]));
    if (auto* holder = dynamic_cast<TWinControl*>(&child)) BuildChildren(*holder, *made[i]);
  }
  ArrangeTabOrder(made);
  container_peer.ChildrenPlaced();
}

void FormPeer::ArrangeTabOrder(const std::vector<Win32Peer*>& peers) {
  // The dialog manager tabs through windows in their z-order; controls that take no focus go
  // behind the ones that do.
  std::vector<Win32Peer*> windows;
  for (Win32Peer* peer : peers) {
    if (peer->hwnd() != nullptr) windows.push_back(peer);
  }
  auto key = [](const Win32Peer* peer) {
    const int order = peer->control().TabOrder();
    return order < 0 ? INT_MAX : order;
  };
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const Win32Peer* a, const Win32Peer* b) { return key(a) < key(b); });
  for (std::size_t i = 1; i < windows.size(); ++i) {
    SetWindowPos(windows[i]->hwnd(), windows[i - 1]->hwnd(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void FormPeer::Show() {
  HWND window = hwnd();
  if (window == nullptr) return;
  const SIZE outer = OuterSize();
  Point origin{form_.Left(), form_.Top()};
  switch (form_.Position()) {
    case TFormPosition::poDesktopCenter:
      origin = DesktopCentre(
          Rect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
               GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
          outer.cx, outer.cy);
      break;
    case TFormPosition::poScreenCenter:
      origin =
          DesktopCentre(Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                        outer.cx, outer.cy);
      break;
    case TFormPosition::poDesigned:
      break;
  }
  SetWindowPos(window, nullptr, origin.x, origin.y, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetForegroundWindow(window);
  // The first control in tab order takes the focus, as when the form is first activated.
  if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE); first != nullptr) {
    SetFocus(first);
  }
}

void FormPeer::Update(const ChangeInfo& change) {
  if (change.what == Change::kBounds && hwnd() != nullptr) {
    const SIZE outer = OuterSize();
    SetWindowPos(hwnd(), nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (change.what == Change::kVisible) return;  // shown by Show(), closed by its frame
  Win32Peer::Update(change);
}

void FormPeer::MoveFocus(bool previous) {
  HWND next = GetNextDlgTabItem(hwnd(), GetFocus(), previous ? TRUE : FALSE);
  if (next == nullptr) return;
  SetFocus(next);
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageW(next, EM_SETSEL, 0, -1);
  }
}

void FormPeer::PaintChildFrames(HWND container, HDC dc) {
  if (Win32Peer* own = FromWindow(container); own != nullptr && own != this) own->PaintOwn(dc);
  for (Win32Peer* peer : peers_) {
    if (peer->native_parent() == container && peer->control().Visible()) {
      peer->PaintOnParent(dc);
    }
  }
}

std::optional<LRESULT> FormPeer::RouteFromChild(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      return CommandFromChild(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
    case WM_NOTIFY:
      return NotifyFromChild(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_DRAWITEM:
      return DrawChild(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return ColourChild(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam));
    case WM_SETCURSOR:
      if (LOWORD(lparam) != HTCLIENT) return std::nullopt;
      return SetCursorOverChild(reinterpret_cast<HWND>(wparam));
    case WM_NEXTDLGCTL:
      // A multi-line edit passes Tab on like this, as it would in a dialog.
      if (LOWORD(lparam) != 0) {
        SetFocus(reinterpret_cast<HWND>(wparam));
      } else {
        MoveFocus(wparam != 0);
      }
      return 0;
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> FormPeer::CommandFromChild(UINT id, UINT code, HWND child) {
  if (id == IDOK) {
    // Enter, as the dialog manager reports it. No button is the default one; Enter presses the
    // button that has the focus, as its own key would.
    Win32Peer* focused = FromWindow(GetFocus());
    if (focused != nullptr && focused->control().Kind() == ControlKind::kButton) {
      focused->OnCommand(BN_CLICKED);
    }
    return 0;
  }
  if (id == IDCANCEL) return 0;  // Esc: no button is the cancel one
  Win32Peer* peer = FromWindow(child);
  if (peer == nullptr || peer->control_id() != static_cast<int>(id)) return std::nullopt;
  peer->OnCommand(code);
  return 0;
}

std::optional<LRESULT> FormPeer::NotifyFromChild(const NMHDR& header) {
  Win32Peer* peer = FromWindow(header.hwndFrom);
  if (peer == nullptr) return std::nullopt;
  return peer->OnNotify(header);
}

std::optional<LRESULT> FormPeer::DrawChild(const DRAWITEMSTRUCT& item) {
  Win32Peer* peer = FromWindow(item.hwndItem);
  if (peer == nullptr || !peer->OnDrawItem(item)) return std::nullopt;
  return TRUE;
}

std::optional<LRESULT> FormPeer::ColourChild(HWND child, HDC dc) {
  Win32Peer* peer = FromWindow(child);
  HBRUSH brush = peer != nullptr ? peer->OnCtlColor(dc) : nullptr;
  if (brush == nullptr) return std::nullopt;
  return reinterpret_cast<LRESULT>(brush);
}

std::optional<LRESULT> FormPeer::SetCursorOverChild(HWND child) {
  Win32Peer* peer = FromWindow(child);
  HCURSOR cursor = peer != nullptr ? peer->Cursor() : nullptr;
  if (cursor == nullptr) return std::nullopt;
  SetCursor(cursor);
  return TRUE;
}

LRESULT CALLBACK FormPeer::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  LRESULT result = 0;
  const bool finished = GuardWindowProc([&] {
    const std::optional<LRESULT> routed = self->RouteFromChild(message, wparam, lparam);
    result = routed ? *routed : self->Handle(hwnd, message, wparam, lparam);
  });
  return finished ? result : DefWindowProcW(hwnd, message, wparam, lparam);
}

namespace {

// Asked while a handler runs (under a box, or while its save waits), the window closes once the
// handler has ended, never in the middle of a save.
void Close(HWND window) {
  if (Application().Busy()) {
    Application().AfterHandling(window, [window] { PostMessageW(window, WM_CLOSE, 0, 0); });
    return;
  }
  DestroyWindow(window);
}

}  // namespace

LRESULT FormPeer::Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      // A plain window gives the focus to itself when it is activated again; the control that
      // had it gets it back instead, after a message box as after switching windows.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) last_focus_ = focus;
      } else if (last_focus_ != nullptr && IsWindow(last_focus_) && IsChild(window, last_focus_)) {
        SetFocus(last_focus_);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (last_focus_ != nullptr && IsWindow(last_focus_) && IsChild(window, last_focus_)) {
        SetFocus(last_focus_);
        return 0;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      PaintChildFrames(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SYSCOMMAND: {
      // A frame without the maximise button or a sizing border is neither maximised nor
      // resized, whichever way the command comes (a key, the shell, another program).
      const WPARAM command = wparam & 0xFFF0;
      if (command == SC_MAXIMIZE && !form_.BorderIcons().maximize) return 0;
      if (command == SC_SIZE && form_.BorderStyle() != TFormBorderStyle::bsSizeable) return 0;
      // The owner stands for the program on the taskbar: minimising the form minimises the
      // program, and the taskbar button brings it back.
      if (command == SC_MINIMIZE && owner_ != nullptr) {
        SendMessageW(owner_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      Close(window);
      return 0;
    case WM_DESTROY:
      if (ends_loop_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      for (Win32Peer* peer : peers_) peer->ForgetWindow();
      ForgetWindow();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace lindavar::win32
