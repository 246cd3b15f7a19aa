// Client files that are damaged, missing or cannot be written, and answers a client file
// cannot keep: the window says so in plain words and loses nothing.
#include "gui_fixture.h"

#include "files/client_file.h"
#include "worksheets/worksheet_window.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class ClientFilesTest : public WindowTest {
    Q_OBJECT

    QString InFolder(const char* name) { return box->ClientFolder() + "/" + name; }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A client cut off inside the time worksheet, before its row count: returns the first
    // line the file lacks.
    int WriteCutShortClient(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        TAnswer store;
        Worksheets sheets;
        sheets.ASchedList.SetRowCount(1);
        sheets.ESchedList.SetRowCount(1);
        sheets.TSchedList.SetRowCount(2);
        sheets.TSchedList.Cell(timesheet::Description, 0) = "visit";
        store.Set(1, 0, 0, "kept county");
        const QByteArray whole = QByteArray::fromStdString(WriteClientFile(store, sheets));
        const QList<QByteArray> lines = whole.split('\n');
        int keep = 0;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith("Row Count")) keep = i + 1;  // the last one: the time worksheet's
        QByteArray cut;
        for (int i = 0; i < keep; ++i) cut += lines[i] + '\n';
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(cut);
        return keep + 1;
    }

private slots:

    // ---- a file that ends early opens as a recovered, untitled copy -----------------------

    void aFileThatEndsEarlyOpensAsARecoveredCopy_data() {
        QTest::addColumn<bool>("fromRecentList");
        QTest::newRow("Open") << false;
        QTest::newRow("recent file") << true;
    }
    void aFileThatEndsEarlyOpensAsARecoveredCopy() {
        QFETCH(bool, fromRecentList);
        Start();
        const QString path = InFolder("short.gd6");
        const int missing = WriteCutShortClient(path);
        const QByteArray original = Bytes(path);
        if (fromRecentList) {
            win->ChangeSettings([&](tlw::Settings& s) { s.recentFiles = {path.toStdString()}; });
            win->UpdateRecentFilesMenu();
            win->ReOpenClick(0);
        } else {
            prompts->fileNames.push_back(path);
            win->OpenClick();
        }
        // Untitled, named for where it came from, and not offered as the file itself.
        QCOMPARE(win->ClientFileName(), QString("Untitled.gd6"));
        QVERIFY2(win->windowTitle().contains("recovered from short.gd6"), qPrintable(win->windowTitle()));
        QCOMPARE(win->CurrentSettings().recentFiles.size(), size_t(fromRecentList ? 1 : 0));
        // One plain message, naming the file and the line from which answers were lost.
        QVERIFY(prompts->errors.empty());
        QCOMPARE(prompts->warnings.size(), size_t(1));
        const QString& message = prompts->warnings[0];
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(QString("line %1").arg(missing)), qPrintable(message));
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("kept county"));
        QCOMPARE(Field<QLineEdit>("edtCounty")->text(), QString("kept county"));
        // The worksheets work: what is typed into the time worksheet is kept.
        QTimer::singleShot(0, [] {
            auto* sheet = qobject_cast<TWorksheetWindow*>(QApplication::activeModalWidget());
            QVERIFY(sheet);
            sheet->memDescription->setFocus();
            QTest::keyClicks(sheet->memDescription, "court hearing");
            sheet->accept();
        });
        win->TimeWorksheetClick();
        QVERIFY(win->Sheets().TSchedList.RowCount() >= 1);
        QCOMPARE(win->Sheets().TSchedList.Cell(timesheet::Description, 0), std::string("court hearing"));
        QVERIFY(win->Sheets().ASchedList.RowCount() >= 1);
        QVERIFY(win->Sheets().ESchedList.RowCount() >= 1);
        // Save asks for a name; cancelled, the original file is as it was.
        const size_t dialogsBefore = prompts->dialogs.size();
        QVERIFY(!win->SaveFile());
        QCOMPARE(prompts->dialogs.size(), dialogsBefore + 1);
        QCOMPARE(Bytes(path), original);
        // Saved under a new name, the copy is an ordinary client.
        prompts->fileNames.push_back(InFolder("short-recovered.gd6"));
        QVERIFY(win->SaveFile());
        QCOMPARE(win->windowTitle(), QString("short-recovered.gd6[*]"));
        QVERIFY(!win->isWindowModified());  // saved: no mark of unsaved changes
        QCOMPARE(win->ClientFileName(), InFolder("short-recovered.gd6"));
        QCOMPARE(Bytes(path), original);
    }

    // ---- a missing recent file ------------------------------------------------------------

    void aMissingRecentFileIsNamedAndCanBeRemoved() {
        Start();
        const QString gone = InFolder("gone.gd6");
        const QString other = InFolder("other.gd6");
        win->ChangeSettings([&](tlw::Settings& s) { s.recentFiles = {gone.toStdString(), other.toStdString()}; });
        win->UpdateRecentFilesMenu();
        prompts->replies = {Reply::Yes};
        win->ReOpenClick(0);
        QVERIFY(prompts->errors.empty());
        QCOMPARE(prompts->questions.size(), size_t(1));
        QVERIFY(prompts->questions[0].contains(gone));
        QVERIFY(prompts->questions[0].contains("no longer exists"));
        QVERIFY(!prompts->questions[0].contains("reinstall", Qt::CaseInsensitive));
        QCOMPARE(win->CurrentSettings().recentFiles, std::vector<std::string>{other.toStdString()});
        QCOMPARE(win->Action("HX0")->text().remove(QChar('&')), QString("other.gd6"));
        QVERIFY(!win->Action("HX1")->isVisible());
        QCOMPARE(win->ClientFileName(), QString("Untitled.gd6"));
    }

    // ---- a save that fails ------------------------------------------------------------------

    void aSaveAsThatFailsKeepsTheNameAndTheList() {
        Start();
        QFile blocker(box->home + "/blocked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        win->MarkModified();
        prompts->fileNames.push_back(box->home + "/blocked/Ward.gd6");
        win->SaveAsClick();
        QCOMPARE(prompts->warnings.size(), size_t(1));
        QVERIFY(prompts->warnings[0].contains(box->home + "/blocked/Ward.gd6"));
        QVERIFY(prompts->warnings[0].contains("Not a directory"));
        QCOMPARE(win->ClientFileName(), QString("Untitled.gd6"));
        QVERIFY(win->CurrentSettings().recentFiles.empty());
        QVERIFY(win->Modified());
    }

    // ---- characters a client file cannot keep -------------------------------------------

    void charactersOutsideTheCodePageAreNamedBeforeSaving() {
        Start();
        const QString path = InFolder("Nguyen.gd6");
        prompts->fileNames = {path, path};  // the Save As dialog of each save of the untitled client
        auto* county = Field<QLineEdit>("edtCounty");
        county->setFocus();
        county->setText(QString::fromUtf8("Nguyễn"));
        win->MarkModified();
        win->CommitFocusedField();
        win->Sheets().ASchedList.Cell(asset::Description, 0) = "Caf\xc3\xa9 \xe2\x9c\x93";  // "Café ✓"
        win->DisplayAPage(300);
        // Going back: nothing is written and the field is shown for changing.
        prompts->replies = {Reply::No};
        QVERIFY(!win->SaveFile());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(prompts->questions.size(), size_t(1));
        const QString& question = prompts->questions[0];
        QVERIFY2(question.contains("General Information, \"edtCounty\": " + QString::fromUtf8("ễ")), qPrintable(question));
        QVERIFY2(question.contains("Asset worksheet, row 1, Description: " + QString::fromUtf8("✓")), qPrintable(question));
        QVERIFY(!question.contains(QString::fromUtf8("é")));
        QCOMPARE(win->CurrentPage(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Field<QLineEdit>("edtCounty")));
        // Saving anyway writes "?" in their place, as the user was told.
        prompts->replies = {Reply::Yes};
        QVERIFY(win->SaveFile());
        QVERIFY(Bytes(path).contains("Nguy?n"));
        // Nothing to say when every character fits.
        Field<QLineEdit>("edtCounty")->setText("Nguyen");
        win->CommitFocusedField();
        win->Sheets().ASchedList.Cell(asset::Description, 0) = "Cafe";
        QVERIFY(win->SaveFile());
        QCOMPARE(prompts->questions.size(), size_t(2));
    }
};

QTEST_MAIN(ClientFilesTest)
#include "client_files_test.moc"
