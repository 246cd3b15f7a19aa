// File > Import Statements in the window: the year's statements of the sample client read,
// a CSV file's columns mapped once and the layout found again for the next file, the review
// (tick, edit, the balance line), Import as one step of Undo, and Cancel changing nothing.
#include "gui_fixture.h"

#include "account/csv_layout_dialog.h"
#include "account/statement_review.h"
#include "calc/recalc.h"
#include "files/client_file.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

// Imports statements into a copy of the sample client that lacks the rows the statements would
// add. The tests then check what the review dialog, Import, Undo and Cancel do to its worksheets.
class StatementImportTest : public WindowTest {
    Q_OBJECT

    QString client;  // the sample client before its year was typed
    QString statements;

    // The path of a file in the fixtures' statements folder.
    static QString Fixture(const char* name) { return QString(TLW_FIXTURES "/statements/") + name; }
    // Three checking statements (two OFX and one QFX) and a savings QIF. They are offered together
    // as one choice in the file dialog.
    QStringList TheYear() const {
        return {Fixture("year_1_checking.ofx"), Fixture("year_2_checking.ofx"), Fixture("year_3_checking.qfx"),
                Fixture("year_savings.qif")};
    }
    // Asset counts the asset list; any other kind counts the expense list.
    int Rows(WorksheetKind sheet) {
        return sheet == WorksheetKind::Asset ? win->Sheets().ASchedList.RowCount() : win->Sheets().ESchedList.RowCount();
    }

private slots:
    // Reads the sample client and keeps every row except the ones being removed. Asset rows with
    // Form15_8 "X" and Category15_8 "1" are dropped, and so are expense rows with Form15_8 "X".
    // The result is saved as year.gd6 and opened in a fresh window.
    void init() {
        WindowTest::init();
        QDir().mkpath(box->ClientFolder());
        client = box->ClientFolder() + "/year.gd6";
        TAnswer store;
        Worksheets sheets;
        QVERIFY(ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", store, sheets));
        WorksheetGrid assets(asset::kColumns), expenses(expense::kColumns);
        for (int r = 0; r < sheets.ASchedList.RowCount(); ++r)
            if (!(sheets.ASchedList.Cell(asset::Form15_8, r) == "X" && sheets.ASchedList.Cell(asset::Category15_8, r) == "1"))
                assets.AppendRow(sheets.ASchedList.Row(r));
        for (int r = 0; r < sheets.ESchedList.RowCount(); ++r)
            if (sheets.ESchedList.Cell(expense::Form15_8, r) != "X") expenses.AppendRow(sheets.ESchedList.Row(r));
        sheets.ASchedList = assets;
        sheets.ESchedList = expenses;
        std::string error;
        QVERIFY(SaveClientFile(client.toStdString(), store, sheets, &error));

        StartWith(InstalledOptions());
        win->OpenPath(client);
        // Shows that the open succeeded, so the tests start from this client and not an empty one.
        QCOMPARE(win->ClientFileName(), client);
    }

    void tickEditImportAndUndo() {
        const int assetsBefore = Rows(WorksheetKind::Asset), expensesBefore = Rows(WorksheetKind::Expense);
        // The queued list answers the file dialog that Import Statements opens.
        prompts->fileLists.push_back(TheYear());
        QString balanceWithAllRows, balanceWithoutOne;
        // Any other dialog, or a review that does not hold 47 rows, returns 0 (a rejection). The
        // import then changes nothing and the row counts below fail.
        prompts->exec = [&](QDialog& d) {
            auto* review = qobject_cast<TfrmStatementReview*>(&d);
            if (!review) return 0;
            StatementRowsModel& rows = *review->rows;
            if (rows.rowCount() != 47) return 0;
            balanceWithAllRows = review->BalanceLine();
            // The first deposit renamed: the payee's later rows follow.
            rows.setData(rows.index(0, StatementRowsModel::Description), "Social Security benefit", Qt::EditRole);
            // The pharmacy's April payment left out.
            rows.setData(rows.index(3, StatementRowsModel::Tick), Qt::Unchecked, Qt::CheckStateRole);
            balanceWithoutOne = review->BalanceLine();
            // The row is ticked again, so the import runs with the pharmacy payment included.
            rows.setData(rows.index(3, StatementRowsModel::Tick), Qt::Checked, Qt::CheckStateRole);
            // The import is accepted only if the Import button is enabled.
            return review->btnImport->isEnabled() ? static_cast<int>(QDialog::Accepted) : 0;
        };
        win->ImportStatementsClick();

        QCOMPARE(balanceWithAllRows, QString("After import the account balances with the statements"));
        // With the April pharmacy payment unticked, the balance line reports the gap and names the
        // payee.
        QVERIFY2(balanceWithoutOne.contains("a difference of $-212.35") && balanceWithoutOne.contains("DELAWARE PHARMACY"),
                 qPrintable(balanceWithoutOne));
        QCOMPARE(Rows(WorksheetKind::Asset), assetsBefore + 19);
        QCOMPARE(Rows(WorksheetKind::Expense), expensesBefore + 24);
        int renamed = 0;
        for (int r = 0; r < win->Sheets().ASchedList.RowCount(); ++r)
            renamed += win->Sheets().ASchedList.Cell(asset::Description, r) == "Social Security benefit";
        // Nine asset rows carry the new description: the renamed first deposit and the payee's
        // later rows, which follow it.
        QCOMPARE(renamed, 9);
        QVERIFY(win->Modified());
        // The answer at page 13, field 6 must hold the amount computed after the import.
        QCOMPARE(win->Answers().Get(13, 0, 6), std::string("563,840.14"));
        QCOMPARE(QString::fromStdString(win->Document().UndoName()), QString("Import Statements"));

        // One Undo reverses the whole import, restoring both counts and the unmodified state.
        win->UndoClick();
        QCOMPARE(Rows(WorksheetKind::Asset), assetsBefore);
        QCOMPARE(Rows(WorksheetKind::Expense), expensesBefore);
        QVERIFY(!win->Modified());
    }

    void cancelChangesNothing() {
        const Worksheets before = win->Sheets();
        prompts->fileLists.push_back(TheYear());
        // Every dialog, the review included, is rejected.
        prompts->exec = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
        win->ImportStatementsClick();
        QVERIFY(win->Sheets() == before);
        QVERIFY(!win->Modified());
        // No Undo step is left behind by the cancelled import.
        QVERIFY(!win->Document().CanUndo());
    }

    void aCsvLayoutIsMappedOnceAndFoundAgain() {
        int mapped = 0, reviewed = 0;
        // The layout dialog is named and accepted if its OK button allows it. The review is
        // counted and rejected, so neither run changes the client.
        prompts->exec = [&](QDialog& d) {
            if (auto* layout = qobject_cast<TfrmCsvLayout*>(&d)) {
                ++mapped;
                layout->edtName->setText("First County Bank");
                return layout->btnOk->isEnabled() ? static_cast<int>(QDialog::Accepted) : 0;
            }
            if (qobject_cast<TfrmStatementReview*>(&d)) ++reviewed;
            return 0;
        };
        prompts->fileLists.push_back({Fixture("one_amount.csv")});
        win->ImportStatementsClick();
        prompts->fileLists.push_back({Fixture("one_amount.csv")});
        win->ImportStatementsClick();
        // Only the first run asks for a mapping; the second finds the saved layout. Both runs
        // still reach the review.
        QCOMPARE(mapped, 1);
        QCOMPARE(reviewed, 2);
        QVERIFY(QFile::exists(box->home + "/Merrowdale/TLW6/statement-layouts.txt"));
    }

    // An HTML page saved with an .ofx extension.
    void aFileThatIsNoStatementIsNamedAndNothingChanges() {
        const QString page = box->dir.path() + "/signin.ofx";
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!DOCTYPE html><html><head><title>Sign in</title></head></html>");
        f.close();
        bool reviewed = false;
        prompts->exec = [&](QDialog&) {
            reviewed = true;
            return 0;
        };
        prompts->fileLists.push_back({page});
        win->ImportStatementsClick();
        // No dialog opens for a file that is not a statement.
        QVERIFY(!reviewed);
        QVERIFY(!prompts->warnings.empty());
        QVERIFY2(prompts->warnings.back().contains("signin.ofx") && prompts->warnings.back().contains("web page"),
                 qPrintable(prompts->warnings.back()));
        QVERIFY(!win->Modified());
    }
};

QTEST_MAIN(StatementImportTest)
#include "statement_import_test.moc"
