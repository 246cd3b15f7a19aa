// The check before printing: the blanks a print selection would print empty, each traced to
// the answer that fills it. A blank is a marker of a printed page copy whose rendering shows
// nothing; the ones meant to be filled by hand or by the court after printing (signatures,
// dates signed, the judge's and the clerk's entries), unused lines of a list and check boxes
// (an empty box is an answer) are never listed. Where a blank comes from is read from the
// same rule rows the recalculation pass runs.
#pragma once

#include "answers/answer_store.h"
#include "output/print_job.h"
#include "worksheets/worksheet_grid.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tlw {

// How a field's blank is meant to be filled, from the seventh number of its width file line.
enum class FieldMark {
    Answer = 0,    // answered in the program before printing
    ByHand = 1,    // filled by hand or by the court after printing
    ListLine = 2,  // a line of a list: an unused line is no missing answer
};

// A field of a page copy; page 1 copy 0 is the General Information page.
struct FieldRef {
    int page = 0;
    int copy = 0;
    int field = 0;
    friend bool operator==(const FieldRef&, const FieldRef&) = default;
};

struct Blank {
    int row = 0;           // job-order row of the form that prints it
    std::string form;      // the row's caption as shown ("Time & Services Worksheet")
    FieldRef where;        // the blank
    std::string label;     // the field's label on screen
    FieldRef source;       // the answer that fills it: the field itself, or what the pass copies
    std::string sourceLabel;
};

// The installed templates' markers and the width files' marks and labels, read once.
class BlankCatalogue {
public:
    struct Marker {
        int field;
        char kind;
    };
    struct FieldNote {
        FieldMark mark = FieldMark::Answer;
        std::string label;
    };

    // Reads the template and width file of every page the job can print and the width file
    // of the General Information page. Nothing, with a sentence naming the file in `error`,
    // when one cannot be read.
    static std::optional<BlankCatalogue> Load(const PrintFolders& folders, std::string* error);

    // The fields a layout page's template prints, each once, in template order.
    const std::vector<Marker>& MarkersOf(int layoutPage) const;
    FieldMark MarkOf(int layoutPage, int field) const;
    const std::string& LabelOf(int layoutPage, int field) const;

    // Parses a width file's marks and labels: the seventh number (0, 1, 2) and the text
    // after it. Lines that are not seven numbers give an Answer without a label.
    static std::vector<FieldNote> ReadNotes(std::string_view widthFile);
    // The markers of a template text, a field once (the first marker that can print empty).
    static std::vector<Marker> ReadMarkers(std::string_view templateText);

private:
    struct PageInfo {
        std::vector<Marker> markers;
        std::vector<FieldNote> notes;
    };
    std::array<PageInfo, kPageCount> pages_;
};

// True when a marker of this kind, on this page, prints nothing visible for the answer: a
// text of blanks, commas and bar separators only; money only where an empty amount prints
// nothing (the schedules, the fee schedule); never a check box.
bool PrintsEmpty(std::string_view answer, char marker, int page);

// The label of the one problem of a table of lines the user fills (the guardian fee lines,
// the expected fees) where no line is filled at all; its place and source are the table's
// first line.
extern const char* const kNoLineFilled;

// A table of lines the user fills on this page copy with no line filled: its first field.
std::optional<FieldRef> EmptyTableOf(const TAnswer& store, int page, int copy);

// The blanks of the checked job-order rows in the store as the pass left it, in job order.
// The worksheet print-outs (rows 48 to 51) print the worksheets' lines and are not checked.
std::vector<Blank> FindBlanks(const TAnswer& store, const BlankCatalogue& catalogue, const std::set<int>& rows);

// The answer a blank of a page copy is filled from, traced through the pass's rows: the field
// itself when it is the user's (or overridden), else the first empty answer its value reads,
// followed through values that copy other computed fields. Nothing when the blank is no
// missing answer (marked by hand, a list line, worded by boxes, the worksheets' figures, an
// answer a box not ticked makes irrelevant, a field the rules fill on the first copy only).
std::optional<FieldRef> SourceOfBlank(const TAnswer& store, const BlankCatalogue& catalogue, const FieldRef& blank);

// The check as the user runs it: the recalculation pass, then FindBlanks.
std::vector<Blank> CheckBeforePrinting(TAnswer& store, const Worksheets& sheets, const BlankCatalogue& catalogue,
                                       const std::set<int>& rows);

// A caption as shown: "&&" as one ampersand.
std::string ShownCaption(std::string_view stored);

} // namespace tlw
