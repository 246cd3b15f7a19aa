// The small platform part: screen size, beep, opening files and addresses.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

namespace tlw::gui {

// The screen size in device-independent units; tests inject their own.
using ScreenSizeFn = std::function<QSizeF()>;
QSizeF PrimaryScreenSize();

void Beep();
// Hands a file or address to the desktop's opener (xdg-open); false when it cannot be
// started or the desktop has no program for that kind of file or address.
bool OpenWithDesktop(const QString& fileOrUrl);
bool DesktopHasHandlerFor(const QString& fileOrUrl);

// The folder of the running executable, with a trailing "/".
QString ExecutableFolder();
// The folder of the installed data (PSF, RTF, DAT, default.gd6, the manual and help), with a
// trailing "/": the program's folder in a build, share/tallowby when installed.
QString DataFolder();

} // namespace tlw::gui
