// What a person relies on in the window: a paste from an empty clipboard does nothing, a
// restored recovery copy stays, keys typed ahead after a report land in the next field, a
// rate that is no amount is said in its dialog, a refused Open keeps the client, a recovered
// copy counts as unsaved work, the settings are on disk as soon as they change, and Save
// proposes the ward's name.
#include "gui_fixture.h"

#include "app/small_dialogs.h"
#include "config/settings_dialogs.h"
#include "calc/numeric.h"
#include "config/settings.h"
#include "files/client_file.h"
#include "files/recovery.h"
#include "output/text_render.h"
#include "worksheets/worksheet_window.h"

#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <sys/wait.h>
#include <unistd.h>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

long DeadProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<long>(child);
}

} // namespace

class TrustedWindowTest : public WindowTest {
    Q_OBJECT

    void Start(RecalcFn recalc = nullptr) {
        auto o = Options();
        if (recalc) o.recalc = recalc;
        StartWith(o);
    }
    QStringList RecoveryFiles() const {
        QStringList files;
        QDirIterator it(box->home + "/Merrowdale/TLW6/Recovery", QDir::Files);
        while (it.hasNext()) files << it.next();
        return files;
    }
    // A key as the window system delivers it: to whatever has the focus when it arrives.
    void WindowKey(char c) { QTest::keyClick(win->windowHandle(), c); }
    void WindowKey(Qt::Key key) { QTest::keyClick(win->windowHandle(), key); }

private slots:
    void cleanup() {
        WindowTest::cleanup();
        QGuiApplication::clipboard()->clear();
    }

    // ---- a paste into a multi-line box --------------------------------------------------

    void aPasteFromAnEmptyClipboardDoesNothing_data() {
        QTest::addColumn<int>("where");  // a worksheet kind, or -1 for the memo of a page
        QTest::newRow("asset description") << int(WorksheetKind::Asset);
        QTest::newRow("expense description") << int(WorksheetKind::Expense);
        QTest::newRow("time description") << int(WorksheetKind::Time);
        QTest::newRow("page memo") << -1;
    }
    void aPasteFromAnEmptyClipboardDoesNothing() {
        QFETCH(int, where);
        Start();
        QPlainTextEdit* memo = nullptr;
        std::unique_ptr<TWorksheetWindow> sheet;
        WorksheetGrid grid(where == int(WorksheetKind::Asset)     ? int(asset::kColumns)
                           : where == int(WorksheetKind::Expense) ? int(expense::kColumns)
                                                                   : int(timesheet::kColumns),
                           1);
        if (where < 0) {
            memo = Field<QPlainTextEdit>("memNotes");
        } else {
            sheet = std::make_unique<TWorksheetWindow>(static_cast<WorksheetKind>(where), grid, 0, *prompts, [] {}, win.get());
            sheet->show();
            QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
            memo = sheet->memDescription;
        }
        QVERIFY(memo);
        memo->setFocus();
        QTest::keyClicks(memo, "typed");
        QGuiApplication::clipboard()->clear();
        for (auto keys : {QKeySequence(QKeySequence::Paste), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
            QTest::keySequence(memo, keys);
            QCOMPARE(memo->toPlainText(), QString("typed"));
        }
        QCOMPARE(memo->property("refusedPastes").toInt(), 2);  // taken before the text control saw them
        // A clipboard that offers only other formats is no text either.
        auto* image = new QMimeData;
        image->setData("image/png", QByteArray("\x89PNG", 4));
        QGuiApplication::clipboard()->setMimeData(image);
        QTest::keySequence(memo, QKeySequence::Paste);
        QCOMPARE(memo->toPlainText(), QString("typed"));
        QCOMPARE(memo->property("refusedPastes").toInt(), 3);
        // With text on the clipboard the paste goes in as always.
        QGuiApplication::clipboard()->setText(" and pasted");
        QTest::keySequence(memo, QKeySequence::Paste);
        QCOMPARE(memo->toPlainText(), QString("typed and pasted"));
        QCOMPARE(memo->property("refusedPastes").toInt(), 3);
        QVERIFY(prompts->errors.empty());
    }

    // ---- a restored recovery copy and a file named at start --------------------------------

    void aRestoredCopyStaysWhateverFileIsNamedAtStart_data() {
        QTest::addColumn<QString>("argument");  // "", "same", "other"
        QTest::addColumn<int>("reply");         // the answer to the save question, if asked
        QTest::newRow("no file named") << "" << int(Reply::Cancel);
        QTest::newRow("its own file named") << "same" << int(Reply::Cancel);
        QTest::newRow("another file, Cancel") << "other" << int(Reply::Cancel);
        QTest::newRow("another file, discard") << "other" << int(Reply::No);
    }
    void aRestoredCopyStaysWhateverFileIsNamedAtStart() {
        QFETCH(QString, argument);
        QFETCH(int, reply);
        const QString path = WriteClient("ward.gd6", "Adams");
        const QString other = WriteClient("other.gd6", "Baker");
        // A program that typed into ward.gd6 and stopped.
        Start();
        win->OpenPath(path);
        Type(Field<QLineEdit>("edtCounty"), "Typed county");
        win->CommitFocusedField();
        QVERIFY(win->WriteRecoveryCopy());
        win->WaitForRecoveryWriter();
        const QString copy = QString::fromStdString(win->RecoveryCopyPath());
        QByteArray info = Bytes(copy + ".info");
        const QByteArray ownPid = "pid=" + QByteArray::number(static_cast<qlonglong>(ThisProcessId())) + "\n";
        info.replace(ownPid, "pid=" + QByteArray::number(static_cast<qlonglong>(DeadProcessId())) + "\n");
        win.reset();
        {
            QFile f(copy + ".info");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(info);
        }

        // Started again, with or without a file named.
        prompts = std::make_unique<ScriptedPrompts>();
        prompts->recoveryChoices = {RecoveryChoice::Restore};
        prompts->replies = {static_cast<Reply>(reply)};
        Start();
        const QString named = argument == "same" ? path : argument == "other" ? other : QString();
        win->StartWith(named);
        QCOMPARE(prompts->questions.front().contains(path), true);  // the recovery question
        // When the program stopped, written as the program writes times: M/D/YYYY h:mm AM/PM.
        static const QRegularExpression asWritten(R"(stopped on \d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d [AP]M while)");
        QVERIFY2(asWritten.match(prompts->questions.front()).hasMatch(), qPrintable(prompts->questions.front()));
        const bool discarded = argument == "other" && reply == int(Reply::No);
        // The save question comes only when another file would replace the restored answers.
        QCOMPARE(prompts->questions.size(), size_t(argument == "other" ? 2 : 1));
        if (discarded) {
            QCOMPARE(win->ClientFileName(), other);
            QCOMPARE(win->Answers().Get(1, 0, 0), std::string("Baker"));
            QVERIFY(RecoveryFiles().isEmpty());  // the user said to discard them
            return;
        }
        QCOMPARE(win->ClientFileName(), path);
        QVERIFY(win->Modified());
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("Typed county"));
        QCOMPARE(Field<QLineEdit>("edtCounty")->text(), QString("Typed county"));
        // The answers are still kept in a copy until they are saved.
        QVERIFY(QFile::exists(QString::fromStdString(win->RecoveryCopyPath())));
        QVERIFY(win->SaveFile());
        QVERIFY(Bytes(path).contains("Typed county"));
        QVERIFY(RecoveryFiles().isEmpty());
    }

