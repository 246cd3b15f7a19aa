/*
 * Writes and reads the client file. WriteClientFile builds the whole file as one string of CR LF
 * lines: a program line, a version line, the page counts, one block per page copy holding each
 * field's text line and override-flag line, then the three worksheets. A single walker,
 * WalkClientFile, serves both the read into a store and the check that keeps nothing, so both take
 * a file the same way. Refusals are thrown as Refused inside the walk and turned into damage flags
 * and one pending report. ReadClientFile makes that report through ReportError, CheckClientFile
 * only returns it, and SaveClientFile hands the written bytes to an atomic write.
 */
#include "files/client_file.h"

#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "files/line_reader.h"
#include "util/cp1252.h"
#include "util/decimal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tlw {
namespace {

// The writer stops at copy 100 and the reader refuses counts above 100, so a page has at most 101
// blocks, copies 0 to 100.
constexpr int kMaxCount = 100;  // a continuation page holds at most 100 copies

// A stored line never holds a line break: a CR LF inside a text becomes the bar separator,
// a lone CR or LF a blank, so that one answer stays exactly one line.
void AppendLine(std::string& out, std::string_view text) {
    // Pure ASCII text without line breaks is appended as it stands; only other text pays for the
    // cp1252 conversion and the replacements.
    bool plain = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.append(text);
    } else {
        std::string t = Utf8ToCp1252(text);
        // CR LF pairs are replaced before lone bytes, so "Street\r\nTown" becomes "Street | Town"
        // rather than two blanks, and "a\nb" becomes "a b".
        size_t pos = 0;
        while ((pos = t.find("\r\n", pos)) != std::string::npos) t.replace(pos, 2, " | ");
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        out.append(t);
    }
    out.append("\r\n");
}

void AppendInt(std::string& out, long long v) {
    out.append(std::to_string(v));
    out.append("\r\n");
}

void WriteBlock(std::string& out, const TAnswer& store, int page, int copy) {
    out.append("***** Page " + std::to_string(page) + "; Cont " + std::to_string(copy) + "\r\n");
    // The block after copy 99 (a count of 100) holds what the previous version wrote
    // there: the following page's copy 0. The reader drops it.
    int p = page, c = copy;
    if (copy >= kCopyCount) {
        p = page + 1 < kPageCount ? page + 1 : page;
        c = 0;
    }
    // The field count follows p, the page whose fields are written, which is the same rule the
    // reader uses to know how many lines the block holds.
    const int fields = TAnswer::FieldCount(p);
    for (int f = 0; f < fields; ++f) {
        // On the last page the extra block has no following page to copy, so its fields go out as
        // blank lines with flag 0.
        AppendLine(out, (copy >= kCopyCount && p == page) ? std::string_view() : std::string_view(store.Get(p, c, f)));
        out.append(store.OvRide(p, c, f) && !(copy >= kCopyCount && p == page) ? "1\r\n" : "0\r\n");
    }
}

// Cells are written column by column. The reader skips the header and the column count and takes
// the columns from its own grid, so only the row count and the cells must match.
void WriteWorksheet(std::string& out, std::string_view header, const WorksheetGrid& grid) {
    AppendLine(out, header);
    AppendLine(out, "Column Count");
    AppendInt(out, grid.ColumnCount());
    AppendLine(out, "Row Count");
    AppendInt(out, grid.RowCount());
    for (int col = 0; col < grid.ColumnCount(); ++col)
        for (int row = 0; row < grid.RowCount(); ++row) AppendLine(out, grid.Cell(col, row));
}

// Thrown inside the walk and caught at its end: the report code and the sentence the reader would
// report.
struct Refused {
    int code;
    std::string detail;
};

