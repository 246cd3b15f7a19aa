#include "platform/platform.h"

#include "util/install_paths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QScreen>
#include <QUrl>

#include <cstdlib>

namespace tlw::gui {

QSizeF PrimaryScreenSize() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return QSizeF(1920, 1080);
}

void Beep() { QApplication::beep(); }

namespace {

// What `xdg-mime` prints for a query; empty when it is missing or says nothing.
QString XdgMime(const QStringList& args) {
    const QString tool = QStandardPaths::findExecutable("xdg-mime");
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

bool DesktopHasHandlerFor(const QString& fileOrUrl) {
    // Without xdg-mime nothing can be asked: the opener is left to try.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) return true;
    // A web address needs a browser: the desktop's handler of its scheme, $BROWSER, or one
    // of the browsers the opener falls back to (sensible-browser is there without any).
    if (fileOrUrl.contains("://")) {
        if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
        const QString scheme = QUrl(fileOrUrl).scheme().toLower();
        if (!XdgMime({"query", "default", "x-scheme-handler/" + scheme}).isEmpty()) return true;
        for (const char* browser : {"x-www-browser", "www-browser", "firefox", "firefox-esr",
                                    "chromium", "chromium-browser", "google-chrome", "epiphany", "konqueror",
                                    "falkon", "links2", "elinks", "links", "lynx", "w3m"})
            if (!QStandardPaths::findExecutable(browser).isEmpty()) return true;
        return false;
    }
    const QString type = XdgMime({"query", "filetype", fileOrUrl});
    if (type.isEmpty()) return true;
    return !XdgMime({"query", "default", type}).isEmpty();
}

bool OpenWithDesktop(const QString& fileOrUrl) {
    if (!fileOrUrl.contains("://") && !QFileInfo::exists(fileOrUrl)) return false;
    // The opener starts in the background and cannot tell that nothing handles the file;
    // the desktop's list of handlers can.
    if (!DesktopHasHandlerFor(fileOrUrl)) return false;
    const QUrl url = fileOrUrl.contains("://") ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

QString ExecutableFolder() {
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString DataFolder() {
    return QString::fromStdString(InstalledDataFolder(QCoreApplication::applicationDirPath().toStdString()));
}

std::string SessionBusAddressToSet(const std::string& address, const std::string& runtimeDir) {
    if (!address.empty()) return {};
    if (!runtimeDir.empty()) {
        const std::string socket = runtimeDir + "/bus";
        if (QFileInfo(QString::fromStdString(socket)).exists()) return "unix:path=" + socket;
    }
    return "disabled:";
}

void AvoidStartingASessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string set = SessionBusAddressToSet(address ? address : "", runtime ? runtime : "");
    if (!set.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", set.c_str(), 1);
}

} // namespace tlw::gui
