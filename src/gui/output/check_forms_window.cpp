/*
 * Lists the blanks as a two-level tree, with one bold line per form and one line per blank under
 * it. Each blank line keeps both its own place and its source's place in item data. SetBlanks
 * rebuilds the whole tree on every refresh, yet it restores which forms were folded and which line
 * was current, and it updates the summary, the title and the Go to button. Activating a blank line
 * emits JumpRequested with the source, not the blank itself.
 */
#include "output/check_forms_window.h"

#include "display/field_labels.h"

#include <QAccessible>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tlw::gui {

namespace {

// The first three roles hold where the blank prints (page, copy, field), and the next three hold
// where its answer comes from. On a form line, kPageRole holds the job-order row instead.
constexpr int kPageRole = Qt::UserRole;
constexpr int kCopyRole = Qt::UserRole + 1;
constexpr int kFieldRole = Qt::UserRole + 2;
constexpr int kSourcePageRole = Qt::UserRole + 3;
constexpr int kSourceCopyRole = Qt::UserRole + 4;
constexpr int kSourceFieldRole = Qt::UserRole + 5;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// With an empty label and field 12, the result is "field 12".
QString LabelOr(const std::string& label, int field) {
    return label.empty() ? QString("field %1").arg(field) : Q(label);
}

} // namespace

TfrmCheckForms::TfrmCheckForms(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCheckForms");
    setWindowTitle("Check Forms");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName("lblSummary");
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);
    tvwBlanks = new QTreeWidget(this);
    tvwBlanks->setObjectName("tvwBlanks");
    tvwBlanks->setAccessibleName("Blanks to fill");
    tvwBlanks->setColumnCount(2);
    tvwBlanks->setHeaderLabels({"Blank on the form", "Answer it in"});
    tvwBlanks->setRootIsDecorated(true);
    tvwBlanks->setUniformRowHeights(true);
    tvwBlanks->setAlternatingRowColors(true);
    tvwBlanks->header()->setStretchLastSection(true);
    tvwBlanks->setColumnWidth(0, 300);
    layout->addWidget(tvwBlanks, 1);
    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel("Double-click a line or press Enter to show the answer that fills it.", this);
    hint->setObjectName("lblHint");
    hint->setEnabled(false);
    buttons->addWidget(hint, 1);
    cbtnGoTo = new QPushButton("&Go to Answer", this);
    cbtnGoTo->setObjectName("cbtnGoTo");
    cbtnGoTo->setAutoDefault(false);
    cbtnClose = new QPushButton("Close", this);
    cbtnClose->setObjectName("cbtnClose");
    cbtnClose->setAutoDefault(false);
    buttons->addWidget(cbtnGoTo);
    buttons->addWidget(cbtnClose);
    layout->addLayout(buttons);
    // itemActivated fires for the double-click or Enter that the hint mentions; the button does
    // the same for the current line.
    connect(tvwBlanks, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { Activate(item); });
    connect(cbtnGoTo, &QPushButton::clicked, this, [this] { Activate(tvwBlanks->currentItem()); });
    connect(cbtnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(tvwBlanks, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { cbtnGoTo->setEnabled(current && current->parent()); });
    cbtnGoTo->setEnabled(false);
    resize(560, 520);
}