// Past the end, Next returns empty lines and keeps the first missing line number, so a short file
// reads as if padded with blanks and the walk goes on to the end instead of stopping.
class Source {
public:
    explicit Source(std::string_view bytes) : lines_(bytes) {}
    std::string_view Next() {
        std::string_view line;
        if (lines_.Next(line)) return line;
        // Only the first missing line is kept; later calls past the end leave it unchanged.
        if (firstMissing_ == 0) firstMissing_ = lines_.LineNumber() + 1;
        return {};
    }
    bool EndedEarly() const { return firstMissing_ != 0; }
    long FirstMissing() const { return firstMissing_; }
    long Line() const { return lines_.LineNumber(); }
    size_t BytesLeft() const { return lines_.BytesLeft(); }

private:
    LineReader lines_;
    long firstMissing_ = 0;
};

// An integer line: the first whole number on it. Past the end of the file it reads 0.
std::optional<long long> ReadInteger(Source& in) {
    std::string_view line = in.Next();
    // Once the file has ended, every integer reads 0: counts and flags of the missing part become
    // 0 rather than refusals.
    if (in.EndedEarly()) return 0;
    return ParseLeadingInteger(line);
}

// A count line with no leading integer refuses the whole file (33020) and names the line it was
// on.
long long ReadCount(Source& in, std::string_view what) {
    std::optional<long long> v = ReadInteger(in);
    if (!v) throw Refused{33020, "line " + std::to_string(in.Line()) + " is not a " + std::string(what)};
    return *v;
}

std::string TooLong(long line, size_t size) {
    return "line " + std::to_string(line) + " holds an answer of " + std::to_string(size) +
           " characters, more than the limit of " + std::to_string(kAnswerLimit);
}

} // namespace

// Bytes are converted one at a time; "A\tB" shows as "A\x09B", and a line longer than `max` is cut
// and ends in "...".
std::string ShownLine(std::string_view bytes, std::size_t max) {
    std::string shown;
    const size_t n = std::min(bytes.size(), max);
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The controls, and the five bytes cp1252 leaves undefined (read as C1 controls).
        if (b < 0x20 || b == 0x7f || b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d) {
            static const char* hex = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[b >> 4];
            shown += hex[b & 15];
        } else {
            shown += Cp1252ToUtf8(bytes.substr(i, 1));
        }
    }
    if (bytes.size() > max) shown += "...";
    return shown;
}

std::string WriteClientFile(TAnswer& store, const Worksheets& worksheets) {
    // These copies change the store itself, which is why the store is not const here.
    store.PgCt(22) = store.PgCt(21);
    store.PgCt(24) = store.PgCt(23);
    store.PgCt(34) = store.PgCt(33);

    std::string out;
    out.reserve(64 * 1024 + 4 * static_cast<size_t>(AnswersPerCopy()));
    AppendLine(out, "TLW6");
    AppendLine(out, FormatReal23(6.13));
    AppendLine(out, "***** Page Counts");
    for (int p = 0; p < kPageCount; ++p) AppendInt(out, store.PgCt(p));
    AppendLine(out, "***** Page Data");
    for (int p = 0; p < kPageCount; ++p) {
        const int count = store.PgCt(p);
        // A negative count writes no block, and the reader's loop over 0 to count then reads none
        // either.
        if (count < 0) continue;
        for (int c = 0; c <= count && c <= kMaxCount; ++c) WriteBlock(out, store, p, c);
    }
    WriteWorksheet(out, "Asset Worksheet - ***************", worksheets.ASchedList);
    WriteWorksheet(out, "Expense Worksheet - ***************", worksheets.ESchedList);
    WriteWorksheet(out, "Time & Services Worksheet - ***************", worksheets.TSchedList);
    return out;
}

