// The one narrow seam between our controls and a native toolkit, and the contract every front
// end (src/vcl/win32, src/vcl/qt) keeps. The controls keep all state; a front end creates one
// peer per control, is told what changed, and reports the user's input back by calling the
// controls' own methods. With no front end attached every control still works: that is how the
// form is tested without a window system.
//
// Ownership. The entry point owns the WidgetSet and hands it to Application().SetWidgetSet; it
// takes it back (SetWidgetSet(nullptr)) only once the forms are destroyed. A form owns its
// controls; each control owns its peer (TControl::SetPeer). A peer's native widgets belong to
// the toolkit's window tree under the form's window, which the form's peer destroys last; a
// peer never outlives its control and must not reach a widget that went before it.
//
// The program to the front end. Everything runs on the user-interface thread. A control's
// setter stores the state, then, only when the state really changed and a peer is attached,
// calls the peer's Changed at once; the peer reads what it needs back through the control's
// getters. Which setter sends which Change is listed at the enum below. Setters that the
// front end itself calls for the user's input (the ...FromUser ones) send nothing: the widget
// already shows that state.
//
// What a peer reads, by control (besides Name, Caption, Visible, Font, Color, Cursor, and the
// place the form computes from Left/Top/Width/Height and Align with AlignChildren):
//   TForm        ClientWidth/ClientHeight, BorderStyle, BorderIcons, Position; the tab order of
//                its controls (TabOrder) and the labels naming them (TLabel::FocusControl)
//   TLabel       AutoSize (its bounds then come from the peer's CaptionExtent)
//   TEdit/TMemo  Text, TextIsUtf8, BorderStyle, BevelKind, ImeName; TMemo::WordWrap
//   TButton      Default
//   TListBox     Count, Row(i) (of either style), MultiSelect, ItemHeight, Selected(i),
//                SelCount, ItemIndex
//   TPageControl Pages, ActivePage
//   TStatusBar   Panels, PanelRightEdges, SizeGrip
//   TBevel       Shape
//
// The front end to the program. The user's input reaches the controls only through these
// calls, each from the toolkit's event handling:
//   label, button   TControl::Click()                        runs OnClick
//   edit box, memo  TEdit::SetTextFromUser(bytes)            state only
//   list box        TListBox::SetSelectionFromUser, or the    fires OnClick (the list's
//                   rules of vcl/ListInput.h that call it     selection-change notification)
//   page control    TPageControl::SetActivePageFromUser      state only
// A call that can run the program's handlers runs inside Application().DispatchInput, which
// refuses it while a handler started from input still runs (under its message box, its error
// box or a modal wait of its save): one handler at a time, whether the input came from the mouse,
// the keyboard or an assistive technology. A peer whose widget already shows the refused input
// shows the control's state again. Dispatch shows an error that leaves it in the default error
// box and lets the program go on: nothing unwinds through the toolkit's frames. (The Win32 front
// end runs every window procedure so, through win32::GuardWindowProc.) The program runs a form's
// OnCreate there too. A virtual list's rows are asked of its OnData (through Row) while the toolkit
// paints: on Win32 inside that guard, in Qt outside Dispatch, where the list's peer catches an
// error of OnData's (a bad_alloc) and shows that row empty; no paint ends the program. The loop of
// Run runs the idle work of vcl/Idle.h a slice at a time while no input waits, and sets the queue's
// wake-up where the loop does not look at the queue itself (Qt's). A file watch (vcl/FileWatch.h)
// waits in that same loop for the system's change notification, never on a thread or a timer of its
// own, and calls its TFileWatch::Changed from there.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace lindavar {

class TControl;
class TForm;

