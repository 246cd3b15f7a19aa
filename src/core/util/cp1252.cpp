/*
 * Converts text between cp1252 bytes and UTF-8, and decodes UTF-8 into code points. Both
 * conversions go through single code points. Bytes 0x80..0x9F take their code point from the kHigh
 * table, and bytes 0xA0..0xFF stand for the code point of the same value. AppendUtf8 and
 * DecodeUtf8 do the UTF-8 side. Utf8ToCp1252 decodes each sequence and hands every code point to
 * Cp1252ByteOf, the reverse lookup of the same two rules.
 */
#include "util/cp1252.h"

#include <array>

namespace tlw {
namespace {
// Code points of bytes 0x80..0x9F; undefined bytes keep their own value.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Encodes one code point in one to four bytes, chosen by its size; U+00E9 is below 0x800, so it
// gives 0xC3 (0xC0 | 0x03) and then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out += ch;
        else if (b < 0xA0) AppendUtf8(out, kHigh[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte's top bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4; a continuation byte or a byte from 0xF8
        // up gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A sequence that would run past the end, such as a lone 0xC3 as the last byte, also gives
        // U+FFFD; moving on by only one byte lets the next byte be tried as a lead again.
        if (len == 0 || i + static_cast<size_t>(len) > text.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<size_t>(len);
    }
    return out;
}

int Cp1252ByteOf(char32_t cp) {
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; any other is searched in
    // kHigh, and its index plus 0x80 is the byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == cp) return static_cast<int>(0x80 + k);
    return -1;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {  // fast path for ASCII
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Decode one sequence.
        size_t j = i + 1;
        while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80 && j - i < 4) ++j;
        // The span runs from the lead byte over at most three continuation bytes, so DecodeUtf8
        // sees one sequence; a malformed span decodes to one U+FFFD per bad byte, and each of
        // these is written as "?".
        std::u32string cps = DecodeUtf8(text.substr(i, j - i));
        for (char32_t cp : cps) {
            int byte = Cp1252ByteOf(cp);
            out += byte < 0 ? '?' : static_cast<char>(byte);
        }
        i = j;
    }
    return out;
}

} // namespace tlw
