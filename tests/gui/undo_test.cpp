// Undo and Redo in the window: a field typed and left comes back with Ctrl+Z and the forms
// follow; typing still in the field is taken back by the field first; a deleted continuation
// copy, a cancelled override and worksheet rows come back; the modified flag follows.
#include "gui_fixture.h"

#include "calc/recalc.h"
#include "worksheets/worksheet_window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QLabel>
#include <QToolButton>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class UndoTest : public WindowTest {
    Q_OBJECT

    QString demo;

    using WindowTest::Field;
    QLineEdit* Field(int field) {
        for (auto* e : win->pnlMainForm()->findChildren<QLineEdit*>())
            if (e->property("tag").isValid() && e->property("tag").toInt() % 1000 == field && e->focusPolicy() != Qt::NoFocus)
                return e;
        return nullptr;
    }
    QWidget* Focused() { return QApplication::focusWidget(); }

private slots:
    // Qt Test calls init before each test slot, so every test starts from a fresh copy of the demo
    // client that is open, unmodified and with an empty undo history.
    void init() {
        WindowTest::init();
        demo = CopyOfDemo("client.gd6");
        QVERIFY(QFile::exists(demo));
        StartWith(InstalledOptions());
        // The window is made active so that setFocus, QApplication::focusWidget and the key
        // shortcuts sent below act on this window.
        QApplication::setActiveWindow(win.get());
        win->OpenPath(demo);
        QVERIFY(!win->Modified());
        QVERIFY(!win->Document().CanUndo());
    }

    // Answers().Get(1, 0, 0) is the County field, and Get(13, 0, 0) is the value that form 13
    // carries from it after the recalculation pass.
    void aFieldTypedAndLeftComesBackWithCtrlZAndTheFormsFollow() {
        win->DisplayAPage(100);
        QLineEdit* county = Field(0);
        QVERIFY(county);
        county->setFocus();
        county->selectAll();
        QTest::keyClicks(county, "Franklin");
        // Tab leaves the field, and leaving is what turns the typing into an undo step named after
        // the field.
        QTest::keyClick(county, Qt::Key_Tab);
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("Franklin"));
        QCOMPARE(win->Answers().Get(13, 0, 0), std::string("Franklin"));
        QVERIFY(win->Modified());
        QCOMPARE(win->Action("mnuUndo")->text(), QString("&Undo Typing in County"));
        QVERIFY(win->Action("mnuUndo")->isEnabled());

        // The focus is in the next field, with nothing of its own to take back.
        QVERIFY(Focused() && Focused() != county);
        // Ctrl+Z goes to a field with no typing of its own, so the window's Undo handles it
        // instead of the line edit's built-in undo.
        QTest::keyClick(Focused(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("Delaware"));
        QCOMPARE(win->Answers().Get(13, 0, 0), std::string("Delaware"));  // "the pass ran after the undo"
        // DisplayAPage(100) showed page 1, and the undo returns to the page of the step it takes
        // back.
        QCOMPARE(win->CurrentPage(), 1);
        QCOMPARE(Field(0)->text(), QString("Delaware"));
        QCOMPARE(Focused(), static_cast<QWidget*>(Field(0)));  // "the field of the step has the focus"
        // The only step is taken back, so the document is at the state it was opened in, and the
        // modified flag clears.
        QVERIFY2(!win->Modified(), "back at the state saved");
        QCOMPARE(win->Action("mnuRedo")->text(), QString("&Redo Typing in County"));

        // Ctrl+Shift+Z redoes here, and Ctrl+Y below is a second redo shortcut that gives the same
        // result.
        QTest::keyClick(Focused(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("Franklin"));
        QCOMPARE(win->Answers().Get(13, 0, 0), std::string("Franklin"));
        QVERIFY(win->Modified());
        win->UndoClick();
        QVERIFY(!win->Modified());
        QTest::keyClick(Focused(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("Franklin"));
    }

    // The field is never left, so Ctrl+Z reaches the QLineEdit's own undo, which restores the text
    // it had before the typing.
    void typingStillInTheFieldIsTakenBackByTheFieldFirst() {
        win->DisplayAPage(100);
        QLineEdit* ward = Field(14);
        QVERIFY(ward);
        ward->setFocus();
        ward->selectAll();
        QTest::keyClicks(ward, "Jane Roe");
        QTest::keyClick(ward, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ward->text(), QString("Eleanor Margaret Whitcombe"));
        QVERIFY(!win->Document().CanUndo());  // "nothing was left yet: no step"
    }

    // The demo has exactly one copy of form 11; its field 4 is kept so the restored copy can be
    // compared with it.
    void aDeletedContinuationCopyComesBack() {
        const int copies = win->Answers().PgCt(11);
        QCOMPARE(copies, 1);
        const std::string first = win->Answers().Get(11, 0, 4);
        // The queued Yes answers the confirmation that DeleteForm asks before deleting.
        prompts->replies.push_back(Reply::Yes);
        win->DeleteForm(11);
        QCOMPARE(win->Answers().PgCt(11), 0);
        QVERIFY(win->Action("mnuUndo")->text().startsWith("&Undo Delete of 15.7"));
        win->UndoClick();
        QCOMPARE(win->Answers().PgCt(11), 1);
        QCOMPARE(win->Answers().Get(11, 0, 4), first);
        // Undoing the delete shows page 11 again, and the modified flag clears because the history
        // is back at its start.
        QCOMPARE(win->CurrentPage(), 11);
        QVERIFY(!win->Modified());
        // The undo step's name is the failure message, so a missing redo says which step is on
        // top.
        QVERIFY2(win->Document().CanRedo(), qPrintable(QString::fromStdString(win->Document().UndoName())));
        win->RedoClick();
        QCOMPARE(win->Answers().PgCt(11), 0);
    }

    // In the demo, field 6 of form 38 is overridden with the user's own wording.
    void undoingCancelOverrideBringsBackTheUsersWording() {
        const std::string wording = win->Answers().Get(38, 0, 6);
        QVERIFY(win->Answers().OvRide(38, 0, 6));
        win->DisplayAPage(3800);
        QLineEdit* field = Field(6);
        QVERIFY(field);
        field->setFocus();
        // OverrideClick(true) cancels the override of the focused field, and the field then holds
        // a value that differs from the user's wording.
        win->OverrideClick(true);
        QVERIFY(!win->Answers().OvRide(38, 0, 6));
        QVERIFY(win->Answers().Get(38, 0, 6) != wording);
        QVERIFY(win->Action("mnuUndo")->text().startsWith("&Undo Cancel Override of"));
        win->UndoClick();
        QVERIFY(win->Answers().OvRide(38, 0, 6));
        QCOMPARE(win->Answers().Get(38, 0, 6), wording);
        // The undo restores the override flag, the stored answer and the text shown in the rebuilt
        // field.
        QCOMPARE(Field(6)->text(), QString::fromStdString(wording));
    }

    // A command run while a field is being typed in records the typing as its own step
    // first: undoing the command brings back what was typed, and undoing again the older text.
    void aCommandWhileTypingRecordsTheTypingFirst_data() {
        // Each row names one of three routes to Cancel Override, which all must behave alike.
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+U in the field") << "key";
        QTest::newRow("Cancel Override from the popup menu") << "menu";
        QTest::newRow("Cancel Override from the toolbar") << "toolbar";
    }
    void aCommandWhileTypingRecordsTheTypingFirst() {
        QFETCH(QString, how);
        const std::string older = win->Answers().Get(38, 0, 6);
        QVERIFY(win->Answers().OvRide(38, 0, 6));
        win->DisplayAPage(3800);
        QLineEdit* field = Field(6);
        QVERIFY(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "Judge Ada Newcomb");
        if (how == "key") QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
        else if (how == "menu") win->Action("popDontOverride")->trigger();
        else win->Button("cbtnCancelOverride")->click();
        QVERIFY(!win->Answers().OvRide(38, 0, 6));
        QVERIFY(win->Action("mnuUndo")->text().startsWith("&Undo Cancel Override of"));
        win->UndoClick();
        QVERIFY(win->Answers().OvRide(38, 0, 6));
        // The first undo takes back only the cancel, leaving the typed text rather than the older
        // wording, which shows that the typing was recorded as a step of its own.
        QCOMPARE(win->Answers().Get(38, 0, 6), std::string("Judge Ada Newcomb"));
        QCOMPARE(Field(6)->text(), QString("Judge Ada Newcomb"));
        QVERIFY2(win->Action("mnuUndo")->text().startsWith("&Undo Typing in"), qPrintable(win->Action("mnuUndo")->text()));
        win->UndoClick();
        QCOMPARE(win->Answers().Get(38, 0, 6), older);
    }

    // An undo beside an open worksheet window that takes back a step of the pages shows the
    // page as the history left it, behind the worksheet.
    void anUndoBesideAWorksheetShowsThePageItLeaves() {
        // NewForm adds a second copy of form 11 and shows it; CurrentCopy counts from zero, so the
        // new copy is 1.
        win->DisplayAPage(1100);
        win->NewForm(11);
        QCOMPARE(win->Answers().PgCt(11), 2);
        QCOMPARE(win->CurrentCopy(), 1);
        // An expense worksheet window is opened over the main window and registered with it before
        // the undo runs.
        TWorksheetWindow sheet(WorksheetKind::Expense, win->Sheets().ESchedList, 0, *prompts, [] {}, win.get());
        win->WorksheetOpened(&sheet);
        sheet.show();
        win->UndoClick();
        // The registration is cleared right after the undo, before the sheet, which lives on the
        // stack, is rejected and destroyed.
        win->WorksheetOpened(nullptr);
        QCOMPARE(win->Answers().PgCt(11), 1);
        QCOMPARE(win->CurrentPage(), 11);
        // With the added copy gone, the only copy left is 0, and its page must be rebuilt with
        // fields rather than left blank.
        QCOMPARE(win->CurrentCopy(), 0);
        QVERIFY(!win->pnlMainForm()->findChildren<QLineEdit*>().isEmpty());  // the page is built, not left empty
        QCOMPARE(win->lblPageOfCopies()->text(), QString("Page 1 of 1"));
        sheet.reject();
    }

    void worksheetRowsComeBackAndSortForgetsTheHistory() {
        const int rows = win->Sheets().ESchedList.RowCount();
        // The grid is cleared directly, and MarkModified and RecordStep then record that change as
        // a step under the given name.
        win->Sheets().ESchedList.Clear();
        win->MarkModified();
        win->RecordStep("Clear of the Expense Worksheet");
        QCOMPARE(win->Action("mnuUndo")->text(), QString("&Undo Clear of the Expense Worksheet"));
        win->UndoClick();
        QCOMPARE(win->Sheets().ESchedList.RowCount(), rows);
        QVERIFY(!win->Modified());
        // Once ClearHistory runs, the Undo action is disabled and its text falls back to the bare
        // "&Undo".
        win->ClearHistory();
        QVERIFY(!win->Action("mnuUndo")->isEnabled());
        QCOMPARE(win->Action("mnuUndo")->text(), QString("&Undo"));
    }

    void visitingEveryPageAndLeavingItsFieldsRecordsNoStep() {
        // Pages 1 to 70 are visited, except 9 and 14, and each is shown through DisplayAPage with
        // page * 100, the same form used above.
        for (int page = 1; page <= 70; ++page) {
            if (page == 9 || page == 14) continue;
            win->DisplayAPage(page * 100);
            for (QWidget* e : win->pnlMainForm()->findChildren<QWidget*>()) {
                if (!qobject_cast<QLineEdit*>(e) && !qobject_cast<QPlainTextEdit*>(e)) continue;
                // Only visible, focusable editors that have a tag are committed, which matches the
                // editors a user can enter.
                if (!e->property("tag").isValid() || e->focusPolicy() == Qt::NoFocus || !e->isVisible()) continue;
                e->setFocus();
                // Committing a field whose text was not changed must not record a step.
                win->CommitFocusedField();
            }
            QVERIFY2(!win->Document().CanUndo(),
                     qPrintable(QString("page %1: %2").arg(page).arg(QString::fromStdString(win->Document().UndoName()))));
        }
        QVERIFY(!win->Modified());
    }

    void openingAnotherClientForgetsTheHistory() {
        win->DisplayAPage(100);
        QLineEdit* county = Field(0);
        county->setFocus();
        county->selectAll();
        QTest::keyClicks(county, "Franklin");
        // CommitFocusedField records the typing without the field losing focus, so the history has
        // one step.
        win->CommitFocusedField();
        QVERIFY(win->Document().CanUndo());
        // The queued No answers the question that NewClick asks about the modified client.
        prompts->replies.push_back(Reply::No);
        win->NewClick();
        QVERIFY(!win->Document().CanUndo());
        QVERIFY(!win->Action("mnuUndo")->isEnabled());
    }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
