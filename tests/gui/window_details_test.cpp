// The things a user notices in the window: letters in worksheet amounts, the zoom, the
// continuation commands' failures, the toolbar, the proposed file name, the copy chooser,
// "Page 2 of 3", and the page fade setting.
#include "gui_fixture.h"

#include "app/small_dialogs.h"
#include "config/program_settings.h"
#include "config/settings_dialogs.h"
#include "platform/platform.h"
#include "worksheets/worksheet_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTableWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

// Each test starts the window itself through Start, or builds a worksheet window directly, and
// checks what prompts recorded instead of showing real dialogs.
class WindowDetailsTest : public WindowTest {
    Q_OBJECT

    void Leave(QWidget* w) {
        // Focusing and then clearing the focus, with events processed after each step, runs the
        // focus-out handling that commits an edit.
        w->setFocus();
        QApplication::processEvents();
        w->clearFocus();
        QApplication::processEvents();
    }
    void ZoomTo(double scale) {
        // The exec hook fills and accepts the scale dialog; any other dialog is rejected by
        // returning 0.
        prompts->exec = [scale](QDialog& d) {
            auto* dlg = qobject_cast<TfrmWindowScale*>(&d);
            if (!dlg) return 0;
            dlg->SetValue(scale);
            return 1;
        };
        win->ZoomClick();
    }

private slots:
    // A desktop without a session bus: the program names the usual socket or none at all, so
    // the bus library starts no bus that would outlive the program.
    void noSessionBusIsStartedForTheProgram() {
        QTemporaryDir runtime;
        // When a session bus address is already set, there is nothing to set and the result is
        // empty.
        QCOMPARE(SessionBusAddressToSet("unix:path=/run/user/1000/bus", runtime.path().toStdString()), std::string());
        // With no address and no runtime folder, or with a runtime folder that has no bus socket,
        // the bus is disabled.
        QCOMPARE(SessionBusAddressToSet("", ""), std::string("disabled:"));
        QCOMPARE(SessionBusAddressToSet("", runtime.path().toStdString()), std::string("disabled:"));
        // A plain file named bus in the runtime folder is enough to stand for the socket, and its
        // path is then proposed.
        QFile socket(runtime.path() + "/bus");
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
        QCOMPARE(SessionBusAddressToSet("", runtime.path().toStdString()), "unix:path=" + runtime.path().toStdString() + "/bus");
    }


    // ---- letters in a worksheet number cell -------------------------------------------

