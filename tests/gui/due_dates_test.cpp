// The office's calendar in the window: the Clients list's Account due and Status columns
// (in words, soonest first), Export Calendar and Export List, the days set in Preferences,
// and the start-up bar that names the accounts overdue and due soon once a day.
#include "gui_fixture.h"

#include "caseload/caseload_window.h"
#include "caseload/due_dates.h"
#include "config/settings_dialogs.h"
#include "files/client_file.h"
#include "output/text_render.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

// Tests the Clients list and the start-up reminder against four client files that init writes
// before each test starts the window: three copies of the sample client whose periods ended 0, 50
// and 90 days ago, plus one signed copy. The list loads in the background and emits Loaded, which
// the list test waits for before it reads any cells. Preferences are changed through the exec
// hook, which edits the dialog and then accepts it. The reminder bar appears after
// StartDueReminder and is not shown again the same day.
class DueDatesWindowTest : public WindowTest {
    Q_OBJECT

    // A copy of the sample client whose period ended `daysAgo` days ago, not yet signed.
    void Client(const QString& name, const std::string& ward, int daysAgo) {
        TAnswer store;
        Worksheets sheets;
        // QVERIFY returns from this void helper on failure, so a missing sample stops the setup
        // here rather than saving an empty client.
        QVERIFY(ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", store, sheets));
        store.Set(1, 0, 14, ward);
        // The list checks expect the account due sixty days after this date: 50 days ago gives due
        // in 10 days, 90 gives overdue, 0 gives Later.
        store.Set(12, 0, 8, FormatShortDate(AddDays(Today(), -daysAgo)));
        // Emptying this answer leaves the copy unsigned, so it gets a due status instead of "None
        // (signed …)".
        store.Set(13, 0, 52, "");
        std::string error;
        QVERIFY(SaveClientFile(InFolder(name).toStdString(), store, sheets, &error));
    }
    QString Cell(TfrmCaseload* list, int row, CaseloadColumn column) {
        // Reads the model's display text, the same words the grid shows, not the underlying date.
        return list->grdClients->model()->index(row, static_cast<int>(column)).data().toString();
    }

private slots:
    void init() {
        // The base init has to run first, because it creates the box whose client folder the files
        // are written into.
        WindowTest::init();
        QDir().mkpath(box->ClientFolder());
        Client("later.gd6", "Cy Later", 0);
        Client("overdue.gd6", "Ann Overdue", 90);
        Client("soon.gd6", "Ben Soon", 50);
        CopyOfDemo("signed.gd6");
        MainWindowOptions o = Options();
        // Points the window at the build folder where demo.gd6 lives, the sample that CopyOfDemo
        // and Client read.
        o.programFolder = TLW_BIN_DIR "/";
        StartWith(o);
    }

    void theListSaysTheStatusInWordsSoonestFirst() {
        win->ClientsClick();
        TfrmCaseload* list = win->CaseloadWindow();
        QVERIFY(list);
        // The spy is made after ClientsClick, so it can miss a Loaded signal emitted during the
        // click; wait gives it ten seconds.
        QSignalSpy loaded(list, &TfrmCaseload::Loaded);
        QVERIFY(loaded.wait(10000));
        // The sample client the first start puts in the folder is signed for filing too.
        QVERIFY2(list->ShownCount() == 5, qPrintable(list->ShownFiles().join(", ")));
        QCOMPARE(Cell(list, 0, CaseloadColumn::Ward), QString("Ann Overdue"));
        QCOMPARE(Cell(list, 0, CaseloadColumn::Status), QString("Overdue"));
        QCOMPARE(Cell(list, 1, CaseloadColumn::Status), QString("Due within 30 days"));
        QCOMPARE(Cell(list, 2, CaseloadColumn::Status), QString("Later"));
        // Rows 3 and 4 are the signed copy and the sample client, both sorted after every account
        // that is still due.
        QCOMPARE(Cell(list, 3, CaseloadColumn::Status), QString("None (signed 3/30/2027)"));
        QCOMPARE(Cell(list, 4, CaseloadColumn::Status), QString("None (signed 3/30/2027)"));
        QCOMPARE(Cell(list, 1, CaseloadColumn::AccountDue), QString::fromStdString(FormatShortDate(AddDays(Today(), 10))));
        QVERIFY2(list->lblStatus->text().contains("1 account overdue, 1 due within 30 days"), qPrintable(list->lblStatus->text()));

        // Preferences: ninety days, and the list follows at once.
        prompts->exec = [](QDialog& d) {
            // Only the Preferences dialog is edited; any other dialog that opens is simply
            // accepted.
            if (auto* prefs = qobject_cast<TfrmPreferenceDlg*>(&d)) prefs->spnDueDays->setValue(90);
            return static_cast<int>(QDialog::Accepted);
        };
        win->PreferencesClick();
        QCOMPARE(win->CurrentProgramSettings().accountDueDays, 90);
        // With ninety days, the client whose period ended 90 days ago is due today, so it moves
        // from Overdue into the 30-day window.
        QCOMPARE(Cell(list, 0, CaseloadColumn::Status), QString("Due within 30 days"));

        // The calendar and the list, saved where the user says.
        const QString ics = box->dir.path() + "/due.ics", csv = box->dir.path() + "/clients.csv";
        prompts->fileNames.push_back(ics);
        list->btnExportCalendar->click();
        QFile f(ics);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString calendar = QString::fromUtf8(f.readAll());
        // Three events, one for each unsigned client; the signed ones add none.
        QCOMPARE(calendar.count("BEGIN:VEVENT"), 3);
        QVERIFY(calendar.contains("SUMMARY:Ann Overdue: First Account due"));
        prompts->fileNames.push_back(csv);
        list->btnExportList->click();
        QVERIFY(QFile::exists(csv));
    }

    void theStartUpBarNamesTheAccountsOnceADay() {
        win->StartDueReminder();
        // Polls for up to 5 seconds (200 × 25 ms), since the bar is shown after StartDueReminder
        // returns.
        for (int i = 0; i < 200 && !(win->DueReminderBar() && win->DueReminderBar()->isVisible()); ++i) QTest::qWait(25);
        QVERIFY(win->DueReminderBar() && win->DueReminderBar()->isVisible());
        QCOMPARE(win->DueReminderBar()->findChild<QLabel*>("DueBarText")->text(), QString("1 account overdue, 1 due within 30 days. Clients (Ctrl+L) lists them by due date."));
        auto* show = win->DueReminderBar()->findChild<QPushButton*>("DueBarShow");
        QVERIFY(show);
        show->click();
        QVERIFY(win->CaseloadWindow());
        QVERIFY(!win->DueReminderBar()->isVisible());
        // A non-empty date here is what keeps a second start on the same day quiet.
        QVERIFY(!win->CurrentProgramSettings().dueReminderShown.empty());

        // The same day again: nothing more.
        win->DueReminderBar()->findChild<QLabel*>("DueBarText")->setText("");
        // The label was cleared first, so any new text would show that the bar was filled again.
        win->StartDueReminder();
        QTest::qWait(300);
        QVERIFY(!win->DueReminderBar()->isVisible());
        QCOMPARE(win->DueReminderBar()->findChild<QLabel*>("DueBarText")->text(), QString());
    }

    void turnedOffItSaysNothing() {
        prompts->exec = [](QDialog& d) {
            if (auto* prefs = qobject_cast<TfrmPreferenceDlg*>(&d)) prefs->cbxDueReminder->setChecked(false);
            return static_cast<int>(QDialog::Accepted);
        };
        win->PreferencesClick();
        QVERIFY(!win->CurrentProgramSettings().dueReminder);
        win->StartDueReminder();
        QTest::qWait(300);
        // Turned off, the bar is never created, not just left hidden.
        QVERIFY(!win->DueReminderBar());
    }
};

QTEST_MAIN(DueDatesWindowTest)
#include "due_dates_test.moc"
