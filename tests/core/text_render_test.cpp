/*
 * Tests the text helpers used for output: spelling the whole part of an amount in words, merging
 * "Ten" pairs into teen words, converting and reading dates, swapping line breaks for bar
 * separators and paragraph marks, and small path and case helpers. The date tests fix today's date
 * in SetUp and clear it in TearDown, because a missing year and every failed read fall back to
 * today. Failures are checked through the error codes an ErrorRecorder collects.
 */
#include "errors/report_error.h"
#include "output/text_render.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

struct WordsCase {
    double value;
    const char* words;
};
// Each case is one amount and the words expected, always ending in a space when not empty.
class NumberToWordsTest : public ::testing::TestWithParam<WordsCase> {};
TEST_P(NumberToWordsTest, SpellsTheWholePart) {
    ErrorRecorder errors;
    EXPECT_EQ(NumberToWords(GetParam().value), GetParam().words);
    // Any amount up to the limit, including zero, negative and fractional ones, must be spelled
    // without a report.
    EXPECT_TRUE(errors.Empty());
}
INSTANTIATE_TEST_SUITE_P(
    Table, NumberToWordsTest,
    ::testing::Values(WordsCase{0, "No "}, WordsCase{0.99, ""}, WordsCase{-5, ""},
                      WordsCase{12.75, "Twelve "}, WordsCase{10, "Ten "}, WordsCase{11, "Eleven "},
                      WordsCase{19, "Nineteen "}, WordsCase{40, "Forty "},
                      WordsCase{2015, "Two Thousand Fifteen "},
                      WordsCase{1000000, "One Million "},
                      WordsCase{100000005, "One Hundred Million Five "},
                      WordsCase{1019019, "One Million Nineteen Thousand Nineteen "},
                      WordsCase{19000010, "Nineteen Million Ten "},
                      WordsCase{999999999, "Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine "
                                           "Thousand Nine Hundred Ninety Nine "}));

TEST(NumberToWords, AboveTheLimitReports21260) {
    ErrorRecorder errors;
    // 1000000000 is the first amount too large to spell; it gives an empty string and one report.
    EXPECT_EQ(NumberToWords(1000000000), "");
    EXPECT_EQ(errors.Codes(), std::vector<int>{21260});
}

TEST(ConvertTeens, OneReplacementInTableOrder) {
    // "Ten Five" turns into "Fifteen" as a single replacement inside a longer text.
    EXPECT_EQ(ConvertTeens("Twenty Ten Five "), "Twenty Fifteen ");
    // Only one replacement is made, and it follows the table's order, not the text's: "Ten One"
    // becomes "Eleven" while the earlier "Ten Two" is left as it is.
    EXPECT_EQ(ConvertTeens("Ten Two Ten One "), "Ten Two Eleven ");
    EXPECT_EQ(ConvertTeens("Forty "), "Forty ");
}

class DateTest : public ::testing::Test {
protected:
    // Fixes today at December 12, 2026, so "1/5" reads as 2026 and a failed read gives a known
    // date.
    void SetUp() override { SetTodayForTesting(Date{2026, 12, 12}); }
    void TearDown() override { SetTodayForTesting(std::nullopt); }
    ErrorRecorder errors;
};

TEST_F(DateTest, ConvertDateSpellsTheMonth) {
    EXPECT_EQ(ConvertDate("1/5/2018"), "January 5, 2018");
    EXPECT_EQ(ConvertDate("12/25/2017"), "December 25, 2017");
    EXPECT_EQ(ConvertDate("02/03/2018"), "February 3, 2018");
    // Two-digit years are widened: 18 gives 2018 while 80 gives 1980.
    EXPECT_EQ(ConvertDate("2/3/18"), "February 3, 2018");
    EXPECT_EQ(ConvertDate("2/3/80"), "February 3, 1980");
    EXPECT_EQ(ConvertDate(""), "");
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(ConvertDate("next week"), "next week");
    // February 30 is no date, so the text comes back unchanged with a report, like the text that
    // is not a date at all.
    EXPECT_EQ(ConvertDate("2/30/2018"), "2/30/2018");
    ASSERT_EQ(errors.Codes(), (std::vector<int>{21220, 21220}));
    // The report's detail carries the text that could not be converted.
    EXPECT_EQ(errors.Reports()[0].detail, "next week");
}