    // ---- keys typed ahead after a report of the pass -------------------------------------

    void keysTypedAheadAfterABadDateLandInTheNextField() {
        Start([](TAnswer& store, const Worksheets&) { ConvertDate(store.Get(1, 0, 0)); });
        auto* birth = Field<QLineEdit>("edtCounty");
        auto* age = Field<QLineEdit>("edtMoney");
        age->setText("41");
        birth->setFocus();
        QApplication::processEvents();
        QVERIFY(birth->hasFocus());
        // Typed as a person types: the date, Tab, and at once the age. A box raised by the
        // pass on leaving the date would take the next keys.
        for (char c : std::string("2/30/1942")) WindowKey(c);
        WindowKey(Qt::Key_Tab);
        WindowKey('8');
        WindowKey('3');
        QCOMPARE(age->text(), QString("83"));
        QCOMPARE(birth->text(), QString("2/30/1942"));
        QVERIFY(age->hasFocus());
        // Said in the bar below the page, in the catalogue's words, with the field marked; no box.
        QVERIFY(prompts->errors.empty());
        QCOMPARE(win->BarReports().size(), size_t(1));
        QCOMPARE(win->BarReports()[0].code, 21220);
        QVERIFY(!win->ReportBar()->isHidden());
        QVERIFY2(win->ReportBarText()->text().contains("2122-ConvertDate") && win->ReportBarText()->text().contains("2/30/1942"),
                 qPrintable(win->ReportBarText()->text()));
        QVERIFY(birth->property("conversionError").toBool());
        // Its button closes it; the mark stays with the text.
        auto* close = win->ReportBar()->findChild<QToolButton*>("ReportBarClose");
        QVERIFY(close);
        QCOMPARE(close->focusPolicy(), Qt::NoFocus);
        close->click();
        QVERIFY(win->ReportBar()->isHidden());
        QVERIFY(age->hasFocus());
        QVERIFY(birth->property("conversionError").toBool());
    }

