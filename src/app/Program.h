// The program as both entry points start it: the machine's real files and shell, then the main
// form on the front end the entry point made, run until its window is closed. An entry point
// makes the Program first, then its toolkit and front end, then calls Run.
#pragma once

#include <memory>
#include <span>
#include <thread>

#include "platform/DesktopHosts.h"
#include "platform/Platform.h"
#include "platform/Waiter.h"
#include "vcl/Peer.h"

namespace lindavar {

// The file layer's waits as the application's modal waits, so that a save that waits leaves the
// window alive and modal as a message box does; on any other thread than the one that made it
// (the read-ahead's), and with no front end, the thread blocks.
class ModalWaiter final : public platform::Waiter {
 public:
  ModalWaiter() : user_interface_(std::this_thread::get_id()) {}
  void Wait(std::span<const platform::WaitFor> descriptors, int timeout_ms) override;

 private:
  std::thread::id user_interface_;
};

class Program {
 public:
  // Starts reading the hosts file ahead on a thread of its own, so that the read goes on while
  // the toolkit starts and the windows are built.
  Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Sets the application up on `widget_set`, creates the main form (whose Load takes the bytes
  // read ahead), shows it and runs the loop until it closes; then detaches the front end.
  // Returns the exit code.
  int Run(WidgetSet& widget_set);

 private:
  ModalWaiter waiter_;
  std::unique_ptr<platform::Shell> shell_;
  // The one place to give the program another route to the hosts file: the real files, saved
  // through the desktop's route (see platform/DesktopHosts.h).
  std::unique_ptr<platform::DesktopHostsFileSystem> files_;
};

}  // namespace lindavar