// A short date's year has two or four digits, or is left out (this year); any other
// width is a date that cannot be converted.
struct YearCase {
    const char* text;
    const char* converted;  // the text itself when it is reported
    bool reported;
};
// Uses DateTest's fixed today, so the case with no year reads as 2026.
class ShortDateYearTest : public DateTest, public ::testing::WithParamInterface<YearCase> {};
TEST_P(ShortDateYearTest, TwoOrFourDigitsOrNone) {
    EXPECT_EQ(ConvertDate(GetParam().text), GetParam().converted);
    if (GetParam().reported) {
        ASSERT_EQ(errors.Codes(), std::vector<int>{21220});
        EXPECT_EQ(errors.Reports()[0].detail, GetParam().text);
    } else {
        EXPECT_TRUE(errors.Empty());
    }
    // ParseShortDate fails on exactly the texts ConvertDate reports, so the two readers agree on
    // which years are allowed.
    EXPECT_EQ(ParseShortDate(GetParam().text).has_value(), !GetParam().reported);
}
INSTANTIATE_TEST_SUITE_P(
    Years, ShortDateYearTest,
    ::testing::Values(YearCase{"1/5/2018", "January 5, 2018", false},
                      YearCase{"1/5/0218", "January 5, 218", false},
                      YearCase{"1/5/18", "January 5, 2018", false},
                      YearCase{"1/5/00", "January 5, 2000", false},
                      YearCase{"1/5/ 18 ", "January 5, 2018", false},
                      YearCase{"1/5", "January 5, 2026", false},
                      YearCase{"1/5/0", "1/5/0", true},
                      YearCase{"1/5/7", "1/5/7", true},
                      YearCase{"1/5/218", "1/5/218", true},
                      YearCase{"1/5/999", "1/5/999", true},
                      YearCase{"1/5/", "1/5/", true},
                      YearCase{"1/5/20180", "1/5/20180", true}));

TEST_F(DateTest, AThreeDigitYearIsNoDateForTheOtherReaders) {
    EXPECT_EQ(NormalizeDateText("Jan 5, 218"), "1/5/218");
    // Converted to "1/5/218", the date has a three-digit year, so Str2Date gives today and reports
    // code 21340.
    EXPECT_EQ(Str2Date("Jan 5, 218"), (Date{2026, 12, 12}));
    EXPECT_EQ(errors.Codes(), std::vector<int>{21340});
}

TEST_F(DateTest, Str2DateReadsShortAndMonthWordDates) {
    EXPECT_EQ(Str2Date("Mar 14, 2018"), (Date{2018, 3, 14}));
    EXPECT_EQ(Str2Date("January 5, 2018"), (Date{2018, 1, 5}));
    EXPECT_EQ(Str2Date("3/14/2018"), (Date{2018, 3, 14}));
    EXPECT_TRUE(errors.Empty());
}

TEST_F(DateTest, Str2DateFailuresGiveToday) {
    // Text that cannot be read as a date gives today's date and code 21180.
    EXPECT_EQ(Str2Date("hello"), (Date{2026, 12, 12}));
    EXPECT_EQ(errors.Codes(), std::vector<int>{21180});
    errors.Clear();
    EXPECT_EQ(Str2Date("Mar 40, 2018"), (Date{2026, 12, 12}));
    ASSERT_EQ(errors.Codes(), std::vector<int>{21340});
    // The day is checked after the month word is turned into a number, so the report shows the
    // short form "3/40/2018".
    EXPECT_EQ(errors.Reports()[0].detail, "3/40/2018");
}

TEST_F(DateTest, NormalizeDateText) {
    EXPECT_EQ(NormalizeDateText(""), "");
    EXPECT_EQ(NormalizeDateText("1/5/2018"), "1/5/2018");
    EXPECT_EQ(NormalizeDateText("Jan 5, 2018"), "1/5/2018");
    EXPECT_EQ(NormalizeDateText("Dec 2018"), "12//ec 2018");
    // Text that cannot be normalized becomes today's date in short form.
    EXPECT_EQ(NormalizeDateText("xyz"), "12/12/2026");
}

TEST(BarSeparator, LinesAndParagraphs) {
    EXPECT_EQ(CRLF2Bar("a\r\nb"), "a | b");
    // Only a CR LF pair is turned into a bar; a lone CR or LF stays.
    EXPECT_EQ(CRLF2Bar("a\rb\nc"), "a\rb\nc");
    EXPECT_EQ(Bar2CRLF("a | b"), "a\r\nb");
    // A bar counts as a separator only with a space on each side.
    EXPECT_EQ(Bar2CRLF("a|b"), "a|b");
    EXPECT_EQ(Bar2Par("a | b"), "a\\par b");
    // A replacement joins with what follows into a new separator.
    EXPECT_EQ(Bar2Par(" | | "), "\\par\\par ");
    EXPECT_EQ(CRLF2Bar(""), "");
}

TEST(Paths, DelimiterAndExtension) {
    EXPECT_EQ(AddPathDelimiter("/data"), "/data/");
    EXPECT_EQ(AddPathDelimiter("/data/"), "/data/");
    // An empty path becomes just the delimiter.
    EXPECT_EQ(AddPathDelimiter(""), "/");
    EXPECT_EQ(RemoveTrailingBackslash("/data/"), "/data");
    EXPECT_EQ(RemoveExtension("client.gd6"), "client");
    EXPECT_EQ(RemoveExtension("/old.files/client"), "/old");
    EXPECT_EQ(RemoveExtension("client"), "client");
    // Only ASCII letters are upper-cased, so "ë" stays lower case.
    EXPECT_EQ(UpperAscii("franklin zoë"), "FRANKLIN ZOë");
}

} // namespace
} // namespace tlw
