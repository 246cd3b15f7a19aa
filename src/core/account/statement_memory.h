// What the import of bank statements learns about a client, kept beside its client file
// ("Smith.gd6" -> "Smith.statements") so that the client file's format never changes:
//  - payees: the bank's name of a payee (as a key) -> the description the user wants for it,
//    with the worksheet and category it went to;
//  - imported: every transaction brought into the worksheets (account, FITID, date, amount,
//    payee key, worksheet), to know it again in a later statement;
//  - accounts: each statement account's last closing balance and the funds-and-assets row
//    that holds the account (matched by its last digits, or chosen by the user);
//  - left out: the transactions of the period the user left unticked at the last import.
// The document holds the memory with the client: it is read with the file, written with it,
// and carried into the next account's client.
//
// The file is UTF-8 text, one record a line, fields separated by tabs (tabs and line breaks
// inside a field are written as blanks):
//   Tallowby statements 1
//   payee   KEY   DESCRIPTION   asset|expense   CATEGORY
//   imported ACCOUNT FITID YYYY-MM-DD CENTS KEY asset|expense
//   balance ACCOUNT YYYY-MM-DD|- CENTS
//   row     ACCOUNT DESCRIPTION
//   leftout ACCOUNT YYYY-MM-DD CENTS PAYEE REASON
#pragma once

#include "account/statement.h"
#include "worksheets/worksheet_editor.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlw {

struct LearnedPayee {
    std::string description;
    WorksheetKind sheet = WorksheetKind::Expense;
    int category = 1;  // asset rows: 1 Receipts, 2 Funds & assets
    friend bool operator==(const LearnedPayee&, const LearnedPayee&) = default;
};

struct ImportedEntry {
    std::string account;
    std::string fitid;
    Date date;
    long long cents = 0;  // signed as on the statement
    std::string payeeKey;
    WorksheetKind sheet = WorksheetKind::Expense;
    friend bool operator==(const ImportedEntry&, const ImportedEntry&) = default;
};

struct LeftOutEntry {
    std::string account;
    Date date;
    long long cents = 0;
    std::string payee;
    std::string reason;
    friend bool operator==(const LeftOutEntry&, const LeftOutEntry&) = default;
};

struct AccountNote {
    std::optional<StatementBalance> closing;
    std::string row;  // the description of the funds-and-assets row chosen for it; "" to match
    friend bool operator==(const AccountNote&, const AccountNote&) = default;
};

struct StatementMemory {
    std::map<std::string, LearnedPayee> payees;
    std::vector<ImportedEntry> imported;
    std::map<std::string, AccountNote> accounts;
    std::vector<LeftOutEntry> leftOut;

    bool Empty() const { return payees.empty() && imported.empty() && accounts.empty() && leftOut.empty(); }
    friend bool operator==(const StatementMemory&, const StatementMemory&) = default;
};

// The key a payee is known by: upper case, every run of other characters than letters and
// digits one blank, words of digits only left out (references that change each month).
// "SSA  TREAS 310 XXSOC SEC" -> "SSA TREAS XXSOC SEC".
std::string PayeeKey(std::string_view payee);

// "Smith.gd6" -> "Smith.statements" (any case of the extension); "" for an untitled client.
std::string StatementMemoryPath(const std::string& clientFile);

std::string FormatStatementMemory(const StatementMemory& memory);
// Nothing, with "line N: ..." in `error`, when the text is no memory of this program. Unknown
// record kinds of later versions are skipped.
std::optional<StatementMemory> ParseStatementMemory(std::string_view text, std::string* error);

// Reads the memory beside a client file: empty when there is none; nothing (with the reason,
// naming the file) when it exists and cannot be read.
std::optional<StatementMemory> ReadStatementMemory(const std::string& clientFile, std::string* error);
// Writes it beside the client file (atomically, readable as the client file is); an empty
// memory writes nothing and removes an old file. False with a sentence on failure.
bool WriteStatementMemory(const std::string& clientFile, const StatementMemory& memory, std::string* error);

} // namespace tlw
