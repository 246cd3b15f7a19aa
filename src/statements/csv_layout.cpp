/*
 * Reads bank CSV statements by a per-bank layout. SplitCsv cuts the text into records of fields.
 * GuessCsvLayout proposes a column for each role from the header's names, and takes the date order
 * and decimal mark from up to 199 data rows. ParseCsvAmount and ParseCsvDate then read single
 * fields with the layout's conventions. Layouts are stored one tab-separated line each, written by
 * FormatCsvLayouts through WriteFileAtomically and read back by ParseCsvLayouts, and HeaderKey
 * lets a new file's header find the saved layout made for it.
 */
#include "statements/csv_layout.h"

#include "files/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tlw {

namespace {

// Strips only space, tab, CR and LF from both ends and returns a copy, so callers may keep the
// result after the view's source is gone.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// Converts byte by byte through unsigned char, so bytes above 127 never reach toupper as negative
// values.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// An empty string is not all digits, so an empty date part such as the middle of "1//2026" fails.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// When from_chars finds no number or overflows, v keeps its 0, so bad input reads as zero rather
// than failing.
int ToInt(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

// Reports only the first missing piece, in this order. An amount column alone, or both a
// withdrawal and a deposit column, satisfies the amount check; the debit flag column is needed
// only when one amount column is read in Column mode.
std::string CsvLayout::Missing() const {
    if (date < 0) return "the date column";
    if (description < 0) return "the description column";
    if (amount < 0 && (withdrawal < 0 || deposit < 0)) return "the amount column (or a withdrawals and a deposits column)";
    if (amount >= 0 && debit == CsvDebit::Column && debitFlag < 0) return "the column that tells a debit from a credit";
    return {};
}

// A single pass with one flag for being inside quotes. `line` counts physical lines, including
// breaks inside quoted fields, so the numbers in `lines` stay true for records that span several
// lines.
std::vector<std::vector<std::string>> SplitCsv(std::string_view text, char separator, std::vector<int>* lines) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false, any = false;
    int line = 1, recordLine = 1;
    // Clearing after the move puts the moved-from string back into a known empty state before the
    // next field is collected.
    auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
    };
    // A record of exactly one empty field is a blank line and is dropped. A line holding only ","
    // still gives a record of two empty fields.
    auto endRecord = [&] {
        endField();
        // A line of nothing at all is no record.
        if (!(record.size() == 1 && record[0].empty())) {
            records.push_back(std::move(record));
            if (lines) lines->push_back(recordLine);
        }
        record.clear();
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, a doubled quote adds one literal quote and a lone quote ends quoting.
        // Text after the closing quote is still appended, so "ab"c gives abc.
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == '\r') {
                // A line break inside a field is kept as one "\n", whatever the file's own.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                ++line;
                field += '\n';
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // The record's line number is taken when its first character arrives; `any` stays false
        // until something is added to the record.
        if (!any) recordLine = line;
        // A quote opens quoting only when the field so far is blank, and those blanks are dropped:
        // ` "a,b"` reads as a,b. A quote in mid-field stays as text.
        if (c == '"' && Trim(field).empty()) {
            field.clear();
            quoted = true;
            any = true;
        } else if (c == separator) {
            endField();
            any = true;
        } else if (c == '\r') {
            // CR LF and lone CR both end a line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
            ++line;
        } else if (c == '\n') {
            endRecord();
            ++line;
        } else {
            field += c;
            any = true;
        }
    }
    // Ends a last record that has no line break after it. Text that ends in a line break leaves
    // all three empty here, so no extra record is made.
    if (any || !field.empty() || !record.empty()) endRecord();
    return records;
}

// Counts only outside quotes; a line break also stops counting only outside quotes. Ties go to
// comma: "a;b,c" gives ','. Tab needs more than the commas and at least as many as the semicolons.
char GuessSeparator(std::string_view firstLine) {
    int comma = 0, semi = 0, tab = 0;
    bool quoted = false;
    for (char c : firstLine) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == ',') ++comma;
        else if (c == ';') ++semi;
        else if (c == '\t') ++tab;
        else if (c == '\n') break;
    }
    if (tab > comma && tab >= semi) return '\t';
    if (semi > comma) return ';';
    return ',';
}

// For example, [" Date ", "amount"] gives "DATE|AMOUNT".
std::string HeaderKey(const std::vector<std::string>& header) {
    std::string key;
    for (size_t i = 0; i < header.size(); ++i) key += (i ? "|" : "") + Upper(Trim(header[i]));
    return key;
}

