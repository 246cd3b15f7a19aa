/*
 * Wraps text into lines by Arial advance widths. ForEachParagraph splits the text on " | " and
 * line breaks, each paragraph is decoded to code points, and BreakChars walks them, reporting each
 * line's first and last index. BreakParagraph turns those indices into 1-based character
 * positions, FitTextToWidth into byte substrings, and FittedLineCount only counts them, so all
 * three break alike.
 */
#include "worksheets/text_fit.h"

#include "worksheets/text_measure.h"

#include <cmath>
#include <cstdint>

namespace tlw {
namespace {

bool IsBreak(char32_t c) { return c == U' ' || c == U'\r' || c == U'\n'; }

// The breaking walk over decoded characters; calls emit(startIndex, endIndex) (0-based,
// inclusive) for each line.
template <typename Emit>
void BreakChars(const std::vector<Utf8Char>& chars, double pointSize, double innerWidth, Emit emit) {
    const size_t n = chars.size();
    // An empty paragraph emits the single pair (0, size_t max), which callers read as one empty
    // line.
    if (n == 0) {
        emit(size_t{0}, static_cast<size_t>(-1));
        return;
    }
    // Widths are compared in font units scaled to pixels; the running sum of the line's
    // advances equals a fresh measurement of the growing text (no kerning).
    size_t k = 0;
    while (k < n) {
        const size_t start = k;
        size_t i = k;
        while (i + 1 < n && IsBreak(chars[i].codePoint)) ++i;  // not measured, still in the line
        // Leading blanks are skipped only while another character follows, so every line holds at
        // least one character and k always advances.
        const size_t measureStart = i;
        std::int64_t units = 0;
        bool hasBreak = false;
        size_t end = i;
        for (;; ++i) {
            units += ArialAdvanceUnits(chars[i].codePoint);
            if (IsBreak(chars[i].codePoint)) hasBreak = true;
            // The paragraph's last character closes the line without a width test, so it stays
            // even if it overflows.
            if (i + 1 == n) {
                end = i;
                break;
            }
            if (ArialUnitsToPixels(units, pointSize) <= innerWidth) continue;
            // Example: "ab cd" overflowing at 'd' (index 4) walks back past 'c' to the blank at 2,
            // emitting "ab " and starting the next line at "cd"; an overflowing blank keeps j on
            // itself and ends the line.
            if (hasBreak) {
                size_t j = i;
                while (j > measureStart && !IsBreak(chars[j].codePoint)) --j;
                end = j;
            } else {
                end = i;
            }
            break;
        }
        emit(start, end);
        k = end + 1;
    }
}

// Paragraphs without copying: calls f(paragraph) for each.
template <typename F>
void ForEachParagraph(std::string_view text, F f) {
    if (text.empty()) return;
    std::string joined;
    // The replaced text lives in joined, which outlives every call of f, so the views passed on
    // stay valid.
    if (text.find(" | ") != std::string_view::npos) {
        joined.assign(text);
        size_t pos = 0;
        while ((pos = joined.find(" | ", pos)) != std::string::npos) joined.replace(pos, 3, "\n");
        text = joined;
    }
    size_t begin = 0;
    while (begin < text.size()) {
        size_t brk = text.find_first_of("\r\n", begin);
        if (brk == std::string_view::npos) {
            f(text.substr(begin));
            return;
        }
        f(text.substr(begin, brk - begin));
        begin = brk + 1;
        // A \r\n pair counts as one break; two breaks in a row give an empty paragraph.
        if (text[brk] == '\r' && begin < text.size() && text[begin] == '\n') ++begin;
    }
}

} // namespace

// Example: 5.6 in gives trunc(365.568) = 365 pixels, and 2.73 in gives trunc(178.2144) = 178.
int LayoutBoxWidth(double widthInches) { return static_cast<int>(std::trunc(widthInches * 96.0 * 0.68)); }

TLineAccessorArray BreakParagraph(std::string_view paragraph, double pointSize, double innerWidth) {
    std::vector<Utf8Char> chars;
    DecodeUtf8(paragraph, chars);
    TLineAccessorArray lines;
    BreakChars(chars, pointSize, innerWidth, [&](size_t s, size_t e) {
        // The empty-paragraph pair (0, max) becomes {1, 0}, a line of length 0.
        lines.push_back({static_cast<int>(s) + 1, static_cast<int>(e) + 1});
    });
    return lines;
}

std::vector<std::string> SplitParagraphs(std::string_view text) {
    std::vector<std::string> out;
    ForEachParagraph(text, [&](std::string_view p) { out.emplace_back(p); });
    return out;
}

TStringArray FitTextToWidth(std::string_view text, double pointSize, double widthInches) {
    const double inner = LayoutBoxWidth(widthInches);
    TStringArray lines;
    std::vector<Utf8Char> chars;
    ForEachParagraph(text, [&](std::string_view paragraph) {
        DecodeUtf8(paragraph, chars);
        BreakChars(chars, pointSize, inner, [&](size_t s, size_t e) {
            if (e == static_cast<size_t>(-1)) {
                lines.emplace_back();
                return;
            }
            // Lines are cut at byte offsets, running to the next character's first byte or the
            // paragraph's end, so multi-byte characters and undecodable bytes are kept whole.
            const size_t from = chars[s].offset;
            const size_t to = e + 1 < chars.size() ? chars[e + 1].offset : paragraph.size();
            lines.emplace_back(paragraph.substr(from, to - from));
        });
    });
    return lines;
}

int FittedLineCount(std::string_view text, double pointSize, double widthInches) {
    const double inner = LayoutBoxWidth(widthInches);
    int count = 0;
    std::vector<Utf8Char> chars;
    ForEachParagraph(text, [&](std::string_view paragraph) {
        DecodeUtf8(paragraph, chars);
        // Every emitted pair counts, including an empty paragraph's one empty line, so the total
        // equals FitTextToWidth's size.
        BreakChars(chars, pointSize, inner, [&](size_t, size_t) { ++count; });
    });
    return count;
}

} // namespace tlw
