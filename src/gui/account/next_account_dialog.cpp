#include "account/next_account_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tlw::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString Where(int page, int copy, int field) {
    if (page == 0) return "Worksheets";
    return Q(FormName(page, copy)) + (field >= 0 ? QString(", field %1").arg(field) : QString());
}

} // namespace

TfrmNextAccount::TfrmNextAccount(QWidget* parent, QString ward, Planner planner)
    : QDialog(parent), ward_(std::move(ward)), planner_(std::move(planner)) {
    setObjectName("frmNextAccount");
    setWindowTitle("Start Next Account");
    auto* layout = new QVBoxLayout(this);

    lblHeading = new QLabel(this);
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    layout->addWidget(lblHeading);

    cbxRemoveClosedTime = new QCheckBox("&Remove time and services of the closed period", this);
    cbxRemoveClosedTime->setObjectName("cbxRemoveClosedTime");
    cbxRemoveClosedTime->setChecked(true);
    layout->addWidget(cbxRemoveClosedTime);

    tvwChanges = new QTreeWidget(this);
    tvwChanges->setObjectName("tvwChanges");
    tvwChanges->setColumnCount(3);
    tvwChanges->setHeaderLabels({"Where", "Before", "After"});
    tvwChanges->setAlternatingRowColors(true);
    tvwChanges->setUniformRowHeights(true);
    tvwChanges->setAccessibleName("Changes in the new client");
    tvwChanges->header()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(tvwChanges, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnCreate = buttons->addButton("C&reate", QDialogButtonBox::AcceptRole);
    btnCreate->setObjectName("btnCreate");
    btnCreate->setDefault(true);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName("btnCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbxRemoveClosedTime, &QCheckBox::toggled, this, [this] { Replan(); });

    resize(820, 560);
    Replan();
}

NextAccountOptions TfrmNextAccount::Options() const { return NextAccountOptions{cbxRemoveClosedTime->isChecked()}; }

void TfrmNextAccount::Replan() {
    plan_ = planner_(Options());
    tvwChanges->clear();
    if (plan_.Refused()) {
        lblHeading->setText(Q(plan_.refusal));
        btnCreate->setEnabled(false);
        return;
    }
    btnCreate->setEnabled(true);
    QString from, to;
    for (const AnswerChange& a : plan_.answers) {
        if (a.page == 12 && a.copy == 0 && a.field == 7) from = Q(a.after);
        if (a.page == 12 && a.copy == 0 && a.field == 8) to = Q(a.after);
    }
    lblHeading->setText(QString("A new client for the %1 account of %2, from %3 to %4, is made from the open client. "
                                "The open client's file is not changed.")
                            .arg(Q(plan_.accountName).isEmpty() ? QString("next") : Q(plan_.accountName),
                                 ward_.isEmpty() ? QString("the ward") : ward_, from, to));

    auto* answers = new QTreeWidgetItem(tvwChanges, {QString("Answers that change (%1)").arg(plan_.answers.size())});
    for (const AnswerChange& a : plan_.answers)
        new QTreeWidgetItem(answers, {Where(a.page, a.copy, -1) + ": " + Q(a.label), Q(a.before), Q(a.after)});

    for (WorksheetKind sheet : {WorksheetKind::Asset, WorksheetKind::Expense, WorksheetKind::Time}) {
        const int removed = plan_.Count(sheet, RowFate::Removed);
        int kept = 0;
        for (const RowChange& r : plan_.rows) kept += r.worksheet == sheet && r.fate != RowFate::Removed;
        auto* group = new QTreeWidgetItem(
            tvwChanges, {QString("%1 worksheet: %2 rows removed, %3 kept").arg(Q(WorksheetName(sheet))).arg(removed).arg(kept)});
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
    if (plan_.lookAt.empty()) look->setText(0, "Nothing else to look at");
    answers->setExpanded(true);
    look->setExpanded(true);
    tvwChanges->resizeColumnToContents(0);
    tvwChanges->setColumnWidth(0, std::min(tvwChanges->columnWidth(0), 420));
}

} // namespace tlw::gui
