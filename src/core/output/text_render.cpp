/*
 * Turns amounts and dates into the text printed on forms. NumberToWords builds words three digits
 * at a time from the word tables and folds "Ten X" pairs into teens. The date functions parse the
 * M/D/YYYY form and rewrite between it and month-word forms. The rest are small string helpers for
 * line-break bars, paths and letter case. Date parsing calls Today(), so the two-digit-year window
 * and the default year move with the current date.
 */
#include "output/text_render.h"

#include "errors/report_error.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace tlw {
namespace {

constexpr std::array<std::string_view, 10> kUnits = {"", "One ", "Two ", "Three ", "Four ",
                                                     "Five ", "Six ", "Seven ", "Eight ", "Nine "};
constexpr std::array<std::string_view, 10> kTens = {"", "Ten ", "Twenty ", "Thirty ", "Forty ",
                                                    "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

// Builds one three-digit group as hundreds, tens and units words, each ending in a blank, and a
// zero digit adds nothing; a tens digit of 1 gives "Ten " and the units word, left for
// ConvertTeens, so 215 becomes "Two Hundred Ten Five ".
std::string GroupWords(int h, int t, int u) {
    std::string s;
    if (h > 0) s += std::string(kUnits[static_cast<size_t>(h)]) + "Hundred ";
    s += kTens[static_cast<size_t>(t)];
    s += kUnits[static_cast<size_t>(u)];
    return s;
}

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthAbbr = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Strips only blanks and tabs from both ends; line breaks stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "While the text contains `from`, replace the first occurrence": a replacement may join
// with what follows it into a new occurrence ("\par " + "| "), so the search resumes at
// the replacement itself. Nothing before it can match again.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    size_t pos = 0;
    while ((pos = out.find(from, pos)) != std::string::npos) out.replace(pos, from.size(), to);
    return out;
}

} // namespace

// Patterns are tried in table order and only the first hit is replaced, so a text holding two teen
// pairs keeps the second; NumberToWords therefore converts after every group it appends.
std::string ConvertTeens(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTeens = {{
        {"Ten One", "Eleven"},
        {"Ten Two", "Twelve"},
        {"Ten Three", "Thirteen"},
        {"Ten Four", "Fourteen"},
        {"Ten Five", "Fifteen"},
        {"Ten Six", "Sixteen"},
        {"Ten Seven", "Seventeen"},
        {"Ten Eight", "Eighteen"},
        {"Ten Nine", "Nineteen"},
    }};
    for (const auto& [pattern, word] : kTeens) {
        size_t hit = text.find(pattern);
        if (hit != std::string_view::npos) {
            std::string out(text);
            out.replace(hit, pattern.size(), word);
            return out;
        }
    }
    return std::string(text);
}

std::string NumberToWords(double x) {
    if (std::isnan(x)) {
        ReportError(21270);
        return {};
    }
    if (x > 999999999.0) {
        ReportError(21260);
        return {};
    }
    if (x == 0) return "No ";
    // Negative amounts and fractions below one give an empty text with no report; the fraction of
    // a larger amount is dropped by the truncation.
    if (x < 1) return {};
    long long whole = static_cast<long long>(std::trunc(x));
    auto digit = [&](long long place) { return static_cast<int>((whole / place) % 10); };
    std::string result;
    // Each group is converted as soon as it is added because ConvertTeens replaces at most one
    // pair: 15,015 becomes "Fifteen Thousand " before "Ten Five " is appended, then "Fifteen
    // Thousand Fifteen ".
    if (whole >= 1000000) {
        result += GroupWords(digit(100000000), digit(10000000), digit(1000000)) + "Million ";
        result = ConvertTeens(result);
    }
    // The thousands group is skipped when its three digits are all zero, so 1,000,005 gives "One
    // Million Five ".
    if (whole % 1000000 >= 1000) {
        result += GroupWords(digit(100000), digit(10000), digit(1000)) + "Thousand ";
        result = ConvertTeens(result);
    }
    // Always appended, but empty when its three digits are zero, so 2,000 stays "Two Thousand ".
    result += GroupWords(digit(100), digit(10), digit(1));
    return ConvertTeens(result);
}

