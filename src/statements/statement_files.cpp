/*
 * Turns the bytes of a bank statement file into a Statement. ReadStatementFile gets the bytes
 * through ReadStatementBytes, which refuses unreadable or empty files. SniffStatementFormat then
 * picks OFX, QIF or CSV from the leading text, and the bytes go to ReadOfx, ReadQif or ReadCsv; a
 * CSV file is read only when the caller passes its column layout. ReadQif and ReadCsv decode
 * through StatementText, list each record they cannot read in the statement's problems and go on,
 * and fail only when no transaction is left. NameStatementAccount then gives accounts to
 * statements that lack them.
 */
#include "statements/statement_files.h"

#include "files/atomic_file.h"
#include "util/cp1252.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tlw {

namespace {

// Drops leading and trailing whitespace; the cast keeps bytes above 0x7f from reaching isspace as
// negative values. "  ab " gives "ab", and an all-space input gives an empty string.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Checks well-formed UTF-8 from lead and continuation bytes only: the lead byte gives n, the
// number of following bytes, and each of those must have the form 10xxxxxx. For "caf\xE9" the last
// byte asks for two more where none remain, so the text fails and StatementText reads it as
// cp1252.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        // ASCII needs no continuation. A lone continuation byte, 0xc0, 0xc1 and anything above
        // 0xf4 can never lead a sequence and end the check with false.
        if (c < 0x80) n = 0;
        else if (c >= 0xc2 && c <= 0xdf) n = 1;
        else if (c >= 0xe0 && c <= 0xef) n = 2;
        else if (c >= 0xf0 && c <= 0xf4) n = 3;
        else return false;
        // The last continuation byte sits at i + n, so it must lie below the size; a sequence cut
        // off by the end of the text fails here instead of being read past the end.
        if (i + n >= s.size() && n > 0) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// A line of 0 or less means no known line, and the message then names only the file.
std::string Where(const std::string& file, int line) {
    return line > 0 ? file + ", line " + std::to_string(line) : file;
}

// What the bytes are when they are no statement at all, for the message: "" when they may be one.
std::string NotAStatement(std::string_view bytes) {
    // Only the first 512 bytes are searched for markup, after trimming and lower-casing, so "
    // <HTML>" is caught as well as "<html>".
    const std::string head = Lower(Trim(bytes.substr(0, 512)));
    if (head.rfind("<!doctype html", 0) == 0 || head.rfind("<html", 0) == 0 || head.find("<head") != std::string::npos)
        return "is a web page, not a statement (the bank's site may have sent its sign-in page)";
    if (head.rfind("%pdf", 0) == 0) return "is a PDF document, not a statement file (download OFX, QFX, QIF or CSV)";
    // Compared on the untrimmed bytes, because a ZIP container, which office documents are, has
    // these two letters at offset 0.
    if (bytes.substr(0, 2) == "PK") return "is a compressed or office document, not a statement file";
    // Unlike the checks above, this one searches the whole input: a NUL byte anywhere marks the
    // file as binary.
    if (bytes.find('\0') != std::string_view::npos) return "holds binary data, not a statement";
    return {};
}

int LineOfOffset(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(offset, text.size())), '\n'));
}

} // namespace

