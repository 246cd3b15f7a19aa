// Advance widths of Arial (as Liberation Sans Regular, which has Arial's metrics), in font
// units, for every character the font covers. The table is generated data.
#pragma once

#include <cstdint>

namespace tlw {

struct ArialAdvance {
    std::uint32_t codePoint;
    std::uint16_t advance;  // font units
};

extern const int kArialUnitsPerEm;
// The advance of the font's missing-character box, used for characters it does not cover.
extern const int kArialMissingGlyphAdvance;
// Sorted by code point.
extern const int kArialAdvanceCount;
extern const ArialAdvance kArialAdvances[];

} // namespace tlw
