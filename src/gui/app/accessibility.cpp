// What a screen reader hears and what the keyboard reaches: every field of a page named by
// its own label (its group and hint as the description, and whether it is calculated or
// overridden), the window's parts named, a mnemonic on every menu item, and F6 moving
// between the tree, the page and the Check Forms list.
#include "app/main_window.h"

#include "display/page_transfer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>

#include <set>

namespace tlw::gui {

namespace {

QString Plain(QString text) {
    text.remove('&');
    return text.trimmed();
}

// The title of the group a field stands in ("The ward"), or "".
QString GroupOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(p)) return Plain(group->title());
    return {};
}

// Gives each item of a menu (and of its submenus) a mnemonic, where its caption has none:
// the first letter of a word not yet taken, else any letter not taken. The caption's text stays.
void AddMnemonics(QMenu* menu) {
    std::set<QChar> taken;
    const auto actions = menu->actions();
    for (QAction* a : actions) {
        const QString t = a->text();
        const int amp = t.indexOf('&');
        if (amp >= 0 && amp + 1 < t.size() && t[amp + 1] != '&') taken.insert(t[amp + 1].toLower());
    }
    for (QAction* a : actions) {
        if (a->menu()) AddMnemonics(a->menu());
        QString t = a->text();
        if (a->isSeparator() || t.isEmpty() || t.contains('&')) continue;
        int at = -1;
        for (int i = 0; i < t.size() && at < 0; ++i)
            if (t[i].isLetter() && (i == 0 || t[i - 1] == ' ') && !taken.count(t[i].toLower())) at = i;
        for (int i = 0; i < t.size() && at < 0; ++i)
            if (t[i].isLetterOrNumber() && !taken.count(t[i].toLower())) at = i;
        if (at < 0) continue;
        taken.insert(t[at].toLower());
        t.insert(at, '&');
        a->setText(t);
    }
}

} // namespace

void TfrmMain::NameWindowParts() {
    TreeView1->setAccessibleName("Forms");
    VertScrollBox1->setAccessibleName("Page");
    // The icon buttons show no text: each is named by its command.
    for (auto& [name, button] : buttons)
        if (button->text().isEmpty() && !button->toolTip().isEmpty()) button->setAccessibleName(Plain(button->toolTip()));
    for (QAction* a : menuBar()->actions())
        if (a->menu()) AddMnemonics(a->menu());
    if (popMain) AddMnemonics(popMain);
}

void TfrmMain::DescribeField(QWidget* w) {
    const QString style = StyleOf(w);
    QStringList about;
    // Whose or which row the field is, where its label repeats in its group ("the attorney's").
    if (const QString part = w->property("part").toString(); !part.isEmpty()) about << part;
    if (const QString group = GroupOf(w); !group.isEmpty()) about << group;
    if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->placeholderText().isEmpty()) about << e->placeholderText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && !m->placeholderText().isEmpty()) about << m->placeholderText();
    if (style.endsWith("OVERRIDEABLE")) about << "calculated; double-click to type over";
    else if (style.endsWith("OVERRIDDEN")) about << "overridden: typed over the calculated text";
    else if (style.endsWith("READONLY") || style == "EDITCALC") about << "calculated";
    QString name;
    if (auto* box = qobject_cast<QAbstractButton*>(w)) name = Plain(box->text());
    if (name.isEmpty()) name = Plain(w->property("conversionError").toBool() ? w->property("plainToolTip").toString() : w->toolTip());
    if (name.isEmpty()) name = Plain(w->objectName());
    if (w->accessibleName() != name) w->setAccessibleName(name);
    const QString description = about.join("; ");
    if (w->accessibleDescription() != description) w->setAccessibleDescription(description);
}

void TfrmMain::DescribePage(QWidget* root) {
    if (!root) return;
    if (auto* title = root->findChild<QLabel*>("lblFormTitle")) {
        pnlMainForm->setAccessibleName(Plain(title->text()));
        VertScrollBox1->setAccessibleName(Plain(title->text()));
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->property("tag").isValid() || qobject_cast<QLabel*>(w)) continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
        DescribeField(w);
    }
}

void TfrmMain::CycleFocusPane(bool forward) {
    // The tree, the page, and the Check Forms list when it is open.
    std::vector<QWidget*> panes{TreeView1};
    QWidget* pageTarget = nullptr;
    for (QWidget* w : pnlMainForm->findChildren<QWidget*>())
        if (w->property("tag").isValid() && w->focusPolicy() != Qt::NoFocus && w->isVisible() && w->isEnabled() &&
            !qobject_cast<QLabel*>(w)) {
            pageTarget = w;
            break;
        }
    panes.push_back(pageTarget ? pageTarget : static_cast<QWidget*>(VertScrollBox1));
    if (checkForms_ && checkForms_->isVisible()) panes.push_back(checkForms_->tvwBlanks);
    QWidget* focus = QApplication::focusWidget();
    int at = -1;
    for (size_t i = 0; i < panes.size(); ++i)
        if (focus && (focus == panes[i] || (i == 1 && pnlMainForm->isAncestorOf(focus)) ||
                      (panes[i]->window() != this && panes[i]->window()->isAncestorOf(focus))))
            at = static_cast<int>(i);
    // On the page, F6 goes to the field that last had the focus there.
    const int n = static_cast<int>(panes.size());
    const int next = at < 0 ? 0 : (at + (forward ? 1 : n - 1)) % n;
    QWidget* target = panes[static_cast<size_t>(next)];
    if (next == 1 && lastPageFocus_ && pnlMainForm->isAncestorOf(lastPageFocus_)) target = lastPageFocus_;
    if (target->window() != QApplication::activeWindow()) {
        target->window()->raise();
        target->window()->activateWindow();
    }
    target->setFocus(Qt::ShortcutFocusReason);
}

} // namespace tlw::gui
