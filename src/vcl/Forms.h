// The form and the application object: title, the guard around every event, the default error
// box, and the front end (if any) that shows it all.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Controls.h"

namespace lindavar {

enum class TFormBorderStyle { bsSizeable, bsSingle, bsDialog };
enum class TFormPosition { poDesigned, poDesktopCenter, poScreenCenter };
struct TBorderIcons {
  bool system_menu = true, minimize = true, maximize = true;
};

class TForm : public TWinControl {
 public:
  explicit TForm(std::string name) : TWinControl(ControlKind::kForm, std::move(name)) {}

  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }
  void SetClientSize(int width, int height);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style) { border_style_ = style; }
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons icons) { border_icons_ = icons; }
  TFormPosition Position() const { return position_; }
  void SetPosition(TFormPosition position) { position_ = position; }

  // The form owns its controls; Own returns the raw pointer for the form's named member.
  template <class T>
  T* Own(std::unique_ptr<T> control) {
    T* raw = control.get();
    owned_.push_back(std::move(control));
    return raw;
  }
  // Every control of the form: each parent before its children, siblings in the order they were
  // placed (creation order for a form built from the top down), then owned controls not placed.
  std::vector<TControl*> AllControls() const;
  TControl* FindControl(const std::string& name) const;

  TNotifyEvent OnCreate;
  // The native window, when a front end is attached (HWND on Windows), else nullptr.
  void* Handle() const { return Peer() ? Peer()->NativeHandle() : nullptr; }

 private:
  int client_width_ = 0, client_height_ = 0;
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons_;
  TFormPosition position_ = TFormPosition::poDesigned;
  std::vector<std::unique_ptr<TControl>> owned_;
};

// What a message box or error box showed while no front end was attached (for tests).
struct ShownBox {
  enum class Kind { kMessage, kError } kind;
  std::string text;  // UTF-8, as shown (the error box's full stop included)
  bool operator==(const ShownBox&) const = default;
};

inline constexpr const char* kUnknownErrorText = "Unknown error";

class TApplication : public TObject {
 public:
  const std::string& Title() const { return title_; }
  // The title of the program's taskbar button and the caption of its boxes.
  void SetTitle(std::string title);

  // Runs one piece of event handling (a native message, a test's simulated input) inside the
  // guard: an error that leaves it is shown in the default error box, and the program goes on.
  // An exception of no known type is shown as kUnknownErrorText.
  void Dispatch(const std::function<void()>& handling);
  // True while a Dispatch runs: a handler, and any box or wait it opened (their nested loops
  // deliver the system's events meanwhile).
  bool Handling() const { return handling_ > 0; }
  // Runs `work` in a Dispatch of its own once no handling runs: at once when none does, else
  // when the outermost Dispatch ends. Work queued under a key already waiting is not queued
  // again; CancelAfterHandling drops it (its owner is going away).
  void AfterHandling(const void* key, std::function<void()> work);
  void CancelAfterHandling(const void* key);
  // The user's input (a click, a key, a screen reader's action), run through Dispatch unless
  // the program is busy: a handler started from input still runs, a box is open or a modal wait
  // goes on. Input refused so is dropped, and false returned, so that no second handler ever
  // starts beside the first.
  bool DispatchInput(const std::function<void()>& handling);
  bool Busy() const { return busy_ > 0; }

  // A wait of the program's own (a save waiting for another program, or for a file another
  // program holds for a moment), modal as a message box is: the front end keeps the windows
  // painting and answering the window system while no input reaches them (see
  // WidgetSet::ModalWait). Returns once a source is ready, the time has passed, or sooner; false
  // at once where no front end (or one without a modal loop) is attached: the caller then waits
  // itself.
  bool ModalWait(std::span<const WaitSource> sources, int timeout_ms);

  // The default error box for an error's message.
  void ShowException(const std::string& message);

  // The message box of ShowMessage.
  void ShowMessageBox(const std::string& text);

  // The front end; with none, boxes are recorded instead of shown.
  void SetWidgetSet(WidgetSet* widget_set) { widget_set_ = widget_set; }
  WidgetSet* GetWidgetSet() const { return widget_set_; }
  const std::vector<ShownBox>& RecordedBoxes() const { return recorded_; }
  void ClearRecordedBoxes() { recorded_.clear(); }

  // Shows the main form and runs until it closes; 1 at once when no front end is attached.
  int Run(TForm& main_form);

 private:
  void Guarded(const std::function<void()>& handling);

  std::string title_;
  int handling_ = 0;
  std::vector<std::pair<const void*, std::function<void()>>> after_handling_;
  WidgetSet* widget_set_ = nullptr;
  int busy_ = 0;  // handlers started from input, boxes and modal waits under way
  std::vector<ShownBox> recorded_;
};

TApplication& Application();

}  // namespace lindavar
