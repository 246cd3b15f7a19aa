// The main window: start-up, page display and answer transfer, navigation, the
// client-file commands and the keyboard.
#include "gui_fixture.h"

#include "display/page_colours.h"

#include "calc/numeric.h"
#include "files/client_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QFileInfo>
#include <QToolButton>
#include <QTreeWidget>
#include <unistd.h>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class MainWindowTest : public WindowTest {
    Q_OBJECT

    void Start(QSizeF screen = QSizeF(1920, 1080)) {
        // The screen size defaults to 1920 by 1080 and is injected through the options, so the
        // window's sizing does not depend on the machine running the test.
        auto o = Options();
        o.screenSize = [screen] { return screen; };
        StartWith(o);
    }
    QString SavedFile(const char* name) { return box->ClientFolder() + "/" + name; }
    void WriteClient(const QString& path, const char* county) {
        // Creates the parent folder first, then saves a client whose only answer is the county at
        // (1, 0, 0), the slot the edtCounty field fills; a failed save fails the calling test
        // through QVERIFY.
        QDir().mkpath(QFileInfo(path).path());
        TAnswer store;
        Worksheets sheets;
        store.Set(1, 0, 0, county);
        std::string error;
        QVERIFY(SaveClientFile(path.toStdString(), store, sheets, &error));
    }

