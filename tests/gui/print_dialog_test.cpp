// Printing from the window: the selection dialog's three openings, cancel, the document
// written into the configuration folder and the word processor asked for.
#include "gui_fixture.h"

#include "files/atomic_file.h"
#include "output/print_forms.h"
#include "calc/recalc.h"

#include <cstdlib>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

namespace {
// The RTF opening shared by both page templates that Start writes. A change here reaches both
// templates and so every document these tests compare.
const char* const kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f3\\fnil\\fcharset2 Wingdings;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;}\\'b7";
}

// The window's printing is checked against hooks that record each word-processor start instead of
// running a program. Each start is kept in `started` as the program, the file and the folder.
class PrintDialogTest : public WindowTest {
    Q_OBJECT

    std::vector<QStringList> started;
    // Read by the wordInstalled hook each time the window calls it. init sets it to false, so only
    // the table-driven test turns it on.
    bool wordInstalled = false;

    // Lays out RTF and DAT folders under the program folder and writes a template and a data file
    // for pages 2 and 16, the pages the tests fill. Then it starts the window with hooks that
    // record starts and report success.
    void Start() {
        QDir().mkpath(box->program + "RTF");
        QDir().mkpath(box->program + "DAT");
        for (int p : {2, 16}) {
            QFile rtf(box->program + QString("RTF/PAGE%1.RTF").arg(p));
            rtf.open(QIODevice::WriteOnly);
            // Each template is the shared header, a line that names its page, and a closing brace
            // that ends the RTF group opened by the header.
            rtf.write(QString("%1\r\n\\fs24 Page %2: /*4/\\par\r\n}\r\n").arg(kHeader).arg(p).toUtf8());
            QFile dat(box->program + QString("DAT/PAGE%1.DAT").arg(p));
            dat.open(QIODevice::WriteOnly);
            for (int f = 0; f < 10; ++f) dat.write("0 1 0 0.0 0.0 3.0 0\r\n");
        }
        // The hooks must be set on this copy before StartWith, because the window is built from
        // the options it is given.
        auto o = Options();
        o.wordInstalled = [this] { return wordInstalled; };
        // Returning true tells the window the program started. aStartThatFailsReports11550 swaps
        // in a hook that returns false.
        o.startProgram = [this](const QString& program, const QString& file, const QString& folder) {
            started.push_back({program, file, folder});
            return true;
        };
        StartWith(o);
    }
    // The folder under the test home where the printed document is written and where the tests
    // look for send_temp.RTF.
    QString ConfigFolder() const { return box->home + "/Merrowdale/TLW6"; }

private slots:
    // Clearing `started` lets each test count the starts it made itself; `started.size() == 1`
    // holds only if this test started exactly one program.
    void init() {
        WindowTest::init();
        started.clear();
        wordInstalled = false;
    }