// The byte order mark is removed first so it never reaches a reader as text. Input that passes
// ValidUtf8 is returned unchanged; anything else is converted from cp1252 as a whole.
std::string StatementText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (ValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// The checks run in a fixed order. OFX and QIF markers in the content win over the file name,
// NotAStatement overrules any extension, the extension then chooses CSV, and separators on the
// first line are the last resort.
StatementFormat SniffStatementFormat(std::string_view bytes, std::string_view fileName) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::string head = Lower(Trim(bytes.substr(0, 4096)));
    if (head.rfind("ofxheader", 0) == 0 || head.rfind("<ofx>", 0) == 0 ||
        (head.rfind("<?xml", 0) == 0 && head.find("<?ofx") != std::string::npos))
        return StatementFormat::Ofx;
    if (head.rfind("!type:", 0) == 0 || head.rfind("!option:", 0) == 0 || head.rfind("!account", 0) == 0)
        return StatementFormat::Qif;
    // The extension runs from the last dot, dot included, and is lower-cased, so "Checking.CSV"
    // gives ".csv"; a name without a dot gives an empty extension.
    const std::string ext = Lower(fileName.substr(fileName.rfind('.') == std::string_view::npos ? fileName.size() : fileName.rfind('.')));
    // This comes before the extension test, so a web page saved as .csv is Unknown and
    // ReadStatementFile can say what it is.
    if (!NotAStatement(bytes).empty()) return StatementFormat::Unknown;
    if (ext == ".csv" || ext == ".txt" || ext == ".tsv") return StatementFormat::Csv;
    // A text whose first line has separators reads as CSV.
    const std::string first(head.substr(0, head.find('\n')));
    if (first.find(',') != std::string::npos || first.find(';') != std::string::npos || first.find('\t') != std::string::npos)
        return StatementFormat::Csv;
    return StatementFormat::Unknown;
}

