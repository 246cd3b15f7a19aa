/*
 * Lets the user map a CSV statement's columns and formats, and checks the mapping live against the
 * file. The constructor builds the controls, fills the column choices from the file's first record
 * with FillColumns, sets them from the starting layout and only then connects the signals. Each
 * change builds a CsvLayout with Layout and runs Preview, which reads the whole text, shows the
 * first transactions and states the first problem. A change of separator or heading line refills
 * the column choices first.
 */
#include "account/csv_layout_dialog.h"

#include "account/statement_import.h"
#include "statements/statement_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tlw::gui {

namespace {

// Caps the transactions shown; the read still covers the whole file.
constexpr int kPreviewRows = 6;

// The combo starts empty; FillColumns adds "(none)" and one item per column.
QComboBox* ColumnChoice(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Selects the item whose data is the column number; a column the file lacks falls to index 0,
// which is "(none)" once the combo is filled. Example: a starting date column of 7 in a
// five-column file shows "(none)".
void Choose(QComboBox* c, int column) {
    const int at = c->findData(column);
    c->setCurrentIndex(at < 0 ? 0 : at);
}

// The item data is the zero-based column, or -1 for "(none)".
int Chosen(const QComboBox* c) { return c->currentData().toInt(); }

} // namespace

TfrmCsvLayout::TfrmCsvLayout(QWidget* parent, const QString& fileName, std::string text, const CsvLayout& start)
    : QDialog(parent), text_(std::move(text)), fileName_(fileName) {
    setObjectName("frmCsvLayout");
    setWindowTitle("Columns of a CSV Statement");
    auto* top = new QVBoxLayout(this);
    auto* intro = new QLabel(QString("Say once which column of %1 holds what. The layout is saved under its name and "
                                     "used again for every file with the same heading line.")
                                 .arg(fileName),
                             this);
    intro->setWordWrap(true);
    top->addWidget(intro);

    auto* form = new QFormLayout;
    edtName = new QLineEdit(QString::fromStdString(start.name), this);
    edtName->setObjectName("edtName");
    auto* lblName = new QLabel("Layout &name:", this);
    lblName->setBuddy(edtName);
    form->addRow(lblName, edtName);
    cmbSeparator = new QComboBox(this);
    cmbSeparator->setObjectName("cmbSeparator");
    cmbSeparator->addItem("Comma", ',');
    cmbSeparator->addItem("Semicolon", ';');
    cmbSeparator->addItem("Tab", '\t');
    // Any separator other than semicolon or tab is shown as comma.
    cmbSeparator->setCurrentIndex(start.separator == ';' ? 1 : start.separator == '\t' ? 2 : 0);
    auto* lblSep = new QLabel("&Separator:", this);
    lblSep->setBuddy(cmbSeparator);
    form->addRow(lblSep, cmbSeparator);
    cbxHeader = new QCheckBox("The first line holds the &headings", this);
    cbxHeader->setObjectName("cbxHeader");
    cbxHeader->setChecked(start.hasHeader);
    form->addRow(QString(), cbxHeader);
    top->addLayout(form);

    auto* columns = new QGroupBox("Columns", this);
    auto* grid = new QGridLayout(columns);
    struct Role {
        QComboBox** box;
        const char* name;
        const char* label;
    };
    // Each entry ties a member pointer to its object name and label, so one loop creates and
    // places all nine column choices.
    const Role roles[] = {{&cmbDate, "cmbDate", "&Date:"},
                          {&cmbDescription, "cmbDescription", "D&escription:"},
                          {&cmbMemo, "cmbMemo", "&Memo:"},
                          {&cmbAmount, "cmbAmount", "&Amount (both ways):"},
                          {&cmbWithdrawal, "cmbWithdrawal", "&Withdrawals:"},
                          {&cmbDeposit, "cmbDeposit", "De&posits:"},
                          {&cmbDebitFlag, "cmbDebitFlag", "Debit or c&redit:"},
                          {&cmbCheck, "cmbCheck", "&Check number:"},
                          {&cmbBalance, "cmbBalance", "&Balance:"}};
    int row = 0;
    for (const Role& r : roles) {
        *r.box = ColumnChoice(columns, r.name);
        auto* l = new QLabel(r.label, columns);
        l->setBuddy(*r.box);
        // Three label-and-combo pairs fill each grid row: role index 4, Withdrawals, goes to row
        // 1, with its label in column 2 and its combo in column 3.
        grid->addWidget(l, row / 3, 2 * (row % 3));
        grid->addWidget(*r.box, row / 3, 2 * (row % 3) + 1);
        ++row;
    }
    top->addWidget(columns);

    auto* writing = new QFormLayout;
    cmbDateOrder = new QComboBox(this);
    cmbDateOrder->setObjectName("cmbDateOrder");
    cmbDateOrder->addItem("Month/Day/Year", static_cast<int>(CsvDateOrder::MDY));
    cmbDateOrder->addItem("Day/Month/Year", static_cast<int>(CsvDateOrder::DMY));
    cmbDateOrder->addItem("Year-Month-Day", static_cast<int>(CsvDateOrder::YMD));
    // The enum's integer value is used as the item index, so the three items must stay in the
    // enum's order.
    cmbDateOrder->setCurrentIndex(static_cast<int>(start.dateOrder));
    auto* lblOrder = new QLabel("Dates are &written:", this);
    lblOrder->setBuddy(cmbDateOrder);
    writing->addRow(lblOrder, cmbDateOrder);
    cmbDecimal = new QComboBox(this);
    cmbDecimal->setObjectName("cmbDecimal");
    cmbDecimal->addItem("Point (1,234.56)", '.');
    cmbDecimal->addItem("Comma (1.234,56)", ',');
    cmbDecimal->setCurrentIndex(start.decimalMark == ',' ? 1 : 0);
    auto* lblDecimal = new QLabel("Decimal mar&k:", this);
    lblDecimal->setBuddy(cmbDecimal);
    writing->addRow(lblDecimal, cmbDecimal);
    cmbDebit = new QComboBox(this);
    cmbDebit->setObjectName("cmbDebit");
    cmbDebit->addItem("By a minus sign or parentheses", static_cast<int>(CsvDebit::Sign));
    cmbDebit->addItem("By the debit-or-credit column (DR/CR, D/C, Debit/Credit)", static_cast<int>(CsvDebit::Column));
    cmbDebit->setCurrentIndex(start.debit == CsvDebit::Column ? 1 : 0);
    auto* lblDebit = new QLabel("A withdrawal is s&hown:", this);
    lblDebit->setBuddy(cmbDebit);
    writing->addRow(lblDebit, cmbDebit);
    top->addLayout(writing);

    tblPreview = new QTableWidget(this);
    tblPreview->setObjectName("tblPreview");
    tblPreview->setAccessibleName("The first rows as the layout reads them");
    tblPreview->setColumnCount(4);
    tblPreview->setHorizontalHeaderLabels({"Date", "Description", "Amount", "Line"});
    tblPreview->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tblPreview->verticalHeader()->hide();
    tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreview->setTabKeyNavigation(false);
    tblPreview->setMinimumHeight(160);
    top->addWidget(tblPreview);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName("lblProblem");
    lblProblem->setWordWrap(true);
    top->addWidget(lblProblem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setText("&Use This Layout");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    // The column items must exist before the Choose calls below, which look up the starting
    // columns by item data.
    FillColumns();
    Choose(cmbDate, start.date);
    Choose(cmbDescription, start.description);
    Choose(cmbMemo, start.memo);
    Choose(cmbAmount, start.amount);
    Choose(cmbWithdrawal, start.withdrawal);
    Choose(cmbDeposit, start.deposit);
    Choose(cmbDebitFlag, start.debitFlag);
    Choose(cmbCheck, start.check);
    Choose(cmbBalance, start.balance);

    // Connecting only after the starting choices are set means setting them runs no preview; the
    // single Preview at the end covers them.
    for (QComboBox* c : {cmbDate, cmbDescription, cmbMemo, cmbAmount, cmbWithdrawal, cmbDeposit, cmbDebitFlag, cmbCheck,
                         cmbBalance, cmbDateOrder, cmbDecimal, cmbDebit})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Preview(); });
    // The separator and the heading choice change the column count and names, so the choices are
    // rebuilt before the preview.
    connect(cmbSeparator, &QComboBox::currentIndexChanged, this, [this] {
        FillColumns();
        Preview();
    });
    connect(cbxHeader, &QCheckBox::toggled, this, [this] {
        FillColumns();
        Preview();
    });
    connect(edtName, &QLineEdit::textChanged, this, [this] { Preview(); });
    resize(760, 620);
    Preview();
}

