// Number, date and text rendering: amounts and dates in words, the bar separator that
// stands for a line break in stored answers, and path helpers.
#pragma once

#include "util/clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace tlw {

inline constexpr std::string_view kBar = " | ";
inline constexpr char kPathDelimiter = '/';

// The whole part of x in English words, every word followed by one blank
// ("Two Thousand Fifteen "); 0 gives "No "; above 999,999,999 reports 21260 and gives "".
std::string NumberToWords(double x);
// Replaces the first teen pattern found ("Ten One" -> "Eleven", ...), at most one.
std::string ConvertTeens(std::string_view text);

// The short date format M/D/YYYY: "1/5/2018", "01/05/18" (two-digit years in the window
// of 50 years around today), "1/5" (this year). Blanks around the parts are allowed. A year
// of one or three digits is not a date.
std::optional<Date> ParseShortDate(std::string_view text);
std::string FormatShortDate(const Date& d);  // "1/5/2018"

// "1/5/2018" -> "January 5, 2018"; a text that is not a date reports 21220 and comes back.
std::string ConvertDate(std::string_view text);
// A month-word date ("Jan 5, 2018") rewritten as "1/5/2018"; a short date comes back as
// it is; a text with no month reports 21180 and gives today's date.
std::string NormalizeDateText(std::string_view text);
// A date from a short date or a month-word date; failure reports 21340 and gives today.
// An empty text gives the zero date (12/30/1899) without a report.
Date Str2Date(std::string_view text);

std::string CRLF2Bar(std::string_view text);
std::string Bar2CRLF(std::string_view text);
std::string Bar2Par(std::string_view text);

std::string AddPathDelimiter(std::string_view name);
std::string RemoveTrailingBackslash(std::string_view name);  // the platform's delimiter
std::string RemoveExtension(std::string_view name);

// Upper-cases the letters a to z only; every other character is copied unchanged.
std::string UpperAscii(std::string_view text);

} // namespace tlw
