// Continuation copies, override mode, the option commands and the settings dialogs.
#include "gui_fixture.h"

#include "display/page_colours.h"

#include "app/small_dialogs.h"
#include "platform/platform.h"
#include "config/settings_dialogs.h"
#include "util/clock.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class OptionsTest : public WindowTest {
    Q_OBJECT

    // Chooses the entry at `index` in the next copy chooser and records its entries.
    QStringList ChooseCopy(int index) {
        // The entries are shared because the hook outlives this call and fills the list only when
        // the chooser actually opens.
        auto entries = std::make_shared<QStringList>();
        prompts->exec = [entries, index](QDialog& d) {
            auto* chooser = qobject_cast<TfrmMultiple*>(&d);
            // Any dialog other than the copy chooser is rejected with 0.
            if (!chooser) return 0;
            for (int i = 0; i < chooser->cmbPage->count(); ++i) *entries << chooser->cmbPage->itemText(i);
            // The chooser is set to the requested copy and accepted with 1.
            chooser->cmbPage->setCurrentIndex(index);
            return 1;
        };
        lastEntries = entries;
        return {};
    }
    // Holds the entries seen by the chooser from the last ChooseCopy call; it stays empty if no
    // chooser opened.
    std::shared_ptr<QStringList> lastEntries;

