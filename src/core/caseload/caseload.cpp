/*
 * Builds the caseload list. Walk finds the client files and folders below a folder.
 * ReadCaseloadEntry stats each path and reads its bytes; ReadFirstPages then takes the columns
 * from the first pages, while CheckClientFile judges the whole file. SetDueDates fills in each
 * entry's due date, and SortByDueDate orders the entries. CaseloadCsv, CaseloadListCells and
 * CaseloadLine render them, with every cell going through RawCell and then Escaped. Failures are
 * kept in an entry's problem text, so one bad file leaves the rest of the list intact.
 */
#include "caseload/caseload.h"

#include "output/text_render.h"

#include "answers/answer_store.h"
#include "files/atomic_file.h"
#include "files/client_file.h"
#include "files/line_reader.h"
#include "files/lock_file.h"
#include "util/cp1252.h"
#include "util/decimal.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace tlw {
namespace fs = std::filesystem;
namespace {

// A client file larger than this is no client file: the largest real one is under 3 MB.
constexpr std::uintmax_t kLargestClientFile = 64u << 20;

constexpr int kGeneralInformation = 1;
// Field numbers within copy 0 of the General Information page. ReadFirstPages keeps that page's
// answers in field order, so these index straight into them.
constexpr int kWard = 14, kCaseNumber = 4, kCounty = 0;
constexpr int kAccountPage = 12, kAccountName = 4, kPeriodTo = 8;
constexpr int kAccountSummaryPage = 13, kDateSigned = 52;  // the account's second sheet

// The extension is lowered before the comparison, so "A.GD6" and "b.Gd6" both count.
bool IsClientFileName(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gd6";
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What a quoted first line of a file that is no client file looks like: short and printable.
std::string Shown(std::string_view line) {
    std::string out;
    // Keeps at most 40 bytes, shows each control byte as '?', and reads the rest as CP-1252, so
    // even a binary first line gives a short printable quote.
    for (char c : line.substr(0, 40)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (line.size() > 40) out += "...";
    return Cp1252ToUtf8(out);
}

// Joins the labels of the ticked boxes in a fixed order and capitalises the first. Boxes 42, 38
// and 36 give "Incompetent adult, person and estate, limited"; box 39 alone gives "Estate only". A
// box counts as ticked when its answer is not empty, and a field past the end of `gi` counts as
// unticked.
std::string Kind(const std::vector<std::string>& gi) {
    const auto ticked = [&](int f) { return f < static_cast<int>(gi.size()) && !gi[static_cast<size_t>(f)].empty(); };
    std::vector<std::string> parts;
    if (ticked(41)) parts.emplace_back("Minor");
    if (ticked(42)) parts.emplace_back("Incompetent adult");
    if (ticked(38)) parts.emplace_back("person and estate");
    if (ticked(39)) parts.emplace_back("estate only");
    if (ticked(40)) parts.emplace_back("person only");
    if (ticked(36)) parts.emplace_back("limited");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? p : ", " + p);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

} // namespace

namespace {

// Walks the folder and every folder below it, links followed; each folder (by device and
// inode) is walked once, so a link back up or two links to one folder end.
void Walk(const fs::path& dir, bool top, std::set<std::pair<dev_t, ino_t>>& seen, std::vector<std::string>& files,
          std::vector<std::string>* folders) {
    struct stat st {};
    // The folder is marked as seen before its listing is tried. Because stat follows links, a link
    // to a folder already walked stops here.
    if (::stat(dir.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
    std::error_code e;
    fs::directory_iterator it(dir, e);
    if (e) {
        // An unreadable top folder adds nothing. An unreadable folder lower down is listed, so
        // that ReadCaseloadEntry can report it.
        if (!top) files.push_back(dir.string());  // listed as a folder that cannot be read
        return;
    }
    if (folders) folders->push_back(dir.string());
    std::vector<fs::path> below;
    // An error partway through ends this folder's listing quietly and keeps what was read so far.
    for (fs::directory_iterator end; !e && it != end; it.increment(e)) {
        const fs::path& p = it->path();
        std::error_code te;
        // is_directory follows links, so a link to a folder is walked like a folder. The error
        // code `te` keeps a dangling link from throwing and lets it fall through to the file
        // checks.
        if (it->is_directory(te)) {
            below.push_back(p);
            continue;
        }
        if (!IsClientFileName(p)) continue;
        // Only the top folder's default.gd6 is skipped; one in a folder lower down is listed as a
        // client.
        if (top && Lower(p.filename().string()) == "default.gd6") continue;
        files.push_back(p.string());  // also a link to nothing or a FIFO: listed with its problem
    }
    // Subfolders are walked after this folder's files, in sorted order, so ListCaseloadFolders
    // gives each parent before its children.
    std::sort(below.begin(), below.end());
    for (const fs::path& sub : below) Walk(sub, false, seen, files, folders);
}

} // namespace

std::vector<std::string> ListClientFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::set<std::pair<dev_t, ino_t>> seen;
    Walk(folder, true, seen, files, nullptr);
    // The final sort orders by full path, whatever order the walk produced.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> ListCaseloadFolders(const std::string& folder) {
    std::vector<std::string> files, folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    Walk(folder, true, seen, files, &folders);
    return folders;
}

namespace {

// The columns, from the first pages only (up to the account's first sheet).
CaseloadEntry ReadFirstPages(std::string_view bytes) {
    CaseloadEntry entry;
    LineReader in(bytes);
    std::string_view line;
    long missing = 0;
    // Returns an empty view past the end and records, once only, the number of the first missing
    // line, which endedEarly then reports.
    const auto next = [&]() -> std::string_view {
        if (in.Next(line)) return line;
        if (missing == 0) missing = in.LineNumber() + 1;
        return {};
    };
    const auto endedEarly = [&] {
        entry.problem = "damaged: ends early at line " + std::to_string(missing);
        return entry;
    };
    const std::string_view program = next();
    // An empty first line also fails this test, so an empty file is reported as "not a client
    // file".
    if (program.find("TLW6") == std::string_view::npos && program.find("TLW5") == std::string_view::npos) {
        entry.problem = "not a client file (its first line is \"" + Shown(program) + "\")";
        return entry;
    }
    next();  // the version
    next();  // "***** Page Counts"
    std::vector<long long> counts(kPageCount);
    for (int p = 0; p < kPageCount; ++p) {
        const std::string_view text = next();
        if (missing) return endedEarly();
        const std::optional<long long> count = ParseLeadingInteger(text);
        // A count that is not an integer, or that is over 100, marks the file damaged before any
        // page data is read.
        if (!count || *count > 100) {
            entry.problem = "damaged: line " + std::to_string(in.LineNumber()) + " is not a page count";
            return entry;
        }
        counts[static_cast<size_t>(p)] = *count;
    }
    next();  // "***** Page Data"
    std::vector<std::string> gi, account, summary;
    // Reading stops after page 13; whatever follows is left for CheckClientFile to judge.
    for (int p = 0; p <= kAccountSummaryPage; ++p) {
        // Every block of a page is read through to keep the reader in step, but only copy 0 of
        // pages 1, 12 and 13 is kept.
        for (long long c = 0; c <= counts[static_cast<size_t>(p)]; ++c) {
            next();  // the block's header
            const bool wanted =
                c == 0 && (p == kGeneralInformation || p == kAccountPage || p == kAccountSummaryPage);
            // Each field takes two lines, its text and its override flag. A flag that is not an
            // integer stops the read as damaged.
            for (int f = 0; f < TAnswer::FieldCount(p); ++f) {
                const std::string_view text = next();
                const std::string_view flag = next();
                if (missing) return endedEarly();
                if (!ParseLeadingInteger(flag)) {
                    entry.problem = "damaged: line " + std::to_string(in.LineNumber()) + " is not an override flag";
                    return entry;
                }
                if (wanted)
                    (p == kAccountPage ? account : p == kAccountSummaryPage ? summary : gi).push_back(Cp1252ToUtf8(text));
            }
        }
    }
    // A field past the end of a kept page reads as empty text.
    const auto at = [](const std::vector<std::string>& v, int f) {
        return f < static_cast<int>(v.size()) ? v[static_cast<size_t>(f)] : std::string();
    };
    entry.ward = at(gi, kWard);
    entry.caseNumber = at(gi, kCaseNumber);
    entry.county = at(gi, kCounty);
    entry.kind = Kind(gi);
    entry.account = at(account, kAccountName);
    entry.periodEnd = at(account, kPeriodTo);
    entry.signedOn = at(summary, kDateSigned);
    return entry;
}

} // namespace

CaseloadEntry ReadCaseloadEntryFrom(std::string_view bytes) {
    CaseloadEntry entry = ReadFirstPages(bytes);
    // A file that fails the first-line test returns at once. Every other entry, including one
    // ReadFirstPages found damaged, goes on to the whole-file check, and any damage that check
    // finds replaces the problem.
    if (!entry.problem.empty() && entry.problem.rfind("not a client file", 0) == 0) return entry;
    // The whole file is checked as opening it checks it: a file cut after its first pages, or
    // one with an answer longer than any blank, is no healthy client.
    std::string what;
    const ClientFileDamage damage = CheckClientFile(bytes, &what);
    // The order of precedence is: not a client file, then an unreadable block with its line
    // number, then any other damage with CheckClientFile's text.
    if (damage.notAClientFile) entry.problem = "not a client file (" + what + ")";
    else if (damage.blockUnreadable) entry.problem = "damaged: line " + std::to_string(damage.stoppedAtLine) + " could not be read";
    else if (damage.Any()) entry.problem = "damaged: " + what;
    return entry;
}

CaseloadEntry ReadCaseloadEntry(const std::string& path) {
    CaseloadEntry entry;
    struct stat st {};
    // When stat fails, the entry has only its path and problem: no saved time and no lock check.
    if (::stat(path.c_str(), &st) != 0) {
        entry.path = path;
        entry.problem = "cannot be read: " + std::error_code(errno, std::generic_category()).message();
        return entry;
    }
    if (S_ISDIR(st.st_mode)) {
        // A folder of the client folder that cannot be read: its clients cannot be listed.
        std::error_code ec;
        // The iterator is opened only to get its error message.
        fs::directory_iterator probe(path, ec);
        entry.problem = "folder cannot be read: " + (ec ? ec.message() : std::string("unknown reason"));
    } else {
        std::string why;
        // When ReadRegularFile fails, the stat result picks the message: larger than the limit,
        // not a regular file, or the reason the read gave.
        if (const std::optional<std::string> bytes = ReadRegularFile(path, kLargestClientFile, &why))
            entry = ReadCaseloadEntryFrom(*bytes);
        else if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kLargestClientFile)
            entry.problem = "not a client file (larger than 64 MB)";
        else if (!S_ISREG(st.st_mode))
            entry.problem = "not a file";
        else
            entry.problem = "cannot be read: " + why;
    }
    // The path is set after the read because ReadCaseloadEntryFrom returns an entry without one.
    entry.path = path;
    entry.saved = st.st_mtime;
    // A lock file counts only while LockIsLive accepts its owner, so a stale lock leaves the Open
    // by column empty.
    if (std::optional<LockOwner> owner = ReadLockFile(LockFilePath(path)); owner && LockIsLive(*owner))
        entry.openBy = "open by " + owner->user + " on " + owner->host;
    return entry;
}

std::vector<CaseloadEntry> ReadCaseload(const std::string& folder, int dueDays, const Date& today) {
    std::vector<CaseloadEntry> entries;
    for (const std::string& path : ListClientFiles(folder)) entries.push_back(ReadCaseloadEntry(path));
    SetDueDates(entries, dueDays, today);
    return entries;
}

void SetDueDates(std::vector<CaseloadEntry>& entries, int dueDays, const Date& today) {
    for (CaseloadEntry& e : entries)
        e.due = e.problem.empty() ? DueOf({e.account, e.periodEnd, e.signedOn}, dueDays, today) : AccountDue{};
}

void SortByDueDate(std::vector<CaseloadEntry>& entries) {
    // Rank 0 has a due date, rank 1 has none, and rank 2 has a problem. Entries due 5/1, none,
    // problem and 4/1 sort as 4/1, 5/1, none, problem.
    auto rank = [](const CaseloadEntry& e) { return !e.problem.empty() ? 2 : e.due.due ? 0 : 1; };
    std::stable_sort(entries.begin(), entries.end(), [&](const CaseloadEntry& a, const CaseloadEntry& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        // Within rank 0 the date decides, and equal dates fall back to ward. Rank 2 goes by path.
        // stable_sort keeps the read order among exact ties.
        if (rank(a) == 0 && *a.due.due != *b.due.due) return *a.due.due < *b.due.due;
        if (rank(a) == 2) return a.path < b.path;
        return a.ward < b.ward;
    });
}

std::string CaseloadCsv(const std::vector<CaseloadEntry>& entries) {
    auto field = [](const std::string& text) {
        // A field with a comma, quote or line break is quoted and its quotes are doubled, so a"b
        // becomes "a""b".
        if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
        std::string out = "\"";
        for (char c : text) {
            if (c == '"') out += '"';
            out += c;
        }
        return out + "\"";
    };
    std::string out;
    const auto headings = CaseloadHeadings();
    for (size_t i = 0; i < headings.size(); ++i) out += (i ? "," : "") + field(headings[i]);
    out += "\r\n";
    for (const CaseloadEntry& e : entries) {
        // Rows use CaseloadCell, so control characters already appear as \xNN, and the File column
        // is the plain escaped path rather than CaseloadFileCell's form.
        for (int c = 0; c < static_cast<int>(CaseloadColumn::kCount); ++c)
            out += (c ? "," : "") + field(CaseloadCell(e, static_cast<CaseloadColumn>(c)));
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> CaseloadHeadings() {
    return {"Ward",        "Case number", "County",     "Kind of guardianship", "Account", "Period ends",
            "Account due", "Status",      "Last saved", "Open by",              "File"};
}

std::string SavedText(std::time_t t) {
    if (t == 0) return {};
    std::tm tm{};
    localtime_r(&t, &tm);
    // Uses a twelve-hour clock: hour 0 shows as 12 AM, hour 12 as 12 PM, and 16:05 as 4:05 PM.
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, hour,
                  tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

namespace {

// Control characters as \xNN, so that none can cut, split or hide a cell.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // A tab becomes \x09 and a NUL becomes \x00. Bytes 0x80 and above pass through, so UTF-8
        // text is kept.
        if (b < 0x20 || b == 0x7f) {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string RawCell(const CaseloadEntry& e, CaseloadColumn column);

} // namespace

std::string CaseloadCell(const CaseloadEntry& e, CaseloadColumn column) { return Escaped(RawCell(e, column)); }

std::string CaseloadFileCell(const std::string& path) {
    // A path is left bare only when Escaped would not change it and it does not start with a
    // quote, so a bare cell never begins with one.
    if (Escaped(path) == path && (path.empty() || path[0] != '"')) return path;
    std::string quoted = "\"";
    for (char c : path) {
        // Quotes and backslashes are escaped before Escaped adds its own backslashes, so each \xNN
        // in the result stands for a control character and an original backslash shows as two.
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return Escaped(quoted) + "\"";
}

std::vector<std::string> CaseloadListCells(const CaseloadEntry& e) {
    std::vector<std::string> cells;
    for (int c = 0; c < static_cast<int>(CaseloadColumn::kCount); ++c) {
        const auto column = static_cast<CaseloadColumn>(c);
        cells.push_back(column == CaseloadColumn::File ? CaseloadFileCell(e.path) : CaseloadCell(e, column));
    }
    return cells;
}

namespace {

std::string RawCell(const CaseloadEntry& e, CaseloadColumn column) {
    switch (column) {
    // The problem is shown in the Ward column, since such an entry has no ward of its own.
    case CaseloadColumn::Ward: return e.problem.empty() ? e.ward : e.problem;
    case CaseloadColumn::CaseNumber: return e.caseNumber;
    case CaseloadColumn::County: return e.county;
    case CaseloadColumn::Kind: return e.kind;
    case CaseloadColumn::Account: return e.account;
    case CaseloadColumn::PeriodEnd: return e.periodEnd;
    case CaseloadColumn::AccountDue: return e.due.due ? FormatShortDate(*e.due.due) : std::string();
    case CaseloadColumn::Status:
        // Status stays empty for an entry with a problem. For None it adds the reason, such as
        // "None (no period end)".
        if (!e.problem.empty()) return {};
        return e.due.status == DueStatus::None ? "None (" + e.due.why + ")" : DueStatusText(e.due.status);
    case CaseloadColumn::Saved: return SavedText(e.saved);
    case CaseloadColumn::OpenBy: return e.openBy;
    case CaseloadColumn::File: return e.path;
    case CaseloadColumn::kCount: break;
    }
    return {};
}

} // namespace

// Each cell is escaped again here. Cells from CaseloadListCells already hold no control
// characters, so only raw cells change.
std::string CaseloadLine(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out.push_back('\t');
        out += Escaped(cells[i]);
    }
    return out;
}

} // namespace tlw
