// The RTF template merge: a page's template with a marker at every answer position
// (/$12/ renders field 12 as money), merged with one page copy's answers; merged pages
// are joined into one document under the first page's header.
#pragma once

#include "answers/answer_store.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlw {

// The merge state kept between pages and between prints: the last "\fs" passed, in
// half-points (0 before the first).
struct MergeState {
    int CurrentFontSize = 0;
    // The fields printed as "REDUCE TEXT" (an answer too long for its blank even at the
    // smallest size), {page, copy, field}, in the order they were merged.
    std::vector<std::array<int, 3>> tooLong;
};

// Widths on paper, in inches, of each field of a page (fields 0..400), from PAGE<n>.DAT.
struct WidthTable {
    std::vector<double> widths;
    double At(int field) const {
        return field >= 0 && static_cast<size_t>(field) < widths.size() ? widths[static_cast<size_t>(field)] : 0.0;
    }
};

// Parses a width file: one line of seven numbers per field (int, kind, int, real, A, B,
// int); the width is A x B when kind is 4, else B. A line that is not seven numbers
// reports 21011 (naming `source`, the file's path, when given) and gives nothing.
std::optional<WidthTable> ReadWidthFile(std::string_view bytes, std::string_view source = {});

// Measures a UTF-8 text in Arial at a point size, in pixels at 96 pixels per inch.
using TextMeasurer = std::function<double(std::string_view text, double pointSize)>;

// The text, preceded by the largest font size prefix ("\fs20 ") at which it fits the width
// (inches), or "REDUCE TEXT" when it does not fit even at 6 points. Width 0: the text.
std::string FitFieldFont(std::string_view text, int sizeHalfPoints, double widthInches,
                         const TextMeasurer& measure);

// The worksheet print-outs (pages 75 to 78) print one line a row slot: a cell's text that
// is wider than its column at the size in force is printed at the largest whole point
// size, down to kPrintoutLeastPoints, at which it fits, instead of being cut by the
// column. The points at which `text` fits `widthInches` (the size in force when it fits),
// or nothing when it does not fit even at the least size. `measure` gives pixels at 96 dpi.
inline constexpr int kPrintoutLeastPoints = 5;
std::optional<int> PrintoutFitPoints(std::string_view text, int sizeHalfPoints, double widthInches,
                                     const TextMeasurer& measure);

// The font-select control word ("\f3 ") of the template's Wingdings font, or "".
std::string FindWingdingsFont(std::string_view text);

// The decimal number at a position of an RTF text, up to a delimiter; reports 21060 for a
// character that is not a digit and 21070 when the position is too near the end. -1 when
// nothing converted.
int GetNumFromText(std::string_view text, size_t position);

// An answer made safe for RTF: "\", "{", "}" escaped; characters beyond 7-bit ASCII as
// \'xx (cp1252) or \uN? beyond it. The text stays as typed on paper.
std::string EscapeRtf(std::string_view utf8);

// The positions where the merge acts: every "/" and every "\fs" of a template.
std::vector<size_t> ScanStops(std::string_view text);

class RtfMerger {
public:
    RtfMerger(const TAnswer& store, MergeState& state, TextMeasurer measure)
        : store_(store), state_(state), measure_(std::move(measure)) {}

    // Replaces every marker of the template text by the rendered answer of the page copy.
    // False (reported 21101, detail the marker) when a marker names a field the page lacks;
    // the text is then left as it was.
    bool TransferAnswers(std::string& text, int page, int copy, const WidthTable& widths);
    // The same from a template read once: `stops` are ScanStops(in), `wingdings` its
    // FindWingdingsFont. The merged page goes to `out`.
    bool MergeInto(std::string_view in, std::string& out, int page, int copy, const WidthTable& widths,
                   const std::vector<size_t>& stops, std::string_view wingdings);

    // The rendering of one marker (exposed for tests).
    std::string Render(int page, int copy, int field, char marker, double width);
    // A print-out cell: one line, at a smaller size when the text is wider than the column.
    std::string PrintoutCell(const std::string& text, double width) const;

private:
    const TAnswer& store_;
    MergeState& state_;
    TextMeasurer measure_;
    std::string wingdings_;
};

// Joins a merged page to the document: the page loses everything up to and including its
// first \'b7, gains "\page " in front; trailing braces and blanks are trimmed from both,
// and the document ends with exactly one "}".
void AppendMergedPage(std::string& document, std::string_view page);

} // namespace tlw
