// A Qt program started where there is no display to show its window on. Qt then ends the
// program with an abort (exit code 134) and the advice to reinstall it; the program says instead
// in one line what is missing and ends with exit code 1.
#pragma once

#include <QtGlobal>

namespace lindavar::qt {

// What the program says on standard error, after its name and ": ".
inline constexpr const char* kNoDisplayText =
    "this is a desktop program, and no display was found (DISPLAY and WAYLAND_DISPLAY are unset "
    "or cannot be opened)";

// Made before the QApplication and ended once it stands: meanwhile a fatal error of Qt's (its
// platform plugin found no display to open) writes `program`: kNoDisplayText as the one line on
// standard error and exits with 1. Qt's other messages of that time are held and passed on at
// the end, so that they do not come before that line. One at a time.
class NoDisplayExit {
 public:
  explicit NoDisplayExit(const char* program);
  ~NoDisplayExit() { End(); }
  NoDisplayExit(const NoDisplayExit&) = delete;
  NoDisplayExit& operator=(const NoDisplayExit&) = delete;

  // Qt's messages take their usual way again, the held ones first.
  void End();

 private:
  QtMessageHandler previous_ = nullptr;
  bool ended_ = false;
};

}  // namespace lindavar::qt