    void aCommandsOwnReportIsStillABox() {
        Start();
        // Save As under a name without the extension: the command's own report.
        win->MarkModified();
        prompts->fileNames = {InFolder("ward.txt")};
        win->SaveAsClick();
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11010});
        QVERIFY(win->BarReports().empty());
    }

    // ---- a mistyped worksheet amount ---------------------------------------------------

    void aMistypedAmountStaysAsTypedAndMarkedOnItsOwnRow() {
        WorksheetGrid hidden(asset::kColumns, 3);
        hidden.Cell(asset::Description, 0) = "car";
        hidden.Cell(asset::Description, 1) = "house";
        hidden.Cell(asset::Amount, 1) = "$5.00";
        hidden.Cell(asset::Description, 2) = "boat";
        TWorksheetWindow w(WorksheetKind::Asset, hidden, 0, *prompts, [] {}, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto leave = [&](QWidget* field) {
            field->setFocus();
            QApplication::processEvents();
            field->clearFocus();
            QApplication::processEvents();
        };
        w.StringGrid->setCurrentCell(0, 1);
        QApplication::processEvents();
        w.edtAmount->setFocus();
        QApplication::processEvents();
        w.edtAmount->selectAll();
        QTest::keyClicks(w.edtAmount, "12,5OO.00");
        leave(w.edtAmount);
        QCOMPARE(hidden.Cell(asset::Amount, 0), std::string("12,5OO.00"));
        QCOMPARE(w.edtAmount->text(), QString("12,5OO.00"));
        QCOMPARE(w.StringGrid->item(0, asset::Amount)->text(), QString("12,5OO.00"));
        QCOMPARE(w.StringGrid->item(0, asset::Amount)->toolTip(), QString("not a number: 12,5OO.00"));
        // Another row shows its own amount, unmarked.
        w.StringGrid->setCurrentCell(1, 1);
        QApplication::processEvents();
        QCOMPARE(w.edtAmount->text(), QString("$5.00"));
        QVERIFY(!w.edtAmount->property("conversionError").toBool());
        QVERIFY(!w.lblNumberNotice->isVisibleTo(&w));
        QVERIFY(w.StringGrid->item(1, asset::Amount)->toolTip().isEmpty());
        QCOMPARE(w.StringGrid->item(0, asset::Amount)->toolTip(), QString("not a number: 12,5OO.00"));
        // Deleting another row leaves the mark with the text.
        w.StringGrid->setCurrentCell(2, 1);
        QApplication::processEvents();
        prompts->replies = {Reply::Yes};
        w.DeleteRow();
        QCOMPARE(hidden.RowCount() >= 2 ? hidden.Cell(asset::Amount, 0) : std::string(), std::string("12,5OO.00"));
        QCOMPARE(w.StringGrid->item(0, asset::Amount)->toolTip(), QString("not a number: 12,5OO.00"));
        w.StringGrid->setCurrentCell(0, 1);
        QApplication::processEvents();
        QCOMPARE(w.edtAmount->text(), QString("12,5OO.00"));
        QVERIFY(w.edtAmount->property("conversionError").toBool());
        QVERIFY2(w.lblNumberNotice->text().contains("not a number: 12,5OO.00"), qPrintable(w.lblNumberNotice->text()));
        // Entered again, the text is there as typed, to be mended.
        w.edtAmount->setFocus();
        QApplication::processEvents();
        QCOMPARE(w.edtAmount->text(), QString("12,5OO.00"));
        w.accept();
    }

    // ---- the hourly rate -----------------------------------------------------------------

    void anHourlyRateThatIsNoAmountIsSaidAndTheDialogStays() {
        Start();
        win->ChangeSettings([&](tlw::Settings& s) { s.hourlyRate = 80; });
        std::vector<QString> problems;
        prompts->exec = [&](QDialog& d) {
            auto* rate = qobject_cast<TfrmHourlyRate*>(&d);
            if (!rate) return 0;
            rate->edtRate->setText("22o");
            rate->accept();
            // Still open, the text kept and selected to be typed over, the problem said.
            if (rate->result() == QDialog::Accepted) return 1;
            problems.push_back(rate->lblProblem->text());
            if (rate->edtRate->selectedText() != "22o") problems.push_back("not selected");
            if (!rate->lblProblem->isVisibleTo(rate)) problems.push_back("not shown");
            rate->edtRate->setText("$1,250.5");
            rate->accept();
            return rate->result();
        };
        win->SetHourlyRate();
        QCOMPARE(problems.size(), size_t(1));
        QVERIFY2(problems[0].contains("22o") && problems[0].contains("not an amount"), qPrintable(problems[0]));
        QCOMPARE(win->CurrentSettings().hourlyRate, 1250.5);
        QVERIFY(prompts->errors.empty());
        // Cancel keeps the rate.
        prompts->exec = [](QDialog&) { return 0; };
        win->SetHourlyRate();
        QCOMPARE(win->CurrentSettings().hourlyRate, 1250.5);
    }

    // ---- a refused Open and a recovered copy ------------------------------------------------

    void aRefusedOpenKeepsTheClientAndNamesTheFile() {
        const QString saved = WriteClient("ward.gd6", "Adams");
        const QString text = InFolder("notes.txt");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Shopping list\r\nmilk\r\n");
        }
        Start();
        win->OpenPath(saved);
        QCOMPARE(win->ClientFileName(), saved);
        prompts->fileNames = {text};
        win->OpenClick();
        QCOMPARE(win->ClientFileName(), saved);
        QCOMPARE(Field<QLineEdit>("edtCounty")->text(), QString("Adams"));
        QVERIFY(win->Document().HoldsLock());
        QCOMPARE(prompts->errors.size(), size_t(1));
        const QString message = QString::fromStdString(prompts->errors[0].Message());
        QVERIFY2(message.contains(text), qPrintable(message));
    }

    void aRecoveredCopyIsUnsavedWork() {
        const QString saved = WriteClient("ward.gd6", "Adams");
        // A file that ends early.
        const QString cut = InFolder("cut.gd6");
        {
            const QByteArray whole = Bytes(saved);
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(whole.left(whole.size() / 2));
        }
        Start();
        prompts->fileNames = {cut};
        win->OpenClick();
        QVERIFY(win->windowTitle().contains("recovered from cut.gd6"));
        QVERIFY(win->Modified());
        // Opening a recent file at once asks first; Cancel keeps the recovered answers.
        win->ChangeSettings([&](tlw::Settings& s) { s.recentFiles = {saved.toStdString()}; });
        win->UpdateRecentFilesMenu();
        prompts->questions.clear();
        prompts->replies = {Reply::Cancel};
        win->ReOpenClick(0);
        QCOMPARE(prompts->questions.size(), size_t(1));
        QVERIFY(prompts->questions[0].contains("Save"));
        QVERIFY(win->windowTitle().contains("recovered from cut.gd6"));
        // Said to discard them, the recent file opens.
        prompts->replies = {Reply::No};
        win->ReOpenClick(0);
        QCOMPARE(win->ClientFileName(), saved);
        QVERIFY(!win->Modified());
    }

    // ---- the settings ----------------------------------------------------------------------

    void settingsAreWrittenWhenTheyChange() {
        Start();
        const QString ini = box->home + "/Merrowdale/TLW6/tlw6.ini";
        QVERIFY(QFile::exists(ini));  // written once the window stands, not only at exit
        prompts->exec = [](QDialog& d) {
            auto* rate = qobject_cast<TfrmHourlyRate*>(&d);
            if (!rate) return 0;
            rate->edtRate->setText("95");
            rate->accept();
            return rate->result();
        };
        win->SetHourlyRate();
        Settings onDisk;
        QVERIFY(ReadINI(ini.toStdString(), onDisk));
        QCOMPARE(onDisk.hourlyRate, 95.0);
        const QString path = WriteClient("ward.gd6", "Adams");
        win->OpenPath(path);
        QCOMPARE(RecentFilesOnDisk(ini.toStdString()), std::vector<std::string>{path.toStdString()});
        // Fourteen lines and one for the recent file.
        QCOMPARE(Bytes(ini).count("\r\n"), 15);
    }

    void twoWindowsKeepEachOthersRecentFiles() {
        Start();
        auto otherPrompts = std::make_unique<ScriptedPrompts>();
        auto other = ShownWindow(box->Options(otherPrompts.get()));
        QVERIFY(QTest::qWaitForWindowExposed(other.get()));
        const QString mine = WriteClient("mine.gd6", "Adams");
        const QString theirs = WriteClient("theirs.gd6", "Baker");
        win->OpenPath(mine);
        other->OpenPath(theirs);
        other->Document().Close();
        other->close();
        other.reset();
        win->Document().Close();
        win->close();  // the last to exit
        win.reset();
        const std::vector<std::string> recent =
            RecentFilesOnDisk((box->home + "/Merrowdale/TLW6/tlw6.ini").toStdString());
        QCOMPARE(recent.size(), size_t(2));
        QVERIFY(std::find(recent.begin(), recent.end(), mine.toStdString()) != recent.end());
        QVERIFY(std::find(recent.begin(), recent.end(), theirs.toStdString()) != recent.end());
    }

    // ---- the page fade ----------------------------------------------------------------------

    void aPageShownTwiceQuicklyLeavesNoFadeWithoutItsTarget() {
        auto o = Options();
        o.fadeIn = true;
        StartWith(o);
        win->DisplayAPage(300);
        win->DisplayAPage(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto fades = win->findChildren<QPropertyAnimation*>();
        QCOMPARE(fades.size(), qsizetype(1));  // the fade of the page shown last, and no other
        QVERIFY(fades[0]->targetObject());
        QCOMPARE(win->findChildren<QSequentialAnimationGroup*>().size(), qsizetype(1));
    }

    // ---- small things ----------------------------------------------------------------------

    void aContinuationFormListsNewViewDelete() {
        Start();
        int forms = 0;
        for (QTreeWidgetItem* item : win->TreeView1()->findItems("New", Qt::MatchExactly | Qt::MatchRecursive)) {
            QTreeWidgetItem* form = item->parent();
            QStringList children;
            for (int i = 0; i < form->childCount(); ++i) children << form->child(i)->text(0);
            QCOMPARE(children, (QStringList{"New", "View", "Delete"}));
            ++forms;
        }
        QVERIFY(forms >= 5);
    }

    void thePdfAChoiceIsRemembered() {
        Start();
        std::vector<bool> offered;
        prompts->printSelection = [&](TfrmSelectedForms& d) {
            offered.push_back(d.PdfAChecked());
            d.SetPdfA(true);
            return false;  // closed
        };
        win->SendToWordProcessor();
        win.reset();  // a later run of the program
        prompts = std::make_unique<ScriptedPrompts>();
        prompts->printSelection = [&](TfrmSelectedForms& d) {
            offered.push_back(d.PdfAChecked());
            return false;
        };
        Start();
        win->SendToWordProcessor();
        QCOMPARE(offered, (std::vector<bool>{false, true}));
    }

    void preferencesChangeAFolder() {
        // The folder dialog is answered with a folder.
        struct Chooser : ScriptedPrompts {
            std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override {
                return QString("/srv/old-clients");
            }
        };
        prompts = std::make_unique<Chooser>();
        prompts->exec = [](QDialog& d) {
            auto* prefs = qobject_cast<TfrmPreferenceDlg*>(&d);
            if (!prefs) return 0;
            auto* change = prefs->findChild<QPushButton*>("btnChange1");
            if (!change || !change->isEnabled()) return 0;
            change->click();
            return 1;
        };
        Start();
        win->PreferencesClick();
        QCOMPARE(win->CurrentSettings().gd5Folder, std::string("/srv/old-clients"));
    }

    void aLongTextShowsItsStartOnceLeft() {
        Start();
        auto* field = Field<QLineEdit>("edtLast");
        const QString text = "Springfield Township of the Upper Valley, " + QString(60, 'x');
        Type(field, text);
        QCOMPARE(field->cursorPosition(), text.size());  // typing: at the end
        Field<QLineEdit>("edtCounty")->setFocus();
        QApplication::processEvents();
        QCOMPARE(field->text(), text);
        QCOMPARE(field->cursorPosition(), 0);
    }

    // ---- the name Save proposes ----------------------------------------------------------

    void saveProposesTheWardsName_data() {
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("the ward's name") << "Mary Ellen Smith" << "Mary Ellen Smith.gd6";
        QTest::newRow("no name") << "" << "Untitled.gd6";
        QTest::newRow("characters a name cannot hold") << " Smith/Jones: \"Jr.\" " << "Smith-Jones- -Jr.-.gd6";
    }
    void saveProposesTheWardsName() {
        QFETCH(QString, ward);
        QFETCH(QString, proposed);
        Start();
        win->Answers().Set(1, 0, 11, "(614) 555-0142");  // the applicant's telephone
        win->Answers().Set(1, 0, 14, ward.toStdString());
        win->MarkModified();
        QVERIFY(!win->SaveFile());  // the dialog is cancelled
        QCOMPARE(prompts->dialogs.size(), size_t(1));
        QCOMPARE(prompts->dialogs[0].fileName, proposed);
    }
};

QTEST_MAIN(TrustedWindowTest)
#include "trusted_window_test.moc"
