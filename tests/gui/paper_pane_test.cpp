// The paper beside the page: it follows the answers (the typed text is found on the drawn
// paper), converts only the newest state when answers come faster than it can follow, shows
// a chosen form on General Information, and is remembered with its toolbar button and menu.
#include "gui_fixture.h"
#include <QTreeWidget>
#include <QPdfView>
#include <QAccessible>

#include "calc/recalc.h"
#include "output/paper_pane.h"
#include "output/print_job.h"

#include <QAction>
#include <QDir>
#include <sys/wait.h>
#include <unistd.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class PaperPaneTest : public WindowTest {
    Q_OBJECT

    void Start() {
        // Every test calls this first: it builds the window over the word-processor set-up, fills
        // one answer and shows page 100, which the F6 test treats as General Information.
        StartWith(InstalledWithWordProcessor());
        win->Answers().Set(1, 0, 14, "Perpetua Loxley");
        win->DisplayAPage(100);
    }
    // Tests that convert skip unless both programs are on the path: soffice for the office
    // conversion, and pdftotext to read back what was drawn.
    static bool HaveOffice() {
        return !QStandardPaths::findExecutable("soffice").isEmpty() &&
               !QStandardPaths::findExecutable("pdftotext").isEmpty();
    }
    static QString TextOf(const QString& pdf) {
        QProcess p;
        // Given "-" as the output file, pdftotext writes the text to standard output. simplified()
        // then collapses line breaks and runs of layout spaces into single spaces, so a typed name
        // split across spaced columns still matches with one space.
        p.start("pdftotext", {"-layout", pdf, "-"});
        // The wait is capped at 30 s. Whatever was read by then is returned, possibly empty, so
        // the contains() checks fail rather than hang.
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }
    // Waits until the pane has drawn every state it was given.
    bool Settled(int timeoutMs = 90000) {
        // qWaitFor keeps processing events while it polls PaperSettled, so background drawing can
        // finish meanwhile. It gives false once the timeout, 90 s by default, runs out.
        return QTest::qWaitFor([this] { return win->PaperSettled(); }, timeoutMs);
    }
    void TypeInto(QLineEdit* edit, const QString& text) {
        // selectAll makes the typed keys replace the field's text instead of appending to it.
        // CommitFocusedField then commits while focus stays put, so each of the repeated calls on
        // one field is a separate answer.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        win->CommitFocusedField();
    }
    // A plain text field of the page shown (no number, date or money format of its own).
    QLineEdit* TextField() {
        for (QLineEdit* e : win->pnlMainForm()->findChildren<QLineEdit*>()) {
            // The tag divided by 1000 gives the kind: a tag of 3014 gives 3 and is skipped, while
            // 1014 gives 1 and is taken. The first qualifying edit in findChildren order wins, and
            // nullptr comes back when none qualifies, which callers check.
            const int kind = e->property("tag").toInt() / 1000;
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && (kind < 2 || kind > 5)) return e;
        }
        return nullptr;
    }

