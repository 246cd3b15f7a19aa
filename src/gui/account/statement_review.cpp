/*
 * Shows an import of bank statements for review before anything is written: StatementRowsModel
 * exposes the dialog's ImportProposal rows as an editable table and writes edits straight back
 * into that proposal. The dialog holds the statements as read, builds the proposal from them with
 * ProposeImport, and fills an accounts table whose edits rename a statement's account
 * (re-proposing) or replace its closing balance. Each row edit emits Edited, which updates the
 * summary at once and restarts a 150 ms single-shot timer. When the timer fires, Recount applies
 * the import to copies of the client, recalculates and shows the reconciliation line. The model
 * points into proposal_, so Propose must run before the model is read.
 */
#include "account/statement_review.h"

#include "calc/recalc.h"
#include "output/text_render.h"
#include "errors/report_error.h"
#include "statements/csv_layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tlw::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Disbursement (2) is any Expense row. An asset row of category 2 is Funds & assets (1), and any
// other asset row is a Receipt (0).
int KindIndex(const ProposedRow& r) {
    if (r.sheet == WorksheetKind::Expense) return 2;
    return r.category == 2 ? 1 : 0;
}

// Inverse of KindIndex: 0 gives Asset with category 1, 1 gives Asset with category 2, and 2 gives
// Expense with category 1.
void SetKind(ProposedRow& r, int kind) {
    r.sheet = kind == 2 ? WorksheetKind::Expense : WorksheetKind::Asset;
    r.category = kind == 1 ? 2 : 1;
}

// The kind of a row chosen from a list.
class KindDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor offers the three KindNames, and its text travels both ways. setData maps the
    // chosen text back to an index.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(StatementRowsModel::KindNames());
        box->setAccessibleName("Kind of row");
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

// Account table columns.
enum AccountColumn { AcFile, AcAccount, AcBalance, AcDate, AcRow, kAccountColumns };

// The text is parsed with '.' as the decimal point. Text that does not parse yields no value, and
// AccountEdited then stores no balance.
std::optional<long long> Cents(const QString& text) { return ParseCsvAmount(text.toStdString(), '.'); }

} // namespace

// ---- The rows ----

QStringList StatementRowsModel::KindNames() { return {"Receipt", "Funds & assets", "Disbursement"}; }

void StatementRowsModel::SetProposal(ImportProposal* proposal) {
    beginResetModel();
    proposal_ = proposal;
    endResetModel();
}

int StatementRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and there are none before SetProposal is
    // given a proposal.
    return parent.isValid() || !proposal_ ? 0 : static_cast<int>(proposal_->rows.size());
}

int StatementRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant StatementRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[kColumns] = {"Import", "Date", "Kind", "Amount", "Description", "Voucher",
                                                "Left out because", "Statement"};
    // The section must lie below kColumns; names follow the Column enum's order.
    return names[section];
}

QVariant StatementRowsModel::data(const QModelIndex& index, int role) const {
    if (!proposal_ || !index.isValid()) return {};
    const ProposedRow& r = proposal_->rows[static_cast<size_t>(index.row())];
    // The Tick column carries only a check state and a spoken "imported" or "left out", never
    // text.
    if (index.column() == Tick) {
        if (role == Qt::CheckStateRole) return r.ticked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole) return r.ticked ? "imported" : "left out";
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == Amount) return int(Qt::AlignRight | Qt::AlignVCenter);
    // A learned description's tip quotes the payee text from the bank, so the user can tell it
    // from the statement's own words.
    if (role == Qt::ToolTipRole && index.column() == Description && r.learned)
        return "The description you chose for this payee before (the bank says \"" + Q(r.source.payee) + "\")";
    if (role == Qt::ToolTipRole && index.column() == Note) return Q(r.noteText);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case Date: return Q(r.date);
    case Kind: return KindNames()[KindIndex(r)];
    case Amount: return Q(FormatCents(r.cents));
    case Description: return Q(r.description);
    case Voucher: return Q(r.voucher);
    case Note: return Q(r.noteText);
    case Source: {
        QString s = QFileInfo(Q(r.source.file)).fileName();
        if (r.source.line > 0) s += QString(", line %1").arg(r.source.line);
        return s;
    }
    }
    return {};
}

