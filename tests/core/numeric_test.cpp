/*
 * Tests the text-to-number helpers: CleanNumberText strips money signs, separators and blanks and
 * turns parentheses or a trailing minus into a leading one, and the converters work on that
 * cleaned text, rounding to two places, to a whole number or not at all. A failed conversion
 * returns 0 and raises a report whose detail is the cleaned text, caught by ErrorRecorder. Money,
 * percent, whole, hour and fixed-width formatting, and reading a number at the start of a line,
 * are checked as well.
 */
#include "calc/numeric.h"
#include "errors/report_error.h"
#include "util/decimal.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

TEST(CleanNumberText, Table) {
    EXPECT_EQ(CleanNumberText(""), "");
    EXPECT_EQ(CleanNumberText("$1,234.50"), "1234.50");
    EXPECT_EQ(CleanNumberText("(12.00)"), "-12.00");
    EXPECT_EQ(CleanNumberText("12.00-"), "-12.00");
    EXPECT_EQ(CleanNumberText("5 %"), "5");
    // A minus inside the digits still moves to the front, so the text becomes -12.
    EXPECT_EQ(CleanNumberText("1-2"), "-12");
    // Cleaning does not check the result: letters and operators pass through for the converters to
    // reject.
    EXPECT_EQ(CleanNumberText("12a"), "12a");
    EXPECT_EQ(CleanNumberText("+3*4"), "+3*4");
}

struct RealCase {
    const char* text;
    double two;    // Str2Float_2
    double whole;  // Str2Float_0
    double plain;  // Str2Float_P
    bool fails;
};

class RealConversionTest : public ::testing::TestWithParam<RealCase> {};

// Each converter runs once on the same text, so a failing case yields three reports in that order,
// each carrying the cleaned text.
TEST_P(RealConversionTest, ConvertsOrReportsWithTheCleanedText) {
    const RealCase& c = GetParam();
    ErrorRecorder errors;
    EXPECT_DOUBLE_EQ(Str2Float_2(c.text), c.two);
    EXPECT_DOUBLE_EQ(Str2Float_0(c.text), c.whole);
    EXPECT_DOUBLE_EQ(Str2Float_P(c.text), c.plain);
    if (c.fails) {
        ASSERT_EQ(errors.Codes(), (std::vector<int>{21202, 21192, 21182}));
        for (const auto& r : errors.Reports()) EXPECT_EQ(r.detail, CleanNumberText(c.text));
    } else {
        EXPECT_TRUE(errors.Empty());
    }
}

// Halves round away from zero in decimal: 2.675 gives 2.68 and 1.005 gives 1.01 at two places, and
// 2.5 gives 3 while (5.5) gives -6 as whole numbers. An exponent is accepted once the dollar sign
// is stripped; infinities, NaN, overflowing values and a lone point fail.
INSTANTIATE_TEST_SUITE_P(
    Table, RealConversionTest,
    ::testing::Values(RealCase{"", 0, 0, 0, false},
                      RealCase{"1,234.567", 1234.57, 1235, 1234.567, false},
                      RealCase{"(5.5)", -5.5, -6, -5.5, false},
                      RealCase{"2.5", 2.5, 3, 2.5, false},
                      RealCase{"0.125", 0.13, 0, 0.125, false},
                      RealCase{"2.675", 2.68, 3, 2.675, false},
                      RealCase{"1.005", 1.01, 1, 1.005, false},
                      RealCase{"0.005", 0.01, 0, 0.005, false},
                      RealCase{"-2.675", -2.68, -3, -2.675, false},
                      RealCase{"$1e3", 1000, 1000, 1000, false},
                      RealCase{"12a", 0, 0, 0, true},
                      RealCase{"abc", 0, 0, 0, true},
                      RealCase{"1.2.3", 0, 0, 0, true},
                      RealCase{"inf", 0, 0, 0, true},
                      RealCase{"nan", 0, 0, 0, true},
                      RealCase{"1e999", 0, 0, 0, true},
                      RealCase{".", 0, 0, 0, true}));

