// The guard of every window procedure of the front end.
#pragma once

#include <functional>

namespace lindavar::win32 {

// Runs the work of a window procedure. An error that leaves it is shown in the default error
// box by the application's guard (Application().Dispatch) and goes no further: nothing may
// unwind through the system's frames. False when the work ended in an error; the procedure then
// answers as the system would.
bool GuardWindowProc(const std::function<void()>& work) noexcept;

}  // namespace lindavar::win32