bool StatementRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!proposal_ || !index.isValid()) return false;
    ProposedRow& r = proposal_->rows[static_cast<size_t>(index.row())];
    if (index.column() == Tick && role == Qt::CheckStateRole) {
        r.ticked = value.toInt() == Qt::Checked;
    } else if (index.column() == Description && role == Qt::EditRole) {
        // One line: a statement's text has no layout, and " | " is the worksheets' line break.
        const std::string before = r.description;
        // simplified() trims the text and turns runs of whitespace, including line breaks, into
        // single spaces.
        r.description = value.toString().simplified().toStdString();
        // The same payee's other rows that still say what this one said take the new words.
        if (!r.payeeKey.empty() && r.description != before) {
            // Only rows with the same payee key that still hold the old text follow. Say three
            // rows read "CARD 123" and one is changed to "Rent": the other two also become "Rent".
            // A row the user had set to something else keeps its text.
            for (size_t i = 0; i < proposal_->rows.size(); ++i) {
                ProposedRow& other = proposal_->rows[i];
                if (&other == &r || other.payeeKey != r.payeeKey || other.description != before) continue;
                other.description = r.description;
                const QModelIndex at = this->index(static_cast<int>(i), Description);
                emit dataChanged(at, at);
            }
        }
    } else if (index.column() == Kind && role == Qt::EditRole) {
        // Text that is not one of KindNames is refused, and the row keeps its kind.
        const int kind = static_cast<int>(KindNames().indexOf(value.toString()));
        if (kind < 0) return false;
        SetKind(r, kind);
    } else {
        return false;
    }
    // The whole row is refreshed because a kind or tick changes what other roles show. Edited lets
    // the dialog recount the summary and the balance.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
    emit Edited();
    return true;
}

Qt::ItemFlags StatementRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Tick) f |= Qt::ItemIsUserCheckable;
    if (index.column() == Description || index.column() == Kind) f |= Qt::ItemIsEditable;
    return f;
}

void StatementRowsModel::TickAll(bool on) {
    // On no rows, this returns early: rowCount() - 1 would be -1 and give an invalid index.
    if (!proposal_ || proposal_->rows.empty()) return;
    for (auto& r : proposal_->rows) r.ticked = on;
    emit dataChanged(index(0, Tick), index(rowCount() - 1, Tick));
    emit Edited();
}

// ---- The window ----