private slots:

    void newShowsTheNewCopyAndViewAsksWithPageEntries() {
        Start();
        // Page 4 starts with one copy; NewForm adds a second, shows it as copy 1 (copies count
        // from zero) and marks the client as modified.
        QCOMPARE(win->Answers().PgCt(4), 1);
        win->NewForm(4);
        QCOMPARE(win->Answers().PgCt(4), 2);
        QCOMPARE(win->CurrentPage(), 4);
        QCOMPARE(win->CurrentCopy(), 1);
        QVERIFY(win->Modified());
        ChooseCopy(1);
        // Another page is shown first so the view command has to choose a copy and show it.
        win->DisplayAPage(100);
        win->ContinuationDlg(4);
        QCOMPARE(*lastEntries, (QStringList{"Page 1", "Page 2"}));
        QCOMPARE(win->CurrentCopy(), 1);
    }

    void viewOfOneCopyShowsItWithoutAsking() {
        Start();
        // With a single copy no chooser may open: any dialog fails the test.
        prompts->exec = [](QDialog&) -> int {
            QTest::qFail("no chooser expected", __FILE__, __LINE__);
            return 0;
        };
        win->ContinuationDlg(4);
        QCOMPARE(win->CurrentPage(), 4);
        QCOMPARE(win->CurrentCopy(), 0);
    }

    void deletingTheMiddleOfThreeCopiesOf15_6() {
        Start();
        // Page 10 starts with no copies, so three NewForm calls give copies 0 to 2, each labelled
        // in field 4.
        for (int i = 0; i < 3; ++i) win->NewForm(10);
        win->DisplayAPage(100);
        for (int c = 0; c < 3; ++c) win->Answers().Set(10, c, 4, "copy " + std::to_string(c));
        win->DisplayAPage(1002);
        // The middle copy (index 1) is chosen and the confirmation answered Yes.
        ChooseCopy(1);
        prompts->replies = {Reply::Yes};
        win->DeleteForm(10);
        QCOMPARE(prompts->questions.back(), QString("Are You Sure You Want To Delete a Form 15.6 Page?"));
        QCOMPARE(win->Answers().PgCt(10), 2);
        // The later copy moves down into the gap: copy 2's text is now copy 1, and slot 2 reads
        // back as an empty string.
        QCOMPARE(win->Answers().Get(10, 0, 4), std::string("copy 0"));
        QCOMPARE(win->Answers().Get(10, 1, 4), std::string("copy 2"));
        QCOMPARE(win->Answers().Get(10, 2, 4), std::string());
        // The copy that was shown no longer exists: the form's first copy is shown.
        QCOMPARE(win->CurrentPage(), 10);
        QCOMPARE(win->CurrentCopy(), 0);
        QCOMPARE(Field<QLineEdit>("edtField4")->text(), QString("copy 0"));
    }

    void cancellingTheChooserOrTheConfirmationChangesNothing() {
        Start();
        win->NewForm(10);
        win->NewForm(10);
        // First the chooser is cancelled with 0, then a copy is chosen but the confirmation
        // answered No; neither path may remove a copy.
        prompts->exec = [](QDialog&) { return 0; };
        win->DeleteForm(10);
        QCOMPARE(win->Answers().PgCt(10), 2);
        ChooseCopy(0);
        prompts->replies = {Reply::No};
        win->DeleteForm(10);
        QCOMPARE(win->Answers().PgCt(10), 2);
    }

    void theHundredAndFirstNewReports11860() {
        Start();
        // PgCt returns a reference, so the count is set straight to 100 to reach the limit without
        // a hundred calls.
        win->Answers().PgCt(11) = 100;
        win->NewForm(11);
        // The next NewForm is refused with error 11860 and the count stays at 100.
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11860});
        QCOMPARE(win->Answers().PgCt(11), 100);
    }

    void bankCertificateChooserListsAnswer4OrExtraBlank() {
        Start();
        win->NewForm(15);
        win->NewForm(15);
        // The chooser names a copy of page 15 by its answer 4; a copy whose answer 4 is blank is
        // listed as "Extra Blank".
        win->Answers().Set(15, 0, 4, "First Bank");
        ChooseCopy(1);
        win->ContinuationDlg(15);
        QCOMPARE(*lastEntries, (QStringList{"First Bank", "Extra Blank"}));
        QCOMPARE(win->CurrentCopy(), 1);
    }

    void viewAndDeleteItemsFollowTheCount() {
        Start();
        QTreeWidgetItem* form = win->TreeItemByCaption("15.6 Application to Release Funds ...");
        QTreeWidgetItem* view = nullptr;
        for (int i = 0; i < form->childCount(); ++i)
            if (form->child(i)->text(0) == "View") view = form->child(i);
        QVERIFY(view);
        // The View item under form 15.6 is hidden while page 10 has no copies, shown once one
        // exists, and hidden again when the last one is deleted.
        QVERIFY(view->isHidden());
        win->NewForm(10);
        QVERIFY(!view->isHidden());
        prompts->replies = {Reply::Yes};
        win->DeleteForm(10);
        QVERIFY(view->isHidden());
    }

    void overrideTogglesBothWaysAndTheValueSurvivesAPass() {
        Start();
        win->DisplayAPage(300);
        auto* calc = Field<QLineEdit>("edtCalc");
        calc->setFocus();
        QApplication::processEvents();
        QVERIFY(!win->Button("cbtnOverride")->isHidden());
        QVERIFY(win->Button("cbtnCancelOverride")->isHidden());
        // A double-click on the read-only calculated field overrides it, marks the client modified
        // and swaps the two toolbar buttons.
        QTest::mouseDClick(calc, Qt::LeftButton);
        QVERIFY(win->Answers().OvRide(3, 0, 5));
        QVERIFY(win->Modified());
        calc = Field<QLineEdit>("edtCalc");
        QVERIFY(!calc->isReadOnly());
        QCOMPARE(calc->property("styleLookup").toString(), QString("EDITOVERRIDDEN"));
        QCOMPARE(calc->palette().color(QPalette::Text), CurrentPageColours().overriddenText);
        QVERIFY(win->Button("cbtnOverride")->isHidden());
        QVERIFY(!win->Button("cbtnCancelOverride")->isHidden());
        calc->selectAll();
        QTest::keyClicks(calc, "by hand");
        // The typed text is committed from the focused field before the pass, otherwise the pass
        // would find the old value; the overridden answer then keeps the typed text.
        win->CommitFocusedField();
        win->RecalculatePage(true);
        QCOMPARE(win->Answers().Get(3, 0, 5), std::string("by hand"));
        win->DisplayAPage(300);
        QCOMPARE(Field<QLineEdit>("edtCalc")->text(), QString("by hand"));
        // And back: read-only, black, the computed value again.
        calc = Field<QLineEdit>("edtCalc");
        calc->setFocus();
        // With the overridden field in focus the same command cancels the override: the field goes
        // back to read-only, the calculated colour and the computed value.
        win->OverrideClick(true);
        QVERIFY(!win->Answers().OvRide(3, 0, 5));
        calc = Field<QLineEdit>("edtCalc");
        QVERIFY(calc->isReadOnly());
        QCOMPARE(calc->text(), QString("computed"));
        QCOMPARE(calc->palette().color(QPalette::Text), CurrentPageColours().calculatedText);
    }

    void overrideFromAMenuWithNoFieldInFocusDoesNothing() {
        Start();
        win->DisplayAPage(300);
        // With the tree, not a field, in focus the command has nothing to act on, so no flag is
        // set and the client is not marked modified.
        win->TreeView1()->setFocus();
        win->OverrideClick(true);
        QVERIFY(!win->Answers().OvRide(3, 0, 0));
        QVERIFY(!win->Modified());
    }

    void forceWordAndWordPadAreCoupled() {
        Start();
        // ForceWord turns on its flag and checks its menu item; ForceWordPad turns ForceWord off
        // and sets the program to WORDPAD.EXE.
        win->ForceWordClick();
        QVERIFY(win->CurrentSettings().forceWord);
        QVERIFY(win->Action("mnuForceWord")->isChecked());
        win->ForceWordPadClick();
        QVERIFY(!win->CurrentSettings().forceWord);
        QVERIFY(win->CurrentSettings().forceWordPad);
        QCOMPARE(win->CurrentSettings().wordProgram, std::string("WORDPAD.EXE"));
        // A second ForceWordPad sets the program back to WINWORD.EXE, and ForceWord stays off.
        win->ForceWordPadClick();
        QCOMPARE(win->CurrentSettings().wordProgram, std::string("WINWORD.EXE"));
        QVERIFY(!win->CurrentSettings().forceWord);
    }

    void hourlyRateTextThatIsNoNumberIsRefusedAndAnEmptyOneIsZero() {
        Start();
        // The rate starts at 80, so a refused entry shows as the value left unchanged.
        win->ChangeSettings([&](tlw::Settings& s) { s.hourlyRate = 80; });
        QString typed;
        prompts->exec = [&](QDialog& d) {
            auto* rate = qobject_cast<TfrmHourlyRate*>(&d);
            if (!rate) return 0;
            rate->edtRate->setText(typed);
            // The dialog is accepted in code, so result() is the accepted code and the window
            // reads the text as if typed.
            rate->accept();
            return rate->result();
        };
        typed = "abc";
        win->SetHourlyRate();
        QCOMPARE(win->CurrentSettings().hourlyRate, 80.0);
        // The dollar sign and the thousands comma are dropped before the number is read, giving
        // 1250.5; an empty entry sets 0 rather than being refused.
        typed = "$1,250.5";
        win->SetHourlyRate();
        QCOMPARE(win->CurrentSettings().hourlyRate, 1250.5);
        typed = "";
        win->SetHourlyRate();
        QCOMPARE(win->CurrentSettings().hourlyRate, 0.0);
    }

    void insertTodayFillsAFocusedEditOnly() {
        Start();
        // Today is pinned so the inserted text is known; it comes out as month/day/year without
        // leading zeros, and the pin is cleared at the end so later tests use the real clock.
        SetTodayForTesting(Date{2026, 3, 9});
        auto* county = Field<QLineEdit>("edtCounty");
        county->setFocus();
        win->Inserttoday();
        QCOMPARE(county->text(), QString("3/9/2026"));
        SetTodayForTesting(std::nullopt);
    }

    void shrinkFontSelectsTheEntryAndShrinksLabelsOnTheNextPage() {
        Start();
        const double before = Field<QLabel>("lblCaption")->font().pointSizeF();
        // The user chose 1.5 points before (the fourth entry).
        prompts->exec = [](QDialog& d) {
            auto* dlg = qobject_cast<TfrmShrinkFont*>(&d);
            if (!dlg) return 0;
            dlg->ListBox1->setCurrentRow(3);
            return 1;
        };
        // The first run picks row 3; the second run only records the row the dialog opens on,
        // which shows the earlier choice is preselected.
        win->ShrinkFontOnClick();
        int selected = -1;
        prompts->exec = [&selected](QDialog& d) {
            auto* dlg = qobject_cast<TfrmShrinkFont*>(&d);
            if (!dlg) return 0;
            selected = dlg->ListBox1->currentRow();
            return 1;
        };
        win->ShrinkFontOnClick();
        QCOMPARE(selected, 3);
        // After the choice page 1 is shown again and its label is 1.5 points smaller than before.
        QCOMPARE(win->LabelFontReduction(), 1.5);
        QCOMPARE(win->CurrentPage(), 1);
        QCOMPARE(Field<QLabel>("lblCaption")->font().pointSizeF(), before - 1.5);
    }

    void scaleDialogShowsPercent() {
        TfrmWindowScale dlg(0.5);
        // The scale is shown as a whole percent, 0.5 as "50%" and 1.0 as "100%".
        QCOMPARE(dlg.lblValue->text(), QString("50%"));
        dlg.SetValue(1.0);
        QCOMPARE(dlg.lblValue->text(), QString("100%"));
        QCOMPARE(PageHeightAtScale1(70), 2500);
        QCOMPARE(PageHeightAtScale1(55), 9600);
    }

    void scalingAPageScalesItsControls() {
        Start();
        const int width = Field<QLineEdit>("edtCounty")->width();
        prompts->exec = [](QDialog& d) {
            auto* dlg = qobject_cast<TfrmWindowScale*>(&d);
            if (!dlg) return 0;
            dlg->SetValue(0.5);
            return 1;
        };
        win->ZoomClick();
        QCOMPARE(win->PageScale(), 0.5);
        // At scale 0.5 a control's width is halved with integer division, e.g. 101 pixels become
        // 50; the scaled field still takes typing.
        QCOMPARE(Field<QLineEdit>("edtCounty")->width(), width / 2);
        Field<QLineEdit>("edtCounty")->setFocus();
        QTest::keyClicks(Field<QLineEdit>("edtCounty"), "x");
        QCOMPARE(Field<QLineEdit>("edtCounty")->text(), QString("x"));
    }

    void quotesAndTheirLocations() {
        Start();
        // Each entry in inputs answers the next input prompt in order; here the only prompt is the
        // symbol, which is appended to the stock prefix as typed, space included.
        prompts->inputs = {QString("ABC DEF")};
        win->GetStockQuote();
        QCOMPARE(prompts->opened.back(), QString::fromStdString(win->CurrentSettings().stockQuotePrefix) + "ABC DEF");
        // An empty answer to the fund-location prompt clears the fund prefix, so the fund quote
        // opens the bare symbol.
        prompts->inputs = {QString("")};
        win->DefaultInternetLocations(2);
        QCOMPARE(win->CurrentSettings().fundQuotePrefix, std::string());
        prompts->inputs = {QString("VFIAX")};
        win->GetFundQuote();
        QCOMPARE(prompts->opened.back(), QString("VFIAX"));
    }

    void manualOpensFromTheProgramFolder() {
        Start();
        win->ManualClick();
        // With no manual in the program folder the command opens nothing and warns once, naming
        // the expected path.
        QCOMPARE(prompts->warnings.size(), size_t(1));
        QVERIFY(prompts->warnings.back().contains(box->program + "tlw6.pdf"));
        QFile pdf(box->program + "tlw6.pdf");
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        QDir().mkpath(box->program + "help/tlw6");
        QFile help(box->program + "help/tlw6/default.htm");
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        // Once the files exist the manual and the contents open from the program folder and no
        // further warning is added.
        win->ManualClick();
        QCOMPARE(prompts->opened.back(), box->program + "tlw6.pdf");
        win->TableofContentsClick();
        QCOMPARE(prompts->opened.back(), box->program + "help/tlw6/default.htm");
        QCOMPARE(prompts->warnings.size(), size_t(1));
    }

    // With no viewer for a local document the user is told where the file is.
    void helpWithNoViewerSaysWhereTheFileIs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("F1") << "contents" << "help/tlw6/default.htm";
        QTest::newRow("tutorial") << "tutorial" << "help/tlw6/tutorial.htm";
        QTest::newRow("manual") << "manual" << "tlw6.pdf";
    }
    void helpWithNoViewerSaysWhereTheFileIs() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        // Opening is made to fail before Start so the window is created with that behaviour; each
        // command must try to open the file once and then warn once with its full path.
        prompts->openSucceeds = false;
        Start();
        QDir().mkpath(box->program + "help/tlw6");
        QFile f(box->program + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        if (command == "contents") win->Action("mnuTableOfContents")->trigger();
        else if (command == "tutorial") win->Action("mnuTutorial")->trigger();
        else win->Action("mnuManual")->trigger();
        QCOMPARE(prompts->opened.size(), size_t(1));
        QCOMPARE(prompts->warnings.size(), size_t(1));
        QVERIFY2(prompts->warnings[0].contains(box->program + file), qPrintable(prompts->warnings[0]));
    }

    void quotePrefixesWithoutASchemeGetHttps_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no scheme") << "www.example.com/quote?s=" << "https://www.example.com/quote?s=IBM";
        QTest::newRow("https kept") << "https://example.com/q/" << "https://example.com/q/IBM";
        QTest::newRow("http kept") << "http://example.com/q/" << "http://example.com/q/IBM";
    }
    void quotePrefixesWithoutASchemeGetHttps() {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        Start();
        prompts->inputs = {typed, QString("IBM")};
        win->DefaultInternetLocations(1);
        win->GetStockQuote();
        QCOMPARE(prompts->opened.back(), opened);
        // A prefix read from an older settings file gets the same.
        win->ChangeSettings([&](tlw::Settings& s) { s.stockQuotePrefix = typed.toStdString(); });
        prompts->inputs = {QString("IBM")};
        win->GetStockQuote();
        QCOMPARE(prompts->opened.back(), opened);
    }

    void aWebAddressNeedsABrowserOnTheDesktop_data() {
        QTest::addColumn<QString>("handler");  // what the desktop names for https
        QTest::addColumn<QString>("browser");  // $BROWSER
        QTest::addColumn<bool>("found");
        QTest::newRow("no browser at all") << "" << "" << false;
        QTest::newRow("the desktop's handler") << "firefox.desktop" << "" << true;
        QTest::newRow("BROWSER set") << "" << "w3m" << true;
    }
    void aWebAddressNeedsABrowserOnTheDesktop() {
        QFETCH(QString, handler);
        QFETCH(QString, browser);
        QFETCH(bool, found);
        // A desktop whose only tool is an xdg-mime that knows `handler`.
        QTemporaryDir bin;
        QFile tool(bin.filePath("xdg-mime"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // The script only echoes the handler name, so an empty handler means the desktop names no
        // program for https.
        tool.write(("#!/bin/sh\necho '" + handler + "'\n").toUtf8());
        tool.close();
        // The owner execute bit lets the shell run the script when it is found on PATH.
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH"), oldBrowser = qgetenv("BROWSER");
        // PATH is set to the temporary folder alone, so no other browser tool on the machine can
        // be found.
        qputenv("PATH", bin.path().toUtf8());
        if (browser.isEmpty()) qunsetenv("BROWSER");
        else qputenv("BROWSER", browser.toUtf8());
        const bool has = DesktopHasHandlerFor("https://www.example.com/quote?s=IBM");
        // PATH and BROWSER are put back before the comparison, because a failed QCOMPARE returns
        // at once and would leave them changed for later tests; an empty old BROWSER is restored
        // as unset.
        qputenv("PATH", path);
        if (oldBrowser.isEmpty()) qunsetenv("BROWSER");
        else qputenv("BROWSER", oldBrowser);
        QCOMPARE(has, found);
    }

    void aQuoteNoProgramOpensReports11550NamingTheAddress() {
        // Opening fails, so the quote reports error 11550, and its detail names both the program
        // it tried and the address holding the symbol.
        prompts->openSucceeds = false;
        Start();
        prompts->inputs = {QString("IBM")};
        win->GetStockQuote();
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11550});
        QVERIFY(QString::fromStdString(prompts->errors[0].detail).contains("xdg-open"));
        QVERIFY(QString::fromStdString(prompts->errors[0].detail).contains("IBM"));
    }

    void aboutBoxCaptionStartsWithABlank() {
        TfrmAboutDlg about;
        // The caption must begin with a blank, which is why the expected text starts with a space.
        QCOMPARE(about.windowTitle(), QString(" TLW6 - Version 6.13"));
    }

    void findWordLooksInTheProgramFolders() {
        Start();
        // The program sits two levels below one of the folders searched, so the search has to go
        // into subfolders; a folder that does not exist is passed over.
        QDir().mkpath(box->dir.path() + "/apps/a/b");
        QFile f(box->dir.path() + "/apps/a/b/soffice");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        win->SetFindWordFolders({box->dir.path() + "/nothing", box->dir.path() + "/apps"});
        win->FindWordClick();
        QCOMPARE(QString::fromStdString(win->CurrentSettings().wordPathFound), box->dir.path() + "/apps/a/b/soffice");
        // The '&' accelerator marks are removed before the caption is compared; a search that
        // finds nothing sets it back to plain "Find Word".
        QCOMPARE(win->Action("mnuFindWord")->text().remove(QChar('&')), QString("Find Word: FOUND"));
        win->SetFindWordFolders({box->dir.path() + "/nothing"});
        win->FindWordClick();
        QCOMPARE(win->Action("mnuFindWord")->text().remove(QChar('&')), QString("Find Word"));
    }
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
