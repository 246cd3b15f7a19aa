/*
 * Formats doubles as fixed decimal text and parses decimal text back into numbers. Formatting
 * starts from ShortestText, and RoundFixedText then rounds that text digit by digit, so
 * FormatFixed, FormatFixedThousands and RoundDecimal round on the written digits rather than on
 * the binary value. The parsers share Trim and IsDigit. ParseLeadingDecimal only finds how far a
 * number reaches and leaves checking and converting it to ParseDecimal.
 */
#include "util/decimal.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tlw {

std::string ShortestText(double x) {
    if (!std::isfinite(x)) return "0";
    std::array<char, 400> buf{};
    // Fixed format without a precision gives the shortest digits that read back as x, with no
    // exponent; an error from to_chars gives "0", as a non-finite value does.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf.data(), end);
}

namespace {

// Rounds a plain fixed text ("-12.345", "7") to `decimals` places, half away from zero.
std::string RoundFixedText(const std::string& text, int decimals) {
    bool negative = !text.empty() && text[0] == '-';
    std::string_view body(text);
    if (negative) body.remove_prefix(1);
    const size_t point = body.find('.');
    std::string whole(body.substr(0, point));
    std::string frac = point == std::string_view::npos ? std::string() : std::string(body.substr(point + 1));
    if (whole.empty()) whole = "0";

    const size_t keep = static_cast<size_t>(decimals);
    // Only the first dropped digit decides: for "2.675" at 2 decimals frac is "675", frac[2] is
    // '5', so the text rounds up, and "67" is kept.
    bool roundUp = frac.size() > keep && frac[keep] >= '5';
    if (frac.size() < keep) frac.append(keep - frac.size(), '0');
    frac.resize(keep);

    // Whole and fraction digits are joined so that a carry can run into the whole part: "9.995" at
    // 2 decimals gives "999", every digit turns to 0 and i ends below 0, so a '1' goes in front,
    // making "1000" and then "10.00".
    std::string digits = whole + frac;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    std::string newWhole = digits.substr(0, digits.size() - keep);
    std::string newFrac = digits.substr(digits.size() - keep);
    size_t nz = newWhole.find_first_not_of('0');
    newWhole = nz == std::string::npos ? "0" : newWhole.substr(nz);

    // A value that rounds to zero loses its sign: "-0.004" at 2 decimals gives "0.00", not
    // "-0.00".
    bool allZero = newWhole == "0" && newFrac.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !allZero) ? "-" : "";
    out += newWhole;
    if (keep > 0) out += "." + newFrac;
    return out;
}

} // namespace

std::string FormatFixed(double x, int decimals) {
    if (!std::isfinite(x)) return "0";
    return RoundFixedText(ShortestText(x), decimals);
}

std::string InsertThousands(std::string_view fixedText) {
    std::string_view s = fixedText;
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.remove_prefix(1);
    }
    const size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    std::string_view rest = point == std::string_view::npos ? std::string_view() : s.substr(point);
    std::string grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three,
        // never before the first: "123456" gets one before index 3 and reads "123,456".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return sign + grouped + std::string(rest);
}

std::string FormatFixedThousands(double x, int decimals) {
    return InsertThousands(FormatFixed(x, decimals));
}

double RoundDecimal(double x, int decimals) {
    if (!std::isfinite(x)) return x;
    // from_chars takes the leading "-" of the rounded text, so RoundDecimal(2.675, 2) is the
    // double nearest 2.68.
    const std::string t = FormatFixed(x, decimals);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Validate: digits [. digits] [e|E [sign] digits], at least one mantissa digit.
    size_t i = 0, mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    // Anything left after the number leaves i short of the end, so the text is refused; this
    // covers a second ".", trailing letters and words such as "inf".
    if (i != s.size()) return std::nullopt;
    // from_chars wants a digit before and after the point: "5." and ".5" are mended first.
    double v = 0;
    if (s.back() == '.' || s.front() == '.') {
        std::string buf(s);
        if (buf.back() == '.') buf.pop_back();
        if (!buf.empty() && buf[0] == '.') buf.insert(buf.begin(), '0');
        auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general);
        if (ec != std::errc() || ptr != buf.data() + buf.size() || !std::isfinite(v)) return std::nullopt;
    } else {
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
        if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    }
    // The sign was taken off before the checks and is applied here; "-.5" passes as ".5", is
    // mended to "0.5" and gives -0.5.
    return negative ? -v : v;
}

std::optional<int> ParseInt32(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        // The bound INT_MAX + 1 lets "-2147483648" through, since its digits pass INT_MAX by one;
        // stopping as soon as the bound is passed keeps v from overflowing on long digit strings.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

} // namespace tlw

namespace tlw {

std::string FormatReal23(double x) {
    if (!std::isfinite(x)) x = 0;
    char buf[64];
    // "%.14E" on the magnitude gives one digit, 14 decimals and an exponent of at least two
    // digits; the sign goes back in front afterwards as "-" or a blank.
    std::snprintf(buf, sizeof buf, "%.14E", std::fabs(x));
    std::string s(buf);  // "6.13000000000000E+00"
    const size_t e = s.find('E');
    std::string mantissa = s.substr(0, e);
    const char expSign = s[e + 1];
    // atoi starts after the exponent's sign, and the exponent is then written again with four
    // digits: 15 gives "1.50000000000000E+01", exponent 1, written "0001".
    const int exponent = std::atoi(s.c_str() + e + 2);
    char expBuf[8];
    std::snprintf(expBuf, sizeof expBuf, "%04d", exponent);
    return std::string(x < 0 ? "-" : " ") + mantissa + "E" + expSign + expBuf;
}

std::optional<double> ParseLeadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < text.size() && IsDigit(text[j])) ++j, ++expDigits;
        // An "e" belongs to the number only when digits follow it, so "12e" and "12E+" give 12,
        // while "1e5x" gives 100000.
        if (expDigits > 0) end = j;
    }
    // The prefix, including its sign since start was set before the sign, is checked and converted
    // by ParseDecimal, which also refuses a value out of range.
    return ParseDecimal(text.substr(start, end - start));
}

std::optional<long long> ParseLeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = 0;
    long long v = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Once v reaches 10^14, further digits are still stepped over but no longer added, so v
        // cannot overflow; at most 15 digits count.
        if (v < 100000000000000LL) v = v * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return negative ? -v : v;
}

} // namespace tlw