    void lettersInANumberCellAreMarkedWhereTheUserLooks_data() {
        // Each row gives the worksheet kind, the object name of a numeric edit and the grid column
        // that edit writes.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::newRow("asset amount") << int(WorksheetKind::Asset) << "edtAmount" << int(asset::Amount);
        QTest::newRow("expense amount") << int(WorksheetKind::Expense) << "edtAmount" << int(expense::Amount);
        QTest::newRow("hours") << int(WorksheetKind::Time) << "edtTimeSpent" << int(timesheet::Time);
        QTest::newRow("rate") << int(WorksheetKind::Time) << "edtHourlyRate" << int(timesheet::Rate);
    }
    void lettersInANumberCellAreMarkedWhereTheUserLooks() {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(int, column);
        const auto k = static_cast<WorksheetKind>(kind);
        // The number of grid columns is chosen by kind so the one-row grid fits the worksheet
        // window.
        const int columns = k == WorksheetKind::Asset     ? int(asset::kColumns)
                            : k == WorksheetKind::Expense ? int(expense::kColumns)
                                                          : int(timesheet::kColumns);
        WorksheetGrid hidden(columns, 1);
        TWorksheetWindow w(k, hidden, 0, *prompts, [] {}, nullptr);
        w.show();
        // The window must be exposed before setFocus and key clicks take effect.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* edit = w.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, "abc");
        Leave(edit);
        // The cell keeps the text as typed (the rules count it as 0); the cell, the field and
        // the notice say what happened.
        QCOMPARE(QString::fromStdString(hidden.Cell(column, 0)), QString("abc"));
        QCOMPARE(edit->text(), QString("abc"));
        QTableWidgetItem* cell = w.StringGrid->item(0, column);
        QCOMPARE(cell->toolTip(), QString("not a number: abc"));
        // A cell with letters gets a background brush of its own, besides its tooltip.
        QVERIFY(cell->background().style() != Qt::NoBrush);
        QVERIFY(edit->property("conversionError").toBool());
        QVERIFY(w.lblNumberNotice->isVisibleTo(&w));
        QVERIFY2(w.lblNumberNotice->text().contains("not a number: abc"), qPrintable(w.lblNumberNotice->text()));
        // The mark replaces any error dialog, so nothing reaches prompts->errors.
        QVERIFY(prompts->errors.empty());
        // Leaving another field keeps the mark; a number clears it.
        Leave(w.memDescription);
        QCOMPARE(w.StringGrid->item(0, column)->toolTip(), QString("not a number: abc"));
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, "12");
        Leave(edit);
        QVERIFY(w.StringGrid->item(0, column)->toolTip().isEmpty());
        QVERIFY(!edit->property("conversionError").toBool());
        QVERIFY(!w.lblNumberNotice->isVisibleTo(&w));
    }

    // ---- zoom -------------------------------------------------------------------------

    void zoomKeepsALeastScaleAndRestoresTheWidth() {
        Start();
        const int width = win->width();
        // A scale of 0.0 is clamped up to kLeastScalePercent / 100, and the window stays wider
        // than the tree plus 200 pixels.
        ZoomTo(0.0);
        QCOMPARE(win->PageScale(), kLeastScalePercent / 100.0);
        QVERIFY(win->width() > win->TreeWidth() + 200);
        QVERIFY(win->pnlMainForm()->width() > 200);
        ZoomTo(1.0);
        QCOMPARE(win->PageScale(), 1.0);
        // Returning to 1.0 restores the window width measured before the first zoom.
        QCOMPARE(win->width(), width);
    }

    void checkBoxesScaleWithThePage() {
        Start();
        auto indicator = [this] {
            auto* box = win->pnlMainForm()->findChild<QCheckBox*>("cbxLimited");
            QStyleOptionButton option;
            option.initFrom(box);
            // The check box indicator is measured by asking the box's style for the indicator
            // rectangle.
            return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).width();
        };
        const int normal = indicator();
        QVERIFY(normal > 0);
        ZoomTo(2.0);
        // One pixel is allowed for rounding; for example, a normal width of 13 must reach at least
        // 25 at double scale.
        QVERIFY2(indicator() >= 2 * normal - 1, qPrintable(QString("%1 then %2").arg(normal).arg(indicator())));
        ZoomTo(1.0);
        QCOMPARE(indicator(), normal);
    }

    // ---- continuation commands that fail ------------------------------------------------

    void continuationFailuresReportTheirCodeNamingTheForm_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        // Each command reports its own error code when the form's page file cannot be loaded.
        QTest::newRow("New") << "new" << 11070;
        QTest::newRow("View") << "view" << 11063;
        QTest::newRow("Delete") << "delete" << 11260;
    }
    void continuationFailuresReportTheirCodeNamingTheForm() {
        QFETCH(QString, command);
        QFETCH(int, code);
        Start();
        // Form 10 is given one copy, and its page10.ui file is removed from the program's PSF
        // folder, so the copy exists but cannot be shown.
        win->Answers().PgCt(10) = 1;
        QFile::remove(box->program + "PSF/page10.ui");  // the form's page cannot be shown
        if (command == "new") {
            win->NewForm(10);
        } else if (command == "view") {
            win->ContinuationDlg(10);
        } else {
            win->DisplayAPage(1000);
            // Showing page 1000 already reports the missing page, so errors and notices are
            // cleared to count only what Delete reports.
            prompts->errors.clear();
            prompts->notices.clear();
            win->Answers().PgCt(10) = 2;
            // The copy chooser is accepted, and the queued Yes confirms the delete.
            prompts->exec = [](QDialog&) { return 1; };
            prompts->replies = {Reply::Yes};
            win->DeleteForm(10);
        }
        // Exactly one error is expected, and its detail must name both Form 15.6 and the missing
        // file, with no notice beside it.
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{code});
        const QString detail = QString::fromStdString(prompts->errors[0].detail);
        QVERIFY2(detail.contains("Form 15.6") && detail.contains("page10.ui"), qPrintable(detail));
        QVERIFY(prompts->notices.empty());
    }

    // ---- small things -------------------------------------------------------------------

    void toolbarButtonsKeepTheirPlaces() {
        Start();
        win->DisplayAPage(1000);  // no Prior, no Next, no Override offered
        QApplication::processEvents();
        const int refresh = win->Button("cbtnRefresh")->x();
        const int exit = win->Button("cbtnSmlRefresh")->x();
        win->Answers().PgCt(10) = 3;
        // Showing copy 2 of 3 brings up Prior and Next, yet the buttons measured on the page
        // without them keep their x positions.
        win->DisplayAPage(1001);  // Prior and Next shown
        QApplication::processEvents();
        QVERIFY(!win->Button("cbtnPrior")->isHidden());
        QCOMPARE(win->Button("cbtnRefresh")->x(), refresh);
        QCOMPARE(win->Button("cbtnSmlRefresh")->x(), exit);
    }

    void otherShortcutsStillWorkFromAPageField() {
        Start();
        auto* county = win->pnlMainForm()->findChild<QLineEdit*>("edtCounty");
        county->setFocus();
        // Ctrl+O pressed inside a page field still opens the file dialog, as recorded by prompts.
        QTest::keyClick(county, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(prompts->dialogs.size(), size_t(1));
        QCOMPARE(prompts->dialogs[0].title, QString("Open File Dialog"));
    }

    void anUntitledClientWithNoWardNameProposesUntitled() {
        Start();
        win->SaveAsClick();
        QCOMPARE(prompts->dialogs.back().fileName, QString("Untitled.gd6"));
        // Once a ward name is set in field 14 of form 1, Save As proposes that name in place of
        // Untitled.
        win->Answers().Set(1, 0, 14, "Jane Roe");
        win->SaveAsClick();
        QCOMPARE(prompts->dialogs.back().fileName, QString("Jane Roe.gd6"));
    }

    void theDeleteChooserOffersTheCopyShown() {
        Start();
        win->Answers().PgCt(10) = 3;
        win->DisplayAPage(1002);
        int offered = -1;
        // The hook records the copy the chooser preselects and then cancels it, so nothing is
        // deleted.
        prompts->exec = [&offered](QDialog& d) {
            if (auto* chooser = qobject_cast<TfrmMultiple*>(&d)) offered = chooser->cmbPage->currentIndex();
            return 0;
        };
        win->DeleteForm(10);
        // With copy index 2 (page 1002) shown, that copy is offered first; from page 100, which is
        // not form 10, the first copy is offered.
        QCOMPARE(offered, 2);
        win->DisplayAPage(100);
        win->DeleteForm(10);
        QCOMPARE(offered, 0);
    }

    void aMultiCopyPageSaysWhichCopyItIs() {
        Start();
        win->Answers().PgCt(10) = 3;
        win->DisplayAPage(1001);
        // The label counts copies from one, so copy index 1 of three reads "Page 2 of 3", and
        // pages without copies show no label.
        QCOMPARE(win->lblPageOfCopies()->text(), QString("Page 2 of 3"));
        win->NextClick();
        QCOMPARE(win->lblPageOfCopies()->text(), QString("Page 3 of 3"));
        win->DisplayAPage(100);
        QVERIFY(win->lblPageOfCopies()->text().isEmpty());
    }

    // ---- the page fade setting ------------------------------------------------------------

    void thePageFadeIsASettingOfTheProgramsOwnFile() {
        Start();
        // The page fade starts switched on.
        QVERIFY(win->CurrentProgramSettings().pageFade);
        // Reached from the Options menu (the Application menu is not shown here).
        QVERIFY(win->findChild<QMenu*>("mnuTools")->actions().contains(win->Action("mnuPreferences")));
        prompts->exec = [](QDialog& d) {
            auto* dlg = qobject_cast<TfrmPreferenceDlg*>(&d);
            if (!dlg) return 0;
            dlg->cbxPageFade->setChecked(false);
            return 1;
        };
        win->PreferencesClick();
        QVERIFY(!win->CurrentProgramSettings().pageFade);
        // Closing and destroying the window must leave the setting written to tallowby.ini.
        win->close();
        win.reset();
        const QString folder = box->home + "/Merrowdale/TLW6/";
        QVERIFY(!ReadProgramSettings((folder + "tallowby.ini").toStdString()).pageFade);
        // tlw6.ini keeps its fourteen lines.
        QFile ini(folder + "tlw6.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file is read raw so the check counts exactly fourteen CRLF line endings in tlw6.ini.
        QCOMPARE(ini.readAll().count("\r\n"), 14);
        // The next run reads it back.
        Start();
        QVERIFY(!win->CurrentProgramSettings().pageFade);
    }

    void theAuthorOfPdfsIsChosenInPreferencesAndKept() {
        Start();
        QVERIFY(!win->CurrentProgramSettings().pdfAuthorAttorney);  // the guardian unless chosen
        int shown = -1;
        prompts->exec = [&shown](QDialog& d) {
            auto* dlg = qobject_cast<TfrmPreferenceDlg*>(&d);
            if (!dlg) return 0;
            shown = dlg->cboPdfAuthor->currentIndex();
            dlg->cboPdfAuthor->setCurrentIndex(1);  // the attorney
            return 1;
        };
        win->PreferencesClick();
        // The first time, the dialog shows index 0; once the attorney is chosen and the program
        // restarts, it shows index 1.
        QCOMPARE(shown, 0);
        QVERIFY(win->CurrentProgramSettings().pdfAuthorAttorney);
        win->close();
        win.reset();
        QVERIFY(ReadProgramSettings((box->home + "/Merrowdale/TLW6/tallowby.ini").toStdString()).pdfAuthorAttorney);
        Start();
        QVERIFY(win->CurrentProgramSettings().pdfAuthorAttorney);
        win->PreferencesClick();
        QCOMPARE(shown, 1);  // the dialog shows the choice kept
    }
};

QTEST_MAIN(WindowDetailsTest)
#include "window_details_test.moc"
