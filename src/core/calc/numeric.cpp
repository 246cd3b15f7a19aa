/*
 * Turns answer text into numbers and numbers into display text. Each conversion cleans the text
 * with CleanNumberText, parses it, rounds it to its variant's decimals, and on failure reports its
 * own code with the cleaned text as detail and returns 0. The formatters wrap the decimal helpers
 * with fixed decimal counts.
 */
#include "calc/numeric.h"

#include "errors/report_error.h"
#include "util/decimal.h"

#include <cmath>
#include <optional>

namespace tlw {

std::string CleanNumberText(std::string_view text) {
    if (text.empty()) return {};
    bool negative = false;
    std::string out;
    out.reserve(text.size() + 1);
    // Any "(" or "-" anywhere sets one flag, so "(12)", "12-" and "--12" all become "-12". Letters
    // and other characters pass through unchanged, so the later parse fails on them.
    for (char c : text) {
        switch (c) {
        case '(':
        case '-':
            negative = true;
            break;
        case ' ':
        case '$':
        case '%':
        case ')':
        case ',':
            break;
        default:
            out += c;
        }
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}

namespace {

// Steps 1 to 3 of the real conversions: the cleaned text and its value, if any.
std::optional<double> ReadReal(std::string_view text, std::string& cleaned) {
    // Empty text is 0 with no report, and cleaned is set to "0.00", so it never comes back empty
    // here.
    if (text.empty()) {
        cleaned = "0.00";
        return 0.0;
    }
    cleaned = CleanNumberText(text);
    return ParseDecimal(cleaned);
}

double Convert(std::string_view text, int decimals, int errorCode) {
    std::string cleaned;
    std::optional<double> x = ReadReal(text, cleaned);
    if (!x) {
        ReportError(errorCode, cleaned);
        return 0.0;
    }
    // A negative decimals count selects the unrounded variant; Str2Float_P passes -1.
    return decimals < 0 ? *x : RoundDecimal(*x, decimals);
}

} // namespace

double Str2Float_2(std::string_view text) { return Convert(text, 2, 21202); }
double Str2Float_0(std::string_view text) { return Convert(text, 0, 21192); }
double Str2Float_P(std::string_view text) { return Convert(text, -1, 21182); }

int Str2Int(std::string_view text) {
    if (text.empty()) return 0;
    const std::string cleaned = CleanNumberText(text);
    std::optional<int> v = ParseInt32(cleaned);
    if (!v) {
        ReportError(21212, cleaned);
        return 0;
    }
    return *v;
}

std::string FormatMoney(double x) { return FormatFixedThousands(x, 2); }
std::string FormatDollar(double x) { return "$" + FormatMoney(x); }
std::string FormatPercentDisplay(double percent) { return FormatFixed(percent, 2) + "%"; }
std::string FormatWhole(double x) { return FormatFixedThousands(x, 0); }
std::string FormatHours(double x) { return FormatFixedThousands(x, 2); }

} // namespace tlw
