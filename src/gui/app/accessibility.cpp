// What a screen reader hears, what the keyboard reaches and what the eye can read: every field
// of a page named by its own label (its party or row, group and hint as the description, and
// whether it is calculated or overridden), every caption label with a mnemonic to its field,
// the window's parts named (each command one button, the message bar an alert), a mnemonic on
// every menu item, F6 moving between the tree, the page, the paper and the Check Forms list,
// and the page's colours chosen from the desktop's scheme.
#include "app/main_window.h"

#include "display/page_colours.h"
#include "display/page_transfer.h"
#include "output/paper_pane.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPdfView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>

#include <map>
#include <optional>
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

// The letter a caption marks as its mnemonic ("&File" marks f; "&&" is a plain '&'), or none.
std::optional<QChar> MnemonicOf(const QString& t) {
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '&') continue;
        if (t[i + 1] == '&') {
            ++i;
            continue;
        }
        return t[i + 1].toLower();
    }
    return std::nullopt;
}

// `plain` shown as it reads, with a mnemonic on the first letter of a word not yet taken, else
// on any letter or digit not taken (none when all are taken); a '&' of the text stays a '&'.
QString WithMnemonic(const QString& plain, std::set<QChar>& taken) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < plain.size() && at < 0; ++i)
        if (plain[i].isLetter() && (i == 0 || plain[i - 1] == ' ') && !taken.count(plain[i].toLower())) at = i;
    for (qsizetype i = 0; i < plain.size() && at < 0; ++i)
        if (plain[i].isLetterOrNumber() && !taken.count(plain[i].toLower())) at = i;
    QString marked;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == at) marked += '&';
        marked += plain[i] == '&' ? QString("&&") : QString(plain[i]);
    }
    if (at >= 0) taken.insert(plain[at].toLower());
    return marked;
}

// Gives each item of a menu (and of its submenus) a mnemonic, where its caption has none.
// The caption's text stays as it reads.
void AddMnemonics(QMenu* menu) {
    std::set<QChar> taken;
    const auto actions = menu->actions();
    for (QAction* a : actions)
        if (auto letter = MnemonicOf(a->text())) taken.insert(*letter);
    for (QAction* a : actions) {
        if (a->menu()) AddMnemonics(a->menu());
        const QString t = a->text();
        if (a->isSeparator() || t.isEmpty() || MnemonicOf(t)) continue;
        QString plain = t;
        plain.replace("&&", "&");
        a->setText(WithMnemonic(plain, taken));
    }
}

// The caption bar under the icon toolbar repeats its commands as words for the eye; a screen
// reader hears each command once, from the icon toolbar. The bar stands in the tree of
// accessible objects as an invisible pane without children.
class CaptionBarAccessible : public QAccessibleWidget {
  public:
    explicit CaptionBarAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Pane) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* CaptionBarFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    if (w->objectName() == "pnlCaptionButtonBar") return new CaptionBarAccessible(w);
    // The message bar below the page is an alert: a screen reader speaks it as it shows.
    if (w->objectName() == "ReportBar") return new QAccessibleWidget(w, QAccessible::AlertMessage);
    return nullptr;
}

// The letters the menu bar's mnemonics take (Alt+F opens File): a page label never takes them.
std::set<QChar> MenuBarLetters(QMenuBar* bar) {
    std::set<QChar> letters;
    for (QAction* a : bar->actions())
        if (auto letter = MnemonicOf(a->text())) letters.insert(*letter);
    return letters;
}

// The field a caption label stands over: lblCountyCaption labels edtCounty (or memCounty,
// cbxCounty, rbnCounty, cmbCounty).
QWidget* FieldOfCaption(QWidget* root, const QLabel* label) {
    const QString name = label->objectName();
    if (!name.startsWith("lbl") || !name.endsWith("Caption")) return nullptr;
    const QString stem = name.mid(3, name.size() - 3 - 7);
    for (const char* prefix : {"edt", "mem", "cbx", "rbn", "cmb"})
        if (auto* w = root->findChild<QWidget*>(prefix + stem)) return w;
    return nullptr;
}

