// Bank statements into the worksheets: the proposal a review shows before anything changes,
// and the import of the rows the user kept.
//
//   ProposeImport   every transaction of the statements as a proposed worksheet row: a
//                   deposit an asset row sent to 15.8 as Receipts, a withdrawal or check an
//                   expense row sent to 15.8; the description the client's memory (or its
//                   worksheets) knows for the payee; unticked, with the reason, when it was
//                   imported before, is already in the worksheet, is a transfer between two of
//                   the ward's accounts, or lies outside the account's period.
//   ApplyImport     the ticked rows into the worksheets in date order, and what the import
//                   teaches into the memory (the caller runs the pass and records the step).
#pragma once

#include "account/statement.h"
#include "account/statement_memory.h"
#include "answers/answer_store.h"
#include "worksheets/worksheet_grid.h"

#include <optional>
#include <string>
#include <vector>

namespace tlw {

// The account's period: page 12 (the account's first sheet), fields 7 and 8 of copy 0.
struct AccountPeriod {
    std::optional<Date> from, to;
};
AccountPeriod PeriodOfAccount(const TAnswer& store);

enum class ProposalNote {
    None,
    ImportedBefore,      // the same FITID was imported before and its row is still there
    AlreadyInWorksheet,  // a row of the same date and amount and a like description
    Transfer,            // between two of the ward's own accounts
    OutsidePeriod,       // before or after the account's period
};

struct ProposedRow {
    StatementTransaction source;  // the transaction (a split's amount, category and memo for a split)
    bool ticked = true;
    WorksheetKind sheet = WorksheetKind::Expense;  // Asset or Expense
    int category = 1;            // asset rows: 1 Receipts, 2 Funds & assets
    std::string date;            // MM/DD/YY
    std::string description;
    std::string voucher;         // the check number
    long long cents = 0;         // the amount as the worksheet holds it (positive)
    std::string payeeKey;
    bool learned = false;        // the description is one the user chose before
    ProposalNote note = ProposalNote::None;
    std::string noteText;        // why the row is unticked, in words
};

struct ImportProposal {
    std::vector<ProposedRow> rows;
    std::vector<StatementBalance> balances;   // the statements' closing balances, one per account
    std::vector<StatementProblem> problems;   // rows of the statements that could not be read
};

ImportProposal ProposeImport(const std::vector<Statement>& statements, const Worksheets& sheets,
                             const StatementMemory& memory, const AccountPeriod& period);

// Adds the ticked rows to the worksheets in date order (a worksheet holding only its one empty
// row loses it), and teaches the memory: the payees' descriptions, the transactions imported,
// the closing balances, the period's rows left unticked. Returns the number of rows added.
int ApplyImport(const ImportProposal& proposal, Worksheets& sheets, StatementMemory& memory,
                const AccountPeriod& period);

// The date as the worksheets are typed: "01/15/26".
std::string WorksheetDate(const Date& d);
// The row of a worksheet a proposed row becomes (the columns the editor writes).
std::vector<std::string> WorksheetRowOf(const ProposedRow& row);
// The label a row's kind is shown by: "Receipt", "Funds & assets", "Disbursement".
std::string ProposedKindName(const ProposedRow& row);

// The reconciliation of the account with its funds and assets and with the statements: the
// problems of form 15.8 in words (empty when it balances). `store` as the pass left it.
std::vector<std::string> ReconcileAccount(const TAnswer& store, const Worksheets& sheets,
                                          const StatementMemory& memory);
// The line the review shows before Import: "After import the account balances with the
// statements" or the differences; for the store and worksheets as they would be after it.
std::string ReconciliationLine(const std::vector<std::string>& problems);

} // namespace tlw
