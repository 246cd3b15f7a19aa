/*
 * Builds the Start Next Account dialog: a heading, one option check box and a three-column tree of
 * what the next account's client will differ in. The caller's planner does the planning and is run
 * again, through Replan, each time the check box toggles. The dialog keeps the last plan, so
 * Plan() returns what the tree shows. A refused plan turns off Create and puts the refusal in the
 * heading.
 */
#include "account/next_account_dialog.h"

#include "calc/numeric.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tlw::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An amount as the pages show it ("592,853.17"); any other text as it is.
QString Shown(const std::string& answer) {
    // Only text of the form digits, a point and exactly two digits (optionally negative) is
    // reformatted. "592853.17" shows as money, while "12.5" or "1200" are returned as they were
    // given.
    static const QRegularExpression plainAmount(R"(^-?\d+\.\d\d$)");
    const QString text = Q(answer);
    if (!plainAmount.match(text).hasMatch()) return text;
    return Q(FormatMoney(Str2Float_2(answer)));
}

QString Where(int page, int copy, int field) {
    // Page 0 stands for the worksheets rather than a form. A negative field leaves the field
    // number off.
    if (page == 0) return "Worksheets";
    return Q(FormName(page, copy)) + (field >= 0 ? QString(", field %1").arg(field) : QString());
}

} // namespace

