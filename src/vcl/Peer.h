// The one narrow seam between our controls and a native toolkit. The controls keep all state;
// a front end creates one peer per control, is told what changed, and reports the user's input
// back by calling the controls' own methods (Click(), the *FromUser setters) inside
// Application().Dispatch(). With no front end attached every control still works: that is how
// the form is tested without a window system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lindavar {

class TControl;
class TForm;

// What changed in a control, so that its peer can bring the native widget up to date.
enum class Change {
  kText,  // Text() or Caption()
  kVisible,
  kBounds,
  kFont,           // font, colour or cursor
  kItemsReset,     // items cleared or replaced: re-read the count (and text) from scratch
  kItemsAppended,  // items [first, first + count) appended at the end
  kItemsDeleted,   // items [first, first + count) removed; the ones behind moved up
  kSelection,      // selection or caret index set by the program
  kActivePage,     // the page control's active page
  kPanels,         // a status bar panel's text
};

struct ChangeInfo {
  Change what;
  std::size_t first = 0;
  std::size_t count = 0;
  bool operator==(const ChangeInfo&) const = default;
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
  // The application's title changed (UTF-8); a front end that shows it brings it up to date.
  virtual void TitleChanged(const std::string& title) { (void)title; }
};

}  // namespace lindavar