// Parentheses make the amount negative. For example, "(1,234.5)" with '.' gives digits 1234 and
// decimals 5, which is 123450 cents and then -123450.
std::optional<long long> ParseCsvAmount(std::string_view raw, char decimalMark) {
    std::string s = Trim(raw);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s.front() == '(' && s.back() == ')') {
        negative = true;
        s = Trim(std::string_view(s).substr(1, s.size() - 2));
    }
    std::string digits, decimals;
    bool afterMark = false, sawSign = false, sawDigit = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            (afterMark ? decimals : digits) += c;
            sawDigit = true;
        } else if (c == decimalMark) {
            if (afterMark) return std::nullopt;
            afterMark = true;
        } else if (c == '-' || c == '+') {
            // A sign leads or trails the number, once.
            if (sawSign || (sawDigit && i + 1 != s.size())) return std::nullopt;
            sawSign = true;
            negative = negative != (c == '-');
        } else if ((c == ',' || c == '.' || c == ' ' || c == '\'') && !afterMark && sawDigit) {
            // a thousands separator
        } else if (c == '$' || c == '\xe2' || c == '\x82' || c == '\xac' || c == '\xc2' || c == '\xa3' ||
                   (c == ' ' && !sawDigit)) {
            // a currency sign (also the euro's and the pound's UTF-8 bytes)
        } else {
            return std::nullopt;
        }
    }
    // At most 13 integer digits times 100 keeps cents far inside long long; more decimals than 4
    // are refused, not rounded.
    if (!sawDigit || digits.size() > 13 || decimals.size() > 4) return std::nullopt;
    long long cents = 0;
    for (char c : digits) cents = cents * 10 + (c - '0');
    int d1 = decimals.size() > 0 ? decimals[0] - '0' : 0;
    int d2 = decimals.size() > 1 ? decimals[1] - '0' : 0;
    cents = cents * 100 + d1 * 10 + d2;
    // More than two decimals round half away from zero.
    if (decimals.size() > 2 && decimals[2] >= '5') ++cents;
    return negative ? -cents : cents;
}

