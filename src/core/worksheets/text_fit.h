// Text fitting: breaks a worksheet description into the lines a column of a form or
// print-out shows, in Arial at a given size and width. Every line count that decides how
// many pages a schedule needs and every line placed into a form comes from here, so
// counting and placing always agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlw {

// One wrapped line of a paragraph: positions (from 1, inclusive) of its first and last
// characters in the paragraph, counted in characters (code points), not bytes.
struct TLineAccessor {
    int lineStart = 1;
    int lineEnd = 0;
    int lineLength() const { return lineEnd - lineStart + 1; }
    friend bool operator==(const TLineAccessor&, const TLineAccessor&) = default;
};
using TLineAccessorArray = std::vector<TLineAccessor>;
using TStringArray = std::vector<std::string>;

// The layout box of a column: trunc(inches x 96 x 0.68) pixels. The whole of it is the
// inner width available to a line: our measurer's box has no borders or inner margins.
int LayoutBoxWidth(double widthInches);

// The lines of one paragraph (a text without line breaks) in Arial at `pointSize`, for a
// box whose inner width is `innerWidth` pixels. A line holds as many whole words as fit,
// with the blank that follows them; a word wider than the box is cut after the first
// character that makes it overflow. An empty paragraph gives one empty line.
TLineAccessorArray BreakParagraph(std::string_view paragraph, double pointSize, double innerWidth);

// The wrapped lines of a text: every " | " (the stored line separator) and every line
// break starts a new paragraph; an empty text gives no lines. Only "Arial" is measured,
// always (callers use 10 or 12 points).
TStringArray FitTextToWidth(std::string_view text, double pointSize, double widthInches);
// The number of lines FitTextToWidth gives, without building them.
int FittedLineCount(std::string_view text, double pointSize, double widthInches);

// The paragraphs of a text as the layout box holds them: " | " becomes a line break, and a
// final line break does not open a further (empty) paragraph.
std::vector<std::string> SplitParagraphs(std::string_view text);

} // namespace tlw
