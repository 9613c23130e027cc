// The program's icon from the Qt resource compiled in by src/vcl/qt/CMakeLists.txt.
#include "vcl/qt/QtProgramIcon.h"

#include <QApplication>
#include <QIcon>
#include <QString>

namespace lindavar::qt {

void SetProgramIcon() {
  QIcon icon;
  // Drawn at each size rather than scaled from one: the small ones stay sharp.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/lindavar/icons/lindavar-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("lindavar"));
}

}  // namespace lindavar::qt
