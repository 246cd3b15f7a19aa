// Check Forms in the window: the blank counts beside the checked forms of the print
// selection, the list of blanks beside the page, a jump to the answer that fills a blank, and
// the list following the answers typed there without taking the focus.
#include "gui_fixture.h"

#include "calc/recalc.h"
#include "output/check_forms_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

class CheckFormsTest : public WindowTest {
    Q_OBJECT

    // The window over the installed layouts, templates and the real pass, on a fresh client.
    void Start() {
        StartWith(InstalledWithWordProcessor());
        win->DisplayAPage(100);
    }

    QWidget* FieldWidget(int field) {
        for (QWidget* w : win->pnlMainForm()->findChildren<QWidget*>())
            if (w->property("tag").isValid() && w->focusPolicy() != Qt::NoFocus &&
                w->property("tag").toInt() % 1000 == field)
                return w;
        return nullptr;
    }

private slots:

    void theSelectionShowsBlanksBesideEachCheckedForm() {
        Start();
        int shownFor14 = -1;
        bool hiddenWhileUnchecked = false;
        prompts->printSelection = [&](TfrmSelectedForms& d) {
            QLabel* count = d.BlankCountLabel(14);
            if (!count) return false;
            hiddenWhileUnchecked = count->isHidden();
            d.SetChecked(14, true);
            shownFor14 = count->isHidden() ? -1 : count->text().split(' ').first().toInt();
            return false;  // Close: nothing printed
        };
        win->SendToWordProcessor();
        QVERIFY(hiddenWhileUnchecked);
        std::set<int> rows = {14};
        QCOMPARE(shownFor14, static_cast<int>(FindBlanks(win->Answers(), *win->Catalogue(false), rows).size()));
        QVERIFY(shownFor14 > 0);
    }

    void aJumpLandsOnTheSourceFieldAndTypingItRemovesItsLine() {
        Start();
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(14, true);  // 16.0, which prints the ward's date of birth
            d.cbtnCheckForms->click();
            return true;
        };
        win->SendToWordProcessor();
        TfrmCheckForms* list = win->CheckFormsWindow();
        QVERIFY(list);
        QVERIFY(list->isVisible());
        QCOMPARE(list->Rows(), std::set<int>{14});
        QTreeWidgetItem* line = list->ItemOf({17, 0, 8});
        QVERIFY(line);
        QVERIFY(line->text(1).contains("General Information"));
        QVERIFY(line->text(1).contains("Date of birth"));

        list->tvwBlanks->setCurrentItem(line);
        list->Activate(line);
        QCOMPARE(win->CurrentPage(), 1);
        QWidget* field = FieldWidget(22);
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QVERIFY(list->isVisible());  // the list stays open beside the page

        auto* edit = qobject_cast<QLineEdit*>(field);
        QVERIFY(edit);
        QTest::keyClicks(edit, "4/5/2010");
        QTest::keyClick(edit, Qt::Key_Tab);  // leaving the field runs the pass
        QTRY_VERIFY(!list->ItemOf({17, 0, 8}));
        // The focus went on along the page, not to the list.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(!list->isAncestorOf(focus));
        QVERIFY(win->pnlMainForm()->isAncestorOf(focus));
    }

    void theFileMenuOpensTheListOfEveryFormWhenNoneWasChosen() {
        Start();
        win->Action("mnuCheckForms")->trigger();
        TfrmCheckForms* list = win->CheckFormsWindow();
        QVERIFY(list);
        QCOMPARE(list->Rows().size(), size_t{51});
        QVERIFY(list->tvwBlanks->topLevelItemCount() > 10);
        QVERIFY(list->lblSummary->text().contains("would print empty"));
        // Enter on a line goes to its answer too.
        QTreeWidgetItem* header = list->ItemOf({2, 0, 0});
        QVERIFY(header);
        list->tvwBlanks->setCurrentItem(header);
        list->cbtnGoTo->click();
        QCOMPARE(win->CurrentPage(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), FieldWidget(0));
    }

    void anAnswerTooLongForItsBlankIsListedUntilItIsShortened() {
        Start();
        QLineEdit* county = qobject_cast<QLineEdit*>(FieldWidget(0));
        QVERIFY(county);
        county->setFocus();
        QTest::keyClicks(county, QString("Delaware and Franklin and Union and Marion and Morrow counties, jointly ").repeated(4));
        QTest::keyClick(county, Qt::Key_Tab);
        prompts->printSelection = [](TfrmSelectedForms& d) {
            d.SetChecked(2, true);  // 15.0, whose caption prints the county
            d.cbtnCheckForms->click();
            return true;
        };
        win->SendToWordProcessor();
        TfrmCheckForms* list = win->CheckFormsWindow();
        QVERIFY(list);
        QTreeWidgetItem* line = list->ItemOf({2, 0, 0});
        QVERIFY(line);
        QVERIFY2(line->text(0).startsWith("Too long, prints REDUCE TEXT: County"), qPrintable(line->text(0)));

        // Shortened, the line goes.
        county->setFocus();
        county->selectAll();
        QTest::keyClicks(county, "Delaware");
        QTest::keyClick(county, Qt::Key_Tab);
        QTRY_VERIFY(!list->ItemOf({2, 0, 0}));

        // Made too long again while the list is open, it comes back once typing pauses.
        QApplication::setActiveWindow(win.get());
        county->setFocus();
        county->selectAll();
        QTest::keyClicks(county, QString("Delaware and Franklin and Union and Marion and Morrow counties, jointly ").repeated(4));
        QTest::keyClick(county, Qt::Key_Tab);
        QTRY_VERIFY(list->ItemOf({2, 0, 0}) && list->ItemOf({2, 0, 0})->text(0).startsWith("Too long"));
    }
};

QTEST_MAIN(CheckFormsTest)
#include "check_forms_test.moc"