std::optional<Date> ParseCsvDate(std::string_view raw, CsvDateOrder order) {
    std::string s = Trim(raw);
    // A time after the date ("2026-01-15 00:00:00", "1/15/2026 12:00 AM") is not part of it.
    if (auto sp = s.find_first_of(" T"); sp != std::string::npos && sp >= 6) s = s.substr(0, sp);
    std::vector<std::string> parts;
    // Eight bare digits are cut 4-2-2 in YMD and 2-2-4 otherwise, and the switch below maps the
    // parts. In MDY, "01152026" gives month 01, day 15, year 2026.
    if (AllDigits(s) && s.size() == 8) {
        // 20260115 (or 15012026, 01152026 in the other orders)
        if (order == CsvDateOrder::YMD) parts = {s.substr(0, 4), s.substr(4, 2), s.substr(6, 2)};
        else parts = {s.substr(0, 2), s.substr(2, 2), s.substr(4, 4)};
    } else {
        std::string cur;
        for (char c : s) {
            if (c == '/' || c == '-' || c == '.') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(cur);
    }
    // Exactly three parts of one to four digits each; an empty part, a letter or a fourth
    // separator gives nothing.
    if (parts.size() != 3) return std::nullopt;
    for (const auto& p : parts)
        if (!AllDigits(p) || p.size() > 4) return std::nullopt;
    std::string ys, ms, ds;
    switch (order) {
    case CsvDateOrder::MDY: ms = parts[0], ds = parts[1], ys = parts[2]; break;
    case CsvDateOrder::DMY: ds = parts[0], ms = parts[1], ys = parts[2]; break;
    case CsvDateOrder::YMD: ys = parts[0], ms = parts[1], ds = parts[2]; break;
    }
    // The year must have 2 or 4 digits, the month and the day at most 2.
    if (ys.size() != 2 && ys.size() != 4) return std::nullopt;
    if (ms.size() > 2 || ds.size() > 2) return std::nullopt;
    int y = ToInt(ys), m = ToInt(ms), d = ToInt(ds);
    // With the current year Y, a two-digit year becomes the one in the range above Y-50 and at
    // most Y+50 that ends in those digits.
    if (ys.size() == 2) {
        // Two-digit years: within the 50 years around this year.
        const int now = Today().year;
        int century = now - now % 100;
        y += century;
        if (y > now + 50) y -= 100;
        else if (y <= now - 50) y += 100;
    }
    if (!IsValidDate(y, m, d)) return std::nullopt;
    return Date{y, m, d};
}

// The separator comes from the first line alone. Only the first 64 KiB are split; a record cut at
// that limit only feeds the guesses.
CsvLayout GuessCsvLayout(std::string_view text) {
    CsvLayout layout;
    size_t nl = text.find('\n');
    layout.separator = GuessSeparator(text.substr(0, nl));
    auto records = SplitCsv(text.substr(0, std::min<size_t>(text.size(), 64 * 1024)), layout.separator);
    if (records.empty()) return layout;
    const auto& header = records[0];
    layout.header = HeaderKey(header);
    // Each header column takes at most one role: the first branch that matches and whose role is
    // still free. "Debit Amount" becomes the withdrawal column, because DEBIT is tested before
    // AMOUNT. "Value Date" matches no branch.
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        const std::string h = Upper(Trim(header[static_cast<size_t>(i)]));
        auto has = [&](std::string_view w) { return h.find(w) != std::string::npos; };
        if (layout.date < 0 && has("DATE") && !has("VALUE DATE")) layout.date = i;
        else if (layout.balance < 0 && has("BALANCE")) layout.balance = i;
        else if (layout.check < 0 && (has("CHECK") || has("CHEQUE") || h == "NUMBER" || h == "REF")) layout.check = i;
        else if (layout.withdrawal < 0 && (has("WITHDRAW") || has("DEBIT") || has("PAID OUT") || h == "OUT")) layout.withdrawal = i;
        else if (layout.deposit < 0 && (has("DEPOSIT") || has("CREDIT") || has("PAID IN") || h == "IN")) layout.deposit = i;
        else if (layout.amount < 0 && has("AMOUNT")) layout.amount = i;
        else if (layout.debitFlag < 0 && (h == "CR/DR" || h == "DR/CR" || h == "TYPE" || h == "D/C" || h == "C/D")) layout.debitFlag = i;
        else if (layout.description < 0 && (has("DESCRIPTION") || has("PAYEE") || has("NAME") || has("DETAILS") || has("NARRATIVE"))) layout.description = i;
        else if (layout.memo < 0 && (has("MEMO") || has("NOTE"))) layout.memo = i;
    }
    // A single amount column wins over a withdrawal and deposit pair, so a file that has both is
    // read through the one column.
    if (layout.amount >= 0) {
        layout.withdrawal = layout.deposit = -1;
    }
    // A debit/credit flag column switches to Column mode only when one amount column exists;
    // otherwise the debit mode keeps its default.
    if (layout.amount >= 0 && layout.debitFlag >= 0) layout.debit = CsvDebit::Column;
    // The values tell the date order and the decimal mark.
    int dmy = 0, mdy = 0, ymd = 0, comma = 0, point = 0;
    // Data rows 1 to 199. A date with '-' at index 4 votes YMD. Otherwise a first part above 12
    // votes DMY and a second part above 12 votes MDY: "15/01/2026" votes DMY.
    for (size_t r = 1; r < records.size() && r < 200; ++r) {
        const auto& row = records[r];
        if (layout.date >= 0 && static_cast<size_t>(layout.date) < row.size()) {
            const std::string d = Trim(row[static_cast<size_t>(layout.date)]);
            if (d.size() >= 8 && d[4] == '-') ++ymd;
            else {
                auto first = ToInt(d.substr(0, d.find_first_of("/-.")));
                auto rest = d.substr(d.find_first_of("/-.") + 1);
                auto second = ToInt(rest.substr(0, rest.find_first_of("/-.")));
                if (first > 12) ++dmy;
                if (second > 12) ++mdy;
            }
        }
        // A value votes comma when a comma is its last mark and is followed by exactly two
        // characters: "1.234,56" votes comma, "1,234.56" votes point. "1,234" casts no vote at
        // all.
        for (int col : {layout.amount, layout.withdrawal, layout.deposit}) {
            if (col < 0 || static_cast<size_t>(col) >= row.size()) continue;
            const std::string a = Trim(row[static_cast<size_t>(col)]);
            const auto lastComma = a.rfind(','), lastPoint = a.rfind('.');
            if (lastComma != std::string::npos && (lastPoint == std::string::npos || lastComma > lastPoint) &&
                a.size() - lastComma == 3)
                ++comma;
            else if (lastPoint != std::string::npos) ++point;
        }
    }
    // A single YMD row decides the order. A tie or no evidence gives MDY, and equal comma and
    // point votes give '.'.
    layout.dateOrder = ymd > 0 ? CsvDateOrder::YMD : (dmy > mdy ? CsvDateOrder::DMY : CsvDateOrder::MDY);
    layout.decimalMark = comma > point ? ',' : '.';
    return layout;
}

