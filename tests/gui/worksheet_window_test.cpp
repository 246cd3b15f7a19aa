// The worksheet windows bound to the editing machine: typing into the panel and leaving a
// field stores the row, rows are chosen from the grid, and closing feeds the forms.
#include "gui_fixture.h"
#include <algorithm>
#include <QAbstractItemView>
#include <QPushButton>
#include <QAccessible>

#include "calc/recalc.h"
#include "worksheets/worksheet_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

// A Qt Test object whose private slots each run as one test; the scripted prompts and the change
// counter live here and init resets them, so replies queued or changes counted in one test never
// carry into the next.
class WorksheetWindowTest : public QObject {
    Q_OBJECT

    ScriptedPrompts prompts;
    // Incremented by the change callback that Open hands to every window; tests compare it with
    // zero to show that only showing or closing a window reports no change.
    int modified = 0;

    // Commits the panel by moving focus into the widget and back out, processing events after each
    // step so the window's focus handlers run before the test reads the grid.
    void Leave(QWidget* w) {
        w->setFocus();
        QApplication::processEvents();
        w->clearFocus();  // focus-out saves the panel
        QApplication::processEvents();
    }
    // Builds the window from the test's own arguments followed by the shared prompts, a callback
    // counting changes and a null parent, then shows it; returns nullptr when the window never
    // becomes exposed, which each test catches with QVERIFY.
    template <class Window, class... A> std::unique_ptr<Window> Open(A&&... args) {
        auto w = std::make_unique<Window>(std::forward<A>(args)..., prompts, [this] { ++modified; }, nullptr);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

private slots:
    void init() {
        prompts = ScriptedPrompts{};
        modified = 0;
    }

    void typingADescriptionAndAmountStoresTheRow() {
        WorksheetGrid hidden(asset::kColumns, 1);
        auto w = Open<TfrmAssetWorksheet>(hidden);
        QVERIFY(w);
        QCOMPARE(modified, 0);  // showing is not a change
        w->memDescription->setFocus();
        QTest::keyClicks(w->memDescription, "a");
        // Return starts a second line in the description, so the memo holds "a" and "b" on
        // separate lines.
        QTest::keyClick(w->memDescription, Qt::Key_Return);
        QTest::keyClicks(w->memDescription, "b");
        w->edtAmount->setFocus();
        QTest::keyClicks(w->edtAmount, "1234.5");
        // Ticking the first and fifth send-to boxes is expected to store "15.5, 20.0" in the row's
        // send-to cell.
        w->sendTo[0]->setChecked(true);
        w->sendTo[4]->setChecked(true);
        Leave(w->edtAmount);
        // The two memo lines are stored in one cell, joined by " | ".
        QCOMPARE(hidden.Cell(asset::Description, 0), std::string("a | b"));
        // The typed 1234.5 is stored as currency: dollar sign, thousands separator and two
        // decimals.
        QCOMPARE(hidden.Cell(asset::Amount, 0), std::string("$1,234.50"));
        QCOMPARE(hidden.Cell(asset::SendTo, 0), std::string("15.5, 20.0"));
        QCOMPARE(w->edtAmount->text(), QString("$1,234.50"));
        QCOMPARE(w->StringGrid->item(0, asset::Amount)->text(), QString("$1,234.50"));
        QVERIFY(modified > 0);
        // Entering the amount again shows the plain number.
        w->edtAmount->setFocus();
        QApplication::processEvents();
        QCOMPARE(w->edtAmount->text(), QString("1234.50"));
    }

    void choosingAnotherRowFirstSavesThePanelIntoItsRow() {
        WorksheetGrid hidden(expense::kColumns, 2);
        hidden.Cell(expense::Description, 1) = "second";
        auto w = Open<TfrmExpenseWorksheet>(hidden);
        QVERIFY(w);
        w->edtVoucher->setFocus();
        QTest::keyClicks(w->edtVoucher, "V-7");
        // The test expects the change of current cell to store the panel into row 0 before loading
        // row 1: row 0 gets the voucher, and the panel then shows row 1's empty voucher and its
        // description.
        w->StringGrid->setCurrentCell(1, 1);
        QApplication::processEvents();
        QCOMPARE(hidden.Cell(expense::Voucher, 0), std::string("V-7"));
        QCOMPARE(w->edtVoucher->text(), QString());
        QCOMPARE(w->memDescription->toPlainText(), QString("second"));
    }

    void deleteAsksAndClearLeavesOneRow() {
        WorksheetGrid hidden(asset::kColumns, 1);
        hidden.Cell(asset::Description, 0) = "only";
        auto w = Open<TfrmAssetWorksheet>(hidden);
        QVERIFY(w);
        // Each assignment queues the answer to the next question only; with No the row stays as it
        // was.
        prompts.replies = {Reply::No};
        w->DeleteRow();
        QCOMPARE(w->editor.grid.Cell(asset::Description, 0), std::string("only"));
        prompts.replies = {Reply::Yes};
        // Answering Yes on the only row clears its cells instead of removing it, so the worksheet
        // still has one empty row.
        w->DeleteRow();
        QCOMPARE(prompts.questions.back(), QString("Do you want to delete/clear the selected row?"));
        QCOMPARE(w->editor.grid.RowCount(), 1);
        QCOMPARE(w->editor.grid.Cell(asset::Description, 0), std::string());
        // Two added rows make three, and clearing the worksheet after a Yes brings it back to a
        // single row.
        w->AddRow();
        w->AddRow();
        prompts.replies = {Reply::Yes};
        w->ClearWorksheet();
        QCOMPARE(w->StringGrid->rowCount(), 1);
    }

    void headerClickSortsAfterConfirming() {
        WorksheetGrid hidden(asset::kColumns, 0);
        // Each appended row has nine cells with the amount last, in the Amount column.
        for (const char* a : {"$10.00", "$-5.00", "$2.00"}) hidden.AppendRow({"", "", "", "", "", "", "", "", a});
        auto w = Open<TfrmAssetWorksheet>(hidden);
        QVERIFY(w);
        prompts.replies = {Reply::Yes};
        w->HeaderClick(asset::Amount);
        QCOMPARE(prompts.questions.back(),
                 QString("Are You Sure You Want To Sort based on the Amount column? There is no undo for this command."));
        // The order is numeric: as plain text "$-5.00", "$10.00", "$2.00" would already be sorted
        // with "$2.00" last, but the test expects "$10.00" last.
        QCOMPARE(w->StringGrid->item(0, asset::Amount)->text(), QString("$-5.00"));
        QCOMPARE(w->StringGrid->item(2, asset::Amount)->text(), QString("$10.00"));
        QCOMPARE(w->StringGrid->currentRow(), 1);
    }

    void timeWindowUsesTheDefaultRate() {
        WorksheetGrid hidden(timesheet::kColumns, 1);
        // The extra argument is the default hourly rate, shown formatted in the rate field.
        auto w = Open<TfrmTimeWorksheet>(hidden, 75.0);
        QVERIFY(w);
        QCOMPARE(w->edtHourlyRate->text(), QString("$75.00"));
        w->AddRow();
        // A row added at the end takes the default rate as currency, "$75.00".
        QCOMPARE(w->editor.grid.Cell(timesheet::Rate, 1), std::string("$75.00"));
        w->InsertRow();
        // After InsertRow the row at index 1 holds the rate as the plain number "75.00", unlike
        // the added row.
        QCOMPARE(w->editor.grid.Cell(timesheet::Rate, 1), std::string("75.00"));
    }

    void openingAndClosingWithoutEditsChangesNothing() {
        WorksheetGrid hidden(asset::kColumns, 1);
        // The row holds an unformatted amount "12" in the Amount column and a description
        // containing " | ", values a save on close could rewrite.
        hidden.Row(0) = {"x", "odd | text", "", "", "", "", "", "list", "12", "7", "", "", "", "", "keep"};
        const WorksheetGrid before = hidden;
        auto w = Open<TfrmAssetWorksheet>(hidden);
        QVERIFY(w);
        w->close();
        // Comparing the whole grid with its copy shows that opening and closing leaves every cell
        // as it was: "12" does not become "$12.00" and the description is not split.
        QCOMPARE(hidden == before, true);
        QCOMPARE(modified, 0);
    }

    void aNewAssetRowReachesTheInventoryAfterClosing() {
        Sandbox box;
        ScriptedPrompts mainPrompts;
        auto o = box.Options(&mainPrompts);
        // The main window uses the real recalculation, so the closed worksheet's row flows through
        // to the computed forms.
        o.recalc = [](TAnswer& s, const Worksheets& w) { Calculate(s, w); };
        TfrmMain main(o);
        main.show();
        auto w = std::make_unique<TfrmAssetWorksheet>(main.Sheets().ASchedList, mainPrompts, [&main] { main.MarkModified(); }, &main);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->memDescription->setPlainText("Savings account at First Bank");
        w->sendTo[0]->setChecked(true);
        w->categories[0]->setCurrentIndex(1);
        w->edtAmount->setText("2500");
        // Leaving the amount commits the panel before the window closes.
        Leave(w->edtAmount);
        w->close();
        main.CompleteCalc();
        bool found = false;
        // Every field from 0 to the last of page 8, row 0, is searched, since the test only
        // requires the description to appear somewhere on that page.
        for (int f = 0; f <= LastFieldOfPage[8]; ++f)
            if (main.Answers().Get(8, 0, f).find("Savings account") != std::string::npos) found = true;
        QVERIFY2(found, "the inventory lists the new asset");
        QVERIFY(main.Modified());
        main.Document().Close();
        main.close();
    }

    // What a screen reader hears and the keyboard reaches in the three worksheets: every
    // field and choice of the panel named by its label, the rows' list named; Tab leaves the
    // list; a label's Alt+letter moves to its field; the buttons tell their keys.
    void everyWorksheetIsNamedAndReachableByKeys() {
        // One window of each kind, each over a one-row grid; the time window also takes the
        // default rate.
        WorksheetGrid assets(asset::kColumns, 1), expenses(expense::kColumns, 1), time(timesheet::kColumns, 1);
        std::vector<std::unique_ptr<TWorksheetWindow>> windows;
        windows.push_back(Open<TfrmAssetWorksheet>(assets));
        windows.push_back(Open<TfrmExpenseWorksheet>(expenses));
        windows.push_back(Open<TfrmTimeWorksheet>(time, 75.0));
        for (auto& w : windows) {
            QVERIFY(w);
            const QString title = w->windowTitle();
            for (QWidget* field : w->findChildren<QWidget*>()) {
                // Only text fields, choice boxes and item views are checked.
                if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field) && !qobject_cast<QComboBox*>(field) &&
                    !qobject_cast<QAbstractItemView*>(field))
                    continue;
                // Skipped: a choice box's own inner widgets, header views, widgets of other
                // windows, hidden ones and Qt's internal children named "qt_...".
                if (qobject_cast<QComboBox*>(field->parent()) || qobject_cast<QHeaderView*>(field) || field->window() != w.get() ||
                    !field->isVisibleTo(w.get()) || field->objectName().startsWith("qt_"))
                    continue;
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
                QVERIFY(a);
                QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(title + ": " + field->objectName() + " has no name"));
                // A choice box is read by its value: a label or a description says what it chooses.
                if (qobject_cast<QComboBox*>(field)) {
                    const auto labels = a->relations(QAccessible::Label);
                    QVERIFY2(std::any_of(labels.begin(), labels.end(),
                                         [](const auto& l) { return l.first->text(QAccessible::Name).startsWith("Category on Form"); }),
                             qPrintable(title + ": a choice without a label of its own"));
                }
            }
            // A button tells its key either by a tooltip or by an '&' mnemonic in its text.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                QVERIFY2(!b->toolTip().isEmpty() || b->text().contains('&'), qPrintable(title + ": " + b->text() + " tells no key"));
            // QApplication::focusWidget reports the focus of the active window, so each window is
            // made active before the keyboard checks.
            QApplication::setActiveWindow(w.get());
            // Tab leaves the rows' list.
            w->StringGrid->setFocus();
            // QTableWidget uses Tab to move between cells by default, so this checks that Tab
            // moves focus out of the grid instead.
            QTest::keyClick(w->StringGrid, Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() != w->StringGrid, qPrintable(title + ": Tab stays in the rows' list"));
            // Alt+T goes to the date.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->edtDate));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot of the test object.
QTEST_MAIN(WorksheetWindowTest)
#include "worksheet_window_test.moc"