private slots:

    void startupShowsGeneralInformationUntitled() {
        Start();
        // A new window opens on page 1, copy 0, untitled and unmodified, with focus in the county
        // field, and it creates the Files folder under the box's home.
        QCOMPARE(win->CurrentPage(), 1);
        QCOMPARE(win->CurrentCopy(), 0);
        QCOMPARE(win->windowTitle(), QString("Untitled.gd6[*]"));
        QVERIFY(!win->Modified());
        QVERIFY(Field<QLineEdit>("edtCounty"));
        QCOMPARE(QApplication::focusWidget(), Field<QLineEdit>("edtCounty"));
        QVERIFY(QFile::exists(box->home + "/Merrowdale/TLW6/Files"));
    }

    void pageLabelsAreDrawnInDarkText() {
        Start();
        auto* label = Field<QLabel>("lblCaption");
        QVERIFY(label);
        QCOMPARE(label->foregroundRole(), QPalette::WindowText);
        // Lightness runs from 0 to 255, so a value under 100 means the label colour is dark.
        QVERIFY(label->palette().color(label->foregroundRole()).lightness() < 100);
    }

    void leavingAFieldRecalculatesOtherPages() {
        Start();
        Type(Field<QLineEdit>("edtCounty"), "franklin");
        // The window counts as modified while the text is still being typed, before the field is
        // left.
        QVERIFY(win->Modified());
        Leave();
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("franklin"));
        win->DisplayAPage(300);
        // The answer stored on leaving page 1 is recalculated into page 300's header, where it
        // shows in capitals.
        QCOMPARE(Field<QLineEdit>("edtHeader")->text(), QString("FRANKLIN"));
    }

    void leavingReformatsByKind_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("money") << "edtMoney" << "1234.5" << "1,234.50" << "1,234.50";
        // Parentheses are read as a minus sign, so (12) becomes -12.00.
        QTest::newRow("money negative") << "edtMoney" << "(12)" << "-12.00" << "-12.00";
        // A percentage is shown with two decimals and a sign but is stored as a fraction: 12.5
        // becomes 0.125.
        QTest::newRow("percentage") << "edtPercent" << "12.5" << "12.50%" << "0.125";
        // A whole-number field rounds: 1234.5 is shown and stored as 1,235.
        QTest::newRow("whole") << "edtWhole" << "1234.5" << "1,235" << "1,235";
    }
    void leavingReformatsByKind() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        Start();
        auto* e = Field<QLineEdit>(edit.toUtf8().constData());
        Type(e, typed);
        Leave();
        QCOMPARE(e->text(), shown);
        // The field number is the tag's last three digits; a tag of 2004 gives field 4.
        const int field = e->property("tag").toInt() % 1000;
        QCOMPARE(QString::fromStdString(win->Answers().Get(1, 0, field)), stored);
    }

    // Text that is no number (or no date) in a field of a form page stays as typed: said in
    // the bar, the field framed, no box; the pass counts it as 0 until it is mended.
    void badTextOnAFormPageIsKeptAndMarked_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("mended");
        QTest::newRow("money, the letter O for zeros") << 2004 << "" << "1,2OO.00" << 21202 << "1200";
        QTest::newRow("money of four places, two points") << 4004 << "" << "12..5" << 21202 << "12.5";
        QTest::newRow("percentage with a letter") << 3004 << "" << "12x%" << 21202 << "12";
        QTest::newRow("whole number with a letter") << 5004 << "" << "1o" << 21202 << "10";
        QTest::newRow("date that does not exist") << 1004 << "M/D/YYYY" << "2/30/2028" << 21220 << "2/28/2028";
        QTest::newRow("date of words") << 1004 << "M/D/YYYY" << "next Tuesday" << 21220 << "3/1/2028";
    }
    void badTextOnAFormPageIsKeptAndMarked() {
        QFETCH(int, tag);
        QFETCH(QString, prompt);
        QFETCH(QString, typed);
        QFETCH(int, code);
        QFETCH(QString, mended);
        // Page 2 gets the field under test plus edtNext, so a Tab has somewhere to go.
        box->WriteLayout(2, {{"QLineEdit", "edtUnderTest", tag, "", 10, prompt}, {"QLineEdit", "edtNext", 1005, "", 50}});
        auto o = Options();
        const bool number = tag >= 2000;
        // The pass reads the amount into another page, as the totals do.
        o.recalc = [number](TAnswer& s, const Worksheets&) {
            if (number) s.Set(3, 0, 4, FormatMoney(Str2Float_2(s.Get(2, 0, 4))));
        };
        StartWith(o);
        win->DisplayAPage(200);
        auto* e = Field<QLineEdit>("edtUnderTest");
        QVERIFY(e);
        Type(e, typed);
        QTest::keyClick(e, Qt::Key_Tab);
        // Focus moves on even though the text could not be read.
        QCOMPARE(QApplication::focusWidget(), Field<QLineEdit>("edtNext"));
        QCOMPARE(e->text(), typed);
        // The text stays unchanged both in the field and in the stored answers.
        QCOMPARE(QString::fromStdString(win->Answers().Get(2, 0, 4)), typed);
        QVERIFY2(prompts->errors.empty(), "no box takes the keys typed next");
        QVERIFY(!win->ReportBar()->isHidden());
        // The bar shows the report, and its latest entry carries the expected code.
        QCOMPARE(win->BarReports().back().code, code);
        QVERIFY(e->property("conversionError").toBool());
        if (number) QCOMPARE(win->Answers().Get(3, 0, 4), std::string("0.00"));
        // Shown again, the page still has it as typed and framed.
        win->DisplayAPage(100);
        win->DisplayAPage(200);
        // Moving to another page and back builds the page again, so the field is looked up anew
        // before it is checked.
        e = Field<QLineEdit>("edtUnderTest");
        QCOMPARE(e->text(), typed);
        QVERIFY(e->property("conversionError").toBool());
        QVERIFY(prompts->errors.empty());
        // Mended, the frame and the bar go.
        Type(e, mended);
        QTest::keyClick(e, Qt::Key_Tab);
        // Typing readable text and leaving clears both the frame and the report bar without
        // opening a box.
        QVERIFY(!e->property("conversionError").toBool());
        QVERIFY(win->ReportBar()->isHidden());
        QVERIFY(prompts->errors.empty());
    }

    // The title carries the desktop's mark of unsaved changes, and the caption's wording.
    void theTitleMarksUnsavedChanges() {
        Start();
        QVERIFY(!win->isWindowModified());
        Type(Field<QLineEdit>("edtCounty"), "Franklin");
        // Typing alone sets the window's modified mark, which shows through the [*] in the title.
        QVERIFY(win->isWindowModified());
        Leave();
        QVERIFY(win->isWindowModified());
        prompts->fileNames = {SavedFile("Marked.gd6")};
        win->SaveAsClick();
        // Save As renames the title and clears the mark; Undo after the save sets it again.
        QCOMPARE(win->windowTitle(), QString("Marked.gd6[*]"));
        QVERIFY(!win->isWindowModified());
        win->UndoClick();
        QVERIFY(win->isWindowModified());
    }

    // A report quoting a long text wraps and cuts it: the window keeps its width.
    void aLongReportNeverWidensTheWindow() {
        Start();
        win->resize(1000, 700);
        QApplication::processEvents();
        const int width = win->width();
        auto* e = Field<QLineEdit>("edtMoney");
        e->setFocus();
        e->setText(QString(6000, 'x'));
        // setText leaves the line edit unmodified, so the flag is set by hand to make Leave handle
        // the 6000 characters as a typed entry.
        e->setModified(true);
        Leave();
        QApplication::processEvents();
        QVERIFY(!win->ReportBar()->isHidden());
        QCOMPARE(win->width(), width);
        // Both the bar's text and the field's tooltip are cut to under 400 characters.
        QVERIFY(win->ReportBarText()->text().size() < 400);
        QVERIFY(e->toolTip().size() < 400);
    }

    // The bar comes below the page: a field on the page stays where the pointer aims.
    void theReportBarMovesNothingOnThePage() {
        Start();
        auto* target = Field<QLineEdit>("edtPercent");
        // The field's position relative to the window is taken before the report bar appears and
        // must be unchanged after it does.
        const QPoint before = target->mapTo(win.get(), QPoint(0, 0));
        Type(Field<QLineEdit>("edtMoney"), "1,2OO");
        Leave();
        QApplication::processEvents();
        QVERIFY(!win->ReportBar()->isHidden());
        QCOMPARE(target->mapTo(win.get(), QPoint(0, 0)), before);
    }

    void memoCheckBoxAndComboStoreTheirConventions() {
        Start();
        Field<QPlainTextEdit>("memNotes")->setPlainText("a\nb");
        Field<QCheckBox>("cbxLimited")->setChecked(true);
        Field<QComboBox>("combxChoice")->setCurrentIndex(1);
        // Moving to another page stores the answers: memo lines joined by " | ", a checked box as
        // X, and the combo box as its index.
        win->DisplayAPage(200);
        QCOMPARE(win->Answers().Get(1, 0, 8), std::string("a | b"));
        QCOMPARE(win->Answers().Get(1, 0, 36), std::string("X"));
        QCOMPARE(win->Answers().Get(1, 0, 9), std::string("1"));
        win->DisplayAPage(100);
        // Coming back to page 100 turns the stored values back into the memo text, the check and
        // the selected index.
        QCOMPARE(Field<QPlainTextEdit>("memNotes")->toPlainText(), QString("a\nb"));
        QVERIFY(Field<QCheckBox>("cbxLimited")->isChecked());
        QCOMPARE(Field<QComboBox>("combxChoice")->currentIndex(), 1);
    }

    void overriddenFieldsLookOverridden() {
        Start();
        win->DisplayAPage(300);
        auto* calc = Field<QLineEdit>("edtCalc");
        QVERIFY(calc->isReadOnly());
        QCOMPARE(calc->property("styleLookup").toString(), QString("EDITOVERRIDEABLE"));
        QCOMPARE(calc->text(), QString("computed"));
        // Marking the slot as overridden and giving it a value, then recalculating, makes the
        // field editable, sets its style to EDITOVERRIDDEN, uses the overridden colour and shows
        // the typed value.
        win->Answers().SetOvRide(3, 0, 5, true);
        win->Answers().Set(3, 0, 5, "typed");
        win->RecalculatePage(false);
        QVERIFY(!calc->isReadOnly());
        QCOMPARE(calc->property("styleLookup").toString(), QString("EDITOVERRIDDEN"));
        QCOMPARE(calc->palette().color(QPalette::Text), CurrentPageColours().overriddenText);
        QCOMPARE(calc->text(), QString("typed"));
    }

    void showingAPageNeverSetsTheModifiedFlag() {
        Start();
        // A stored memo value has to be converted when the page is shown, and that conversion must
        // not count as an edit.
        win->Answers().Set(1, 0, 8, "x | y");
        win->DisplayAPage(100);
        QVERIFY(!win->Modified());
        win->DisplayAPage(1200);
        QVERIFY(!win->Modified());
    }

    void saveOnAnUntitledClientAsksForANameFromTheWardsName() {
        Start();
        win->Answers().Set(1, 0, 14, "Smith");
        win->MarkModified();
        prompts->fileNames.push_back(SavedFile("Smith.gd6"));
        QVERIFY(win->SaveFile());
        // With no file name yet, the Save As dialog proposes a name built from the answer at (1,
        // 0, 14).
        QCOMPARE(prompts->dialogs.back().fileName, QString("Smith.gd6"));
        QCOMPARE(prompts->dialogs.back().title, QString("File|Save As Dialog"));
        QVERIFY(QFile::exists(SavedFile("Smith.gd6")));
        QVERIFY(!win->Modified());
        QCOMPARE(win->windowTitle(), QString("Smith.gd6[*]"));
        // The saved file is put first in the recent list.
        QCOMPARE(QString::fromStdString(win->CurrentSettings().recentFiles.front()), SavedFile("Smith.gd6"));
    }

    void saveAsWithAnotherExtensionReports11010AndWritesGd6() {
        Start();
        prompts->fileNames.push_back(SavedFile("Jones.txt"));
        win->SaveAsClick();
        // A name with another extension is reported with code 11010, and the file is written with
        // .gd6 in its place.
        QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11010});
        QVERIFY(QFile::exists(SavedFile("Jones.gd6")));
        QVERIFY(!QFile::exists(SavedFile("Jones.txt")));
    }

    void cancellingSaveAsKeepsTheChangesMarked() {
        Start();
        win->MarkModified();
        // A nullopt file name stands for a cancelled dialog.
        prompts->fileNames.push_back(std::nullopt);
        win->SaveAsClick();
        QVERIFY(win->Modified());
    }

    void aFailedSaveKeepsTheOldFileAndTheFlag() {
        Start();
        const QString folder = box->home + "/blocked";
        QVERIFY(QDir().mkpath(folder));
        prompts->fileNames.push_back(folder + "/Kept.gd6");
        QVERIFY(win->SaveFile());
        // The folder goes and a file stands in its place: nothing can be written there.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        win->MarkModified();
        QVERIFY(!win->SaveFile());
        // The message says the save failed, where, and why.
        QVERIFY(prompts->errors.empty());
        // The failure arrives as exactly one warning, with no error, and names the failure, the
        // full path and the system's reason.
        QCOMPARE(prompts->warnings.size(), size_t(1));
        const QString& message = prompts->warnings[0];
        QVERIFY2(message.contains("could not be saved"), qPrintable(message));
        QVERIFY2(message.contains(box->home + "/blocked/Kept.gd6"), qPrintable(message));
        QVERIFY2(message.contains("Not a directory"), qPrintable(message));
        QVERIFY(!message.contains("attempted to open", Qt::CaseInsensitive));
        QVERIFY(win->Modified());
    }

    void newWithEachAnswerOfTheSavePrompt_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("replaced");
        // The replies go into the data table as ints because the column is typed int; Yes and No
        // both replace the answers, and Cancel keeps them.
        QTest::newRow("yes, saved") << int(Reply::Yes) << true;
        QTest::newRow("no") << int(Reply::No) << true;
        QTest::newRow("cancel") << int(Reply::Cancel) << false;
    }
    void newWithEachAnswerOfTheSavePrompt() {
        QFETCH(int, reply);
        QFETCH(bool, replaced);
        Start();
        Type(Field<QLineEdit>("edtCounty"), "lucas");
        prompts->replies.push_back(static_cast<Reply>(reply));
        prompts->fileNames.push_back(SavedFile("Lucas.gd6"));
        win->NewClick();
        QCOMPARE(prompts->questions.front(), QString("Do You Want To Save Your Changes"));
        QCOMPARE(win->Answers().Get(1, 0, 0).empty(), replaced);
        // The file is written only when the reply was Yes.
        QCOMPARE(QFile::exists(SavedFile("Lucas.gd6")), static_cast<Reply>(reply) == Reply::Yes);
        if (replaced) QCOMPARE(win->windowTitle(), QString("Untitled.gd6[*]"));
    }

    void aYesWhoseSaveIsCancelledStopsTheNew() {
        Start();
        Type(Field<QLineEdit>("edtCounty"), "lucas");
        prompts->replies.push_back(Reply::Yes);
        // Yes followed by a cancelled Save As counts as a cancel: the answers and the modified
        // flag stay as they were.
        prompts->fileNames.push_back(std::nullopt);  // Save As cancelled
        win->NewClick();
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("lucas"));
        QVERIFY(win->Modified());
    }

    void newStartsFromTheTemplateClient() {
        // default.gd6 in the client folder is loaded at start and again on New, while the window
        // keeps the name Untitled.gd6.
        WriteClient(box->ClientFolder() + "/default.gd6", "template county");
        Start();
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("template county"));
        win->Answers().Set(1, 0, 0, "changed");
        win->NewClick();
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("template county"));
        QCOMPARE(win->ClientFileName(), QString("Untitled.gd6"));
    }

    void openReadsTheFileAndAddsItToTheRecentListOnce() {
        const QString path = SavedFile("Open.gd6");
        Start();
        WriteClient(path, "wood");
        // Opening the same file twice adds it to the recent list only once.
        for (int i = 0; i < 2; ++i) {
            prompts->fileNames.push_back(path);
            win->OpenClick();
        }
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("wood"));
        QCOMPARE(Field<QLineEdit>("edtCounty")->text(), QString("wood"));
        QCOMPARE(win->ClientFileName(), path);
        QCOMPARE(win->windowTitle(), QString("Open.gd6[*]"));
        QCOMPARE(win->CurrentSettings().recentFiles.size(), size_t(1));
        QCOMPARE(prompts->dialogs.front().title, QString("Open File Dialog"));
        QVERIFY(win->Action("HX0")->isVisible());
        // The recent-file action shows the bare file name; ampersands are stripped because they
        // only mark accelerator keys.
        QCOMPARE(win->Action("HX0")->text().remove(QChar('&')), QString("Open.gd6"));
    }

    void tenOpenedFilesLeaveNineInTheList() {
        Start();
        for (int i = 0; i < 10; ++i) {
            const QString path = SavedFile(QString("f%1.gd6").arg(i).toUtf8().constData());
            WriteClient(path, "x");
            prompts->fileNames.push_back(path);
            win->OpenClick();
        }
        // Ten opens leave nine entries, the newest first, and the fifth recent-file action is
        // visible.
        QCOMPARE(win->CurrentSettings().recentFiles.size(), size_t(9));
        QCOMPARE(QString::fromStdString(win->CurrentSettings().recentFiles.front()), SavedFile("f9.gd6"));
        QVERIFY(win->Action("HX4")->isVisible());
    }

    void reopenAMissingOrDamagedFileKeepsTheCurrentClient() {
        Start();
        Type(Field<QLineEdit>("edtCounty"), "current");
        // The save prompt, keeping the missing entry, the save prompt again.
        prompts->replies = {Reply::No, Reply::No, Reply::No};
        win->ChangeSettings([&](tlw::Settings& s) { s.recentFiles = {SavedFile("gone.gd6").toStdString(), SavedFile("bad.gd6").toStdString()}; });
        QFile bad(SavedFile("bad.gd6"));
        bad.open(QIODevice::WriteOnly);
        // Content that does not load as a client file, so the second reopen fails.
        bad.write("ABC\r\n");
        bad.close();
        win->ReOpenClick(0);
        win->ReOpenClick(1);
        // The missing file reports 33010 and the unreadable one 1154; both entries stay in the
        // list and the current answers are kept.
        QCOMPARE(prompts->ErrorCodes(), (std::vector<int>{33010, 1154}));
        QVERIFY(prompts->questions[1].contains(SavedFile("gone.gd6")));
        QCOMPARE(win->CurrentSettings().recentFiles.size(), size_t(2));
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("current"));
        QCOMPARE(win->ClientFileName(), QString("Untitled.gd6"));
    }

    void reopenReadsTheEntry() {
        const QString path = SavedFile("Re.gd6");
        WriteClient(path, "erie");
        Start();
        win->ChangeSettings([&](tlw::Settings& s) { s.recentFiles = {path.toStdString()}; });
        win->ReOpenClick(0);
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("erie"));
        QCOMPARE(win->ClientFileName(), path);
        // Reopening a file leaves the window unmodified.
        QVERIFY(!win->Modified());
    }

    void importReadsAPreviousVersionFileAndOffersItAsGd6() {
        Start();
        const QString old = box->dir.path() + "/Old/Smith.gd5";
        WriteClient(old, "licking");
        // The first name answers the open dialog and the nullopt cancels the Save As offered
        // afterwards.
        prompts->fileNames = {old, std::nullopt};  // the file, then Save As cancelled
        win->OpenGD5File();
        QCOMPARE(prompts->dialogs[0].filter, QString("TLW5 Files (*.gd5)"));
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("licking"));
        QCOMPARE(win->CurrentPage(), 1);
        QCOMPARE(Field<QLineEdit>("edtCounty")->text(), QString("licking"));
        QCOMPARE(prompts->dialogs[1].title, QString("File|Save As Dialog"));
        // The proposed name keeps the base name, switches to .gd6 and points into the client
        // folder, and it becomes the client's name without being written.
        QCOMPARE(prompts->dialogs[1].fileName, SavedFile("Smith.gd6"));
        QCOMPARE(win->ClientFileName(), SavedFile("Smith.gd6"));
        QVERIFY(!QFile::exists(SavedFile("Smith.gd6")));
        // Not on disk yet: closing asks to save it, and the recent files name no missing file.
        QVERIFY(win->Modified());
        QVERIFY(win->CurrentSettings().recentFiles.empty());
    }

    void closeWithEachAnswer() {
        Start();
        Type(Field<QLineEdit>("edtCounty"), "ross");
        prompts->replies.push_back(Reply::Cancel);
        // Cancel refuses the close and leaves the window and its answers as they were.
        QVERIFY(!win->close());
        QVERIFY(win->isVisible());
        QCOMPARE(win->Answers().Get(1, 0, 0), std::string("ross"));
        prompts->replies.push_back(Reply::No);
        // No lets the close go ahead, and the settings file is written under the home folder.
        QVERIFY(win->close());
        QVERIFY(QFile::exists(box->home + "/Merrowdale/TLW6/tlw6.ini"));
    }

    void nextAndPriorFollowTheTables() {
        Start();
        // Page 12 is given three copies: Next steps through copies 1 and 2, then on to page 13,
        // and Prior from page 13, copy 0 returns to page 12's last copy, 2.
        win->Answers().PgCt(12) = 3;
        win->DisplayAPage(1200);
        QVERIFY(!win->PriorVisible());
        QVERIFY(win->NextVisible());
        win->NextClick();
        QCOMPARE(win->CurrentCopy(), 1);
        QVERIFY(win->PriorVisible() && win->NextVisible());
        win->NextClick();
        win->NextClick();
        QCOMPARE(win->CurrentPage(), 13);
        QCOMPARE(win->CurrentCopy(), 0);
        win->PriorClick();
        QCOMPARE(win->CurrentPage(), 12);
        QCOMPARE(win->CurrentCopy(), 2);

        // With two copies of page 33, Next from the page shown for 3400 goes to page 33, copy 1;
        // with one copy Next is hidden there.
        win->Answers().PgCt(33) = 2;
        win->DisplayAPage(3400);
        QVERIFY(win->NextVisible());
        win->NextClick();
        QCOMPARE(win->CurrentPage(), 33);
        QCOMPARE(win->CurrentCopy(), 1);
        win->Answers().PgCt(33) = 1;
        win->DisplayAPage(3400);
        QVERIFY(!win->NextVisible());

        // The page shown for 6100 offers Next to a second copy and none after it.
        win->DisplayAPage(6100);
        QVERIFY(!win->PriorVisible());
        QVERIFY(win->NextVisible());
        win->NextClick();
        QCOMPARE(win->CurrentCopy(), 1);
        QVERIFY(win->PriorVisible());
        QVERIFY(!win->NextVisible());
    }

    void sizingTable_data() {
        QTest::addColumn<double>("screen");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tree");
        QTest::addColumn<double>("scale");
        // A 1000-pixel screen gives an 800-pixel window, no tree and a 0.9 scale, and it reports
        // 11080 because it is narrower than 1024; the wider screens keep scale 1.0.
        QTest::newRow("1000") << 1000.0 << 800 << 0 << 0.9;
        QTest::newRow("1366") << 1366.0 << 1366 << 314 << 1.0;
        QTest::newRow("1920") << 1920.0 << 1435 << 372 << 1.0;
    }
    void sizingTable() {
        QFETCH(double, screen);
        QFETCH(int, width);
        QFETCH(int, tree);
        QFETCH(double, scale);
        auto o = Options();
        o.screenSize = [screen] { return QSizeF(screen, 1080); };
        // The window is built and shown directly with the injected screen size, so the sizing
        // comes from FormShow.
        win = std::make_unique<TfrmMain>(o);
        win->FormShow();
        QCOMPARE(win->width(), width);
        QCOMPARE(win->TreeWidth(), tree);
        QCOMPARE(win->PageScale(), scale);
        // The height is the 1080-pixel screen height less 81, which is 999, for every width.
        QCOMPARE(win->height(), 1080 - 81);
        if (screen < 1024) QCOMPARE(prompts->ErrorCodes(), std::vector<int>{11080});
    }

    void enterMovesToTheNextFieldExceptInAMemo() {
        Start();
        auto* county = Field<QLineEdit>("edtCounty");
        county->setFocus();
        QTest::keyClick(county, Qt::Key_Return);
        // Return moves focus from the county field to the money field.
        QCOMPARE(QApplication::focusWidget(), Field<QLineEdit>("edtMoney"));
        auto* memo = Field<QPlainTextEdit>("memNotes");
        memo->setFocus();
        QTest::keyClicks(memo, "a");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "b");
        // In a memo Return inserts a line break and focus stays put.
        QCOMPARE(QApplication::focusWidget(), memo);
        QCOMPARE(memo->toPlainText(), QString("a\nb"));
    }

    void treeHoldsTheFormsSortedByCaption() {
        Start();
        QVERIFY(win->TreeItemByCaption("15.0 Next of Kin of Proposed Ward"));
        QVERIFY(win->TreeItemByCaption("Computation Of Guardian Fees"));
        QTreeWidgetItem* steps = win->TreeItemByCaption("Follow These Steps");
        // The steps entry is expanded, its children run from 1 to 7 in caption order, and the
        // tree's current item is the General Information step.
        QVERIFY(steps && steps->isExpanded());
        QCOMPARE(steps->child(0)->text(0), QString("1. General Information"));
        QCOMPARE(steps->child(6)->text(0), QString("7. Preview/Print Forms"));
        QVERIFY(win->TreeView1()->currentItem() == win->TreeItemByCaption("1. General Information"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
