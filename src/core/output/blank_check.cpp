/*
 * Finds the blanks a print selection would print empty and traces each to the answer that should
 * fill it. BlankCatalogue::Load reads each printable page's width file (marks and labels) and
 * template (markers) once. FindBlanks then walks the page copies of the selected job-order rows,
 * tests each marker's answer with PrintsEmpty, and asks SourceOfBlank, which follows the rule rows
 * through Trace, for the field behind it. Tables with no line filled are reported apart through
 * EmptyTableOf under kNoLineFilled, and CheckBeforePrinting runs Calculate first so the store
 * holds the pass's values.
 */
#include "output/blank_check.h"

#include "calc/form_rules.h"
#include "calc/recalc.h"
#include "files/atomic_file.h"
#include "files/line_reader.h"
#include "util/cp1252.h"

#include <algorithm>
#include <filesystem>

namespace tlw {
namespace {

// The kinds a template marker may carry right after its opening slash; ReadMarkers accepts no
// other character there.
bool IsMarkerChar(char c) {
    switch (c) {
    case '*': case '$': case '%': case '#': case '&': case '+': case '~': case '<': return true;
    default: return false;
    }
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Nothing but blanks, commas and bar separators: what an address line joined from empty
// parts (",  ") or an empty memo (" | ") prints.
bool IsEmptyText(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != ',' && c != '|' && c != '\r' && c != '\n') return false;
    return true;
}

// False for a row number with no job row, so FindBlanks only skips rows that exist and use the
// Printout copy rule.
bool IsPrintoutRow(int row) {
    const JobRow* r = JobRowByNumber(row);
    return r && r->rule == CopyRule::Printout;
}

const std::string kNoLabel;
const std::vector<BlankCatalogue::Marker> kNoMarkers;

// Both bounds are inclusive of the page's last field from LastFieldOfPage; traced references
// outside them are never read from the store.
bool InField(int page, int field) {
    return page >= 0 && page < kPageCount && field >= 0 && field <= LastFieldOfPage[static_cast<size_t>(page)];
}

// A field the pass does not write, or one the user overrode under a KeptWhenOverridden rule, is
// its own source, but only when its width-file mark is Answer. A worksheet-written field gives
// nothing. Otherwise the row's value sources are tried in order and the first empty source that
// traces to an answer wins, so a filled source never explains the blank.
std::optional<FieldRef> Trace(const TAnswer& store, const BlankCatalogue& cat, const FieldRef& at, int depth) {
    const FieldWriter writer = WriterOf(at.page, at.copy, at.field);
    const bool computed =
        writer.worksheet ||
        (writer.row && !(writer.row->rule == FieldRule::KeptWhenOverridden && store.OvRide(at.page, at.copy, at.field)));
    if (!computed) {
        if (cat.MarkOf(LayoutPageOf(at.page, at.copy), at.field) != FieldMark::Answer) return std::nullopt;
        return at;
    }
    // Depth starts at 0 from SourceOfBlank, so nine levels are followed at most; this stops a loop
    // of rows copying one another.
    if (writer.worksheet || depth > 8) return std::nullopt;
    for (const ValueSource& src : writer.row->value.sources) {
        if (src.from == ValueSource::From::Worksheet) continue;
        // A source that applies only when a box is ticked counts only when the box holds exactly
        // "X", read on the same copy or else on General Information (page 1, copy 0).
        if (src.whenTicked >= 0) {
            const std::string& box =
                src.tickedOnOwnCopy ? store.Get(at.page, at.copy, src.whenTicked) : store.Get(1, 0, src.whenTicked);
            if (box != "X") continue;
        }
        FieldRef ref;
        if (src.from == ValueSource::From::SameCopy) {
            ref = {at.page, at.copy, src.field};
        } else {
            // A source on another page shifts by perCopy for each copy: field 20 with perCopy 3 on
            // copy 2 reads field 26, skipped when that passes lastField.
            ref = {src.page, 0, src.field + src.perCopy * at.copy};
            if (src.lastField >= 0 && ref.field > src.lastField) continue;
        }
        if (!InField(ref.page, ref.field)) continue;
        if (!IsEmptyText(store.Get(ref.page, ref.copy, ref.field))) continue;
        if (std::optional<FieldRef> found = Trace(store, cat, ref, depth + 1)) return found;
    }
    return std::nullopt;
}

// An answer that a form asks for only when a box of General Information is ticked: the end
// of the guardianship's period means something only for a definite period.
struct AskedWhenTicked {
    FieldRef answer;
    FieldRef box;
};
constexpr AskedWhenTicked kAskedWhenTicked[] = {
    {{1, 0, 45}, {1, 0, 44}},  // "Definite period ends on" needs "Definite period"
};

// Fields the rules leave empty on purpose on the later copies of a page: the account's
// balance brought forward is written on its first sheet only.
constexpr FieldRef kFirstCopyOnly[] = {
    {12, 0, 10},
};

// Copy 0 is never exempt; only the later copies of a listed page and field are.
bool LeftEmptyOnPurpose(const FieldRef& at) {
    if (at.copy == 0) return false;
    for (const FieldRef& f : kFirstCopyOnly)
        if (f.page == at.page && f.field == at.field) return true;
    return false;
}

// Tested against the traced source, not the blank, so a blank on any form copied from that answer
// is dropped too while the box is not "X".
bool NotAskedFor(const TAnswer& store, const FieldRef& source) {
    for (const AskedWhenTicked& a : kAskedWhenTicked)
        if (a.answer == source && store.Get(a.box.page, a.box.copy, a.box.field) != "X") return true;
    return false;
}

// A table of lines that the user fills, of which a form needs at least one: the guardian fee
// lines (rate, amount, description; the fees are computed) and the expected fees of the
// annual fee schedule.
struct FilledTable {
    int page;
    int firstField;
    int lastField;
};
constexpr FilledTable kFilledTables[] = {
    {45, 4, 39},
    {62, 4, 21},
};

// The same test Trace uses for a field the pass leaves alone, so computed columns of a table (the
// fees) never make it look filled.
bool IsUserField(const TAnswer& store, const FieldRef& at) {
    const FieldWriter writer = WriterOf(at.page, at.copy, at.field);
    if (writer.worksheet) return false;
    return !writer.row || (writer.row->rule == FieldRule::KeptWhenOverridden && store.OvRide(at.page, at.copy, at.field));
}

} // namespace

const char* const kNoLineFilled = "no line filled";

// "Time && Services" gives "Time & Services": the first ampersand is kept and the second skipped;
// a lone ampersand stays as it is.
std::string ShownCaption(std::string_view stored) {
    std::string out;
    for (size_t i = 0; i < stored.size(); ++i) {
        out += stored[i];
        if (stored[i] == '&' && i + 1 < stored.size() && stored[i + 1] == '&') ++i;
    }
    return out;
}

// One note per line, even for lines that do not parse, so a note's index is its field number for
// MarkOf and LabelOf.
std::vector<BlankCatalogue::FieldNote> BlankCatalogue::ReadNotes(std::string_view bytes) {
    std::vector<FieldNote> notes;
    LineReader lines(bytes);
    std::string_view line;
    while (lines.Next(line)) {
        FieldNote note;
        size_t pos = 0;
        int count = 0;
        std::string_view seventh;
        while (count < 7 && pos < line.size()) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            size_t end = pos;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            if (end == pos) break;
            // Tokens split on blanks and tabs; only the seventh is kept, and anything but "1" or
            // "2" leaves the mark Answer.
            if (++count == 7) seventh = line.substr(pos, end - pos);
            pos = end;
        }
        if (count == 7) {
            if (seventh == "1") note.mark = FieldMark::ByHand;
            else if (seventh == "2") note.mark = FieldMark::ListLine;
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            // The label is the rest of the line after the seventh token, leading blanks dropped,
            // converted from CP1252.
            note.label = Cp1252ToUtf8(line.substr(pos));
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

// A marker is a slash, a kind character, one to three digits and a closing slash: "/$12/" gives
// field 12 of kind '$'. Four or more digits leave a digit where the slash must be, so nothing is
// taken.
std::vector<BlankCatalogue::Marker> BlankCatalogue::ReadMarkers(std::string_view text) {
    std::vector<Marker> out;
    // A marker broken across template lines is still one marker, as the merge reads it.
    std::string joined;
    joined.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') joined += c;
    for (size_t i = 0; i + 3 < joined.size(); ++i) {
        if (joined[i] != '/' || !IsMarkerChar(joined[i + 1]) || !IsDigit(joined[i + 2])) continue;
        size_t j = i + 2;
        int field = 0;
        while (j < joined.size() && j < i + 5 && IsDigit(joined[j])) field = field * 10 + (joined[j++] - '0');
        if (j >= joined.size() || joined[j] != '/') continue;
        const char kind = joined[i + 1];
        auto same = std::find_if(out.begin(), out.end(), [&](const Marker& m) { return m.field == field; });
        // The first marker of a field is kept, except that a box '&' gives way to the later kind,
        // since a box never prints empty.
        if (same == out.end()) out.push_back({field, kind});
        else if (same->kind == '&') same->kind = kind;  // a box beside a text blank of the same field
        // Resumes past the closing slash, which the loop's increment then steps over.
        i = j;
    }
    return out;
}

// Page 1 and every page of the job order are read; pages 8 and 13 also bring the next page's
// layout. The first unreadable file ends the load with nothing.
std::optional<BlankCatalogue> BlankCatalogue::Load(const PrintFolders& folders, std::string* error) {
    BlankCatalogue cat;
    std::set<int> printed = {1};
    for (const JobRow& r : JobOrder())
        for (int p : r.pages) {
            printed.insert(p);
            if (p == 8 || p == 13) printed.insert(p + 1);  // the layouts of their later copies
        }
    for (int page : printed) {
        PageInfo& info = cat.pages_[static_cast<size_t>(page)];
        const std::string dat = TemplatePath(folders.datFolder, page, "DAT");
        std::optional<std::string> notes = ReadWholeFile(dat);
        if (!notes) {
            if (error) *error = "The width file " + dat + " cannot be read.";
            return std::nullopt;
        }
        info.notes = ReadNotes(*notes);
        // Page 1 gets its width file only, so its markers stay empty.
        if (page == 1) continue;  // General Information is not printed
        const std::string rtf = TemplatePath(folders.rtfFolder, page, "RTF");
        std::optional<std::string> templ = ReadWholeFile(rtf);
        if (!templ) {
            if (error) *error = "The template " + rtf + " cannot be read.";
            return std::nullopt;
        }
        info.markers = ReadMarkers(*templ);
    }
    return cat;
}

// An out-of-range page gives an empty list, so FindBlanks checks nothing there.
const std::vector<BlankCatalogue::Marker>& BlankCatalogue::MarkersOf(int page) const {
    if (page < 0 || page >= kPageCount) return kNoMarkers;
    return pages_[static_cast<size_t>(page)].markers;
}

// A page, field or note that is missing counts as Answer, so such a field is treated as one the
// program must fill.
FieldMark BlankCatalogue::MarkOf(int page, int field) const {
    if (page < 0 || page >= kPageCount || field < 0) return FieldMark::Answer;
    const std::vector<FieldNote>& n = pages_[static_cast<size_t>(page)].notes;
    return static_cast<size_t>(field) < n.size() ? n[static_cast<size_t>(field)].mark : FieldMark::Answer;
}

const std::string& BlankCatalogue::LabelOf(int page, int field) const {
    if (page < 0 || page >= kPageCount || field < 0) return kNoLabel;
    const std::vector<FieldNote>& n = pages_[static_cast<size_t>(page)].notes;
    return static_cast<size_t>(field) < n.size() ? n[static_cast<size_t>(field)].label : kNoLabel;
}

// A box never prints empty; '%' only for a truly empty answer. Money is empty only on the listed
// pages, and only when it holds nothing but blanks, dollar and percent signs, parentheses, commas
// and minus signs: "$ -" is empty, "0.00" is not.
bool PrintsEmpty(std::string_view answer, char marker, int page) {
    switch (marker) {
    case '&': return false;
    case '%': return answer.empty();
    case '$':
    case '#': {
        // An empty amount prints 0.00, except on the schedules and the fee schedule.
        const bool printsNothing = page == 8 || page == 9 || page == 12 || page == 13 || page == 14 || page == 62 ||
                                   (page >= 75 && page <= 78);
        if (!printsNothing) return false;
        for (char c : answer)
            if (c != ' ' && c != '$' && c != '%' && c != '(' && c != ')' && c != ',' && c != '-') return false;
        return true;
    }
    default: return IsEmptyText(answer);
    }
}

// The mark is checked first so hand-filled fields and list lines are never traced; the first-copy
// exemption comes before tracing, and the box condition after, on the source found.
std::optional<FieldRef> SourceOfBlank(const TAnswer& store, const BlankCatalogue& catalogue, const FieldRef& blank) {
    if (catalogue.MarkOf(LayoutPageOf(blank.page, blank.copy), blank.field) != FieldMark::Answer) return std::nullopt;
    if (LeftEmptyOnPurpose(blank)) return std::nullopt;
    std::optional<FieldRef> source = Trace(store, catalogue, blank, 0);
    if (source && NotAskedFor(store, *source)) return std::nullopt;
    return source;
}

// Only the first table listed for the page is looked at. Any text in a user line ends it with
// nothing; a range without user fields gives nothing too.
std::optional<FieldRef> EmptyTableOf(const TAnswer& store, int page, int copy) {
    for (const FilledTable& t : kFilledTables) {
        if (t.page != page) continue;
        std::optional<FieldRef> first;
        for (int f = t.firstField; f <= t.lastField; ++f) {
            const FieldRef at{page, copy, f};
            if (!IsUserField(store, at)) continue;
            if (!IsEmptyText(store.Get(page, copy, f))) return std::nullopt;
            if (!first) first = at;
        }
        return first;
    }
    return std::nullopt;
}

// Rows outside 1 to 51 are skipped. The caption is made once per row, at its first blank. On each
// page copy the empty-table problem comes before the markers, which follow template order.
std::vector<Blank> FindBlanks(const TAnswer& store, const BlankCatalogue& catalogue, const std::set<int>& rows) {
    std::vector<Blank> blanks;
    for (int row : rows) {
        if (row < 1 || row > 51 || IsPrintoutRow(row)) continue;
        const JobRow* r = JobRowByNumber(row);
        std::string form;
        for (const PrintedPage& pc : PrintJob::PagesOfRow(store, row)) {
            const int layout = LayoutPageOf(pc.page, pc.copy);
            if (std::optional<FieldRef> table = EmptyTableOf(store, pc.page, pc.copy)) {
                if (form.empty()) form = ShownCaption(r->caption);
                blanks.push_back({row, form, *table, kNoLineFilled, *table, catalogue.LabelOf(layout, table->field)});
            }
            for (const BlankCatalogue::Marker& m : catalogue.MarkersOf(layout)) {
                if (!InField(pc.page, m.field)) continue;
                if (!PrintsEmpty(store.Get(pc.page, pc.copy, m.field), m.kind, pc.page)) continue;
                const FieldRef at{pc.page, pc.copy, m.field};
                std::optional<FieldRef> source = SourceOfBlank(store, catalogue, at);
                if (!source) continue;
                if (form.empty()) form = ShownCaption(r->caption);
                blanks.push_back({row, form, at, catalogue.LabelOf(layout, m.field), *source,
                                  catalogue.LabelOf(LayoutPageOf(source->page, source->copy), source->field)});
            }
        }
    }
    return blanks;
}

std::vector<Blank> CheckBeforePrinting(TAnswer& store, const Worksheets& sheets, const BlankCatalogue& catalogue,
                                       const std::set<int>& rows) {
    // Calculate writes its results into the store, which is why the store is taken non-const here.
    Calculate(store, sheets);
    return FindBlanks(store, catalogue, rows);
}

} // namespace tlw
