// What our own widgets tell assistive technologies (AT-SPI on Linux: screen readers, desktop
// automation) where the Qt class they are built on says too little: the main window is a window,
// not a pane; the status bar a status bar; the message box an alert with its text; a link label
// a link that a press opens, as a click does.
#pragma once

#include <QAccessible>
#include <QString>

namespace lindavar::qt {

// Mixed into a widget class of ours; the factory below asks it.
class AccessibleWidget {
 public:
  virtual ~AccessibleWidget() = default;
  // QAccessible::NoRole: the Qt class's own interface is right.
  virtual QAccessible::Role AccessibleRole() const = 0;
  virtual QString AccessibleValue() const { return {}; }
  // True where a press (a screen reader's "activate") does what a click does.
  virtual bool AccessiblePressable() const { return false; }
  virtual void AccessiblePress() {}
};

// Makes Qt ask our widgets before its own classes; once per process, any number of calls.
void InstallAccessibleFactory();

}  // namespace lindavar::qt
