#include "platform/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScreen>
#include <QUrl>

namespace tlw::gui {

QSizeF PrimaryScreenSize() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return QSizeF(1920, 1080);
}

void Beep() { QApplication::beep(); }

bool OpenWithDesktop(const QString& fileOrUrl) {
    const QUrl url = fileOrUrl.contains("://") ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

QString ExecutableFolder() {
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

} // namespace tlw::gui
