/*
 * Finds a LibreOffice program and starts it, or the desktop's opener, on a document.
 * FindFullWordProcessor searches the PATH first, then fixed install paths, then any
 * /opt/libreoffice* folder. StartProgramOnFile uses that search only for the name WINWORD.EXE and
 * passes every other name to OpenWithDesktop.
 */
#include "platform/word_processor.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tlw::gui {

QString FindFullWordProcessor() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
    }
    // These are tried only when neither name is on the PATH; the first executable candidate wins,
    // and none gives an empty text.
    QStringList candidates = {"/usr/lib/libreoffice/program/soffice", "/usr/local/bin/soffice",
                              "/snap/bin/libreoffice", "/var/lib/flatpak/exports/bin/org.libreoffice.LibreOffice"};
    for (const QString& dir : QDir("/opt").entryList({"libreoffice*"}, QDir::Dirs))
        candidates << "/opt/" + dir + "/program/soffice";
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable()) return c;
    return {};
}

bool WordInstalled() { return !FindFullWordProcessor().isEmpty(); }

bool StartProgramOnFile(const QString& program, const QString& filePath, const QString& folder, qint64* pid,
                        const QString& watchFile) {
    if (program.compare("WINWORD.EXE", Qt::CaseInsensitive) == 0) {
        const QString writer = FindFullWordProcessor();
        if (writer.isEmpty()) return false;
        // Only the file name is passed, so it resolves against folder, the working directory the
        // process starts in.
        const QStringList args = {"--writer", QFileInfo(filePath).fileName()};
        if (watchFile.isEmpty()) return QProcess::startDetached(writer, args, folder, pid);
        // The shell takes the watch file as $1, shifts it off, runs the remaining arguments (the
        // writer and its args) and writes their exit status only if the watch file still exists,
        // so a caller that already removed it gets no new file.
        const QString script = "w=\"$1\"; shift; \"$@\"; s=$?; if [ -e \"$w\" ]; then echo \"$s\" > \"$w\"; fi";
        return QProcess::startDetached("/bin/sh", QStringList{"-c", script, "sh", watchFile, writer} + args, folder, pid);
    }
    return OpenWithDesktop(filePath);
}

} // namespace tlw::gui