void TfrmCheckForms::SetBlanks(const std::vector<Blank>& blanks) {
    blanks_ = blanks;
    // Keep the user's place: the forms folded and the line selected stay as they were.
    std::set<int> folded;
    for (int i = 0; i < tvwBlanks->topLevelItemCount(); ++i) {
        QTreeWidgetItem* form = tvwBlanks->topLevelItem(i);
        // Folded forms are remembered by row, the value a form line stores in kPageRole, because
        // the items themselves are about to be deleted.
        if (!form->isExpanded()) folded.insert(form->data(0, kPageRole).toInt());
    }
    std::optional<FieldRef> selected;
    int selectedForm = -1;
    if (QTreeWidgetItem* cur = tvwBlanks->currentItem()) {
        // A current blank line is remembered by where it prints; a current form line is remembered
        // by its row.
        if (cur->parent())
            selected = FieldRef{cur->data(0, kPageRole).toInt(), cur->data(0, kCopyRole).toInt(),
                                cur->data(0, kFieldRole).toInt()};
        else
            selectedForm = cur->data(0, kPageRole).toInt();
    }
    // Clearing and refilling would fire currentItemChanged for every intermediate item. With
    // signals blocked, the button state is set once, at the end.
    const QSignalBlocker block(tvwBlanks);
    tvwBlanks->clear();
    QTreeWidgetItem* form = nullptr;
    QTreeWidgetItem* reselect = nullptr;
    int formRow = -1, forms = 0;
    for (const Blank& b : blanks) {
        // A new form line starts whenever the row differs from the previous blank's row. Blanks of
        // one row therefore group together only when they are adjacent in the list.
        if (!form || formRow != b.row) {
            // Closes the previous form by appending its count: "Form A" with three blanks becomes
            // "Form A  (3)".
            if (form) form->setText(0, form->text(0) + QString("  (%1)").arg(form->childCount()));
            form = new QTreeWidgetItem(tvwBlanks);
            form->setText(0, Q(b.form));
            form->setData(0, kPageRole, b.row);  // a form line carries its row
            QFont bold = form->font(0);
            bold.setBold(true);
            form->setFont(0, bold);
            form->setFirstColumnSpanned(true);
            formRow = b.row;
            ++forms;
            if (b.row == selectedForm) reselect = form;
        }
        auto* line = new QTreeWidgetItem(form);
        const QString where = PageName(b.where.page, b.where.copy);
        line->setText(0, LabelOr(b.label, b.where.field));
        line->setToolTip(0, QString("%1, field %2").arg(where).arg(b.where.field));
        // A blank whose source is its own place is answered on this page, so the second column
        // says "this page" rather than naming a page.
        const bool itself = b.source == b.where;
        const QString source = itself ? QString("this page") : PageName(b.source.page, b.source.copy) + ": " +
                                                                   LabelOr(b.sourceLabel, b.source.field);
        line->setText(1, source);
        line->setToolTip(1, itself ? QString("Typed on %1").arg(where)
                                   : QString("Copied from %1, field %2")
                                         .arg(PageName(b.source.page, b.source.copy))
                                         .arg(b.source.field));
        line->setData(0, kPageRole, b.where.page);
        line->setData(0, kCopyRole, b.where.copy);
        line->setData(0, kFieldRole, b.where.field);
        line->setData(0, kSourcePageRole, b.source.page);
        line->setData(0, kSourceCopyRole, b.source.copy);
        line->setData(0, kSourceFieldRole, b.source.field);
        // A blank that was current before the refresh and is still listed becomes current again.
        if (selected && *selected == b.where) reselect = line;
    }
    // The last form is never followed by a new row, so its count is appended here.
    if (form) form->setText(0, form->text(0) + QString("  (%1)").arg(form->childCount()));
    for (int i = 0; i < tvwBlanks->topLevelItemCount(); ++i) {
        QTreeWidgetItem* f = tvwBlanks->topLevelItem(i);
        // Only rows that were folded before stay folded; new forms, and any form after the first
        // fill, open expanded.
        f->setExpanded(!folded.count(f->data(0, kPageRole).toInt()));
    }
    if (reselect) tvwBlanks->setCurrentItem(reselect);
    // Set by hand, because the signal blocker suppressed currentItemChanged during the rebuild.
    cbtnGoTo->setEnabled(reselect && reselect->parent());
    // An empty list tells apart "no rows chosen" from "all answered". Three blanks across two
    // forms read "3 blanks in 2 forms would print empty…".
    if (blanks.empty())
        lblSummary->setText(rows_.empty() ? "No form is chosen." : "No blanks: every chosen form is answered.");
    else
        lblSummary->setText(QString("%1 %2 in %3 %4 would print empty. Signatures, dates signed and the "
                                    "court's entries are left out: they are filled after printing.")
                                .arg(blanks.size())
                                .arg(blanks.size() == 1 ? "blank" : "blanks")
                                .arg(forms)
                                .arg(forms == 1 ? "form" : "forms"));
    setWindowTitle(blanks.empty() ? QString("Check Forms - no blanks")
                                  : QString("Check Forms - %1 %2").arg(blanks.size()).arg(blanks.size() == 1 ? "blank" : "blanks"));
    // A screen reader hears the count change while the user types on the page.
    if (lblSummary->text() != lastSummary_) {
        // Announced only when the text actually changes, so refreshes after field exits that leave
        // the count alone stay silent.
        lastSummary_ = lblSummary->text();
        QAccessibleEvent changed(lblSummary, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Linear search over the second-level items only, matching page, copy and field; it returns
// nullptr for a place that is not listed.
QTreeWidgetItem* TfrmCheckForms::ItemOf(const FieldRef& where) const {
    for (int i = 0; i < tvwBlanks->topLevelItemCount(); ++i) {
        QTreeWidgetItem* form = tvwBlanks->topLevelItem(i);
        for (int k = 0; k < form->childCount(); ++k) {
            QTreeWidgetItem* line = form->child(k);
            if (line->data(0, kPageRole).toInt() == where.page && line->data(0, kCopyRole).toInt() == where.copy &&
                line->data(0, kFieldRole).toInt() == where.field)
                return line;
        }
    }
    return nullptr;
}

// A null item, such as the Go to button with no current line, does nothing.
void TfrmCheckForms::Activate(QTreeWidgetItem* item) {
    if (!item) return;
    if (!item->parent()) {  // a form line folds or unfolds
        item->setExpanded(!item->isExpanded());
        return;
    }
    // The jump goes to the source field, the place where the answer is typed, which may lie on
    // another page than the blank.
    emit JumpRequested(FieldRef{item->data(0, kSourcePageRole).toInt(), item->data(0, kSourceCopyRole).toInt(),
                                item->data(0, kSourceFieldRole).toInt()});
}

} // namespace tlw::gui