// What changed in a control, so that its peer can bring the native widget up to date; each
// with the setters that send it. `first` and `count` name a range of items or panels where
// given, else both are 0.
enum class Change {
  kText,     // TControl::SetCaption; TEdit::SetText (a box's text: read Text(), not Caption())
  kVisible,  // TControl::SetVisible
  kBounds,   // TControl::SetBounds (a self-sizing label's too), TForm::SetClientSize
  kFont,     // TControl::SetFont, SetColor, SetCursor
  // TListBox, when its rows change: through its Items (lbStandard), outside BeginUpdate/EndUpdate
  // (the EndUpdate of an update in which they changed sends one kItemsReset), or as its owner
  // tells it (lbVirtual: RowsAppended, RowsDeleted, RowsReset); SetStyle and Clear reset it.
  kItemsReset,     // rows cleared or replaced: re-read the count (and rows) from scratch
  kItemsAppended,  // rows [first, first + count) appended at the end
  // Rows [first, first + count) removed; the ones behind moved up. A removal by flags
  // (DeleteSelected, RowsDeleted(flags)) sends one per run of removed rows, the last run
  // first, or a single kItemsReset where the runs are many.
  kItemsDeleted,
  // TListBox::SetSelected (first = the row, count = 1) and SetItemIndex (no range: re-read the
  // whole selection and the caret).
  kSelection,
  kActivePage,  // TPageControl::SetActivePage
  kPanels,      // TStatusBar::SetPanelText (first = the panel, count = 1)
};

struct ChangeInfo {
  Change what;
  std::size_t first = 0;
  std::size_t count = 0;
  bool operator==(const ChangeInfo&) const = default;
};

// What a modal wait waits on besides its time: a file descriptor (POSIX front ends) becoming
// readable (or closed), or writable.
struct WaitSource {
  int descriptor = -1;
  bool for_writing = false;
};

// A width and a height in the design's pixels (96 DPI, the form's font 12 pixels high).
struct Extent {
  int width = 0;
  int height = 0;
  bool operator==(const Extent&) const = default;
};

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void Changed(const ChangeInfo& change) = 0;
  // The control's caption as the toolkit draws it in the control's font, in design pixels,
  // rounded up so that the caption fits once scaled back; nullopt where the peer cannot measure.
  // A self-sizing label takes its size from here.
  virtual std::optional<Extent> CaptionExtent() const { return std::nullopt; }
  // The native window (an HWND on Windows), or nullptr.
  virtual void* NativeHandle() const = 0;
};

// A front end's watch of one file: it watches from its making to its destruction.
class FileWatchPeer {
 public:
  virtual ~FileWatchPeer() = default;
};

// One per front end; the application holds at most one.
class WidgetSet {
 public:
  virtual ~WidgetSet() = default;
  // Creates the native widgets of a form and of every control under it, and sets each control's
  // peer. Called once the form's controls and their settings are complete.
  virtual void AttachForm(TForm& form) = 0;
  // The message box: modal, returns when closed. UTF-8 text.
  virtual void ShowMessage(const std::string& text) = 0;
  // The default error box (stop icon, one OK): modal. UTF-8 text, full stop already applied.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // Shows the main form and runs the message loop until it closes; returns the exit code.
  virtual int Run(TForm& main_form) = 0;
  // Runs the event loop as under a message box until one of `sources` is ready or `timeout_ms`
  // has passed (negative: no end); it may return sooner. Meanwhile the windows paint and answer
  // the window system, the user's input to them is dropped (not queued), and a request to close
  // the main form is kept: the front end hands it to TApplication::AfterHandling. False, at once,
  // from a front end without such a loop: the caller then waits itself.
  virtual bool ModalWait(std::span<const WaitSource> /*sources*/, int /*timeout_ms*/) {
    return false;
  }
  // The application's title changed (UTF-8); a front end that shows it brings it up to date.
  virtual void TitleChanged(const std::string& title) { (void)title; }
  // Watches the file at `path` (its name's bytes as the system takes them) through the system's
  // change notification on its folder, so that a replacement by a rename is seen too: `changed`
  // runs on the user-interface thread, from the loop, once for each batch of changes to the
  // folder's entry of that name (written, replaced, created, removed). nullptr: no watch.
  virtual std::unique_ptr<FileWatchPeer> WatchFile(const std::string& /*path*/,
                                                   const std::function<void()>& /*changed*/) {
    return nullptr;
  }
};

}  // namespace lindavar
