// The Qt 6 Widgets front end of our class library: attaches widgets to a form, shows the
// program's boxes, runs idle work while the Qt loop is idle (from the main window's first paint
// on), and runs the loop. A QApplication
// must exist for as long as the widget set does.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vcl/Forms.h"
#include "vcl/Peer.h"

class QTimer;
class QWidget;

namespace lindavar::qt {

class QtWidgetSet : public WidgetSet {
 public:
  QtWidgetSet();
  ~QtWidgetSet() override;
  QtWidgetSet(const QtWidgetSet&) = delete;
  QtWidgetSet& operator=(const QtWidgetSet&) = delete;

  void AttachForm(TForm& form) override;
  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  int Run(TForm& main_form) override;
  std::unique_ptr<FileWatchPeer> WatchFile(const std::string& path,
                                           const std::function<void()>& changed) override;
  // A local event loop that ends when a descriptor's notifier or the timer fires; the user's input
  // to every window is dropped meanwhile (a screen reader's actions reach the controls' input
  // gate, which refuses them) and a close of the main window is held until the program is idle.
  bool ModalWait(std::span<const WaitSource> sources, int timeout_ms) override;

  // Shows an attached form as Run does, without running the loop (for tests that drive the
  // window themselves).
  void Show(TForm& form);

 private:
  QWidget* OwnerWindow() const;
  void WatchFirstPaint(QWidget* window);

  std::unique_ptr<QTimer> idle_timer_;
  TForm* main_form_ = nullptr;
  bool painted_ = false;  // the main window has painted once: idle work may run
};

// The message box's own dialog, for tests that look into it: the widget's object name.
inline constexpr char kMessageBoxName[] = "LindavarMessageBox";
inline constexpr char kErrorBoxName[] = "LindavarErrorBox";

}  // namespace lindavar::qt
