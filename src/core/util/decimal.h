// Decimal formatting of doubles that rounds on the digits of the number as written:
// the shortest text that reads back as the same double, rounded half away from zero.
// So 2.675 gives 2.68 and 1.005 gives 1.01, as a user who typed them expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tlw {

// x with exactly `decimals` decimals, no separators, "-" in front of a negative value
// that does not round to zero. Non-finite values give "0".
std::string FormatFixed(double x, int decimals);
// The same with "," between groups of three digits in the whole part.
std::string FormatFixedThousands(double x, int decimals);
// Rounds x to `decimals` decimals on its shortest decimal expansion.
double RoundDecimal(double x, int decimals);
// The shortest decimal text that reads back as x ("0.125", "12", "1e-07" avoided: fixed).
std::string ShortestText(double x);

// The locale's plain decimal conversion: optional blanks, an optional sign, digits with
// at most one ".", an optional exponent, optional blanks. Nothing else; no separators,
// no currency sign, no "inf" or "nan". Empty result when the text is not such a number
// or is out of range.
std::optional<double> ParseDecimal(std::string_view text);
// A decimal integer with an optional sign and blanks around it, within 32 bits.
std::optional<int> ParseInt32(std::string_view text);

// Inserts thousands separators into a plain fixed text ("-1234567.89" -> "-1,234,567.89").
std::string InsertThousands(std::string_view fixedText);

} // namespace tlw

namespace tlw {
// The fixed scientific form 23 characters wide of the client and configuration files:
// a sign position (blank or "-"), one digit, ".", 14 digits, "E", the exponent's sign and
// four digits. 6.13 -> " 6.13000000000000E+0000"; 15 -> " 1.50000000000000E+0001".
std::string FormatReal23(double x);
// The longest prefix of the text (after blanks) that is a decimal number; the rest of the
// text is ignored. Empty when the text does not start with a number.
std::optional<double> ParseLeadingDecimal(std::string_view text);
// The first whole number on a line (blanks skipped, the rest ignored): "12 abc" -> 12.
std::optional<long long> ParseLeadingInteger(std::string_view text);
} // namespace tlw
