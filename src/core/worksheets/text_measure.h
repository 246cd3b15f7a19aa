// The one text measurer of the program: Arial's advance widths (from a generated table of
// Liberation Sans, which has Arial's metrics), scaled by the point size at 96 pixels per
// inch. It needs no display and gives the same widths on every machine, so that line
// breaks and page counts never depend on where the program runs. No kerning is applied:
// the width of a text is the sum of the widths of its characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tlw {

// Advance of one character in font units (2048 to the em); characters the font does not
// cover take the width of its missing-character box.
int ArialAdvanceUnits(char32_t codePoint);

// Sum of the advances of a UTF-8 text, in font units. A byte that does not start a valid
// UTF-8 sequence counts as one character the font does not cover.
std::int64_t TextUnitsArial(std::string_view utf8);

// Width of a UTF-8 text in pixels at 96 dpi, in Arial at the given point size.
double TextWidthArial(std::string_view utf8, double pointSize);

// Pixels at 96 dpi of a width in font units at a point size.
double ArialUnitsToPixels(std::int64_t units, double pointSize);

// One decoded character and the byte offset where it starts.
struct Utf8Char {
    char32_t codePoint;
    std::uint32_t offset;
};
// Decodes UTF-8; invalid bytes become U+FFFD, one per byte.
void DecodeUtf8(std::string_view utf8, std::vector<Utf8Char>& out);

} // namespace tlw