// A trailing minus, separators and a dollar sign are accepted; a fraction or a value too large for
// the result returns 0 with a report.
TEST(Str2Int, Table) {
    ErrorRecorder errors;
    EXPECT_EQ(Str2Int(""), 0);
    EXPECT_EQ(Str2Int("7-"), -7);
    EXPECT_EQ(Str2Int("1,000"), 1000);
    EXPECT_EQ(Str2Int("$42"), 42);
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(Str2Int("2.5"), 0);
    EXPECT_EQ(Str2Int("99999999999"), 0);
    ASSERT_EQ(errors.Codes(), (std::vector<int>{21212, 21212}));
    EXPECT_EQ(errors.Reports()[0].detail, "2.5");
}

struct MoneyCase {
    double value;
    const char* text;
};
class FormatMoneyTest : public ::testing::TestWithParam<MoneyCase> {};
TEST_P(FormatMoneyTest, TwoDecimalsThousandsHalfAwayFromZero) {
    EXPECT_EQ(FormatMoney(GetParam().value), GetParam().text);
}
// Rounding can carry into the whole part and the separators: 999.995 gives 1,000.00. A value that
// rounds to zero shows no minus sign, as -0.001 gives 0.00.
INSTANTIATE_TEST_SUITE_P(Table, FormatMoneyTest,
                         ::testing::Values(MoneyCase{1234.5, "1,234.50"}, MoneyCase{0, "0.00"},
                                           MoneyCase{-12, "-12.00"},
                                           MoneyCase{1234567.891, "1,234,567.89"},
                                           MoneyCase{0.005, "0.01"}, MoneyCase{2.675, "2.68"},
                                           MoneyCase{1.005, "1.01"}, MoneyCase{99.975, "99.98"},
                                           MoneyCase{99.9975, "100.00"}, MoneyCase{-0.001, "0.00"},
                                           MoneyCase{999.995, "1,000.00"}, MoneyCase{100, "100.00"},
                                           MoneyCase{-1234.565, "-1,234.57"}));

TEST(OtherFormats, PercentWholeHoursAndReal23) {
    EXPECT_EQ(FormatPercentDisplay(12.5), "12.50%");
    EXPECT_EQ(FormatWhole(1234.4), "1,234");
    EXPECT_EQ(FormatWhole(2.5), "3");
    EXPECT_EQ(FormatHours(1.5), "1.50");
    EXPECT_EQ(FormatDollar(1234.5), "$1,234.50");
    // FormatReal23 has a fixed width of 23: a sign column that is blank for positives, one digit,
    // a point, 14 decimals, E, the exponent's sign and four exponent digits.
    EXPECT_EQ(FormatReal23(6.13), " 6.13000000000000E+0000");
    EXPECT_EQ(FormatReal23(15), " 1.50000000000000E+0001");
    EXPECT_EQ(FormatReal23(0), " 0.00000000000000E+0000");
    EXPECT_EQ(FormatReal23(-0.25), "-2.50000000000000E-0001");
    EXPECT_EQ(FormatReal23(6.13).size(), 23u);
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number; with no number at the start the result is empty. A bare e with no exponent digits is
// left unread, so 7e reads as 7, and the Real23 form reads back to its value.
TEST(ParseLeading, NumbersAtTheStartOfALine) {
    EXPECT_EQ(ParseLeadingInteger("  12 abc"), 12);
    EXPECT_EQ(ParseLeadingInteger("-3"), -3);
    EXPECT_FALSE(ParseLeadingInteger("abc"));
    EXPECT_FALSE(ParseLeadingInteger(""));
    EXPECT_DOUBLE_EQ(*ParseLeadingDecimal(" 1.50000000000000E+0001"), 15.0);
    EXPECT_DOUBLE_EQ(*ParseLeadingDecimal("5.2 rest"), 5.2);
    EXPECT_DOUBLE_EQ(*ParseLeadingDecimal("7e"), 7.0);
    EXPECT_FALSE(ParseLeadingDecimal("x5"));
}

} // namespace
} // namespace tlw