void TfrmCsvLayout::FillColumns() {
    const char sep = static_cast<char>(cmbSeparator->currentData().toInt());
    // Only the first 64 KiB are split, and the first record sets the column count even when there
    // are no headings.
    const auto records = SplitCsv(std::string_view(text_).substr(0, 64 * 1024), sep);
    QStringList names;
    const size_t count = records.empty() ? 0 : records[0].size();
    for (size_t i = 0; i < count; ++i) {
        QString head = cbxHeader->isChecked() ? QString::fromStdString(records[0][i]).trimmed() : QString();
        // Example: the heading " Posted Date " at index 0 gives "1: Posted Date"; with headings
        // off or an empty heading, it gives "1: column 1". Headings are cut to 40 characters.
        names << QString("%1: %2").arg(i + 1).arg(head.isEmpty() ? QString("column %1").arg(i + 1) : head.left(40));
    }
    for (QComboBox* c : {cmbDate, cmbDescription, cmbMemo, cmbAmount, cmbWithdrawal, cmbDeposit, cmbDebitFlag, cmbCheck,
                         cmbBalance}) {
        if (!c) continue;
        // The old choice is kept by column number. On the first fill the combo is empty and -1
        // selects "(none)"; a column that no longer exists also becomes "(none)".
        const int was = c->count() ? Chosen(c) : -1;
        // Without the blocker, clearing and refilling would fire currentIndexChanged and run
        // Preview on a half-built set of choices; the callers preview once afterwards.
        const QSignalBlocker block(c);
        c->clear();
        c->addItem("(none)", -1);
        for (int i = 0; i < names.size(); ++i) c->addItem(names[i], i);
        Choose(c, was);
    }
}