TfrmNextAccount::TfrmNextAccount(QWidget* parent, QString ward, Planner planner, bool hasFile)
    : QDialog(parent), ward_(std::move(ward)), planner_(std::move(planner)), hasFile_(hasFile) {
    // Replan runs last in the constructor because it fills lblHeading, btnCreate and tvwChanges,
    // which must exist by then.
    setObjectName("frmNextAccount");
    setWindowTitle("Start Next Account");
    auto* layout = new QVBoxLayout(this);

    lblHeading = new QLabel(this);
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    layout->addWidget(lblHeading);

    cbxRemoveClosedTime = new QCheckBox("&Remove time and services of the closed period", this);
    cbxRemoveClosedTime->setObjectName("cbxRemoveClosedTime");
    // Ticked from the start, so the first plan is made with closed-period time and services
    // removed.
    cbxRemoveClosedTime->setChecked(true);
    layout->addWidget(cbxRemoveClosedTime);

    tvwChanges = new QTreeWidget(this);
    tvwChanges->setObjectName("tvwChanges");
    tvwChanges->setColumnCount(3);
    tvwChanges->setHeaderLabels({"Where", "Before", "After"});
    tvwChanges->setAlternatingRowColors(true);
    // A long answer wraps in its cell (and is whole in the cell's tip).
    tvwChanges->setUniformRowHeights(false);
    tvwChanges->setWordWrap(true);
    tvwChanges->setTextElideMode(Qt::ElideNone);
    tvwChanges->setAccessibleName("Changes in the new client");
    tvwChanges->header()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(tvwChanges, 1);

    auto* buttons = new QDialogButtonBox(this);
    // Alt+R is the check box's: Create has its own letter.
    btnCreate = buttons->addButton("Crea&te", QDialogButtonBox::AcceptRole);
    btnCreate->setObjectName("btnCreate");
    btnCreate->setDefault(true);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName("btnCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every toggle asks the planner again and rebuilds the whole tree, so the option's effect
    // shows before Create.
    connect(cbxRemoveClosedTime, &QCheckBox::toggled, this, [this] { Replan(); });

    resize(820, 560);
    Replan();
}

// The check box is the dialog's only option, read fresh each time, so Replan and the caller see
// the same state.
NextAccountOptions TfrmNextAccount::Options() const { return NextAccountOptions{cbxRemoveClosedTime->isChecked()}; }

void TfrmNextAccount::Replan() {
    plan_ = planner_(Options());
    tvwChanges->clear();
    // A refused plan leaves the tree empty and only the refusal text in the heading.
    if (plan_.Refused()) {
        lblHeading->setText(Q(plan_.refusal));
        btnCreate->setEnabled(false);
        return;
    }
    btnCreate->setEnabled(true);
    QString from, to;
    for (const AnswerChange& a : plan_.answers) {
        // The heading's "from" and "to" come from the new values of page 12, copy 0, fields 7 and
        // 8. If the plan does not change those answers, both stay empty.
        if (a.page == 12 && a.copy == 0 && a.field == 7) from = Q(a.after);
        if (a.page == 12 && a.copy == 0 && a.field == 8) to = Q(a.after);
    }
    // An empty account name reads "next", and an empty ward reads "the ward". The sentence about
    // the file is added only when the open client has one.
    lblHeading->setText(QString("A new client for the %1 account of %2, from %3 to %4, is made from the open client.%5")
                            .arg(Q(plan_.accountName).isEmpty() ? QString("next") : Q(plan_.accountName),
                                 ward_.isEmpty() ? QString("the ward") : ward_, from, to,
                                 hasFile_ ? QString(" The open client's file is not changed.") : QString()));

    auto* answers = new QTreeWidgetItem(tvwChanges, {QString("Answers that change (%1)").arg(plan_.answers.size())});
    for (const AnswerChange& a : plan_.answers)
        new QTreeWidgetItem(answers, {Where(a.page, a.copy, -1) + ": " + Q(a.label), Shown(a.before), Shown(a.after)});

    for (WorksheetKind sheet : {WorksheetKind::Asset, WorksheetKind::Expense, WorksheetKind::Time}) {
        // Any fate other than Removed counts as kept here. The listing below shows every row whose
        // fate is not Kept.
        const int removed = plan_.Count(sheet, RowFate::Removed);
        int kept = 0;
        for (const RowChange& r : plan_.rows) kept += r.worksheet == sheet && r.fate != RowFate::Removed;
        auto* group = new QTreeWidgetItem(
            tvwChanges, {QString("%1 worksheet: %2 rows removed, %3 kept").arg(Q(WorksheetName(sheet))).arg(removed).arg(kept)});
        // Row numbers are shown from 1: a RowChange with row 0 is listed as "Row 1".
        for (const RowChange& r : plan_.rows)
            if (r.worksheet == sheet && r.fate != RowFate::Kept)
                new QTreeWidgetItem(group, {QString("Row %1: %2 %3").arg(r.row + 1).arg(Q(r.date), Q(r.description)),
                                            QString(), Q(RowFateText(r.fate))});
    }

    auto* look = new QTreeWidgetItem(tvwChanges, {QString("To look at (%1)").arg(plan_.lookAt.size())});
    for (const LookAt& l : plan_.lookAt)
        new QTreeWidgetItem(look, {Where(l.page, l.copy, -1) + (l.label.empty() ? QString() : ": " + Q(l.label)),
                                   QString(), Q(l.reason)});

    // Long answers are cut in their column: the whole text is in the tip.
    for (QTreeWidgetItemIterator it(tvwChanges); *it; ++it)
        for (int c = 0; c < 3; ++c) (*it)->setToolTip(c, (*it)->text(c));
    // The group is already built with a count of 0, so only its caption is replaced.
    if (plan_.lookAt.empty()) look->setText(0, "Nothing else to look at");
    answers->setExpanded(true);
    look->setExpanded(true);
    tvwChanges->resizeColumnToContents(0);
    // Column 0 fits its widest text but never exceeds 420 pixels.
    tvwChanges->setColumnWidth(0, std::min(tvwChanges->columnWidth(0), 420));
    // Before and After share the rest of the width.
    const int rest = std::max(160, tvwChanges->viewport()->width() - tvwChanges->columnWidth(0));
    // Column 1 gets half of what column 0 leaves of the viewport, but at least 80. With a viewport
    // of 800 and column 0 at 420, that is 190; when column 0 leaves less than 160, it is 80.
    tvwChanges->setColumnWidth(1, rest / 2);
}

} // namespace tlw::gui