// The whole file fails when the layout is incomplete, when there is no data row, or when the
// header is narrower than the layout. A single bad row only adds a problem, with its line, and is
// skipped.
std::optional<Statement> ReadCsv(std::string_view bytes, const CsvLayout& layout, const std::string& file,
                                 std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Statement> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (auto missing = layout.Missing(); !missing.empty())
        return fail(file + ": the column layout \"" + layout.name + "\" does not say " + missing + ".");
    const std::string text = StatementText(bytes);
    std::vector<int> lines;
    // lines is filled with one line number per record, indexed like records; every message below
    // takes its line from it.
    auto records = SplitCsv(text, layout.separator, &lines);
    // With a header, record 0 holds the column names, so a file holding only a header has no
    // transactions.
    size_t first = layout.hasHeader ? 1 : 0;
    if (records.size() <= first) return fail(file + ": the file holds no transactions.");
    // widest is the highest column index the layout reads; a negative index reads as an empty
    // cell. A layout that reads index 4 needs rows of at least 5 cells.
    int widest = std::max({layout.date, layout.description, layout.memo, layout.amount, layout.withdrawal,
                           layout.deposit, layout.debitFlag, layout.check, layout.balance});
    // A header too narrow for the layout means the layout does not fit this file, so one message
    // asks for another layout instead of listing every row.
    if (layout.hasHeader && static_cast<int>(records[0].size()) <= widest)
        return fail(Where(file, lines[0]) + ": the file has " + std::to_string(records[0].size()) +
                    " columns, but the layout \"" + layout.name + "\" reads column " + std::to_string(widest + 1) +
                    "; choose or map another layout.");
    Statement st;
    st.file = file;
    std::optional<long long> lastBalance;
    std::optional<Date> lastDate;
    for (size_t r = first; r < records.size(); ++r) {
        const auto& row = records[r];
        const int line = lines[r];
        auto cell = [&](int c) -> std::string {
            return c >= 0 && static_cast<size_t>(c) < row.size() ? Trim(row[static_cast<size_t>(c)]) : std::string();
        };
        auto problem = [&](const std::string& why) { st.problems.push_back({file, line, why}); };
        if (static_cast<int>(row.size()) <= widest) {
            problem("the row has " + std::to_string(row.size()) + " columns, the layout needs " + std::to_string(widest + 1));
            continue;
        }
        StatementTransaction t;
        t.file = file;
        t.line = line;
        const std::string dateText = cell(layout.date);
        auto date = ParseCsvDate(dateText, layout.dateOrder);
        if (!date) {
            problem("the date \"" + dateText + "\" cannot be read");
            continue;
        }
        t.date = *date;
        if (layout.amount >= 0) {
            const std::string a = cell(layout.amount);
            auto cents = ParseCsvAmount(a, layout.decimalMark);
            if (!cents) {
                problem("the amount \"" + a + "\" cannot be read");
                continue;
            }
            t.cents = *cents;
            // With a debit flag column, the amount's own sign is dropped and the flag alone
            // decides the sign. "-12.50" flagged "cr" becomes +1250 cents, and "12.50" flagged
            // "dr" becomes -1250. Any other flag, empty included, makes the row a problem.
            if (layout.debit == CsvDebit::Column) {
                const std::string flag = Lower(cell(layout.debitFlag));
                const bool debit = flag == "d" || flag == "dr" || flag == "debit" || flag == "db";
                const bool credit = flag == "c" || flag == "cr" || flag == "credit";
                if (!debit && !credit) {
                    problem("\"" + cell(layout.debitFlag) + "\" says neither debit nor credit");
                    continue;
                }
                t.cents = (debit ? -1 : 1) * (t.cents < 0 ? -t.cents : t.cents);
            }
        } else {
            const std::string w = cell(layout.withdrawal), d = cell(layout.deposit);
            // An empty withdrawal or deposit cell counts as zero, so a row may fill just one of
            // the two; a cell that is filled but unreadable fails the row.
            auto wc = w.empty() ? std::optional<long long>(0) : ParseCsvAmount(w, layout.decimalMark);
            auto dc = d.empty() ? std::optional<long long>(0) : ParseCsvAmount(d, layout.decimalMark);
            // A row with both cells empty carries no amount, so it is listed as a problem instead
            // of being booked as zero.
            if (!wc || !dc || (w.empty() && d.empty())) {
                problem("the amount \"" + (!wc ? w : d) + "\" cannot be read");
                continue;
            }
            // Magnitudes are taken whatever sign the bank writes, so a withdrawal always lowers
            // the amount: withdrawal "12.50" or "-12.50" with an empty deposit gives -1250 cents.
            t.cents = (*dc < 0 ? -*dc : *dc) - (*wc < 0 ? -*wc : *wc);
        }
        t.payee = cell(layout.description);
        t.memo = cell(layout.memo);
        t.checkNumber = cell(layout.check);
        if (layout.balance >= 0) {
            if (auto b = ParseCsvAmount(cell(layout.balance), layout.decimalMark)) {
                // The balance after the latest row is the statement's closing balance.
                if (!lastDate || *lastDate <= t.date) {
                    // Because the test is <=, the row read last among rows of the same date
                    // supplies the balance. Rows need not be in date order, since an earlier date
                    // never replaces a later one.
                    lastBalance = b;
                    lastDate = t.date;
                }
            }
        }
        st.transactions.push_back(std::move(t));
    }
    if (st.transactions.empty()) {
        // Every row was either booked or listed, so here each row failed, and the message quotes
        // the first one's reason with its line.
        if (!st.problems.empty())
            return fail(Where(file, st.problems.front().line) + ": no row can be read with the layout \"" + layout.name +
                        "\" (" + st.problems.front().message + ").");
        return fail(file + ": the file holds no transactions.");
    }
    // Only one closing balance is kept: dated by its row, with an empty account until
    // NameStatementAccount fills it.
    if (lastBalance) st.balances.push_back({"", *lastBalance, lastDate});
    return st;
}

namespace {

// QIF dates: "1/15/2026", "01/15/26", "1/15'26" (the apostrophe for 2000 and later), "1-15-26".
std::optional<Date> ParseQifDate(std::string_view raw) {
    // An apostrophe becomes the date separator and is remembered, and a space padding a day or
    // month becomes a zero, so the text parses as month, day, year.
    std::string s = Trim(raw);
    bool apostrophe = false;
    for (char& c : s) {
        if (c == '\'') {
            c = '/';
            apostrophe = true;
        } else if (c == ' ') {
            c = '0';
        }
    }
    auto d = ParseCsvDate(s, CsvDateOrder::MDY);
    // The apostrophe marks a year of 2000 or later, so a year the parser placed before 2000 is
    // moved on by a century.
    if (d && apostrophe && d->year < 2000) d->year += 100;
    return d;
}

} // namespace