CsvLayout TfrmCsvLayout::Layout() const {
    CsvLayout l;
    l.name = edtName->text().trimmed().toStdString();
    l.separator = static_cast<char>(cmbSeparator->currentData().toInt());
    l.hasHeader = cbxHeader->isChecked();
    // The header key comes from the same 64 KiB prefix as the column names; without headings, or
    // with no records, it keeps CsvLayout's default.
    const auto records = SplitCsv(std::string_view(text_).substr(0, 64 * 1024), l.separator);
    if (l.hasHeader && !records.empty()) l.header = HeaderKey(records[0]);
    l.date = Chosen(cmbDate);
    l.description = Chosen(cmbDescription);
    l.memo = Chosen(cmbMemo);
    l.amount = Chosen(cmbAmount);
    l.withdrawal = Chosen(cmbWithdrawal);
    l.deposit = Chosen(cmbDeposit);
    l.debitFlag = Chosen(cmbDebitFlag);
    l.check = Chosen(cmbCheck);
    l.balance = Chosen(cmbBalance);
    l.dateOrder = static_cast<CsvDateOrder>(cmbDateOrder->currentData().toInt());
    l.decimalMark = static_cast<char>(cmbDecimal->currentData().toInt());
    l.debit = static_cast<CsvDebit>(cmbDebit->currentData().toInt());
    return l;
}

void TfrmCsvLayout::Preview() {
    const CsvLayout layout = Layout();
    // The table is emptied first, so a layout that fails to read leaves no rows, which also keeps
    // OK disabled.
    tblPreview->setRowCount(0);
    QString problem;
    // Missing columns are reported first, and the file is read only when none is missing.
    if (!layout.Missing().empty()) problem = QString("Choose %1.").arg(QString::fromStdString(layout.Missing()));
    if (problem.isEmpty()) {
        std::string error;
        // Reads the whole text, not the 64 KiB prefix.
        auto st = ReadCsv(text_, layout, fileName_.toStdString(), &error);
        if (!st) {
            problem = QString::fromStdString(error);
        } else {
            const int rows = static_cast<int>(std::min<size_t>(st->transactions.size(), kPreviewRows));
            tblPreview->setRowCount(rows);
            for (int r = 0; r < rows; ++r) {
                const auto& t = st->transactions[static_cast<size_t>(r)];
                tblPreview->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(WorksheetDate(t.date))));
                tblPreview->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(t.payee)));
                auto* amount = new QTableWidgetItem(QString::fromStdString(FormatCents(t.cents)));
                amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                tblPreview->setItem(r, 2, amount);
                tblPreview->setItem(r, 3, new QTableWidgetItem(QString::number(t.line)));
            }
            if (!st->problems.empty())
                problem = QString("%1 rows cannot be read with this layout, the first at line %2: %3.")
                              .arg(st->problems.size())
                              .arg(st->problems.front().line)
                              .arg(QString::fromStdString(st->problems.front().message));
        }
    }
    // The name is asked for only when nothing else is wrong, but OK needs it in every case.
    if (problem.isEmpty() && layout.name.empty()) problem = "Give the layout a name, for example the bank's.";
    lblProblem->setText(problem);
    // OK needs a name, no missing column and at least one previewed transaction.
    btnOk->setEnabled(!layout.name.empty() && layout.Missing().empty() && tblPreview->rowCount() > 0);
}

} // namespace tlw::gui
