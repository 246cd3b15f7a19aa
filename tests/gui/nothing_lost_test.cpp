// Typing and answers that must not be lost: reports of the pass that come back on every
// field, overridden memos, the override keys, pasting worksheet rows, tree items that run
// twice.
#include "gui_fixture.h"

#include "display/page_colours.h"

#include "output/text_render.h"
#include "worksheets/worksheet_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

namespace {

constexpr const char* kComputedPowers = "The guardian has all powers";

// A desktop that activates items on a single click.
class SingleClickStyle : public QProxyStyle {
public:
    // Answers 1 for the single-click activation hint, so one plain mouse click activates a tree
    // item as it would on such a desktop; every other hint goes to the proxied style unchanged.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override {
        if (hint == SH_ItemView_ActivateItemOnSingleClick) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

class NothingLostTest : public WindowTest {
    Q_OBJECT

    void Start() {
        // Each test that needs the main window calls this first; the pass installed here is what
        // every later RefreshClick, page change or override runs.
        auto o = Options();
        o.recalc = [](TAnswer& store, const Worksheets&) {
            // Two dates of the General Information page are converted by the pass.
            ConvertDate(store.Get(1, 0, 0));
            // A bad date in either of these two answers is what puts a report in the bar and marks
            // the field that shows it.
            ConvertDate(store.Get(1, 0, 10));
            // The OvRide guard is what lets overridden text survive a pass: without it each pass
            // would write "computed" back over whatever the user typed into page 3's field 5.
            if (!store.OvRide(3, 0, 5)) store.Set(3, 0, 5, "computed");
            // The memo on page 7 gets kComputedPowers the same way, so the memo tests can tell
            // computed text from typed text by comparing against that constant.
            if (!store.OvRide(7, 0, 5)) store.Set(7, 0, 5, kComputedPowers);
        };
        StartWith(o);
    }
    // Reads the dynamic property the window sets on a field with a conversion error; a field that
    // never had the property yields an invalid QVariant, which converts to false.
    bool Marked(QWidget* w) { return w->property("conversionError").toBool(); }
    // Keeps only the codes, in report order, so a whole list can be compared in one QCOMPARE, e.g.
    // one bad date gives {21220}.
    static std::vector<int> Codes(const std::vector<ErrorReport>& reports) {
        std::vector<int> codes;
        for (const ErrorReport& r : reports) codes.push_back(r.code);
        return codes;
    }
    // The same caption may occur more than once in the tree, so the item is picked by the tag
    // stored in column 0 under Qt::UserRole; returns nullptr when no match carries that tag.
    QTreeWidgetItem* TreeItem(const QString& caption, int tag) {
        for (QTreeWidgetItem* it : win->TreeView1()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive))
            if (it->data(0, Qt::UserRole).toInt() == tag) return it;
        return nullptr;
    }
    // Expands every ancestor and scrolls the item into view first, since visualItemRect gives an
    // empty rectangle for an item that is collapsed away or off screen; the returned centre is in
    // viewport coordinates, which is where the mouse events are sent.
    QPoint Show(QTreeWidgetItem* it) {
        for (QTreeWidgetItem* p = it->parent(); p; p = p->parent()) p->setExpanded(true);
        win->TreeView1()->scrollToItem(it);
        return win->TreeView1()->visualItemRect(it).center();
    }

private slots:
    // Runs before each test function; the base init prepares the box, then page 7 gets an ordinary
    // line edit and the powers memo that the pass fills.
    void init() {
        WindowTest::init();
        // Page 7 holds the powers memo, which the pass writes unless it is overridden.
        box->WriteLayout(7, {{"QLineEdit", "edtField4", 1004, "", 10},
                             {"QPlainTextEdit", "memPowers", 5, "MEMOOVERRIDEABLE", 50}});
    }

    // ---- a report of the pass is said once for a text, in the bar below the page ---------


