// The guardian's year in the window: Start Next Account through its summary (Create makes an
// untitled client proposed beside the old file; Cancel and a final account change nothing),
// and the Clients window (the caseload read in the background, a damaged and a locked file,
// the filter, Enter opens, a file saved by another program appears).
#include "gui_fixture.h"

#include "account/next_account_dialog.h"
#include "calc/recalc.h"
#include "caseload/caseload_window.h"
#include "files/client_file.h"
#include "files/lock_file.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class GuardiansYearTest : public WindowTest {
    Q_OBJECT

    QString demo;  // the sample client, copied into the client folder

    void Start() { StartWith(InstalledOptions()); }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void init() {
        WindowTest::init();
        demo = CopyOfDemo("whitcombe.gd6");
        QVERIFY(QFile::exists(demo));
        Start();
    }

    void createMakesTheNextAccountAsAnUntitledClientBesideTheOldFile() {
        win->OpenPath(demo);
        QCOMPARE(win->ClientFileName(), demo);
        const QByteArray before = Bytes(demo);
        const std::string balance = win->Answers().Get(13, 0, 6);

        QString heading;
        int timeRowsRemovedTicked = -1, timeRowsRemovedUnticked = -1;
        bool changesListed = false;
        prompts->exec = [&](QDialog& d) {
            auto* dialog = qobject_cast<TfrmNextAccount*>(&d);
            if (!dialog) return 0;
            heading = dialog->lblHeading->text();
            changesListed = dialog->tvwChanges->topLevelItemCount() >= 5 &&
                            dialog->tvwChanges->topLevelItem(0)->childCount() > 5;
            timeRowsRemovedTicked = dialog->Plan().Count(WorksheetKind::Time, RowFate::Removed);
            dialog->cbxRemoveClosedTime->setChecked(false);
            timeRowsRemovedUnticked = dialog->Plan().Count(WorksheetKind::Time, RowFate::Removed);
            dialog->cbxRemoveClosedTime->setChecked(true);
            return static_cast<int>(QDialog::Accepted);
        };
        win->StartNextAccountClick();

        QVERIFY2(heading.contains("Second account of Eleanor Margaret Whitcombe, from 3/13/2027 to 3/12/2028"),
                 qPrintable(heading));
        QVERIFY(changesListed);
        QVERIFY(timeRowsRemovedTicked > 0);
        QCOMPARE(timeRowsRemovedUnticked, 0);

        QCOMPARE(win->Answers().Get(12, 0, 4), std::string("Second"));
        QCOMPARE(win->Answers().Get(12, 0, 7), std::string("3/13/2027"));
        QCOMPARE(win->Answers().Get(12, 0, 10), balance);
        QVERIFY(win->Document().IsUntitled());
        QVERIFY(win->Modified());
        QVERIFY(!win->Document().HoldsLock());
        QCOMPARE(win->CurrentPage(), 12);
        QCOMPARE(Bytes(demo), before);
        QVERIFY2(!win->Document().CanUndo(), "the new client's history starts with it");

        // Save As proposes the new account's name beside the old file.
        prompts->fileNames.push_back(std::nullopt);
        win->SaveAsClick();
        QVERIFY(!prompts->dialogs.empty());
        QCOMPARE(prompts->dialogs.back().fileName, QString("Eleanor Margaret Whitcombe Second Account.gd6"));
        QCOMPARE(QDir(prompts->dialogs.back().folder).absolutePath(), QDir(box->ClientFolder()).absolutePath());
        QCOMPARE(Bytes(demo), before);
    }

    void cancelChangesNothing() {
        win->OpenPath(demo);
        prompts->exec = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
        win->StartNextAccountClick();
        QCOMPARE(win->Answers().Get(12, 0, 4), std::string("First"));
        QCOMPARE(win->ClientFileName(), demo);
        QVERIFY(!win->Modified());
        QVERIFY(win->Document().HoldsLock());
    }

    void aFinalAccountSaysSoAndStops() {
        win->OpenPath(demo);
        win->Answers().Set(12, 0, 4, "Final");
        win->MarkModified();  // unsaved changes: still nothing is asked before the refusal
        bool asked = false;
        prompts->exec = [&](QDialog&) {
            asked = true;
            return static_cast<int>(QDialog::Accepted);
        };
        win->StartNextAccountClick();
        QVERIFY(!asked);
        QVERIFY(!prompts->warnings.empty());
        QVERIFY2(prompts->warnings.back().contains("final account has no next one"), qPrintable(prompts->warnings.back()));
        QCOMPARE(win->ClientFileName(), demo);
        QVERIFY2(prompts->questions.empty(), "no save prompt before a refusal");
    }

    // The summary: amounts as the pages show them, Alt+R ticks its box, and a client with no
    // file is not said to keep its file; the next account of an untitled client is proposed in
    // the client folder.
    void theSummaryReadsAsThePagesDo() {
        win->OpenPath(demo);
        QStringList plainAmounts;
        bool ticked = true, untickedByAltR = false;
        QString heading;
        prompts->exec = [&](QDialog& d) {
            auto* dialog = qobject_cast<TfrmNextAccount*>(&d);
            if (!dialog) return 0;
            heading = dialog->lblHeading->text();
            static const QRegularExpression plain(R"(^-?\d{4,}\.\d\d$)");
            for (QTreeWidgetItemIterator it(dialog->tvwChanges); *it; ++it)
                for (int c = 1; c <= 2; ++c)
                    if (plain.match((*it)->text(c)).hasMatch()) plainAmounts << (*it)->text(c);
            dialog->show();
            QApplication::setActiveWindow(dialog);
            if (!QTest::qWaitForWindowActive(dialog)) return 0;
            ticked = dialog->cbxRemoveClosedTime->isChecked();
            QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
            // A button's letter clicks it as a click looks: after a moment.
            for (int i = 0; i < 50 && dialog->cbxRemoveClosedTime->isChecked(); ++i) QTest::qWait(20);
            untickedByAltR = !dialog->cbxRemoveClosedTime->isChecked();
            dialog->cbxRemoveClosedTime->setChecked(true);
            return static_cast<int>(QDialog::Accepted);
        };
        win->StartNextAccountClick();
        QVERIFY2(plainAmounts.isEmpty(), qPrintable(plainAmounts.join(", ")));
        QVERIFY(ticked);
        QVERIFY(untickedByAltR);
        QVERIFY(heading.contains("file is not changed"));
        QVERIFY(win->Document().IsUntitled());

        // From the untitled client: no file to speak of; Save As proposes the client folder.
        prompts->replies.push_back(Reply::No);
        win->StartNextAccountClick();
        QVERIFY2(!heading.contains("file is not changed"), qPrintable(heading));
        QVERIFY(heading.contains("Third"));
        prompts->fileNames.push_back(std::nullopt);
        win->SaveAsClick();
        QVERIFY(!prompts->dialogs.empty());
        QCOMPARE(QDir(prompts->dialogs.back().folder).absolutePath(), QDir(box->ClientFolder()).absolutePath());
    }

    void clientsListsTheFolderWithDamagedAndLockedFilesFiltersAndOpens() {
        const QString folder = box->ClientFolder();
        QDir().mkpath(folder + "/closed");
        QVERIFY(QFile::copy(demo, folder + "/closed/older.gd6"));
        {
            QFile broken(folder + "/broken.gd6");
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("TLW6\r\n 6.13\r\n");
        }
        // Somebody at the front desk has the old client open.
        {
            QFile lock(QString::fromStdString(LockFilePath((folder + "/closed/older.gd6").toStdString())));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::fromStdString(LockLine(LockOwner{"pat", "front-desk", "13.12.2026 09:00", "/x"})));
        }
        win->ClientsClick();
        TfrmCaseload* list = win->CaseloadWindow();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->Loading(), 5000);
        // The sample the program puts in a new client folder is listed too.
        QVERIFY2(list->ShownCount() == 4, qPrintable(list->Folder() + ": " + list->ShownFiles().join(", ")));

        const auto cellOf = [&](const QString& file, int column) {
            const QStringList files = list->ShownFiles();
            const int row = static_cast<int>(files.indexOf(file));
            return row < 0 ? QString("(not listed)") : list->grdClients->model()->index(row, column).data().toString();
        };
        QVERIFY(cellOf(folder + "/broken.gd6", 0).startsWith("damaged: ends early"));
        QCOMPARE(cellOf(folder + "/closed/older.gd6", static_cast<int>(CaseloadColumn::OpenBy)), QString("open by pat on front-desk"));
        QCOMPARE(cellOf(demo, 0), QString("Eleanor Margaret Whitcombe"));
        QCOMPARE(cellOf(demo, 4), QString("First"));

        // The filter, then Enter opens the one client left through the window's Open.
        QTest::keyClicks(list->edtFilter, "WHITCOMBE.gd6");
        QCOMPARE(list->ShownCount(), 1);
        QTest::keyClick(list->edtFilter, Qt::Key_Return);
        QCOMPARE(win->ClientFileName(), demo);

        // A client saved by another program appears within a few seconds.
        list->edtFilter->clear();
        Worksheets sheets;
        TAnswer store;
        store.Set(1, 0, 14, "Arthur Newcomb");
        std::string error;
        QVERIFY(SaveClientFile((folder + "/newcomb.gd6").toStdString(), store, sheets, &error));
        QTRY_VERIFY_WITH_TIMEOUT(list->ShownFiles().contains(folder + "/newcomb.gd6"), 5000);
        QCOMPARE(cellOf(folder + "/newcomb.gd6", 0), QString("Arthur Newcomb"));
    }

    // The filter moves the selection to its top match, which Enter opens; files that cannot
    // be read stand last, by file name; the columns keep their widths while the user types,
    // and an odd paste is looked for as plain text.
    void clientsFilterThenEnterOpensTheTopMatch() {
        const QString folder = box->ClientFolder();
        QDir().mkpath(folder + "/closed");
        QVERIFY(QFile::copy(demo, folder + "/closed/older.gd6"));
        for (const char* name : {"/b-broken.gd6", "/a-broken.gd6"}) {
            QFile broken(folder + name);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write(name[1] == 'a' ? "TLW6\r\n 6.13\r\n" : "not a client at all");
        }
        win->ClientsClick();
        TfrmCaseload* list = win->CaseloadWindow();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->Loading(), 5000);
        QCOMPARE(list->ShownCount(), 5);
        // The damaged files last, by file name, in either order of the ward column.
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            list->grdClients->sortByColumn(0, order);
            const QStringList files = list->ShownFiles();
            QCOMPARE(files.mid(3), (QStringList{folder + "/a-broken.gd6", folder + "/b-broken.gd6"}));
        }
        list->grdClients->sortByColumn(0, Qt::AscendingOrder);
        QVector<int> widths;
        for (int c = 0; c < list->grdClients->model()->columnCount() - 1; ++c) widths << list->grdClients->columnWidth(c);

        // The second row chosen, then a filter: Enter opens the top match, not the row before.
        list->grdClients->selectRow(1);
        list->edtFilter->setFocus();
        QTest::keyClicks(list->edtFilter, "whitc");
        QVERIFY(list->ShownCount() >= 2);
        const QString top = list->ShownFiles().first();
        QCOMPARE(list->grdClients->currentIndex().row(), 0);
        for (int c = 0; c < widths.size(); ++c) QCOMPARE(list->grdClients->columnWidth(c), widths[c]);
        QTest::keyClick(list->edtFilter, Qt::Key_Return);
        QCOMPARE(win->ClientFileName(), top);

        // Brackets and a long paste are text to find, not a pattern.
        list->edtFilter->setText(QString("([*").repeated(3000));
        QCOMPARE(list->ShownCount(), 0);
        list->edtFilter->setText("zz(");
        QCOMPARE(list->ShownCount(), 0);
        list->edtFilter->clear();
        QCOMPARE(list->ShownCount(), 5);
    }
};

QTEST_MAIN(GuardiansYearTest)
#include "guardians_year_test.moc"