// Gives each caption label of a page a mnemonic that moves to its field (Alt+letter): the first
// letter of a word that no other label of the page and no menu has taken, else any such letter;
// when the page has more labels than letters, a letter is shared and Alt+letter goes to each of
// its fields in turn. The label's visible text stays the same, only underlined.
void GiveLabelsMnemonics(QWidget* root, const std::set<QChar>& reserved) {
    std::vector<std::pair<QLabel*, QWidget*>> labelled;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (QWidget* field = FieldOfCaption(root, label); field && !label->text().contains('&'))  // a '&' of the text stays
            labelled.emplace_back(label, field);
    // In reading order: top to bottom, left to right.
    auto at = [root](QWidget* w) { return w->mapTo(root, QPoint(0, 0)); };
    std::stable_sort(labelled.begin(), labelled.end(), [&](const auto& a, const auto& b) {
        const QPoint pa = at(a.first), pb = at(b.first);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    std::map<QChar, int> uses;
    for (const auto& [label, field] : labelled) {
        const QString t = label->text();
        // A letter used `most` times so far on the page: fewest first, a word's first letter first.
        auto usable = [&](int i, int most) {
            const QChar c = t[i].toLower();
            return t[i].isLetter() && !reserved.count(c) && uses[c] == most;
        };
        int pick = -1;
        for (int most = 0; pick < 0 && most < 64; ++most) {
            for (int i = 0; i < t.size() && pick < 0; ++i)
                if ((i == 0 || t[i - 1] == ' ') && usable(i, most)) pick = i;
            for (int i = 0; i < t.size() && pick < 0; ++i)
                if (usable(i, most)) pick = i;
        }
        if (pick < 0) continue;
        ++uses[t[pick].toLower()];
        label->setText(t.left(pick) + '&' + t.mid(pick));
        label->setBuddy(field);
    }
}

} // namespace

void SetMenuText(QAction* action, const QString& plain) {
    std::set<QChar> taken;
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            for (QAction* other : menu->actions())
                if (other != action)
                    if (auto letter = MnemonicOf(other->text())) taken.insert(*letter);
    // The letter it had stays where the new text still has it.
    if (auto letter = MnemonicOf(action->text()); letter && plain.contains(*letter, Qt::CaseInsensitive)) {
        std::set<QChar> all;
        for (QChar c : plain)
            if (c.isLetterOrNumber() && c.toLower() != *letter) all.insert(c.toLower());
        taken.insert(all.begin(), all.end());
    }
    action->setText(WithMnemonic(plain, taken));
}

void TfrmMain::NameWindowParts() {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(CaptionBarFactory);
        return true;
    }();
    (void)factoryInstalled;
    TreeView1_->setAccessibleName("Forms");
    VertScrollBox1_->setAccessibleName("Page");
    // The icon buttons show no text: each is named by its command.
    for (auto& [name, button] : buttons_)
        if (button->text().isEmpty() && !button->toolTip().isEmpty()) button->setAccessibleName(Plain(button->toolTip()));
    for (QAction* a : menuBar()->actions())
        if (a->menu()) AddMnemonics(a->menu());
    if (popMain_) AddMnemonics(popMain_);
}

void TfrmMain::ApplyColourScheme() {
    const PageColours colours = PageColoursFor(QApplication::palette());
    SetCurrentPageColours(colours);
    applyingColours_ = true;
    qApp->setStyleSheet(PageStyleSheet(colours));
    // The grey prompt of an empty edit stays readable, and the toolbar's one-coloured icons
    // stand out from a dark toolbar.
    const QPalette readable = WithReadablePlaceholder(QApplication::palette(), colours);
    if (readable.color(QPalette::PlaceholderText) != QApplication::palette().color(QPalette::PlaceholderText))
        QApplication::setPalette(readable);
    for (auto& [name, button] : buttons_) {
        const QVariant plain = button->property("plainIcon");
        if (!plain.isValid()) continue;
        button->setIcon(ReadableIcon(plain.value<QIcon>(), QApplication::palette().color(QPalette::Window), colours.icon));
    }
    applyingColours_ = false;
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
        pnlMainForm_->setAccessibleName(Plain(title->text()));
        VertScrollBox1_->setAccessibleName(Plain(title->text()));
    }
    GiveLabelsMnemonics(root, MenuBarLetters(menuBar()));
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->property("tag").isValid() || qobject_cast<QLabel*>(w)) continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
        DescribeField(w);
    }
}

void TfrmMain::CycleFocusPane(bool forward) {
    // The tree, the page, and the Check Forms list when it is open.
    std::vector<QWidget*> panes{TreeView1_};
    QWidget* pageTarget = nullptr;
    for (QWidget* w : pnlMainForm_->findChildren<QWidget*>())
        if (w->property("tag").isValid() && w->focusPolicy() != Qt::NoFocus && w->isVisible() && w->isEnabled() &&
            !qobject_cast<QLabel*>(w)) {
            pageTarget = w;
            break;
        }
    panes.push_back(pageTarget ? pageTarget : static_cast<QWidget*>(VertScrollBox1_));
    // The paper beside the page: its choice of form on General Information, else the paper.
    if (paperPane_ && paperPane_->isVisible())
        panes.push_back(paperPane_->cmbForm->isVisible() ? static_cast<QWidget*>(paperPane_->cmbForm)
                                                         : static_cast<QWidget*>(paperPane_->view));
    if (checkForms_ && checkForms_->isVisible()) panes.push_back(checkForms_->tvwBlanks);
    QWidget* focus = QApplication::focusWidget();
    int at = -1;
    for (size_t i = 0; i < panes.size(); ++i)
        if (focus && (focus == panes[i] || (i == 1 && pnlMainForm_->isAncestorOf(focus)) ||
                      (paperPane_ && paperPane_->isAncestorOf(panes[i]) && paperPane_->isAncestorOf(focus)) ||
                      (panes[i]->window() != this && panes[i]->window()->isAncestorOf(focus))))
            at = static_cast<int>(i);
    // On the page, F6 goes to the field that last had the focus there.
    const int n = static_cast<int>(panes.size());
    const int next = at < 0 ? 0 : (at + (forward ? 1 : n - 1)) % n;
    QWidget* target = panes[static_cast<size_t>(next)];
    if (next == 1 && lastPageFocus_ && pnlMainForm_->isAncestorOf(lastPageFocus_)) target = lastPageFocus_;
    if (target->window() != QApplication::activeWindow()) {
        target->window()->raise();
        target->window()->activateWindow();
    }
    target->setFocus(Qt::ShortcutFocusReason);
}

} // namespace tlw::gui