    // forceWord is set to true first. The dialog unchecks its box but returns false, as a cancel
    // does. So a true forceWord afterwards shows the dialog's change was thrown away.
    void cancelChangesNothing() {
        Start();
        win->ChangeSettings([&](tlw::Settings& s) { s.forceWord = true; });
        win->Answers().Set(2, 0, 4, "kin");
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.CheckAll();
            d.cbxForceWord->setChecked(false);
            return false;
        };
        win->SendToWordProcessor();
        QVERIFY(win->CurrentSettings().forceWord);
        QVERIFY(started.empty());
        QVERIFY(!QFile::exists(ConfigFolder() + "/send_temp.RTF"));
        QVERIFY(!win->Modified());
    }

    // The window's document is compared byte for byte with what PrintSelectedForms builds for the
    // same answers and items. The core result is written through WritePrintDocument, so both files
    // pass through the same writing step.
    void printingWritesWhatTheCoreJobAssemblesAndStartsTheWordProcessor() {
        Start();
        win->Answers().Set(2, 0, 4, "Kin of Zoë");
        win->Answers().Set(16, 0, 4, "Oath");
        prompts->printSelection = [](TfrmSelectedForms& d) {
            // Items 2 and 13 are the same pair given as {2, 13} to PrintSelectedForms below.
            d.SetChecked(2, true);
            d.SetChecked(13, true);
            d.cbtnOkClick();
            return true;
        };
        win->SendToWordProcessor();
        const QString file = ConfigFolder() + "/send_temp.RTF";
        QVERIFY(QFile::exists(file));
        QCOMPARE(started.size(), size_t(1));
        // With no word processor installed and forceWord left at its start value, WORDPAD.EXE is
        // asked for. The folder is passed with a trailing slash.
        QCOMPARE(started[0][0], QString("WORDPAD.EXE"));
        QCOMPARE(started[0][1], file);
        QCOMPARE(started[0][2], ConfigFolder() + "/");

        // The same job through the core, as the batch program runs it.
        TAnswer store;
        // A separate store and empty worksheets, holding only the two answers the window was
        // given.
        Worksheets sheets;
        store.Set(2, 0, 4, "Kin of Zoë");
        store.Set(16, 0, 4, "Oath");
        MergeState state;
        std::string document;
        // The window has never been saved, so the core job is given "Untitled.gd6" as the client
        // name.
        QVERIFY(PrintSelectedForms(store, sheets, state, InstalledPrintFolders(box->program.toStdString()), {2, 13},
                                   "Untitled.gd6", document));
        const QString expected = ConfigFolder() + "/expected.rtf";
        std::string error;
        QVERIFY(WritePrintDocument(expected.toStdString(), document, &error));
        QCOMPARE(*ReadWholeFile(file.toStdString()), *ReadWholeFile(expected.toStdString()));
    }

    // Uses the installed layouts and saves the client first, so the batch program can read the
    // same answers from disk. The window's file must equal the batch output byte for byte.
    void theWindowPrintsWhatTheBatchProgramPrints() {
        // The installed layouts and templates, and a client saved to a file.
        auto o = InstalledOptions();
        o.wordInstalled = [] { return false; };
        o.startProgram = [this](const QString& program, const QString& file, const QString& folder) {
            started.push_back({program, file, folder});
            return true;
        };
        StartWith(o);
        win->Answers().Set(1, 0, 0, "franklin");
        win->Answers().Set(1, 0, 14, "Zoë Müller");
        win->Answers().Set(1, 0, 23, "Anna Schmidt");
        win->DisplayAPage(100);
        const QString client = box->dir.path() + "/Client.gd6";
        // The queued name answers Save's file dialog, so SaveFile writes the client there.
        prompts->fileNames.push_back(client);
        QVERIFY(win->SaveFile());
        // Returning true without cbtnOkClick is still taken as confirmation here. The one start
        // checked below bears this out.
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(2, true);
            d.SetChecked(13, true);
            return true;
        };
        win->SendToWordProcessor();
        QCOMPARE(started.size(), size_t(1));
        const QString batchOut = box->dir.path() + "/batch.rtf";
        // The command runs the batch print with the same items, 2 and 13, and must exit with
        // status 0.
        const QString command = QString(TLW_BIN_DIR "/tallowby-batch print '%1' '%2' --items 2,13").arg(client, batchOut);
        QCOMPARE(std::system(command.toUtf8().constData()), 0);
        QCOMPARE(*ReadWholeFile(started[0][1].toStdString()), *ReadWholeFile(batchOut.toStdString()));
    }

    // Three cases. Word installed gives "Preview and Print", the box hidden and WINWORD.EXE.
    // Forced gives the same caption and program with the box shown. Neither gives "Preview
    // Selected Forms", the box shown and WORDPAD.EXE.
    void theProgramAskedForInEachCase_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<QString>("program");
        QTest::newRow("word installed") << true << false << "Preview and Print" << false << "WINWORD.EXE";
        QTest::newRow("forced") << false << true << "Preview and Print" << true << "WINWORD.EXE";
        QTest::newRow("neither") << false << false << "Preview Selected Forms" << true << "WORDPAD.EXE";
    }
    void theProgramAskedForInEachCase() {
        QFETCH(bool, installed);
        QFETCH(bool, force);
        QFETCH(QString, caption);
        QFETCH(bool, boxShown);
        QFETCH(QString, program);
        // Set before Start, so the value is in place whenever the window asks the hook.
        wordInstalled = installed;
        Start();
        win->ChangeSettings([&](tlw::Settings& s) { s.forceWord = force; });
        QString seenCaption;
        bool seenBox = false, seenChecked = false;
        // Records what the dialog showed as it opened, then confirms with one item so that a start
        // happens.
        prompts->printSelection = [&](TfrmSelectedForms& d) {
            seenCaption = d.windowTitle();
            seenBox = !d.cbxForceWord->isHidden();
            seenChecked = d.cbxForceWord->isChecked();
            d.SetChecked(13, true);
            d.cbtnOkClick();
            return true;
        };
        win->SendToWordProcessor();
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenBox, boxShown);
        // The box reads as checked only in the "forced" row. When Word is installed it reads
        // unchecked even though it is hidden.
        QCOMPARE(seenChecked, force && !installed);
        QCOMPARE(started.size(), size_t(1));
        QCOMPARE(started[0][0], program);
    }

    // If the action is missing or has the wrong shortcut or text, the hook returns false. That
    // cancels the print, and forceWord is not set through this path.
    void checkAllTurnsForceWordOn() {
        Start();
        prompts->printSelection = [](TfrmSelectedForms& d) {
            auto* checkAll = d.findChild<QAction*>("popCheckAll");
            if (!checkAll || checkAll->shortcut() != QKeySequence("Ctrl+A") || checkAll->text() != "Test - Check All")
                return false;
            checkAll->trigger();
            // Every row's box must be checked after the action fires.
            for (auto& [row, b] : d.boxes) {
                if (!b->isChecked()) return false;
            }
            d.cbtnOkClick();
            return true;
        };
        win->SendToWordProcessor();
        QVERIFY(win->CurrentSettings().forceWord);
    }

    // A directory with a child now holds the name send_temp.RTF, so the plain file cannot be
    // written there. The window must choose a numbered name instead.
    void aDocumentStillOpenGetsANumberedName() {
        Start();
        QDir().mkpath(ConfigFolder() + "/send_temp.RTF/held");
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(13, true);
            return true;
        };
        win->SendToWordProcessor();
        QCOMPARE(started.size(), size_t(1));
        const QString name = QFileInfo(started[0][1]).fileName();
        // The pattern accepts send_temp followed by 0 to 998 with no leading zero, ending in
        // lower-case .rtf. For example, send_temp0.rtf and send_temp998.rtf pass, while
        // send_temp07.rtf and send_temp999.rtf fail.
        QVERIFY2(QRegularExpression("^send_temp([0-9]|[1-9][0-9]|[1-8][0-9][0-9]|9[0-8][0-9]|99[0-8])\\.rtf$")
                     .match(name).hasMatch(), qPrintable(name));
        QVERIFY(QFile::exists(started[0][1]));
    }

    // The window is rebuilt with a start hook that fails. The document must still be written, and
    // error 11550 must be reported.
    void aStartThatFailsReports11550() {
        Start();
        auto o = Options();
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(13, true);
            return true;
        };
        // The first window is destroyed before its replacement is built from the same options, so
        // only one window handles the send.
        win.reset();
        o.wordInstalled = [] { return false; };
        o.startProgram = [](const QString&, const QString&, const QString&) { return false; };
        win = std::make_unique<TfrmMain>(o);
        win->show();
        win->SendToWordProcessor();
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11550});
        QVERIFY(QFile::exists(ConfigFolder() + "/send_temp.RTF"));
        // The report names the program and the file.
        const QString detail = QString::fromStdString(prompts->errors[0].detail);
        // The detail must name xdg-open as well as the full path of the written file.
        QVERIFY2(detail.contains("xdg-open") && detail.contains(ConfigFolder() + "/send_temp.RTF"), qPrintable(detail));
    }
};

QTEST_MAIN(PrintDialogTest)
#include "print_dialog_test.moc"