    // Alt+letter is the menus' and the labels' key: it never types its letter into a
    // multi-line box, whether a menu takes it or nothing does.
    void altLettersNeverTypeIntoAMultiLineBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The modifiers are carried as int because the data column is declared as int; the test
        // casts them back to Qt::KeyboardModifiers.
        const int alt = Qt::AltModifier, altShift = Qt::AltModifier | Qt::ShiftModifier;
        // Every key combination is run once in a page memo and once in a worksheet's Description,
        // giving twelve rows.
        for (const auto& [where, name] : {std::pair{"a memo of the page", "memo"}, std::pair{"the worksheet's Description", "worksheet"}}) {
            QTest::addRow("Alt+E in %s", where) << QString(name) << int(Qt::Key_E) << alt;
            QTest::addRow("Alt+W in %s", where) << QString(name) << int(Qt::Key_W) << alt;
            QTest::addRow("Alt+H in %s", where) << QString(name) << int(Qt::Key_H) << alt;
            QTest::addRow("Alt+Q in %s", where) << QString(name) << int(Qt::Key_Q) << alt;
            QTest::addRow("Alt+Shift+J in %s", where) << QString(name) << int(Qt::Key_J) << altShift;
            QTest::addRow("Alt+7 in %s", where) << QString(name) << int(Qt::Key_7) << alt;
        }
    }
    void altLettersNeverTypeIntoAMultiLineBox() {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Only the worksheet case creates a window of its own; the unique_ptr destroys it when the
        // test returns, even after a failed check.
        std::unique_ptr<TWorksheetWindow> sheet;
        WorksheetGrid rows(expense::kColumns, 1);
        QPlainTextEdit* memo = nullptr;
        if (box == "memo") {
            Start();
            memo = Field<QPlainTextEdit>("memNotes");
        } else {
            // A worksheet window is built directly on a one-row expense grid, without the main
            // window.
            sheet = std::make_unique<TWorksheetWindow>(WorksheetKind::Expense, rows, 0, *prompts, [] {}, nullptr);
            sheet->show();
            QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
            memo = sheet->memDescription;
        }
        QVERIFY(memo);
        memo->setFocus();
        // Text is typed first so that any letter the Alt key lets through shows up as a change to
        // a known string.
        QTest::keyClicks(memo, "Undo test row");
        QTest::keyClick(memo, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
        // A menu opened by its letter is closed again.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QCOMPARE(memo->toPlainText(), QString("Undo test row"));
        // The plain letter still types.
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_S);
        QCOMPARE(memo->toPlainText(), QString("Undo test rows"));
        // Closes the worksheet window before the unique_ptr destroys it.
        if (sheet) sheet->reject();
    }

    void aBadDateIsReportedOnceUntilItsTextChanges() {
        Start();
        auto* birth = Field<QLineEdit>("edtCounty");
        Type(birth, "2/30/1942");
        Leave();
        // Leaving the field runs the pass; exactly one report, code 21220, comes back for the
        // impossible date.
        QCOMPARE(Codes(win->BarReports()), std::vector<int>{21220});
        QVERIFY(prompts->errors.empty());  // never a box: the keys typed ahead go on
        // The report's detail holds the exact text that failed, which is what ties later passes to
        // the same report.
        QCOMPARE(win->BarReports()[0].detail, std::string("2/30/1942"));
        QVERIFY(!win->ReportBar()->isHidden());
        QVERIFY2(win->ReportBarText()->text().startsWith(
                     "2122-ConvertDate. An error occurred while TLW6 was attempting to convert this text to a date: 2/30/1942"),
                 qPrintable(win->ReportBarText()->text()));
        // The field says what is wrong with it.
        QVERIFY(Marked(birth));
        QVERIFY2(birth->toolTip().contains("2/30/1942"), qPrintable(birth->toolTip()));
        // Leaving fields and changing pages brings no further box.
        Leave();
        Field<QLineEdit>("edtMoney")->setFocus();
        Leave();
        win->DisplayAPage(300);
        win->NextClick();
        win->DisplayAPage(100);
        QCOMPARE(win->BarReports().size(), size_t(1));
        QVERIFY(Marked(Field<QLineEdit>("edtCounty")));
        // Another bad text is reported; a good one clears the mark.
        Type(Field<QLineEdit>("edtCounty"), "2/31/1942");
        Leave();
        QCOMPARE(win->BarReports().size(), size_t(2));
        QCOMPARE(win->BarReports()[1].detail, std::string("2/31/1942"));
        // A valid date adds no report, and the mark, the tooltip and the bar are all cleared.
        Type(Field<QLineEdit>("edtCounty"), "2/3/1942");
        Leave();
        QCOMPARE(win->BarReports().size(), size_t(2));
        QVERIFY(!Marked(Field<QLineEdit>("edtCounty")));
        QVERIFY(Field<QLineEdit>("edtCounty")->toolTip().isEmpty());
        QVERIFY(win->ReportBar()->isHidden());  // mended: the bar has nothing more to say
    }

