/*
 * Gives Arial advance widths in font units. Code points below 0x250 come from a table built once
 * from kArialAdvances, the others come from a binary search, and any code point absent from the
 * list gets kArialMissingGlyphAdvance. DecodeUtf8 turns bytes into code points tagged with their
 * byte offsets, and unit sums convert to pixels at a point size.
 */
#include "worksheets/text_measure.h"

#include "worksheets/arial_widths.h"

#include <algorithm>
#include <array>

namespace tlw {
namespace {

// Direct lookup for the characters of Western text (Latin-1, Latin Extended, the cp1252
// punctuation lives above and goes through the binary search).
constexpr char32_t kDirect = 0x250;

const std::array<std::uint16_t, kDirect>& DirectTable() {
    static const std::array<std::uint16_t, kDirect> table = [] {
        std::array<std::uint16_t, kDirect> t{};
        // Code points the list lacks keep the missing-glyph advance, so direct and searched
        // lookups agree.
        t.fill(static_cast<std::uint16_t>(kArialMissingGlyphAdvance));
        for (int i = 0; i < kArialAdvanceCount; ++i) {
            if (kArialAdvances[i].codePoint < kDirect) t[kArialAdvances[i].codePoint] = kArialAdvances[i].advance;
        }
        return t;
    }();
    return table;
}

} // namespace

int ArialAdvanceUnits(char32_t codePoint) {
    if (codePoint < kDirect) return DirectTable()[codePoint];
    const ArialAdvance* first = kArialAdvances;
    const ArialAdvance* last = kArialAdvances + kArialAdvanceCount;
    // lower_bound needs kArialAdvances sorted by ascending code point.
    const ArialAdvance* hit = std::lower_bound(first, last, codePoint,
                                               [](const ArialAdvance& a, char32_t cp) { return a.codePoint < cp; });
    if (hit != last && hit->codePoint == codePoint) return hit->advance;
    return kArialMissingGlyphAdvance;
}

void DecodeUtf8(std::string_view s, std::vector<Utf8Char>& out) {
    out.clear();
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            size_t need = 0;
            char32_t min = 0;
            // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            if ((b & 0xE0) == 0xC0) { need = 1; cp = b & 0x1F; min = 0x80; }
            else if ((b & 0xF0) == 0xE0) { need = 2; cp = b & 0x0F; min = 0x800; }
            else if ((b & 0xF8) == 0xF0) { need = 3; cp = b & 0x07; min = 0x10000; }
            bool ok = need > 0;
            for (size_t k = 1; ok && k <= need; ++k) {
                if (i + k >= n || (p[i + k] & 0xC0) != 0x80) ok = false;
                else cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            // Overlong forms, values past U+10FFFF and surrogates are treated like truncated
            // sequences: the lead byte alone becomes U+FFFD and the following bytes are read
            // again, so each stray continuation byte becomes its own U+FFFD.
            if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
            if (ok) len = need + 1;
            else cp = 0xFFFD;
        }
        // offset is the character's first byte, which FitTextToWidth uses to cut lines from the
        // original text.
        out.push_back({cp, static_cast<std::uint32_t>(i)});
        i += len;
    }
}

std::int64_t TextUnitsArial(std::string_view utf8) {
    std::int64_t units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    bool ascii = true;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // At the first byte of 0x80 or more the byte sum is dropped and the whole text decoded;
        // for ASCII both give the same total.
        if (p[i] >= 0x80) { ascii = false; break; }
        units += DirectTable()[p[i]];
    }
    if (ascii) return units;
    std::vector<Utf8Char> chars;
    DecodeUtf8(utf8, chars);
    units = 0;
    for (const Utf8Char& c : chars) units += ArialAdvanceUnits(c.codePoint);
    return units;
}

double ArialUnitsToPixels(std::int64_t units, double pointSize) {
    // A point is 1/72 inch; 96 pixels to the inch.
    return static_cast<double>(units) * pointSize * 96.0 / (72.0 * kArialUnitsPerEm);
}

double TextWidthArial(std::string_view utf8, double pointSize) {
    return ArialUnitsToPixels(TextUnitsArial(utf8), pointSize);
}

} // namespace tlw