// Tabs and line breaks in the name and header become spaces, so each layout stays one line of
// tab-separated fields. Every column is written, -1 included.
std::string FormatCsvLayouts(const std::vector<CsvLayout>& layouts) {
    std::string out;
    auto clean = [](std::string s) {
        for (char& c : s)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        return s;
    };
    for (const auto& l : layouts) {
        out += clean(l.name);
        out += "\theader=" + clean(l.header);
        out += std::string("\tseparator=") + (l.separator == '\t' ? "tab" : std::string(1, l.separator));
        out += std::string("\tdates=") + (l.dateOrder == CsvDateOrder::MDY ? "MDY" : l.dateOrder == CsvDateOrder::DMY ? "DMY" : "YMD");
        out += std::string("\tdecimal=") + l.decimalMark;
        out += std::string("\theaderline=") + (l.hasHeader ? "1" : "0");
        out += std::string("\tdebit=") + (l.debit == CsvDebit::Sign ? "sign" : "column");
        const std::pair<const char*, int> cols[] = {{"date", l.date},         {"description", l.description},
                                                    {"memo", l.memo},         {"amount", l.amount},
                                                    {"withdrawal", l.withdrawal}, {"deposit", l.deposit},
                                                    {"debitflag", l.debitFlag}, {"check", l.check},
                                                    {"balance", l.balance}};
        for (const auto& [k, v] : cols) out += std::string("\t") + k + "=" + std::to_string(v);
        out += '\n';
    }
    return out;
}

// Unknown keys and fields without '=' are skipped. A separator other than "tab" or ";", and any
// unknown date order or decimal mark, falls back to the default value.
std::vector<CsvLayout> ParseCsvLayouts(std::string_view text) {
    std::vector<CsvLayout> layouts;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> rec;
        size_t s = 0;
        for (;;) {
            size_t tab = line.find('\t', s);
            rec.emplace_back(line.substr(s, tab == std::string_view::npos ? std::string_view::npos : tab - s));
            if (tab == std::string_view::npos) break;
            s = tab + 1;
        }
        // The split always yields at least one field, so rec[0] exists. A line with an empty name,
        // such as a blank line, is dropped.
        if (rec[0].empty()) continue;
        CsvLayout l;
        l.name = rec[0];
        for (size_t i = 1; i < rec.size(); ++i) {
            const auto eq = rec[i].find('=');
            if (eq == std::string::npos) continue;
            const std::string k = rec[i].substr(0, eq), v = rec[i].substr(eq + 1);
            // Accepts -1 to 999; anything else, or text that is not a number, becomes -1, meaning
            // no column.
            auto col = [&](int& out) {
                int x = -1;
                auto r = std::from_chars(v.data(), v.data() + v.size(), x);
                out = (r.ec == std::errc() && x >= -1 && x < 1000) ? x : -1;
            };
            if (k == "header") l.header = v;
            else if (k == "separator") l.separator = v == "tab" ? '\t' : (v == ";" ? ';' : ',');
            else if (k == "dates") l.dateOrder = v == "DMY" ? CsvDateOrder::DMY : v == "YMD" ? CsvDateOrder::YMD : CsvDateOrder::MDY;
            else if (k == "decimal") l.decimalMark = v == "," ? ',' : '.';
            else if (k == "headerline") l.hasHeader = v != "0";
            else if (k == "debit") l.debit = v == "column" ? CsvDebit::Column : CsvDebit::Sign;
            else if (k == "date") col(l.date);
            else if (k == "description") col(l.description);
            else if (k == "memo") col(l.memo);
            else if (k == "amount") col(l.amount);
            else if (k == "withdrawal") col(l.withdrawal);
            else if (k == "deposit") col(l.deposit);
            else if (k == "debitflag") col(l.debitFlag);
            else if (k == "check") col(l.check);
            else if (k == "balance") col(l.balance);
        }
        layouts.push_back(std::move(l));
    }
    return layouts;
}

// Reads at most 4 MiB. Any read failure gives an empty list, and the reason is dropped.
std::vector<CsvLayout> ReadCsvLayouts(const std::string& path) {
    std::string why;
    auto bytes = ReadRegularFile(path, 4 * 1024 * 1024, &why);
    return bytes ? ParseCsvLayouts(*bytes) : std::vector<CsvLayout>{};
}

bool WriteCsvLayouts(const std::string& path, const std::vector<CsvLayout>& layouts, std::string* error) {
    return WriteFileAtomically(path, FormatCsvLayouts(layouts), error);
}

// Searches from the end, so the layout saved last for a header wins. An empty key matches nothing,
// even a layout saved with an empty header.
const CsvLayout* FindCsvLayoutByHeader(const std::vector<CsvLayout>& layouts, const std::string& headerKey) {
    for (auto it = layouts.rbegin(); it != layouts.rend(); ++it)
        if (!headerKey.empty() && it->header == headerKey) return &*it;
    return nullptr;
}

// Searches from the start, so the first layout with that name is the one found.
const CsvLayout* FindCsvLayoutByName(const std::vector<CsvLayout>& layouts, const std::string& name) {
    for (const auto& l : layouts)
        if (l.name == name) return &l;
    return nullptr;
}

} // namespace tlw
