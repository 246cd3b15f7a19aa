#include "platform/platform.h"

#include "util/install_paths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QScreen>
#include <QUrl>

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
    // A web address may reach a browser by other ways ($BROWSER, the desktop's settings):
    // the opener is left to try.
    if (fileOrUrl.contains("://")) return true;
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

} // namespace tlw::gui
