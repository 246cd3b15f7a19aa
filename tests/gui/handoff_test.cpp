// The hand-off to the word processor tells the user what happened: the document's path in the
// status bar, and a word processor that ends at once with an error reported with its name and
// the document's.
#include "gui_fixture.h"

#include <QStatusBar>
#include <QTest>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class HandOffTest : public WindowTest {
    Q_OBJECT

    QByteArray savedPath;

    // A stand-in word processor named soffice, first on PATH.
    QString InstallStub(const QString& body) {
        // Writes a shell script named soffice into a stub folder inside the box, readable,
        // writable and executable by its owner only, and returns its path so a test can look for
        // it in a report.
        const QString dir = box->dir.path() + "/stub";
        QDir().mkpath(dir);
        QFile f(dir + "/soffice");
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The stub folder goes in front of the PATH saved in init, not the current one, so
        // repeated calls never stack stub folders; cleanup restores the saved value.
        qputenv("PATH", (dir + ":").toUtf8() + savedPath);
        return dir + "/soffice";
    }
    void PrintForm() {
        QDir().mkpath(box->program + "RTF");
        QDir().mkpath(box->program + "DAT");
        QFile rtf(box->program + "RTF/PAGE16.RTF");
        rtf.open(QIODevice::WriteOnly);
        rtf.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f3\\fnil\\fcharset2 Wingdings;}}\r\n"
                  "{\\colortbl;\\red0\\green0\\blue0;}\\'b7\r\n\\fs24 Oath /*4/\\par\r\n}\r\n");
        rtf.close();
        QFile dat(box->program + "DAT/PAGE16.DAT");
        dat.open(QIODevice::WriteOnly);
        // Ten identical records for the page's data file, written with CRLF endings like the RTF
        // above.
        for (int f = 0; f < 10; ++f) dat.write("0 1 0 0.0 0.0 3.0 0\r\n");
        dat.close();
        auto o = Options();
        // Reports a word processor as installed, so the hand-off goes ahead and runs whatever
        // soffice is found first on PATH.
        o.wordInstalled = [] { return true; };
        StartWith(o);
        // Answers the form selection by checking entry 13 and pressing OK, so the print run has a
        // chosen form to send.
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(13, true);
            d.cbtnOkClick();
            return true;
        };
        win->SendToWordProcessor();
    }
    QStringList WatchFiles() const {
        // Temporary files whose names carry this process id; both tests expect none to be left
        // once the hand-off is over.
        return QDir(QDir::tempPath())
            .entryList({QString("tallowby-handoff-%1-*").arg(QCoreApplication::applicationPid())}, QDir::Files);
    }

private slots:
    void init() {
        WindowTest::init();
        savedPath = qgetenv("PATH");
    }
    void cleanup() {
        qputenv("PATH", savedPath);
        WindowTest::cleanup();
    }

    void aWordProcessorThatEndsAtOnceWithAnErrorIsReported() {
        // The script writes to stderr and exits with status 3 at once; the report must name the
        // script, the print file and that status.
        const QString stub = InstallStub("echo 'cannot open' >&2; exit 3");
        PrintForm();
        // The error appears only after the process has ended, so the check polls for up to 8
        // seconds instead of looking once.
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->errors.empty(), 8000);
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11550});
        const QString detail = QString::fromStdString(prompts->errors[0].detail);
        QVERIFY2(detail.contains(stub), qPrintable(detail));
        QVERIFY2(detail.contains(win->LastPrintFile()), qPrintable(detail));
        QVERIFY2(detail.contains("exit status 3"), qPrintable(detail));
        QTRY_VERIFY_WITH_TIMEOUT(WatchFiles().isEmpty(), 8000);
    }

    void aWordProcessorThatKeepsRunningOrHandsOnIsQuietAndThePathIsShown() {
        // With exit 0 the script ends at once with success; with sleep 6 it is still running at
        // the 4.5-second check, and neither case may raise an error.
        for (const char* body : {"exit 0", "sleep 6"}) {
            InstallStub(body);
            // Drops any errors left over from the previous pass of the loop.
            prompts->errors.clear();
            PrintForm();
            QVERIFY(win->statusBar()->currentMessage().contains(QDir::toNativeSeparators(win->LastPrintFile())));
            QTest::qWait(4500);
            QVERIFY2(prompts->errors.empty(), body);
            QVERIFY(WatchFiles().isEmpty());
            // Closing and dropping the window lets the next pass's PrintForm build a new one
            // through StartWith.
            win->Document().Close();
            win->close();
            win.reset();
        }
    }
};

QTEST_MAIN(HandOffTest)
#include "handoff_test.moc"
