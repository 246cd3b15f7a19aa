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
bool OpenWithDesktop(const QString& fileOrUrl);

// The folder of the running executable, with a trailing "/".
QString ExecutableFolder();

} // namespace tlw::gui
