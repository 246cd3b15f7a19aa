// The small platform part: screen size, beep, opening files and addresses.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <string>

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

// The session bus address to use when the environment names none: the desktop's usual socket
// ($XDG_RUNTIME_DIR/bus) when it is there, else an address that leads nowhere, so that the bus
// library does not start a bus of its own (dbus-launch and a dbus-daemon that outlive the
// program). Empty when the environment names a bus already.
std::string SessionBusAddressToSet(const std::string& address, const std::string& runtimeDir);
// Sets DBUS_SESSION_BUS_ADDRESS as above; called before the application object is made.
void AvoidStartingASessionBus();

} // namespace tlw::gui
