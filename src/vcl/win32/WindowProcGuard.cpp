// Window procedures hand their errors to the application's guard.
#include "vcl/win32/WindowProcGuard.h"

#include "vcl/Forms.h"

namespace lindavar::win32 {

bool GuardWindowProc(const std::function<void()>& work) noexcept {
  bool finished = false;
  // Dispatch catches every error; should showing one fail in turn, noexcept ends the program
  // here rather than let it unwind through the system's frames.
  Application().Dispatch([&] {
    work();
    finished = true;
  });
  return finished;
}

}  // namespace lindavar::win32