private slots:

    void theToggleShowsThePaneAndIsRemembered() {
        Start();
        QVERIFY(!win->paperPane()->isVisible());  // off until chosen
        auto* action = win->findChild<QAction*>("mnuPaper");
        QVERIFY(action);
        // Triggering the menu action must check both toolbar buttons and set the remembered
        // setting. Clicking one button afterwards must clear the action and the setting, so all
        // four stay in step from either side.
        action->trigger();
        QVERIFY(win->paperPane()->isVisible());
        QVERIFY(win->CurrentProgramSettings().paperPane);
        QVERIFY(win->Button("cbtnPaper")->isChecked());
        QVERIFY(win->Button("cbtnSmlPaper")->isChecked());
        win->Button("cbtnPaper")->click();
        QVERIFY(!win->paperPane()->isVisible());
        QVERIFY(!action->isChecked());
        QVERIFY(!win->CurrentProgramSettings().paperPane);
    }

    void f6ReachesThePaperAndComesBackToTheField() {
        Start();
        win->findChild<QAction*>("mnuPaper")->trigger();
        // QApplication::focusWidget reports focus only in the active window, so the focus
        // comparisons below need the window active.
        QApplication::setActiveWindow(win.get());
        // Page 800 is used because on page 100 the form chooser comes first in the F6 order, as
        // checked at the end.
        win->DisplayAPage(800);
        QWidget* field = TextField();
        QVERIFY(field);
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        // F6 cycles forward through page, paper and tree. Shift+F6 goes the other way and lands on
        // the same field that was left, not on the page's first widget.
        QTest::keyClick(field, Qt::Key_F6);  // the page to the paper
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->paperPane()->view));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);  // round to the tree
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->TreeView1()));
        QTest::keyClick(win->TreeView1(), Qt::Key_F6, Qt::ShiftModifier);  // back to the paper
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->paperPane()->view));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        // On General Information the paper's choice of form comes first.
        win->DisplayAPage(100);
        QTRY_VERIFY(win->paperPane()->cmbForm->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->paperPane()->cmbForm));
        // This accessible name is what assistive tools read out for the paper view.
        QCOMPARE(QAccessible::queryAccessibleInterface(win->paperPane()->view)->text(QAccessible::Name), QString("Paper"));
    }

    void aKilledProgramsScratchFolderIsRemovedAndALiveOnesKept() {
        // The child exits at once and waitpid reaps it, so its pid belongs to no running process.
        // getppid gives the test's parent, which stays alive throughout.
        const pid_t gone = ::fork();
        if (gone == 0) ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        const QDir temp(QDir::tempPath());
        // Only the pid part of the name decides between the two cases; the trailing letters just
        // keep the two folders distinct.
        const QString dead = temp.filePath(QString("tallowby-paper-%1-abcdef").arg(gone));
        const QString live = temp.filePath(QString("tallowby-paper-%1-ghijkl").arg(::getppid()));
        for (const QString& d : {dead, live}) {
            QVERIFY(QDir().mkpath(d));
            QFile f(d + "/paper-1.pdf");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            // Constructing and destroying a PaperPane is all it takes to sweep the temp folder:
            // the dead pid's folder goes and the live one stays. The test then removes the live
            // one itself.
            PaperPane pane;
        }
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(QFileInfo::exists(live));
        QDir(live).removeRecursively();
    }

    void thePaperFollowsAnEditOnAFormPage() {
        if (!HaveOffice()) QSKIP("no office program");
        Start();
        // Row 2's pages give a form page to show. DisplayAPage takes page × 100 + copy, with a
        // negative copy counted as 0: page 3 with copy -1 shows 300, and with copy 2 shows 302.
        const auto pages = PrintJob::PagesOfRow(win->Answers(), 2);
        QVERIFY(!pages.empty());
        win->DisplayAPage(pages.front().page * 100 + std::max(pages.front().copy, 0));
        win->SetPaperPaneShown(true);
        QVERIFY(Settled());
        // Drawn counts finished drawings, so the edit below has to raise it above this value.
        const int drawnBefore = win->paperPane()->Drawn();
        QVERIFY(drawnBefore >= 1);
        QVERIFY(!win->Modified());  // showing the paper changes nothing in the client

        QLineEdit* field = TextField();
        QVERIFY(field);
        TypeInto(field, "Hollis Quarrender");
        QVERIFY(Settled());
        QVERIFY(win->paperPane()->Drawn() > drawnBefore);
        QVERIFY2(TextOf(win->paperPane()->DrawnPdf()).contains("Hollis Quarrender"),
                 qPrintable(TextOf(win->paperPane()->DrawnPdf()).left(400)));
    }

    void onlyTheNewestStateIsConvertedWhenAnswersComeFaster() {
        if (!HaveOffice()) QSKIP("no office program");
        Start();
        const auto pages = PrintJob::PagesOfRow(win->Answers(), 2);
        win->DisplayAPage(pages.front().page * 100 + std::max(pages.front().copy, 0));
        win->SetPaperPaneShown(true);
        QVERIFY(Settled());
        // Started counts conversions begun. The six commits come back to back without waiting, so
        // later ones arrive while an earlier one is still converting.
        const int startedBefore = win->paperPane()->Started();
        QLineEdit* field = TextField();
        QVERIFY(field);
        for (int i = 1; i <= 6; ++i) TypeInto(field, QString("Tamsin Ravel %1").arg(i));
        QVERIFY(Settled());
        // Six exits, but at most the first and the last were converted.
        QVERIFY(win->paperPane()->Started() - startedBefore <= 2);
        const QString text = TextOf(win->paperPane()->DrawnPdf());
        // The last value being on the drawn paper shows that the newest state was kept and not
        // dropped.
        QVERIFY2(text.contains("Tamsin Ravel 6"), qPrintable(text.left(400)));
    }

    void generalInformationShowsTheChosenForm() {
        if (!HaveOffice()) QSKIP("no office program");
        Start();
        const auto pages = PrintJob::PagesOfRow(win->Answers(), 2);
        const int formPage = pages.front().page;
        win->DisplayAPage(formPage * 100 + std::max(pages.front().copy, 0));
        win->SetPaperPaneShown(true);
        QVERIFY(Settled());
        win->DisplayAPage(100);
        QVERIFY(Settled());
        // The form shown last is watched by default, and it can be chosen in the pane.
        QVERIFY(win->paperPane()->cmbForm->isVisible());
        // The combo's item data holds a form's page number. After the move to page 100, it points
        // at the form page shown just before.
        QCOMPARE(win->paperPane()->cmbForm->currentData().toInt(), formPage);

        auto* county = win->pnlMainForm()->findChild<QLineEdit*>("edtCounty");
        QVERIFY(county);
        TypeInto(county, "Wexcombe");
        QVERIFY(Settled());
        QVERIFY2(TextOf(win->paperPane()->DrawnPdf()).contains("Wexcombe", Qt::CaseInsensitive),
                 qPrintable(TextOf(win->paperPane()->DrawnPdf()).left(400)));

        // Another form chosen is kept in the settings and drawn.
        const int other = win->paperPane()->cmbForm->itemData(win->paperPane()->cmbForm->count() - 1).toInt();
        QVERIFY(other != formPage);
        // The signal is emitted as the combo would emit it. Both the saved setting and the combo's
        // current item must then follow it.
        emit win->paperPane()->formChosen(other);
        QVERIFY(Settled());
        QCOMPARE(win->CurrentProgramSettings().paperForm, other);
        QCOMPARE(win->paperPane()->cmbForm->currentData().toInt(), other);
    }
};

QTEST_MAIN(PaperPaneTest)
#include "paper_pane_test.moc"
