// Print/Preview on a real X screen: the document goes to the word processor's desktop build,
// and within a minute a Writer window captioned with the document's name is on the screen.
// Everything the test started is ended by its process id.
#include "../gui/gui_fixture.h"

#include "calc/recalc.h"
#include "platform/word_processor.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <set>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

namespace {

// Runs a short command and returns its standard output, trimmed.
QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The process and every process started under it, from /proc.
std::set<qint64> WithDescendants(qint64 root) {
    std::set<qint64> found{root};
    bool grew = true;
    while (grew) {
        grew = false;
        QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            bool ok = false;
            const qint64 pid = it.fileName().toLongLong(&ok);
            if (!ok || found.count(pid)) continue;
            QFile stat(it.filePath() + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QString line = QString::fromLatin1(stat.readAll());
            // pid (comm) state ppid ...: the command may hold blanks and brackets.
            const QStringList rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && found.count(rest[1].toLongLong())) {
                found.insert(pid);
                grew = true;
            }
        }
    }
    return found;
}

void EndProcesses(const std::set<qint64>& pids) {
    for (qint64 pid : pids) ::kill(static_cast<pid_t>(pid), SIGTERM);
    QTest::qWait(1000);
    for (qint64 pid : pids) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace

class WriterWindowTest : public WindowTest {
    Q_OBJECT

private slots:
    void printPreviewShowsAWriterWindowNamingTheDocument() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X screen (run under Xvfb)");
        QVERIFY2(!FindFullWordProcessor().isEmpty(), "the word processor's desktop build is not installed");
        QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is not installed");

        // The word processor starts with a profile of its own in the sandbox home.
        qputenv("HOME", box->home.toUtf8());
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(2, true);
            d.cbtnOkClick();
            return true;
        };
        auto o = InstalledOptions();
        o.wordInstalled = [] { return true; };
        std::vector<qint64> started;
        o.startProgram = [&](const QString& program, const QString& file, const QString& folder) {
            qint64 pid = 0;
            const bool ok = StartProgramOnFile(program, file, folder, &pid);
            if (ok) started.push_back(pid);
            return ok;
        };
        StartWith(o);
        win->Answers().Set(1, 0, 14, "Zoë Müller");

        win->SendToWordProcessor();
        QCOMPARE(started.size(), size_t(1));
        QVERIFY(prompts->errors.empty());
        const QString document = QFileInfo(win->LastPrintFile()).fileName();
        QCOMPARE(document, QString("send_temp.RTF"));

        // The Writer window: its caption names the document.
        QString window;
        QString caption;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            window = Output("xdotool", {"search", "--onlyvisible", "--name", QRegularExpression::escape(document)})
                         .section('\n', 0, 0);
            if (!window.isEmpty()) {
                caption = Output("xdotool", {"getwindowname", window});
                break;
            }
            QTest::qWait(500);
        }
        std::set<qint64> toEnd;
        for (qint64 pid : started)
            for (qint64 p : WithDescendants(pid)) toEnd.insert(p);
        if (!window.isEmpty()) {
            bool ok = false;
            const qint64 owner = Output("xdotool", {"getwindowpid", window}).toLongLong(&ok);
            if (ok) toEnd.insert(owner);
        }
        EndProcesses(toEnd);

        QVERIFY2(!window.isEmpty(), "no window naming send_temp.RTF appeared within 60 s");
        QVERIFY2(caption.contains("send_temp.RTF"), qPrintable(caption));
        QVERIFY2(caption.contains("Writer"), qPrintable(caption));
        qInfo("Writer window \"%s\" after %lld ms", qPrintable(caption), static_cast<long long>(clock.elapsed()));
    }
};

QTEST_MAIN(WriterWindowTest)
#include "writer_window_test.moc"