// Works line by line: a line's first character is its field code, and t gathers one record until a
// ^ line closes it. The first failure in a record is kept in badWhy, and at the ^ the record
// becomes a problem instead of a transaction; later records are still read.
std::optional<Statement> ReadQif(std::string_view bytes, const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Statement> {
        if (error) *error = why;
        return std::nullopt;
    };
    const std::string text = StatementText(bytes);
    Statement st;
    st.file = file;
    StatementTransaction t;
    // open means a record has begun, and recordLine holds the line every problem for that record
    // names; sawType means a !Type header has been met.
    bool open = false, bankType = false, sawType = false;
    bool hasDate = false, hasAmount = false, bad = false;
    std::string badWhy;
    int line = 0, recordLine = 0;
    // split points at t's latest split so that E and $ lines fill it. It is set again right after
    // each push_back, so it never points into storage the vector has since moved, and reset clears
    // it together with t.
    StatementSplit* split = nullptr;
    size_t pos = 0;
    auto reset = [&] {
        t = StatementTransaction{};
        t.file = file;
        open = hasDate = hasAmount = bad = false;
        badWhy.clear();
        split = nullptr;
    };
    reset();
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw = std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        ++line;
        // CR LF line ends leave a CR, which is removed here; blank lines neither open nor close a
        // record.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.empty()) continue;
        const char code = raw[0];
        const std::string value = Trim(raw.substr(1));
        // Header lines never open a record. Only !Type is acted on; !Option, !Account and any
        // other header is passed over.
        if (code == '!') {
            const std::string head = Lower(Trim(raw));
            if (head.rfind("!type:", 0) == 0) {
                sawType = true;
                const std::string type = Trim(head.substr(6));
                bankType = type == "bank" || type == "cash";
                // Bank, cash, credit card and the two other-account types are read; any other kind
                // fails the whole file at its header.
                if (!bankType && type != "ccard" && type != "oth a" && type != "oth l")
                    return fail(Where(file, line) + ": a QIF file of the kind \"" + Trim(raw.substr(6)) +
                                "\" holds no bank transactions; export the bank or cash account.");
                bankType = true;
            }
            continue;
        }
        // A field line before any !Type fails the file, so every record read below belongs to an
        // accepted type.
        if (!sawType) return fail(Where(file, line) + ": the QIF file does not begin with its account type (!Type:Bank).");
        if (!open) {
            open = true;
            recordLine = line;
            t.line = line;
        }
        switch (code) {
        case 'D':
            if (auto d = ParseQifDate(value)) {
                t.date = *d;
                hasDate = true;
            } else if (!bad) {
                bad = true;
                badWhy = "the date \"" + value + "\" cannot be read";
            }
            break;
        // T and U both carry the amount, read with a dot as decimal mark; when a record has both,
        // the one read later wins.
        case 'T':
        case 'U':
            if (auto c = ParseCsvAmount(value, '.')) {
                t.cents = *c;
                hasAmount = true;
            } else if (!bad) {
                bad = true;
                badWhy = "the amount \"" + value + "\" cannot be read";
            }
            break;
        case 'P': t.payee = value; break;
        case 'M': t.memo = value; break;
        case 'N': t.checkNumber = value; break;
        // S starts a split with that category and 0 cents until its $ line arrives; an E line with
        // no S before it is dropped.
        case 'S':
            t.splits.push_back({0, value, ""});
            split = &t.splits.back();
            break;
        case 'E':
            if (split) split->memo = value;
            break;
        case '$':
            if (!split) {
                if (!bad) {
                    bad = true;
                    badWhy = "a split amount without its category";
                }
            } else if (auto c = ParseCsvAmount(value, '.')) {
                split->cents = *c;
            } else if (!bad) {
                bad = true;
                badWhy = "the split amount \"" + value + "\" cannot be read";
            }
            break;
        case '^': {
            // A record needs both a date and an amount; a reason recorded earlier in the record is
            // kept.
            if (!bad && (!hasDate || !hasAmount)) {
                bad = true;
                badWhy = !hasDate ? "the transaction has no date" : "the transaction has no amount";
            }
            // The splits must add up exactly, in cents, to the record's amount: 30.00 and 20.00
            // pass under 50.00, but under 45.00 the record becomes a problem.
            if (!bad && !t.splits.empty()) {
                long long sum = 0;
                for (const auto& s : t.splits) sum += s.cents;
                if (sum != t.cents) {
                    bad = true;
                    badWhy = "its splits add up to " + FormatCents(sum) + ", not to its amount " + FormatCents(t.cents);
                }
            }
            // The record is copied into the list; reset runs on both paths, so no field of a bad
            // record carries into the next one.
            if (bad) st.problems.push_back({file, recordLine, badWhy});
            else st.transactions.push_back(t);
            reset();
            break;
        }
        default:
            break;  // cleared status, address lines, categories: not needed here
        }
    }
    // A record still open here was never closed by ^. It is reported only when it holds a date, an
    // amount or a payee.
    if (open && (hasDate || hasAmount || !t.payee.empty()))
        st.problems.push_back({file, recordLine, "the file ends inside this transaction (it may have been cut short)"});
    // Without a !Type, every line was blank or another header.
    if (!sawType) return fail(file + ": the file is empty.");
    if (st.transactions.empty()) {
        if (!st.problems.empty())
            return fail(Where(file, st.problems.front().line) + ": no transaction can be read (" +
                        st.problems.front().message + ").");
        return fail(file + ": the file holds no transactions.");
    }
    return st;
}

