/*
 * Reads and writes a client's statement memory as tab-separated text lines beside the client file,
 * and derives the payee keys the memory is indexed by. FormatStatementMemory writes a fixed first
 * line and then one record per line: payees, imported transactions, account notes (balance, then
 * row) and left-out entries. ParseStatementMemory reads that text back into the same maps and
 * vectors. ReadStatementMemory and WriteStatementMemory wrap that pair with the file path, a size
 * limit and atomic replacement. An absent memory and an empty memory both mean no file.
 */
#include "account/statement_memory.h"

#include "files/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace tlw {

namespace {

// The parser compares the whole first line with this text, so a file whose first line differs in
// any character, even in case, is refused.
constexpr std::string_view kFirstLine = "Tallowby statements 1";
// A memory beside a client holds a few thousand lines a year; anything far larger is no memory.
constexpr std::uint64_t kMemoryLimit = 64ull * 1024 * 1024;

// A record is one line and its fields are split on tabs, so a tab or line break inside a field
// would split the record. "a\tb" is written as "a b". The text read back is then the blank form,
// not the original.
std::string Clean(std::string_view field) {
    std::string out(field);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string IsoDate(const Date& d) {
    char buf[16];
    // Year padded to four digits and month and day to two, the fixed shape ParseIso checks: {2026,
    // 1, 5} gives "2026-01-05".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::optional<Date> ParseIso(std::string_view s) {
    // Only the exact ten-character shape is accepted: "2026-1-05" fails on length before any
    // number is read.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    int y = 0, m = 0, d = 0;
    auto num = [&](std::string_view part, int& out) {
        // from_chars must consume the whole part, so "0a" or " 1" is refused rather than read as a
        // prefix.
        auto r = std::from_chars(part.data(), part.data() + part.size(), out);
        return r.ec == std::errc() && r.ptr == part.data() + part.size();
    };
    if (!num(s.substr(0, 4), y) || !num(s.substr(5, 2), m) || !num(s.substr(8, 2), d)) return std::nullopt;
    if (!IsValidDate(y, m, d)) return std::nullopt;
    return Date{y, m, d};
}

std::optional<long long> ParseCents(std::string_view s) {
    // The whole text must be one integer with an optional leading minus. "12.50", "+5" and "" all
    // fail, so amounts are stored as whole cents. The same reader checks a payee's category.
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

const char* SheetName(WorksheetKind k) { return k == WorksheetKind::Asset ? "asset" : "expense"; }

std::optional<WorksheetKind> ParseSheet(std::string_view s) {
    if (s == "asset") return WorksheetKind::Asset;
    if (s == "expense") return WorksheetKind::Expense;
    return std::nullopt;
}

// Always returns at least one field, even for a line with no tab. Empty fields are kept: "a\t\tb"
// gives three fields and a trailing tab gives an empty last field. The field counts checked by the
// parser include these.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

} // namespace

// Worked through: "Acme-Co. #42" gives "ACME" at '-', "CO" at '.', and then "42" is dropped at the
// final flush as digits only, so the key is "ACME CO". A word mixing digits and letters such as
// "310XX" is kept.
std::string PayeeKey(std::string_view payee) {
    std::string key;
    std::string word;
    bool onlyDigits = true;
    auto flush = [&] {
        if (!word.empty() && !onlyDigits) {
            if (!key.empty()) key += ' ';
            key += word;
        }
        word.clear();
        onlyDigits = true;
    };
    for (unsigned char c : payee) {
        // Bytes of 0x80 and above are kept unchanged and count as letters, so the bytes of a UTF-8
        // character stay inside one word. Only ASCII letters are upper-cased.
        if (std::isalnum(c) || c >= 0x80) {
            word += static_cast<char>(c < 0x80 ? std::toupper(c) : c);
            if (!std::isdigit(c)) onlyDigits = false;
        } else {
            flush();
        }
    }
    flush();
    return key;
}

std::string StatementMemoryPath(const std::string& clientFile) {
    if (clientFile.empty()) return {};
    std::filesystem::path p(clientFile);
    std::string ext = p.extension().string();
    // The extension is compared in lower case, so "Smith.GD6" also becomes "Smith.statements". A
    // file with another extension or none keeps it and gains one: "Smith.txt" gives
    // "Smith.txt.statements".
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".gd6") p.replace_extension(".statements");
    else p += ".statements";
    return p.string();
}

std::string FormatStatementMemory(const StatementMemory& memory) {
    std::string out(kFirstLine);
    out += '\n';
    for (const auto& [key, payee] : memory.payees)
        out += "payee\t" + Clean(key) + '\t' + Clean(payee.description) + '\t' + SheetName(payee.sheet) + '\t' +
               std::to_string(payee.category) + '\n';
    for (const auto& e : memory.imported)
        out += "imported\t" + Clean(e.account) + '\t' + Clean(e.fitid) + '\t' + IsoDate(e.date) + '\t' +
               std::to_string(e.cents) + '\t' + Clean(e.payeeKey) + '\t' + SheetName(e.sheet) + '\n';
    for (const auto& [account, note] : memory.accounts) {
        // A balance without a date is written with "-" in the date field, the marker the parser
        // turns back into no date.
        if (note.closing)
            out += "balance\t" + Clean(account) + '\t' + (note.closing->date ? IsoDate(*note.closing->date) : "-") +
                   '\t' + std::to_string(note.closing->cents) + '\n';
        if (!note.row.empty()) out += "row\t" + Clean(account) + '\t' + Clean(note.row) + '\n';
    }
    for (const auto& e : memory.leftOut)
        out += "leftout\t" + Clean(e.account) + '\t' + IsoDate(e.date) + '\t' + std::to_string(e.cents) + '\t' +
               Clean(e.payee) + '\t' + Clean(e.reason) + '\n';
    return out;
}

std::optional<StatementMemory> ParseStatementMemory(std::string_view text, std::string* error) {
    StatementMemory memory;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> std::optional<StatementMemory> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        // A CR left by a CRLF line ending is dropped before comparing, so the first line still
        // matches.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kFirstLine) return fail("this is not a statement memory of this program");
            first = false;
            continue;
        }
        // Blank lines after the first line are skipped. A blank first line fails the first-line
        // check instead.
        if (line.empty()) continue;
        auto f = SplitTabs(line);
        const std::string_view kind = f[0];
        if (kind == "payee") {
            if (f.size() != 5) return fail("a payee line needs 5 fields");
            auto sheet = ParseSheet(f[3]);
            auto cat = ParseCents(f[4]);
            if (!sheet || !cat || *cat < 0 || *cat > 2) return fail("a payee line's worksheet or category cannot be read");
            // A later payee line with the same key replaces the earlier one.
            memory.payees[std::string(f[1])] = {std::string(f[2]), *sheet, static_cast<int>(*cat)};
        } else if (kind == "imported") {
            if (f.size() != 7) return fail("an imported line needs 7 fields");
            auto date = ParseIso(f[3]);
            auto cents = ParseCents(f[4]);
            auto sheet = ParseSheet(f[6]);
            if (!date || !cents || !sheet) return fail("an imported line's date, amount or worksheet cannot be read");
            memory.imported.push_back({std::string(f[1]), std::string(f[2]), *date, *cents, std::string(f[5]), *sheet});
        } else if (kind == "balance") {
            if (f.size() != 4) return fail("a balance line needs 4 fields");
            auto cents = ParseCents(f[3]);
            std::optional<Date> date;
            if (f[2] != "-" && !(date = ParseIso(f[2]))) return fail("a balance line's date cannot be read");
            if (!cents) return fail("a balance line's amount cannot be read");
            // Balance and row lines for the same account fill the same AccountNote, whichever
            // comes first.
            memory.accounts[std::string(f[1])].closing = StatementBalance{std::string(f[1]), *cents, date};
        } else if (kind == "row") {
            if (f.size() != 3) return fail("a row line needs 3 fields");
            memory.accounts[std::string(f[1])].row = std::string(f[2]);
        } else if (kind == "leftout") {
            if (f.size() != 6) return fail("a leftout line needs 6 fields");
            auto date = ParseIso(f[2]);
            auto cents = ParseCents(f[3]);
            if (!date || !cents) return fail("a leftout line's date or amount cannot be read");
            memory.leftOut.push_back({std::string(f[1]), *date, *cents, std::string(f[4]), std::string(f[5])});
        }
        // Other kinds belong to later versions and are skipped.
    }
    // Reached only when the text has no characters at all; any text of at least one line has
    // already met the first-line check.
    if (first) return fail("the file is empty");
    return memory;
}

