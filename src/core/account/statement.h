// A bank statement as plain data: what the statement readers (OFX, QIF, CSV) hand the rest
// of the program. Amounts are whole cents, signed as the bank sees the account: a deposit is
// positive, a withdrawal or check negative.
#pragma once

#include "util/clock.h"

#include <optional>
#include <string>
#include <vector>

namespace tlw {

// One part of a split transaction (QIF): its own amount, category and memo.
struct StatementSplit {
    long long cents = 0;
    std::string category;
    std::string memo;
    friend bool operator==(const StatementSplit&, const StatementSplit&) = default;
};

struct StatementTransaction {
    Date date;
    long long cents = 0;
    std::string payee;        // the bank's name of the other party ("SSA TREAS 310 XXSOC SEC")
    std::string memo;
    std::string checkNumber;
    std::string fitid;        // the bank's own id of the transaction (OFX); "" when none
    std::string account;      // the account it belongs to, as the statement names it
    std::string file;         // the statement file it came from
    int line = 0;             // its line in that file (0: not known)
    std::vector<StatementSplit> splits;
    friend bool operator==(const StatementTransaction&, const StatementTransaction&) = default;
};

// A statement's closing balance of one account (OFX LEDGERBAL, or typed by the user).
struct StatementBalance {
    std::string account;
    long long cents = 0;
    std::optional<Date> date;
    friend bool operator==(const StatementBalance&, const StatementBalance&) = default;
};

// A row of a statement that could not be read; the rest of the file is still offered.
struct StatementProblem {
    std::string file;
    int line = 0;
    std::string message;
};

struct Statement {
    std::string file;
    std::vector<StatementTransaction> transactions;
    std::vector<StatementBalance> balances;
    std::vector<StatementProblem> problems;
};

// "1,234.50" for 123450; "-12.00" for -1200. Thousands separated, two decimals.
std::string FormatCents(long long cents);
// The days between two dates (b - a).
inline int DaysBetween(const Date& a, const Date& b) { return b.Serial() - a.Serial(); }

} // namespace tlw