// ReadRegularFile applies the size limit and supplies the reason a path is refused; the bytes come
// back raw, not decoded.
std::optional<std::string> ReadStatementBytes(const std::string& path, std::string* error) {
    std::string why;
    auto bytes = ReadRegularFile(path, kStatementFileLimit, &why);
    if (!bytes) {
        if (error) *error = path + " cannot be read: " + why + ".";
        return std::nullopt;
    }
    if (Trim(*bytes).empty()) {
        if (error) *error = path + ": the file is empty.";
        return std::nullopt;
    }
    return bytes;
}

std::optional<Statement> ReadStatementFile(const std::string& path, const CsvLayout* layout, std::string* error,
                                           bool* needsLayout) {
    // Cleared first, so a caller that reuses its flag sees true only when this call met a CSV file
    // without a layout.
    if (needsLayout) *needsLayout = false;
    auto bytes = ReadStatementBytes(path, error);
    if (!bytes) return std::nullopt;
    switch (SniffStatementFormat(*bytes, path)) {
    case StatementFormat::Ofx: return ReadOfx(*bytes, path, error);
    case StatementFormat::Qif: return ReadQif(*bytes, path, error);
    case StatementFormat::Csv:
        if (!layout) {
            if (needsLayout) *needsLayout = true;
            if (error) *error = path + ": a CSV statement needs its column layout.";
            return std::nullopt;
        }
        return ReadCsv(*bytes, *layout, path, error);
    case StatementFormat::Unknown: break;
    }
    // For Unknown, the message names what the bytes are when NotAStatement recognises them, and
    // otherwise lists the formats that are read.
    if (error) {
        const std::string why = NotAStatement(*bytes);
        *error = path + " " + (why.empty() ? "is no statement this program reads (OFX, QFX, QIF or CSV)" : why) + ".";
    }
    return std::nullopt;
}

// Only empty account names are filled, so an account a statement already names is kept, and a
// second call with another name changes nothing that was set.
void NameStatementAccount(Statement& statement, const std::string& account) {
    for (auto& t : statement.transactions)
        if (t.account.empty()) t.account = account;
    for (auto& b : statement.balances)
        if (b.account.empty()) b.account = account;
}

// Only '/' separates folders. The dot must come after the first character, so ".profile" stays
// whole, while "a.b.csv" gives "a.b".
std::string AccountFromFileName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Used by the OFX reader for its messages.
std::string StatementWhere(const std::string& file, std::string_view text, size_t offset) {
    // offset is a byte position in text and becomes a 1-based line through LineOfOffset.
    return Where(file, LineOfOffset(text, offset));
}

} // namespace tlw