std::optional<Date> ParseShortDate(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty()) return std::nullopt;
    std::array<int, 3> parts{};
    std::array<int, 3> widths{};
    int count = 0;
    size_t start = 0;
    while (true) {
        size_t slash = s.find('/', start);
        std::string_view part = Trim(s.substr(start, slash == std::string_view::npos ? s.npos : slash - start));
        // Each slash-separated part must be one to four digits after trimming; a fourth part, an
        // empty part as in "1/5/", or any non-digit rejects the whole text.
        if (count == 3 || part.empty() || part.size() > 4) return std::nullopt;
        int v = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        parts[static_cast<size_t>(count)] = v;
        widths[static_cast<size_t>(count)] = static_cast<int>(part.size());
        ++count;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A lone number is not a date; with two parts the year stays today's.
    if (count < 2) return std::nullopt;
    const Date today = Today();
    int year = today.year;
    if (count == 3) {
        // A year of one or three digits is a slip of the keyboard ("1/5/218", "1/5/0"), not a
        // year anyone means: taken, it would print a date centuries away without a word.
        if (widths[2] != 2 && widths[2] != 4) return std::nullopt;
        year = parts[2];
        if (widths[2] <= 2) {
            // Two-digit years fall in the window of 50 years before today's year onward.
            const int pivot = today.year - 50;
            // With today in 2024 the pivot is 1974: "18" first becomes 1918, below the pivot, so
            // 2018, while "80" stays 1980, making the window 1974 to 2073.
            year += pivot / 100 * 100;
            if (year < pivot) year += 100;
        }
    }
    // The first part is the month and the second the day, so 2/30 is rejected, and 2/29 is
    // accepted only in a leap year.
    if (!IsValidDate(year, parts[0], parts[1])) return std::nullopt;
    return Date{year, parts[0], parts[1]};
}

std::string FormatShortDate(const Date& d) {
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

std::string ConvertDate(std::string_view text) {
    // Empty text gives empty text without a report; a successful parse keeps the month within
    // 1..12, so the name index stays in range.
    if (text.empty()) return {};
    std::optional<Date> d = ParseShortDate(text);
    if (!d) {
        ReportError(21220, std::string(text));
        return std::string(text);
    }
    return std::string(kMonthNames[static_cast<size_t>(d->month - 1)]) + " " + std::to_string(d->day) +
           ", " + std::to_string(d->year);
}

std::string NormalizeDateText(std::string_view text) {
    if (text.empty()) return {};
    // A text that already parses comes back untrimmed, exactly as given.
    if (ParseShortDate(text)) return std::string(text);
    int month = 0;
    // Takes the first abbreviation in calendar order found anywhere in the text, matching case.
    for (size_t i = 0; i < kMonthAbbr.size(); ++i) {
        if (text.find(kMonthAbbr[i]) != std::string_view::npos) {
            month = static_cast<int>(i) + 1;
            break;
        }
    }
    if (month == 0) {
        ReportError(21180);
        return FormatShortDate(Today());
    }
    const size_t blank = text.find(' ');
    const size_t comma = text.find(", ");
    std::string day, year;
    if (comma == std::string_view::npos) {
        year = text.size() > 1 ? std::string(text.substr(1)) : std::string();
    } else {
        // The day is the text between the first blank and ", " and stays empty when no blank
        // precedes the comma: "Jan 5, 2018" gives day "5" and year "2018", so "1/5/2018".
        if (blank != std::string_view::npos && blank < comma) day = std::string(text.substr(blank + 1, comma - blank - 1));
        year = std::string(text.substr(comma + 2));
    }
    return std::to_string(month) + "/" + day + "/" + year;
}

Date Str2Date(std::string_view text) {
    const std::string t = NormalizeDateText(text);
    // Only an empty input gives an empty rewrite, so the default Date comes back without a report;
    // a text with no month has already become today's date and parses here.
    if (t.empty()) return Date{};
    std::optional<Date> d = ParseShortDate(t);
    if (!d) {
        // The report names the rewritten text, not the input.
        ReportError(21340, t);
        return Today();
    }
    return *d;
}

// The bar carries its own blanks, so "a\r\nb" becomes "a | b" and Bar2CRLF turns it back.
std::string CRLF2Bar(std::string_view text) { return ReplaceAll(text, "\r\n", kBar); }
std::string Bar2CRLF(std::string_view text) { return ReplaceAll(text, kBar, "\r\n"); }
std::string Bar2Par(std::string_view text) { return ReplaceAll(text, kBar, "\\par "); }

// An empty name becomes the delimiter alone.
std::string AddPathDelimiter(std::string_view name) {
    std::string out(name);
    if (out.empty() || out.back() != kPathDelimiter) out += kPathDelimiter;
    return out;
}

// Only one trailing delimiter is removed.
std::string RemoveTrailingBackslash(std::string_view name) {
    std::string out(name);
    if (!out.empty() && out.back() == kPathDelimiter) out.pop_back();
    return out;
}

// Cuts at the last dot anywhere in the name; a name with no dot comes back whole.
std::string RemoveExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace tlw
