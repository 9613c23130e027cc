// The program's icon, the project's own (resources/icons, 16 to 256 pixels), built into the Qt
// front end as a Qt resource so that its windows show it also where it is not installed.
#pragma once

namespace lindavar::qt {

// Makes it the icon of every window of the application: the main window and its boxes. Also
// names the desktop entry (lindavar.desktop), by which desktops that take no window icons
// (Wayland's) find the installed one. Needs the QApplication.
void SetProgramIcon();

}  // namespace lindavar::qt