namespace {

// Walks a client file's lines as the reader reads them. With a store (and worksheets), keeps
// what it reads; without, only checks. False when the file is refused or a block cannot be
// read; `report` then holds the report the reader makes (also for a file that ends early).
bool WalkClientFile(std::string_view bytes, TAnswer* store, Worksheets* worksheets, ClientFileDamage& found,
                    std::optional<Refused>& report) {
    // Both outputs are reset first, so nothing from an earlier use of `found` or `report`
    // survives.
    found = ClientFileDamage{};
    report.reset();
    Source in(bytes);
    std::vector<int> counts(kPageCount);
    try {
        const std::string_view program = in.Next();
        // The marker may stand anywhere on the first line; gd5 files (TLW5) pass as well.
        if (program.find("TLW6") == std::string_view::npos && program.find("TLW5") == std::string_view::npos) {
            report = Refused{33010, ShownLine(program)};
            found.notAClientFile = true;
            return false;
        }
        const std::string_view versionLine = in.Next();
        const std::optional<double> version = ParseLeadingDecimal(versionLine);
        // Only the whole part matters: "6.13" and "5.0" pass, "7.0" or a non-number is refused.
        // notAClientFile is set before the throw, so the catch leaves refused and stoppedAtLine
        // unset.
        const double whole = version ? std::trunc(*version) : 0;
        if (!version || (whole != 5 && whole != 6)) {
            found.notAClientFile = true;
            throw Refused{33020, "unknown version " + ShownLine(versionLine)};
        }

        // Label lines are read to keep the place, never checked.
        in.Next();  // "***** Page Counts"
        for (int p = 0; p < kPageCount; ++p) {
            const long long count = ReadCount(in, "page count");
            if (count > kMaxCount)
                throw Refused{33020, "line " + std::to_string(in.Line()) + " holds a page count above 100"};
            // Any negative count means "no block", but one that a count cannot hold is damage,
            // not a count: kept, it would turn into some large positive number of copies.
            if (count < std::numeric_limits<int>::min())
                throw Refused{33020, "line " + std::to_string(in.Line()) + " holds an impossible page count"};
            counts[static_cast<size_t>(p)] = static_cast<int>(count);
            // The store takes each count as read, before any block, so after a stop it still holds
            // every count.
            if (store) store->PgCt(p) = static_cast<int>(count);
        }
        in.Next();  // "***** Page Data"
        for (int p = 0; p < kPageCount; ++p) {
            const int count = counts[static_cast<size_t>(p)];
            for (int c = 0; c <= count; ++c) {
                in.Next();  // block header
                const bool dropped = c >= kCopyCount;
                // A dropped block, past the last copy, is read with the following page's field
                // count, mirroring WriteBlock, and its values are discarded.
                const int fields = TAnswer::FieldCount(dropped && p + 1 < kPageCount ? p + 1 : p);
                for (int f = 0; f < fields; ++f) {
                    const std::string_view text = in.Next();
                    // The length limit holds for every text line, kept or dropped, in a check as
                    // in a read.
                    if (text.size() > kAnswerLimit) throw Refused{33020, TooLong(in.Line(), text.size())};
                    const std::optional<long long> flag = ReadInteger(in);
                    // A flag line that is no integer stops the walk with `report` left empty, so
                    // the reader makes no report for an unreadable block.
                    if (!flag) {
                        if (store) store->ErrFlag = true;
                        found.blockUnreadable = true;
                        found.stoppedAtLine = in.Line();
                        return false;
                    }
                    if (dropped || !store) continue;
                    // A blank line is stored only over a non-blank answer, so blanks add nothing
                    // to a fresh store but do clear an answer the template put there.
                    if (!text.empty() || !store->Get(p, c, f).empty()) store->Set(p, c, f, Cp1252ToUtf8(text));
                    store->SetOvRide(p, c, f, *flag != 0);
                }
            }
        }
        // The store is marked 6.13 even when a gd5 file was read.
        if (store) store->VersionNo = 6.13;

        // A default Worksheets supplies the column counts when the walk only checks.
        static const Worksheets kEmpty;  // the column counts, for a check that keeps nothing
        const WorksheetGrid* shapes[] = {&kEmpty.ASchedList, &kEmpty.ESchedList, &kEmpty.TSchedList};
        WorksheetGrid* grids[] = {worksheets ? &worksheets->ASchedList : nullptr,
                                  worksheets ? &worksheets->ESchedList : nullptr,
                                  worksheets ? &worksheets->TSchedList : nullptr};
        for (int g = 0; g < 3; ++g) {
            WorksheetGrid* grid = grids[g];
            const int columns = grid ? grid->ColumnCount() : shapes[g]->ColumnCount();
            in.Next();  // header
            in.Next();  // "Column Count"
            in.Next();  // the column count, ignored
            in.Next();  // "Row Count"
            const long long rows = ReadCount(in, "row count");
            // Each cell needs at least one line of its own, so more cells than bytes left cannot
            // be in the file: a row count of 2000000000 with 1000 bytes left is refused before any
            // grid is sized.
            const long long cells = rows * columns;
            if (rows < 0 || rows > std::numeric_limits<int>::max() ||
                static_cast<unsigned long long>(cells) > in.BytesLeft())
                throw Refused{33020, "line " + std::to_string(in.Line()) + " holds an impossible row count " +
                                         std::to_string(rows)};
            if (grid) {
                // The grid is cleared before resizing, so no cell from the template or an earlier
                // client survives.
                grid->Clear();
                grid->SetRowCount(static_cast<int>(rows));
            }
            for (int col = 0; col < columns; ++col)
                for (int row = 0; row < rows; ++row) {
                    const std::string_view cell = in.Next();
                    if (cell.size() > kAnswerLimit) throw Refused{33020, TooLong(in.Line(), cell.size())};
                    if (grid) grid->Cell(col, row) = Cp1252ToUtf8(cell);
                }
        }
    } catch (const Refused& refused) {
        // Refusals at the program or version line keep only notAClientFile; the others also record
        // the line reading stopped at.
        if (!found.notAClientFile) {
            found.refused = true;
            found.stoppedAtLine = in.Line();
        }
        report = refused;
        return false;
    }
    // A file that ends early still returns true, with the one report ReadClientFile makes for it.
    if (in.EndedEarly()) {
        found.endedEarly = true;
        found.firstMissingLine = in.FirstMissing();
        report = Refused{33020, "ends early at line " + std::to_string(in.FirstMissing())};
    }
    return true;
}

} // namespace