    void oneActionShowsAtMostOneBoxAndMarksEveryBadField() {
        Start();
        // The answers are set while page 200 is on screen so that page 100's fields are not
        // written back over them when the page changes.
        win->DisplayAPage(200);  // another page on screen: it is not stored over the answers
        win->Answers().Set(1, 0, 0, "13/1/2000");
        win->Answers().Set(1, 0, 10, "2/30/1942");
        // Showing page 100 is one action that meets two bad dates: one report goes to the bar, yet
        // both fields that show them are marked.
        win->DisplayAPage(100);
        QCOMPARE(win->BarReports().size(), size_t(1));
        QVERIFY(Marked(Field<QLineEdit>("edtCounty")));
        QVERIFY(Marked(Field<QLineEdit>("edtLast")));
        QVERIFY(!Marked(Field<QLineEdit>("edtMoney")));
        // A new client starts with nothing shown.
        win->NewClick();
        win->DisplayAPage(200);
        win->Answers().Set(1, 0, 10, "2/30/1942");
        win->DisplayAPage(100);
        QCOMPARE(win->BarReports().size(), size_t(2));
    }

    // ---- overridden memos behave like edits ----------------------------------------------

    void anOverriddenMemoComesBackOverriddenWithItsWording() {
        Start();
        // The override flag is set before the text, so the pass installed by Start leaves the
        // wording alone.
        win->Answers().SetOvRide(7, 0, 5, true);
        win->Answers().Set(7, 0, 5, "Only the powers of the court's order");
        win->DisplayAPage(700);
        auto* memo = Field<QPlainTextEdit>("memPowers");
        // The layout gives the memo "MEMOOVERRIDEABLE"; once overridden it is shown as
        // "MEMOOVERRIDDEN", editable and in the overridden colour.
        QCOMPARE(memo->property("styleLookup").toString(), QString("MEMOOVERRIDDEN"));
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->palette().color(QPalette::Text), CurrentPageColours().overriddenText);
        memo->setFocus();
        // Lets the focus change reach the window, which decides from the focused field which of
        // the two toolbar buttons to show.
        QApplication::processEvents();
        // The command offered is Cancel Override, and the wording survives the passes.
        QVERIFY(win->Button("cbtnOverride")->isHidden());
        QVERIFY(!win->Button("cbtnCancelOverride")->isHidden());
        // A pass after the override must leave both the text and the flag as they were.
        win->RefreshClick();
        QCOMPARE(win->Answers().Get(7, 0, 5), std::string("Only the powers of the court's order"));
        QVERIFY(win->Answers().OvRide(7, 0, 5));
    }

    void aMemoIsOverriddenByEveryWayAnEditIs_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("menu") << "menu";
        QTest::newRow("popup menu") << "popup";
        QTest::newRow("Ctrl+E") << "key";
    }
    // Before the override the memo is read-only and holds the pass's text; each data row reaches
    // the override by a different route and the rest of the test must come out the same.
    void aMemoIsOverriddenByEveryWayAnEditIs() {
        QFETCH(QString, way);
        Start();
        win->DisplayAPage(700);
        auto* memo = Field<QPlainTextEdit>("memPowers");
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->toPlainText(), QString(kComputedPowers));
        memo->setFocus();
        QApplication::processEvents();
        QVERIFY(!win->Button("cbtnOverride")->isHidden());
        if (way == "double-click") QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        else if (way == "toolbar") win->Button("cbtnOverride")->click();
        else if (way == "menu") win->Action("mnuOverride")->trigger();
        else if (way == "popup") win->Action("popOverride")->trigger();
        else QTest::keyClick(memo, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(win->Answers().OvRide(7, 0, 5));
        // The memo is looked up again rather than reused, as the override may rebuild the field.
        memo = Field<QPlainTextEdit>("memPowers");
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->property("styleLookup").toString(), QString("MEMOOVERRIDDEN"));
        // An overridden memo uses a custom context menu, the same as an overridden edit.
        QCOMPARE(memo->contextMenuPolicy(), Qt::CustomContextMenu);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, " over the estate");
        // Leaving stores the typed text, so the pass that follows finds it and, the field being
        // overridden, keeps it.
        Leave();
        win->RefreshClick();
        // The stored answer is the old computed text plus what was appended: nothing typed is lost
        // and nothing is recomputed.
        QCOMPARE(win->Answers().Get(7, 0, 5), std::string(kComputedPowers) + " over the estate");
        QCOMPARE(Field<QPlainTextEdit>("memPowers")->toPlainText(), QString(kComputedPowers) + " over the estate");
    }

    // ---- the override keys never edit the text -------------------------------------------

    void ctrlEAndCtrlUOverrideAndNeverEditTheText() {
        Start();
        win->DisplayAPage(300);
        auto* calc = Field<QLineEdit>("edtCalc");
        calc->setFocus();
        // Ctrl+E overrides the field and must not type an "e"; the text stays "computed".
        QTest::keyClick(calc, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(win->Answers().OvRide(3, 0, 5));
        calc = Field<QLineEdit>("edtCalc");
        QCOMPARE(calc->text(), QString("computed"));
        QVERIFY(!calc->isReadOnly());
        calc->setFocus();
        // Moves the cursor to the end without selecting, so the typed words are appended rather
        // than replacing the text.
        calc->end(false);
        QTest::keyClicks(calc, " by hand");
        // Ctrl+E on an overridden field changes nothing.
        QTest::keyClick(calc, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(calc->text(), QString("computed by hand"));
        QVERIFY(win->Answers().OvRide(3, 0, 5));
        // Ctrl+U cancels the override: the calculated value comes back, never a blank.
        QTest::keyClick(calc, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(!win->Answers().OvRide(3, 0, 5));
        QCOMPARE(Field<QLineEdit>("edtCalc")->text(), QString("computed"));
        // On an ordinary field the keys leave the text alone.
        auto* plain = Field<QLineEdit>("edtField4");
        Type(plain, "keep me");
        QTest::keyClick(plain, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClick(plain, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(plain->text(), QString("keep me"));
        QVERIFY(!win->Answers().OvRide(3, 0, 4));
    }

    // ---- pasting a worksheet row keeps what was typed ------------------------------------

    void pasteInsertSavesTheRowBeingTyped_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("button") << false;
        QTest::newRow("Shift+F10") << true;
    }
    void pasteInsertSavesTheRowBeingTyped() {
        QFETCH(bool, byKey);
        // The worksheet edits a one-row grid and answers its questions from its own scripted
        // prompts.
        WorksheetGrid hidden(expense::kColumns, 1);
        ScriptedPrompts sheetPrompts;
        TfrmExpenseWorksheet w(hidden, sheetPrompts, [] {}, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.memDescription->setFocus();
        QTest::keyClicks(w.memDescription, "rent");
        // The amount is typed, then focus goes back to the description so the copy takes a row
        // that holds both values.
        w.edtAmount->setFocus();
        QTest::keyClicks(w.edtAmount, "100");
        w.memDescription->setFocus();
        QApplication::processEvents();
        w.CopyClick();
        // Typed into the row, not yet left.
        w.memDescription->selectAll();
        QTest::keyClicks(w.memDescription, "rent for May");
        if (byKey) QTest::keyClick(w.memDescription, Qt::Key_F10, Qt::ShiftModifier);
        else w.findChild<QPushButton*>("cbtnPasteInsert")->click();
        // Two rows means the edited row was saved and the copied row inserted; the descriptions
        // are sorted because only their presence is checked, not their order.
        QCOMPARE(w.editor.grid.RowCount(), 2);
        QStringList descriptions;
        for (int r = 0; r < 2; ++r) descriptions << QString::fromStdString(w.editor.grid.Cell(expense::Description, r));
        descriptions.sort();
        QCOMPARE(descriptions, (QStringList{"rent", "rent for May"}));
    }

    // ---- one user action runs a tree item once -------------------------------------------

    void aTreeItemRunsOncePerAction_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("double-click") << "double";
        QTest::newRow("single-click desktop") << "single";
        QTest::newRow("Enter") << "enter";
    }
    void aTreeItemRunsOncePerAction() {
        QFETCH(QString, action);
        Start();
        // The "New" item tagged 10 adds a copy of page 10 when it runs, so the page count tells
        // how many times it ran.
        QTreeWidgetItem* item = TreeItem("New", 10);
        QVERIFY(item);
        const int before = win->Answers().PgCt(10);
        const QPoint at = Show(item);
        if (action == "double") {
            // A double-click arrives as press, release, press, double-click, release.
            QWidget* port = win->TreeView1()->viewport();
            const QPointF local(at), global(port->mapToGlobal(at));
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                // Press and double-click carry the left button as held; the releases carry no
                // button, as a real mouse reports them.
                const bool down = type != QEvent::MouseButtonRelease;
                QMouseEvent e(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(port, &e);
            }
        } else if (action == "single") {
            // Parenting the style to the tree deletes it with the tree, since setStyle does not
            // take ownership.
            auto* style = new SingleClickStyle;
            style->setParent(win->TreeView1());
            win->TreeView1()->setStyle(style);
            QTest::mouseClick(win->TreeView1()->viewport(), Qt::LeftButton, {}, at);
        } else {
            win->TreeView1()->setFocus();
            win->TreeView1()->setCurrentItem(item);
            // Return on the current item activates it through the keyboard path.
            QTest::keyClick(win->TreeView1(), Qt::Key_Return);
        }
        // Lets any queued activation run before counting, so a second run made through the event
        // queue would be caught.
        QApplication::processEvents();
        // Exactly one new copy, whatever the route, and page 10 is the page shown.
        QCOMPARE(win->Answers().PgCt(10), before + 1);
        QCOMPARE(win->CurrentPage(), 10);
    }
};

QTEST_MAIN(NothingLostTest)
#include "nothing_lost_test.moc"