std::optional<StatementMemory> ReadStatementMemory(const std::string& clientFile, std::string* error) {
    const std::string path = StatementMemoryPath(clientFile);
    if (path.empty()) return StatementMemory{};
    std::error_code ec;
    // symlink_status looks at the path itself, so a link there is passed on to ReadRegularFile
    // rather than taken as no memory.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return StatementMemory{};
    std::string why;
    auto bytes = ReadRegularFile(path, kMemoryLimit, &why);
    if (!bytes) {
        if (error) *error = "The statement memory " + path + " cannot be read (" + why + ").";
        return std::nullopt;
    }
    std::string parseError;
    auto memory = ParseStatementMemory(*bytes, &parseError);
    if (!memory && error) *error = "The statement memory " + path + " cannot be read (" + parseError + ").";
    return memory;
}

bool WriteStatementMemory(const std::string& clientFile, const StatementMemory& memory, std::string* error) {
    const std::string path = StatementMemoryPath(clientFile);
    if (path.empty()) return true;
    std::error_code ec;
    // Emptying the memory removes only a regular file; a link or directory at the path is left in
    // place.
    if (memory.Empty()) {
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
            std::filesystem::remove(path, ec);
        return true;
    }
    // Checked before the write, because afterwards the file always exists and the client's
    // permissions would then be copied on every save.
    const bool isNew = !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (!WriteFileAtomically(path, FormatStatementMemory(memory), error)) return false;
    // A new memory may be read by whoever may read the client itself, and no one else.
    struct stat client {};
    // The 0666 mask keeps only the read and write bits of the client file, so the memory never
    // gains execute or special mode bits.
    if (isNew && ::stat(clientFile.c_str(), &client) == 0) ::chmod(path.c_str(), client.st_mode & 0666);
    return true;
}

} // namespace tlw