TfrmStatementReview::TfrmStatementReview(QWidget* parent, std::vector<Statement> statements,
                                         std::vector<bool> namedByFile, Client client)
    : QDialog(parent), statements_(std::move(statements)), namedByFile_(std::move(namedByFile)), client_(client) {
    setObjectName("frmStatementReview");
    setWindowTitle("Import Statements");
    auto* top = new QVBoxLayout(this);

    auto* lblAccounts = new QLabel("&Accounts of the statements (name an account and type its closing balance where "
                                   "the statement does not say them):",
                                   this);
    lblAccounts->setWordWrap(true);
    top->addWidget(lblAccounts);
    tblAccounts = new QTableWidget(this);
    tblAccounts->setObjectName("tblAccounts");
    tblAccounts->setAccessibleName("Accounts of the statements");
    tblAccounts->setColumnCount(kAccountColumns);
    tblAccounts->setHorizontalHeaderLabels({"Statement", "Account", "Closing balance", "As of", "Funds row of 15.8"});
    tblAccounts->horizontalHeader()->setSectionResizeMode(AcRow, QHeaderView::Stretch);
    tblAccounts->verticalHeader()->hide();
    tblAccounts->setTabKeyNavigation(false);
    lblAccounts->setBuddy(tblAccounts);
    top->addWidget(tblAccounts);

    auto* lblRows = new QLabel("&Rows to add to the worksheets (Space ticks; double-click a description or a kind to "
                               "change it):",
                               this);
    top->addWidget(lblRows);
    rows = new StatementRowsModel(this);
    tblRows = new QTableView(this);
    tblRows->setObjectName("tblRows");
    tblRows->setAccessibleName("Proposed worksheet rows");
    tblRows->setModel(rows);
    tblRows->setItemDelegateForColumn(StatementRowsModel::Kind, new KindDelegate(tblRows));
    tblRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing starts an edit on an editable cell, and only Description and Kind are editable per
    // flags().
    tblRows->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    tblRows->setTabKeyNavigation(false);
    tblRows->verticalHeader()->hide();
    tblRows->verticalHeader()->setDefaultSectionSize(tblRows->fontMetrics().height() + 8);
    tblRows->horizontalHeader()->setSectionResizeMode(StatementRowsModel::Description, QHeaderView::Stretch);
    tblRows->horizontalHeader()->setSectionResizeMode(StatementRowsModel::Note, QHeaderView::Interactive);
    lblRows->setBuddy(tblRows);
    top->addWidget(tblRows, 1);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName("lblSummary");
    top->addWidget(lblSummary);
    lblBalance = new QLabel(this);
    lblBalance->setObjectName("lblBalance");
    lblBalance->setWordWrap(true);
    lblBalance->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(lblBalance);

    auto* bar = new QHBoxLayout;
    btnTickAll = new QPushButton("&Tick All", this);
    btnUntickAll = new QPushButton("&Untick All", this);
    bar->addWidget(btnTickAll);
    bar->addWidget(btnUntickAll);
    bar->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    btnImport = buttons->addButton("&Import", QDialogButtonBox::AcceptRole);
    btnImport->setObjectName("btnImport");
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    bar->addWidget(buttons);
    top->addLayout(bar);
    connect(btnTickAll, &QPushButton::clicked, this, [this] { rows->TickAll(true); });
    connect(btnUntickAll, &QPushButton::clicked, this, [this] { rows->TickAll(false); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Row edits come fast (a tick, a typed description), so the costly recalculation waits until
    // 150 ms pass with no further edit. Each start() restarts the wait.
    recount_ = new QTimer(this);
    recount_->setSingleShot(true);
    recount_->setInterval(150);
    connect(recount_, &QTimer::timeout, this, [this] { Recount(); });
    connect(rows, &StatementRowsModel::Edited, this, [this] {
        Summarize();
        recount_->start();
    });
    connect(tblAccounts, &QTableWidget::cellChanged, this, [this](int r, int c) { AccountEdited(r, c); });

    Propose();
    FillAccounts();
    tblRows->resizeColumnsToContents();
    tblRows->horizontalHeader()->setSectionResizeMode(StatementRowsModel::Description, QHeaderView::Stretch);
    // The reasons column fits its contents but is capped at 320 pixels; the Description column
    // stretches.
    if (tblRows->columnWidth(StatementRowsModel::Note) > 320) tblRows->setColumnWidth(StatementRowsModel::Note, 320);
    resize(1100, 700);
    tblRows->setFocus();
    // The first row's tick cell gets the current index, so Space ticks or unticks it without a
    // click.
    if (rows->rowCount() > 0) tblRows->setCurrentIndex(rows->index(0, StatementRowsModel::Tick));
}

void TfrmStatementReview::Propose() {
    // What the user changed in the rows stays with them when the accounts are named again.
    const ImportProposal before = proposal_;
    // The rows are built anew from the statements as they now stand, against the client's
    // worksheets, memory and period.
    proposal_ = ProposeImport(statements_, *client_.sheets, *client_.memory, PeriodOfAccount(*client_.store));
    // Edits carry over by position and only when the row count is unchanged. If it changed, every
    // description and kind the user set is lost. The tick state always comes from the new
    // proposal.
    if (before.rows.size() == proposal_.rows.size()) {
        for (size_t i = 0; i < before.rows.size(); ++i) {
            const auto& was = before.rows[i];
            auto& now = proposal_.rows[i];
            now.description = was.description;
            now.sheet = was.sheet;
            now.category = was.category;
        }
    }
    // The model is reset even if the pointer is the same, because the rows behind it were
    // replaced. Recount runs at once rather than through the timer.
    rows->SetProposal(&proposal_);
    Summarize();
    Recount();
}

void TfrmStatementReview::FillAccounts() {
    // setItem emits cellChanged. While filling_ is set, AccountEdited ignores those signals.
    filling_ = true;
    tblAccounts->setRowCount(static_cast<int>(statements_.size()));
    // The funds-and-assets rows the user may choose for an account.
    QStringList funds{"(the row naming its last digits)"};
    const auto& a = client_.sheets->ASchedList;
    for (int r = 0; r < a.RowCount(); ++r)
        if (a.Cell(asset::Form15_8, r) == "X" && a.Cell(asset::Category15_8, r) == "2") funds << Q(a.Cell(asset::Description, r));
    for (int i = 0; i < static_cast<int>(statements_.size()); ++i) {
        const Statement& st = statements_[static_cast<size_t>(i)];
        const bool byFile = namedByFile_[static_cast<size_t>(i)];
        // The account comes from the first transaction, or else from the first balance when there
        // are no transactions.
        std::string account = !st.transactions.empty() ? st.transactions[0].account : std::string();
        if (account.empty() && !st.balances.empty()) account = st.balances[0].account;
        auto* file = new QTableWidgetItem(QFileInfo(Q(st.file)).fileName());
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        file->setToolTip(Q(st.file));
        tblAccounts->setItem(i, AcFile, file);
        auto* acc = new QTableWidgetItem(Q(account));
        // Account, balance and date are editable only where the statement took its file's name.
        // Account names that the statement gives itself are read-only.
        if (!byFile) acc->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tblAccounts->setItem(i, AcAccount, acc);
        // Only the last balance of a statement is shown as its closing balance.
        const StatementBalance* b = st.balances.empty() ? nullptr : &st.balances.back();
        auto* bal = new QTableWidgetItem(b ? Q(FormatCents(b->cents)) : QString());
        auto* date = new QTableWidgetItem(b && b->date ? Q(FormatShortDate(*b->date)) : QString());
        if (!byFile) {
            bal->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            date->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        bal->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tblAccounts->setItem(i, AcBalance, bal);
        tblAccounts->setItem(i, AcDate, date);
        auto* row = new QComboBox(tblAccounts);
        row->setAccessibleName("Funds row of 15.8 for " + Q(account));
        row->addItems(funds);
        const auto note = client_.memory->accounts.find(account);
        // A row remembered for this account is preselected. This happens before the signal is
        // connected, so it adds nothing to chosenRows_.
        if (note != client_.memory->accounts.end() && !note->second.row.empty()) row->setCurrentText(Q(note->second.row));
        connect(row, &QComboBox::currentIndexChanged, this, [this, i, row] {
            // The account's name is read when the choice changes, so a choice made after a rename
            // is stored under the new name.
            const std::string named = tblAccounts->item(i, AcAccount)->text().trimmed().toStdString();
            chosenRows_[named] = row->currentIndex() == 0 ? std::string() : row->currentText().toStdString();
            recount_->start();
        });
        tblAccounts->setCellWidget(i, AcRow, row);
    }
    tblAccounts->resizeColumnsToContents();
    tblAccounts->resizeRowsToContents();
    tblAccounts->horizontalHeader()->setSectionResizeMode(AcRow, QHeaderView::Stretch);
    // Up to five accounts show without scrolling.
    int height = tblAccounts->horizontalHeader()->sizeHint().height() + 2 * tblAccounts->frameWidth();
    // The table is as tall as its header plus up to five rows; with six or more statements it
    // scrolls.
    for (int r = 0; r < std::min(5, tblAccounts->rowCount()); ++r) height += tblAccounts->rowHeight(r);
    tblAccounts->setFixedHeight(height);
    filling_ = false;
}

void TfrmStatementReview::AccountEdited(int row, int column) {
    if (filling_ || row < 0 || row >= static_cast<int>(statements_.size())) return;
    Statement& st = statements_[static_cast<size_t>(row)];
    const std::string account = tblAccounts->item(row, AcAccount)->text().trimmed().toStdString();
    if (column == AcAccount) {
        // An emptied name is ignored, so the statement keeps its old account.
        if (account.empty()) return;
        for (auto& t : st.transactions) t.account = account;
        for (auto& b : st.balances) b.account = account;
        // Every transaction and balance takes the new name before Propose rebuilds the rows.
        Propose();
        return;
    }
    if (column == AcBalance || column == AcDate) {
        const QString balText = tblAccounts->item(row, AcBalance)->text().trimmed();
        const QString dateText = tblAccounts->item(row, AcDate)->text().trimmed();
        // The typed balance replaces all the statement's balances. A balance that does not parse
        // leaves the statement with none.
        st.balances.clear();
        if (auto cents = Cents(balText)) {
            StatementBalance b{account, *cents, ParseShortDate(dateText.toStdString())};
            // Without a readable date, the balance is dated by the statement's last transaction,
            // if it has any.
            if (!b.date && !st.transactions.empty()) b.date = st.transactions.back().date;
            st.balances.push_back(b);
        }
        // The proposal's balances are rebuilt from all statements, so the next recount sees the
        // edit without re-proposing the rows.
        proposal_.balances.clear();
        for (const auto& s : statements_)
            for (const auto& b : s.balances) proposal_.balances.push_back(b);
        recount_->start();
    }
}

void TfrmStatementReview::Summarize() {
    int ticked = 0, receipts = 0, disbursements = 0;
    for (const auto& r : proposal_.rows) {
        if (!r.ticked) continue;
        ++ticked;
        (r.sheet == WorksheetKind::Asset ? receipts : disbursements)++;
    }
    QString text = QString("%1 of %2 rows ticked: %3 into the Asset Worksheet, %4 into the Expense Worksheet.")
                       .arg(ticked)
                       .arg(proposal_.rows.size())
                       .arg(receipts)
                       .arg(disbursements);
    if (!proposal_.problems.empty())
        text += QString(" %1 rows of the statements cannot be read and are left out (the first: %2, line %3: %4).")
                    .arg(proposal_.problems.size())
                    .arg(QFileInfo(Q(proposal_.problems[0].file)).fileName())
                    .arg(proposal_.problems[0].line)
                    .arg(Q(proposal_.problems[0].message));
    lblSummary->setText(text);
    // Import needs at least one ticked row.
    btnImport->setEnabled(ticked > 0);
}

void TfrmStatementReview::Recount() {
    // The client as it would be after Import, recalculated on copies.
    TAnswer store;
    // The recount works on copies of the answers, worksheets and memory, so the client stays as it
    // is until the caller imports.
    store.PAnsw() = client_.store->PAnsw();
    Worksheets sheets = *client_.sheets;
    StatementMemory memory = *client_.memory;
    ApplyImport(proposal_, sheets, memory, PeriodOfAccount(*client_.store));
    // The funds rows chosen in the accounts table override the remembered ones for this recount
    // only.
    for (const auto& [account, row] : chosenRows_) memory.accounts[account].row = row;
    {
        // The recorder is in scope only during Calculate. Its errors are not shown, and the window
        // shows its own message instead.
        ErrorRecorder quiet;  // the window's own pass reports what the user must see
        try {
            Calculate(store, sheets);
        } catch (const AbortOperation&) {
            // On abort, the old accessible name is kept and only the visible text changes.
            lblBalance->setText("The account cannot be recalculated with these rows.");
            return;
        }
    }
    const QString line = Q(ReconciliationLine(ReconcileAccount(store, sheets, memory)));
    lblBalance->setText(line);
    lblBalance->setAccessibleName(line);
}

QString TfrmStatementReview::BalanceLine() {
    // A pending recount is run now, so the returned text matches the current rows rather than the
    // last timer run.
    if (recount_->isActive()) {
        recount_->stop();
        Recount();
    }
    return lblBalance->text();
}

} // namespace tlw::gui