bool ReadClientFile(std::string_view bytes, TAnswer& store, Worksheets& worksheets, ClientFileDamage* damage) {
    ClientFileDamage ignored;
    std::optional<Refused> report;
    // Without a caller's damage the walk fills a local that is then dropped.
    const bool read = WalkClientFile(bytes, &store, &worksheets, damage ? *damage : ignored, report);
    if (report) ReportError(report->code, report->detail);
    return read;
}

ClientFileDamage CheckClientFile(std::string_view bytes, std::string* what) {
    ClientFileDamage found;
    std::optional<Refused> report;
    // The result of the walk is not needed: the damage flags and the report carry all of it.
    WalkClientFile(bytes, nullptr, nullptr, found, report);
    if (what) *what = report ? report->detail : std::string();
    return found;
}

bool ReadClientFileAt(const std::string& path, TAnswer& store, Worksheets& worksheets, ClientFileDamage* damage) {
    std::string why;
    // The size limit and the regular-file test come before any read; a failure fills only the
    // unreadable fields of the damage.
    std::optional<std::string> bytes = ReadRegularFile(path, kClientFileLimit, &why);
    if (!bytes) {
        if (damage) {
            *damage = ClientFileDamage{};
            damage->unreadable = true;
            damage->whyUnreadable = why;
        }
        ReportError(33020, path + ": " + why);
        return false;
    }
    return ReadClientFile(*bytes, store, worksheets, damage);
}

bool SaveClientFile(const std::string& path, TAnswer& store, const Worksheets& worksheets,
                    std::string* error) {
    // The copied page counts stay in the store even when the write fails.
    return WriteFileAtomically(path, WriteClientFile(store, worksheets), error);
}

} // namespace tlw
