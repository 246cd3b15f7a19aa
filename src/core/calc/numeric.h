// Numeric text conventions shared by the calculations, the page display and the print:
// which text counts as a number, how it is cleaned and rounded, how failures are reported
// (each conversion reports and returns 0), and the money format. US conventions.
#pragma once

#include <string>
#include <string_view>

namespace tlw {

// Removes blanks, "$", "%", "(", ")", ",", "-"; puts "-" in front when the text held "("
// or "-". "$1,234.50" -> "1234.50"; "(12.00)" -> "-12.00"; "12a" stays "12a".
std::string CleanNumberText(std::string_view text);

// Read a number from an answer. Empty text is 0 without a report; a text that is not a
// number reports (21202, 21192, 21182; detail: the cleaned text) and gives 0.
double Str2Float_2(std::string_view text);  // rounded to cents, half away from zero
double Str2Float_0(std::string_view text);  // rounded to a whole number
double Str2Float_P(std::string_view text);  // unrounded
// A decimal integer; empty text is 0; failure reports 21212 and gives 0.
int Str2Int(std::string_view text);

// "%12.2n" with the leading blanks removed: 1234.5 -> "1,234.50", -12 -> "-12.00".
std::string FormatMoney(double x);
// "$" + FormatMoney, the worksheets' amount format.
std::string FormatDollar(double x);
// Percentage display "%5.2f" + "%": 0.125 (as the value 12.5) -> "12.50%".
std::string FormatPercentDisplay(double percent);
// Whole-number display "%4.0n" trimmed: 1234.4 -> "1,234".
std::string FormatWhole(double x);
// Hours "%4.2n" / "%6.2n" trimmed: 1.5 -> "1.50", 1234 -> "1,234.00".
std::string FormatHours(double x);

} // namespace tlw
