// The review of an import of bank statements: every transaction as a proposed worksheet row,
// ticked or not (with why), each editable (description, kind) before Import; the statements'
// accounts with their closing balances and the funds row that holds each; and a line saying
// whether the account will balance afterwards. Nothing changes until the caller imports the
// accepted proposal; Cancel changes nothing.
#pragma once

#include "account/statement_import.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

namespace tlw::gui {

// The proposed rows as a table: 10,000 rows show at once.
class StatementRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Kind, Amount, Description, Voucher, Note, Source, kColumns };
    explicit StatementRowsModel(QObject* parent) : QAbstractTableModel(parent) {}
    void SetProposal(ImportProposal* proposal);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Ticks or unticks every row.
    void TickAll(bool on);

    // The kinds a row can be: Receipt and Funds & assets (asset worksheet), Disbursement.
    static QStringList KindNames();

signals:
    void Edited();

private:
    ImportProposal* proposal_ = nullptr;
};

class TfrmStatementReview : public QDialog {
    Q_OBJECT
public:
    struct Client {
        const TAnswer* store = nullptr;  // as the pass left it
        const Worksheets* sheets = nullptr;
        const StatementMemory* memory = nullptr;
    };
    // `statements` as read; `namedByFile[i]` is true when statement i does not name its own
    // account (QIF, CSV) and took its file's name, which the user may change.
    TfrmStatementReview(QWidget* parent, std::vector<Statement> statements, std::vector<bool> namedByFile,
                        Client client);

    // The rows as the user left them (Import adds the ticked ones).
    const ImportProposal& Proposal() const { return proposal_; }
    // The funds row the user chose for an account ("" for the last digits).
    const std::map<std::string, std::string>& ChosenRows() const { return chosenRows_; }
    // The reconciliation line as it stands (after the pending recount, for tests).
    QString BalanceLine();

    QTableView* tblRows = nullptr;
    StatementRowsModel* rows = nullptr;
    QTableWidget* tblAccounts = nullptr;
    QLabel* lblSummary = nullptr;
    QLabel* lblBalance = nullptr;
    QPushButton* btnTickAll = nullptr;
    QPushButton* btnUntickAll = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Propose();           // the rows anew from the statements (the accounts named)
    void FillAccounts();
    void AccountEdited(int row, int column);
    void Summarize();
    void Recount();           // the reconciliation line

    std::vector<Statement> statements_;
    std::vector<bool> namedByFile_;
    Client client_;
    ImportProposal proposal_;
    std::map<std::string, std::string> chosenRows_;
    QTimer* recount_ = nullptr;
    bool filling_ = false;
};

} // namespace tlw::gui
