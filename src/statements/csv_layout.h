// How a bank lays out its CSV statements: which column holds what, how dates and amounts
// are written. The user maps a bank's columns once; the layout is saved by name and proposed
// again for a file with the same header line.
#pragma once

#include "util/clock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlw {

enum class CsvDateOrder { MDY, DMY, YMD };

// How a withdrawal is told from a deposit when one amount column holds both.
enum class CsvDebit {
    Sign,      // a minus sign (leading or trailing): "-12.50", "12.50-"
    Column,    // a column holds "D"/"C", "DR"/"CR" or "Debit"/"Credit"
};

struct CsvLayout {
    std::string name;
    std::string header;  // the header line it was made for, as PayeeKey-like text ("" for none)
    char separator = ',';
    CsvDateOrder dateOrder = CsvDateOrder::MDY;
    char decimalMark = '.';
    bool hasHeader = true;
    CsvDebit debit = CsvDebit::Sign;
    // Columns from 0; -1 when the file has none.
    int date = -1;
    int description = -1;
    int memo = -1;
    int amount = -1;      // one column for both directions
    int withdrawal = -1;  // or two columns
    int deposit = -1;
    int debitFlag = -1;   // CsvDebit::Column: the column that says D or C
    int check = -1;
    int balance = -1;

    // What is missing for the layout to read a file: "" when complete.
    std::string Missing() const;
    friend bool operator==(const CsvLayout&, const CsvLayout&) = default;
};

// A CSV text split into records of fields: quoted fields may hold the separator, doubled
// quotes and line breaks. `lines` gets each record's first line number (from 1).
std::vector<std::vector<std::string>> SplitCsv(std::string_view text, char separator, std::vector<int>* lines = nullptr);
// The separator a header line uses: the one of comma, semicolon and tab found most often
// outside quotes (comma when none).
char GuessSeparator(std::string_view firstLine);
// The header line's key: its fields' names in upper case, joined by "|", blanks trimmed.
std::string HeaderKey(const std::vector<std::string>& header);
// A layout guessed from the header's names and the first rows: columns named Date,
// Description/Payee/Name, Memo, Amount, Debit/Withdrawal, Credit/Deposit, Check, Balance,
// CR/DR or Type; the date order and the decimal mark from the values.
CsvLayout GuessCsvLayout(std::string_view text);

// Reading a field with the layout's conventions. Amounts in cents; nothing when it is no amount.
std::optional<long long> ParseCsvAmount(std::string_view text, char decimalMark);
std::optional<Date> ParseCsvDate(std::string_view text, CsvDateOrder order);

// Saved layouts: one a line, "name<TAB>key=value<TAB>...", UTF-8.
std::string FormatCsvLayouts(const std::vector<CsvLayout>& layouts);
std::vector<CsvLayout> ParseCsvLayouts(std::string_view text);
// The layouts file of the user's settings folder, read (empty when none) and written atomically.
inline constexpr std::string_view kCsvLayoutsFileName = "statement-layouts.txt";
std::vector<CsvLayout> ReadCsvLayouts(const std::string& path);
bool WriteCsvLayouts(const std::string& path, const std::vector<CsvLayout>& layouts, std::string* error);
// The saved layout made for this header key, or by this name.
const CsvLayout* FindCsvLayoutByHeader(const std::vector<CsvLayout>& layouts, const std::string& headerKey);
const CsvLayout* FindCsvLayoutByName(const std::vector<CsvLayout>& layouts, const std::string& name);

} // namespace tlw
