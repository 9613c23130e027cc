// The program's entry point on Windows: the program first (its hosts file read ahead while the
// windows are built), then the Win32 front end, then the program run on it.
#include <windows.h>

#include "app/Program.h"
#include "vcl/win32/Win32WidgetSet.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance, (void)previous, (void)command_line, (void)show;
  lindavar::Program program;
  lindavar::win32::Win32WidgetSet widget_set;
  return program.Run(widget_set);
}
