// What a screen reader is told, read through Qt's accessibility interface: every field of
// every page named by its own label, fields of one page with the same name told apart by their
// description, calculated and overridden fields said to be so, the window's parts named, a
// mnemonic on every menu item; F6 moves between the tree and the page.
#include "app/qt_user_prompts.h"
#include "gui_fixture.h"

#include "prompts/user_prompts.h"

#include "answers/page_tables.h"
#include "calc/recalc.h"
#include "display/page_colours.h"
#include "display/page_transfer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QFileDialog>
#include <QTableView>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>

using namespace tlw;
using namespace tlw::gui;
using namespace tlw::gui::testing;

namespace {
// The name a screen reader announces; an empty string when Qt has no accessible interface for the
// object.
QString NameOf(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QString();
}
QString DescriptionOf(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Description) : QString();
}
} // namespace

class AccessibilityTest : public WindowTest {
    Q_OBJECT

private slots:
    // QtTest calls init before every test slot, so each test starts from the demo client freshly
    // opened.
    void init() {
        WindowTest::init();
        StartWith(InstalledOptions());
        win->OpenPath(QString(TLW_BIN_DIR) + "/demo.gd6");
    }

    void everyFieldOfEveryPageIsNamedByItsOwnLabel() {
        int fields = 0;
        // Pages 9 and 14 are the layouts of the later copies of pages 8 and 13.
        for (int p : {8, 13}) win->Answers().PgCt(p) = std::max(win->Answers().PgCt(p), 1);
        for (int page = 1; page <= 70; ++page) {
            // A page is shown as page*100, so page 41 shows 4100. Page 9 shows 801, copy 1 of page
            // 8, and the check below confirms that its layout is page 9.
            win->DisplayAPage(page == 9 ? 801 : page == 14 ? 1301 : page * 100);
            QCOMPARE(LayoutPageOf(win->CurrentPage(), win->CurrentCopy()), page);
            std::map<QString, QStringList> descriptionsByName;
            for (QWidget* w : win->pnlMainForm()->findChildren<QWidget*>()) {
                // Only focusable widgets that carry a "tag" property count as fields; labels are
                // left out.
                if (!w->property("tag").isValid() || w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(w)) continue;
                // The fields are narrowed further to line edits, plain text edits and buttons.
                if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QAbstractButton*>(w))
                    continue;
                ++fields;
                const QString name = NameOf(w);
                QVERIFY2(!name.isEmpty(), qPrintable(QString("page %1: %2 has no name").arg(page).arg(w->objectName())));
                // A field's own label is a button's text, or otherwise its tooltip, with the '&'
                // mnemonic marks removed. When there is no label text, only a non-empty name is
                // required.
                QString own = qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text() : w->toolTip();
                own.remove('&');
                if (!own.isEmpty())
                    QVERIFY2(name == own.trimmed(), qPrintable(QString("page %1: %2 is named \"%3\", its label is \"%4\"")
                                                                   .arg(page).arg(w->objectName(), name, own)));
                // Grouped by name so that fields of one page sharing a name can have their
                // descriptions compared below.
                descriptionsByName[name] << DescriptionOf(w);
                const QString style = StyleOf(w);
                if (style.endsWith("OVERRIDEABLE")) QVERIFY(DescriptionOf(w).contains("calculated; double-click to type over"));
                if (style.endsWith("OVERRIDDEN")) QVERIFY(DescriptionOf(w).contains("overridden"));
            }
            // Every caption label reaches its field with Alt and a letter of its own text.
            for (QLabel* label : win->pnlMainForm()->findChildren<QLabel*>()) {
                if (!label->objectName().endsWith("Caption") || !label->isVisible()) continue;
                QVERIFY2(label->buddy() && label->text().contains('&'),
                         qPrintable(QString("page %1: the label \"%2\" has no mnemonic").arg(page).arg(label->text())));
            }
            // Fields of one page with the same name are told apart by their descriptions.
            for (const auto& [name, descriptions] : descriptionsByName) {
                // removeDuplicates shrinks the list when two descriptions are equal. For example,
                // three fields named alike with two equal descriptions give 2 against 3, and the
                // check fails.
                QStringList unique = descriptions;
                unique.removeDuplicates();
                QVERIFY2(unique.size() == descriptions.size(),
                         qPrintable(QString("page %1: %2 fields named \"%3\" share a description").arg(page).arg(descriptions.size()).arg(name)));
            }
            if (page == 41) {  // the attorney's and the conservator's telephone
                QCOMPARE(descriptionsByName["Telephone"].size(), 2);
                // The index follows the order in which findChildren returned the two fields.
                QVERIFY(descriptionsByName["Telephone"][0].startsWith("the attorney's; Signatures"));
                QVERIFY(descriptionsByName["Telephone"][1].startsWith("the conservator's; Signatures"));
            }
            if (page == 1) {
                // Four fields named "Street address" on General Information must carry four
                // different descriptions.
                QCOMPARE(descriptionsByName["Street address"].size(), 4);
                QStringList d = descriptionsByName["Street address"];
                d.removeDuplicates();
                QCOMPARE(d.size(), 4);  // the ward's, the applicant's, the guardian's, the attorney's
            }
        }
        // More than 500 fields over 70 pages guards against the filters above quietly skipping
        // most of them.
        QVERIFY(fields > 500);
    }

    void theWindowsPartsAreNamedAndEveryMenuItemHasAMnemonic() {
        QCOMPARE(NameOf(win->TreeView1()), QString("Forms"));
        win->DisplayAPage(100);
        // The page panel is named by the title of the page it shows.
        QCOMPARE(NameOf(win->pnlMainForm()), QString("General Information"));
        for (auto* b : win->findChildren<QToolButton*>()) {
            // Only tool buttons that are visible and have an object name must have an accessible
            // name.
            if (!b->isVisibleTo(win.get()) || b->objectName().isEmpty()) continue;
            QVERIFY2(!NameOf(b).isEmpty(), qPrintable(b->objectName() + " has no name"));
        }
        for (QAction* top : win->menuBar()->actions()) {
            if (!top->menu() || !top->isVisible()) continue;
            QVERIFY2(top->text().contains('&'), qPrintable(top->text()));
            for (QAction* a : top->menu()->actions()) {
                if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
                QString t = a->text();
                // "&&" is removed first so that a literal ampersand is not taken for a mnemonic.
                // "Save && Close" alone fails, while "&Save && Close" passes.
                t.remove("&&");  // a '&' of the text itself
                QVERIFY2(t.contains('&'), qPrintable(top->text() + " > " + a->text() + " has no mnemonic"));
            }
        }
    }

    void aRecentFileKeepsItsAmpersandAndGetsAMnemonic() {
        const QString path = box->home + "/Smith & Jones.gd6";
        QVERIFY(QFile::copy(QString(TLW_BIN_DIR) + "/demo.gd6", path));
        win->OpenPath(path);
        // "HX0" is the first recent-file action, which opening the copied client fills in.
        QAction* first = win->findChild<QAction*>("HX0");
        QVERIFY(first && first->isVisible());
        // What the menu shows, and how many letters it underlines.
        QString shown;
        int marks = 0;
        const QString t = first->text();
        // Reads the text as a menu shows it: "&&" displays one '&', and a lone '&' underlines the
        // next letter. For example, "&Smith && Jones.gd6" shows "Smith & Jones.gd6" with one mark.
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] == '&' && i + 1 < t.size() && t[i + 1] == '&') {
                shown += '&';
                ++i;
            } else if (t[i] == '&') {
                ++marks;
            } else {
                shown += t[i];
            }
        }
        QCOMPARE(shown, QString("Smith & Jones.gd6"));
        QCOMPARE(marks, 1);
    }

    void eachCommandIsOneAccessibleButton() {
        // Walks the tree of accessible objects from the window, as a screen reader does.
        std::map<QString, int> buttonsNamed;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
            // An invisible object is skipped together with its whole subtree.
            if (!a || a->state().invisible) return;
            // Buttons and menu buttons are counted by name, so one command exposed twice under the
            // same name counts 2.
            if (a->role() == QAccessible::Button || a->role() == QAccessible::ButtonMenu) ++buttonsNamed[a->text(QAccessible::Name)];
            for (int i = 0; i < a->childCount(); ++i) walk(a->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(win.get()));
        for (const char* command : {"New", "Open", "Save", "Print", "Assets", "Expenses", "Time", "Refresh", "Exit"})
            QVERIFY2(buttonsNamed[command] == 1, qPrintable(QString("%1 buttons named %2").arg(buttonsNamed[command]).arg(command)));
        // No button may be exposed without a name.
        QCOMPARE(buttonsNamed[""], 0);
    }

    void pageLabelsHaveMnemonicsThatReachTheirFields() {
        // Key presses reach the window's widgets only while it is the active window.
        QApplication::setActiveWindow(win.get());
        QSet<QChar> menuLetters;
        for (QAction* top : win->menuBar()->actions()) {
            const QString t = top->text();
            // Collects the letter after each top menu's '&', in lower case. Labels must avoid
            // these letters so that Alt and the letter does not open a menu instead of reaching a
            // field.
            if (t.indexOf('&') >= 0) menuLetters.insert(t[t.indexOf('&') + 1].toLower());
        }
        // Pages 1, 15 and 41.
        for (int page : {100, 1500, 4100}) {
            win->DisplayAPage(page);
            int labelled = 0;
            for (QLabel* label : win->pnlMainForm()->findChildren<QLabel*>()) {
                if (!label->objectName().endsWith("Caption") || !label->isVisible()) continue;
                QVERIFY2(label->buddy(), qPrintable(label->objectName() + " has no field"));
                const QString t = label->text();
                const qsizetype amp = t.indexOf('&');
                QVERIFY2(amp >= 0, qPrintable(label->objectName() + " has no mnemonic"));
                QVERIFY2(!menuLetters.contains(t[amp + 1].toLower()), qPrintable(t + " takes a menu's letter"));
                ++labelled;
            }
            QVERIFY(labelled > 5);
        }
        // Alt+the letter of "Case number" on General Information moves to its field.
        win->DisplayAPage(100);
        auto* label = win->pnlMainForm()->findChild<QLabel*>("lblCasenoCaption");
        QVERIFY(label && label->buddy());
        const QString t = label->text();
        // The lower-case letter the "Case number" label underlines.
        const QChar letter = t[t.indexOf('&') + 1].toLower();
        // Letters shared by several labels go to each field in turn.
        QWidget* reached = nullptr;
        // Qt moves focus in turn among the fields whose labels share a mnemonic letter, so the key
        // is pressed up to 20 times until the Case number field is reached. Every stop along the
        // way must lie inside the page.
        for (int i = 0; i < 20 && reached != label->buddy(); ++i) {
            // Qt's key codes for letters run consecutively from Key_A, so a letter such as 'c'
            // becomes Key_C.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_A + (letter.unicode() - 'a')), Qt::AltModifier);
            reached = QApplication::focusWidget();
            QVERIFY(reached && win->pnlMainForm()->isAncestorOf(reached));
        }
        QCOMPARE(reached, label->buddy());
    }

    void aDarkDesktopGivesThePageItsColours() {
        const QPalette before = QApplication::palette();
        QPalette dark(QColor(0x2d, 0x2d, 0x2d));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        QApplication::setPalette(dark);
        QApplication::processEvents();
        // Setting the application palette changes the page colour to the palette's Base colour,
        // and the application style sheet carries the same colour.
        QCOMPARE(CurrentPageColours().page, QColor(0x1e, 0x1e, 0x1e));
        QVERIFY(qApp->styleSheet().contains("#1e1e1e"));
        win->DisplayAPage(100);
        auto* county = win->pnlMainForm()->findChild<QLabel*>("lblCountyCaption");
        QVERIFY(county);
        // 4.5 to 1 is the WCAG minimum contrast for normal text.
        QVERIFY(ContrastRatio(county->palette().color(QPalette::WindowText), CurrentPageColours().page) >= 4.5);
        QApplication::setPalette(before);
        QApplication::processEvents();
        // Putting the old palette back returns the page to white and leaves later tests
        // unaffected.
        QCOMPARE(CurrentPageColours().page, QColor(Qt::white));
    }

    void largerDesktopTextCutsNoLabel_data() {
        QTest::addColumn<double>("points");
        QTest::newRow("9 pt, the usual") << 9.0;
        QTest::newRow("12 pt") << 12.0;
        QTest::newRow("16 pt") << 16.0;
    }

    void largerDesktopTextCutsNoLabel() {
        QFETCH(double, points);
        const QFont before = QApplication::font();
        QFont larger = before;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
        for (int page : {100, 1500, 2300, 3700, 4100}) {
            win->DisplayAPage(page);
            int labels = 0;
            for (QLabel* label : win->pnlMainForm()->findChildren<QLabel*>()) {
                if (!label->objectName().endsWith("Caption") || !label->isVisible()) continue;
                QString text = label->text();
                // The '&' marks are not drawn, so they are removed before measuring.
                text.remove('&');
                const int needed = label->fontMetrics().horizontalAdvance(text);
                // page/100 turns the shown number back into the page number, so 2300 reports page
                // 23.
                QVERIFY2(needed <= label->width(), qPrintable(QString("page %1 at %2 pt: \"%3\" needs %4 pixels, has %5")
                                                                  .arg(page / 100).arg(points).arg(text).arg(needed).arg(label->width())));
                // The label may be up to 2 pixels shorter than the font's line height.
                QVERIFY2(label->fontMetrics().height() <= label->height() + 2,
                         qPrintable(QString("page %1 at %2 pt: \"%3\" is cut at the foot").arg(page / 100).arg(points).arg(text)));
                ++labels;
            }
            QVERIFY(labels > 3);
        }
        QApplication::setFont(before);
    }

    // The geometry and font factors are given separately. At 9 pt and 144 dpi only the geometry
    // grows, to 1.5. At 12 pt and 120 dpi the font grows to 1.2. No row falls below 1.0, as the 8
    // pt at 72 dpi row shows.
    void desktopTextScale_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("geometry");
        QTest::addColumn<double>("font");
        QTest::newRow("9 pt at 96 dpi") << 9.0 << 96.0 << 1.0 << 1.0;
        QTest::newRow("10 pt at 96 dpi") << 10.0 << 96.0 << 1.0 << 1.0;
        QTest::newRow("15 pt at 96 dpi") << 15.0 << 96.0 << 1.5 << 1.5;
        QTest::newRow("9 pt at 144 dpi") << 9.0 << 144.0 << 1.5 << 1.0;
        QTest::newRow("12 pt at 120 dpi") << 12.0 << 120.0 << 1.5 << 1.2;
        QTest::newRow("8 pt at 72 dpi, never smaller") << 8.0 << 72.0 << 1.0 << 1.0;
    }

    void desktopTextScale() {
        QFETCH(double, points);
        QFETCH(double, dpi);
        QFETCH(double, geometry);
        QFETCH(double, font);
        const TextScale t = DesktopTextScale(points, dpi);
        // The factors are compared within 1e-9 because they are doubles.
        QVERIFY(std::abs(t.geometry - geometry) < 1e-9);
        QVERIFY(std::abs(t.font - font) < 1e-9);
    }

    void windowsShowTheirFocusFromTheStartAndListsLetTabGo() {
        // A dialog frames its focused control before any Tab.
        QDialog dialog(win.get());
        auto* box = new QCheckBox("Remove time rows", &dialog);
        box->setFocus();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Right after show, before any key press, the dialog already has the attribute Qt's styles
        // use to decide whether to draw the focus frame.
        QVERIFY(dialog.testAttribute(Qt::WA_KeyboardFocusChange));
        dialog.close();
        // The Clients list: Tab leaves it for the next control.
        win->findChild<QAction*>("mnuClients")->trigger();
        TfrmCaseload* clients = win->CaseloadWindow();
        QVERIFY(clients);
        QVERIFY(QTest::qWaitForWindowExposed(clients));
        QApplication::setActiveWindow(clients);
        clients->grdClients->setFocus();
        // A table view can take Tab for moving between its cells; here Tab must move focus to
        // another control instead.
        QTest::keyClick(clients->grdClients, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != clients->grdClients);
        clients->close();
    }

    void theFileDialogsChoicesHaveTheirLabelsAndTheMessageBarIsAnAlert() {
        // The message bar is announced as an alert.
        QCOMPARE(QAccessible::queryAccessibleInterface(win->ReportBar())->role(), QAccessible::AlertMessage);
        QtUserPrompts prompts;
        QStringList untied;
        bool looked = false;
        // The timer fires while SaveFileName's modal dialog runs its own event loop. It inspects
        // the active QFileDialog and rejects it, so the call returns.
        QTimer::singleShot(300, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            looked = true;
            // untied collects each label that has no buddy or whose buddy is not the expected
            // control.
            for (const auto& [label, field] : {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
                auto* l = dialog->findChild<QLabel*>(label);
                if (!l || !l->buddy() || l->buddy()->objectName() != field) untied << label;
            }
            dialog->reject();
        });
        prompts.SaveFileName(win.get(), {"Save As", box->home, "ward.gd6", "TLW6 Files (*.gd6)", "gd6"});
        // looked shows that the timer found a file dialog; without it an empty untied list would
        // pass without anything having been checked.
        QVERIFY(looked);
        QVERIFY2(untied.isEmpty(), qPrintable(untied.join(", ")));
    }

    void f6MovesBetweenTheTreeAndThePage() {
        QApplication::setActiveWindow(win.get());
        win->DisplayAPage(100);
        // Showing a page leaves focus in one of its fields, which is where F6 starts from.
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field && win->pnlMainForm()->isAncestorOf(field));
        QTest::keyClick(field, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->TreeView1()));
        QTest::keyClick(win->TreeView1(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), field);  // back to the field it left
        // Shift+F6 from the field also moves to the tree.
        QTest::keyClick(field, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(win->TreeView1()));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
