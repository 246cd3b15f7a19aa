// The fee pages: guardian fee lines (page 45), the attorney fee in figures and words
// (page 46) and its judgment entry (page 47).
#include "calc/form_rules.h"
#include "calc_test_support.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

using namespace testing_support;

// A time worksheet row of date, description, hours and rate; only hours and rate change between
// cases.
std::vector<std::string> TimeRow(std::string hours, std::string rate) { return {"1/1/2024", "Work", hours, rate}; }

struct FeeWordsCase {
    double fee;
    const char* words;
};
class FeeWords : public ::testing::TestWithParam<FeeWordsCase> {};
// The amount is rounded to cents before it is spelled, so the words name the same sum the figure
// shows.
TEST_P(FeeWords, SpellTheAmountTheFiguresShow) { EXPECT_EQ(FeeInWords(GetParam().fee), GetParam().words); }
// A zero dollar part with nonzero cents drops the dollar words, as 0.5 gives Dollars and Fifty
// Cents, while 0 still gives No Dollars. 0.999 rounds to 1.00 and keeps the plural Dollars.
// 99.9975 rounds to 100.00, and the cents carry into the dollars.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FeeWords,
    ::testing::Values(FeeWordsCase{1234.56, "One Thousand Two Hundred Thirty Four Dollars and Fifty Six Cents"},
                      FeeWordsCase{0, "No Dollars and No Cents"},
                      FeeWordsCase{15, "Fifteen Dollars and No Cents"},
                      FeeWordsCase{0.5, "Dollars and Fifty Cents"},
                      FeeWordsCase{1011, "One Thousand Eleven Dollars and No Cents"},
                      FeeWordsCase{170, "One Hundred Seventy Dollars and No Cents"},
                      // Rounded as FormatMoney rounds: half away from zero on the digits.
                      FeeWordsCase{99.975, "Ninety Nine Dollars and Ninety Eight Cents"},
                      FeeWordsCase{0.125, "Dollars and Thirteen Cents"},
                      FeeWordsCase{2.675, "Two Dollars and Sixty Eight Cents"},
                      // Cents that round to 100 carry into the dollars.
                      FeeWordsCase{99.9975, "One Hundred Dollars and No Cents"},
                      FeeWordsCase{0.999, "One Dollars and No Cents"}));

// An amount too large to spell reports 21260 and keeps only the cents part in words, here 25
// cents.
TEST(FeeWords, TooLargeToSpellGivesTheCentsOnly) {
    ErrorRecorder recorder;
    EXPECT_EQ(FeeInWords(1234567890.25), "Dollars and Twenty Five Cents");
    EXPECT_EQ(recorder.Codes(), std::vector<int>{21260});
}

class GuardianFees : public ::testing::TestWithParam<PassCase> {};
// Each line multiplies rate by amount and rounds to cents, as 0.05 times 1,234.56 = 61.728 gives
// 61.73. Subtotals add the rounded fees: three lines of 0.0333 times 10.00 are 0.33 each, so the
// sum is 0.99 rather than 1.00.
TEST_P(GuardianFees, MultiplyLinesAndAddTheRoundedFees) { RunCase(GetParam()); }
// In ThreeGroupsAndTheTotal, $3.00 and (2.00) are read as 3 and -2. Field 51 then holds 10.00,
// field 52 holds 1.50 - 2.00 = -0.50, and the total in field 40 is 9.50. A rate that is no number
// is reported once and emptied, so the second of the two passes finds nothing to report. An amount
// that is no number stays in place and is reported on both passes.
INSTANTIATE_TEST_SUITE_P(
    Page45, GuardianFees,
    ::testing::Values(
        PassCase{"OneLineRoundedToCents",
                 {{45, 0, 4, "0.05"}, {45, 0, 5, "1,234.56"}},
                 {{45, 0, 6, "61.73"}, {45, 0, 10, "0.00"}, {45, 0, 50, "61.73"}, {45, 0, 51, "0.00"}, {45, 0, 40, "61.73"}},
                 {},
                 std::vector<int>{}},
        PassCase{"SubtotalAddsTheRoundedFees",
                 {{45, 0, 4, "0.0333"}, {45, 0, 5, "10.00"}, {45, 0, 8, "0.0333"}, {45, 0, 9, "10.00"},
                  {45, 0, 12, "0.0333"}, {45, 0, 13, "10.00"}},
                 {{45, 0, 6, "0.33"}, {45, 0, 14, "0.33"}, {45, 0, 50, "0.99"}, {45, 0, 40, "0.99"}}},
        PassCase{"ThreeGroupsAndTheTotal",
                 {{45, 0, 16, "0.1"}, {45, 0, 17, "100"}, {45, 0, 36, "0.5"}, {45, 0, 37, "$3.00"}, {45, 0, 28, "1"},
                  {45, 0, 29, "(2.00)"}},
                 {{45, 0, 18, "10.00"}, {45, 0, 51, "10.00"}, {45, 0, 38, "1.50"}, {45, 0, 30, "-2.00"},
                  {45, 0, 52, "-0.50"}, {45, 0, 40, "9.50"}}},
        PassCase{"RateThatIsNoNumberIsReportedAndEmptiedOnce",
                 {{45, 0, 4, "5%"}, {45, 0, 5, "100"}},
                 {{45, 0, 4, ""}, {45, 0, 6, "0.00"}, {45, 0, 40, "0.00"}},
                 {},
                 std::vector<int>{29050},
                 2},
        PassCase{"AmountThatIsNoNumberReportsOnEveryPass",
                 {{45, 0, 4, "0.1"}, {45, 0, 5, "abc"}},
                 {{45, 0, 4, "0.1"}, {45, 0, 5, "abc"}, {45, 0, 6, "0.00"}},
                 {},
                 std::vector<int>{21202, 21202},
                 2},
        PassCase{"EmptyPageGivesZeros", {}, {{45, 0, 6, "0.00"}, {45, 0, 38, "0.00"}, {45, 0, 52, "0.00"}, {45, 0, 40, "0.00"}}}),
    CaseName);

// A comma as decimal mark is no number: report 29050 carries the entry as typed in its detail, and
// field 20 is emptied.
TEST(GuardianFees, RateErrorQuotesTheEntry) {
    auto store = std::make_unique<TAnswer>();
    store->Set(45, 0, 20, "1,5");
    ErrorRecorder recorder;
    Calculate(*store, Worksheets{});
    ASSERT_EQ(recorder.Codes(), std::vector<int>{29050});
    EXPECT_EQ(recorder.Reports()[0].detail, "1,5");
    EXPECT_EQ(store->Get(45, 0, 20), "");
}

// One attorney fee case: time worksheet rows, answers set before the pass, expected answers and,
// when given, the expected report codes.
struct AttorneyCase {
    const char* name;
    std::vector<std::vector<std::string>> timeRows;
    std::vector<Given> given;
    std::vector<Expect> expect;
    std::optional<std::vector<int>> codes = std::nullopt;
};
// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const AttorneyCase& c) { return os << c.name; }

class AttorneyFees : public ::testing::TestWithParam<AttorneyCase> {};
TEST_P(AttorneyFees, FigureWordsAndHoursFromTheTimeWorksheet) {
    const AttorneyCase& c = GetParam();
    Worksheets sheets;
    // The rows go into the time worksheet before the case runs through RunCase with those sheets.
    for (const auto& row : c.timeRows) sheets.TSchedList.AppendRow(row);
    RunCase(PassCase{c.name, c.given, c.expect, {}, c.codes}, sheets);
}
// TwoRows gives 1.50 times $100.00 plus 0.25 times $80.00 = 170.00 over 1.75 hours, and town,
// state and zip join as Town, ST  12345. A fee of 1.333 times 75 = 99.975 becomes 99.98 in both
// words and figures. Adding 0.0001 times 0.75 to 1.3333 times 75 gives 99.997575, which carries to
// 100.00. A typed figure reaches fields 12 and 14 with its spaces but reaches the judgment as
// 12.00. Rows with hours two or rate ten report 21182 and 21202; the second row's hour still
// counts, giving 3.00 hours and a fee of 10.00.
INSTANTIATE_TEST_SUITE_P(
    Pages46And47, AttorneyFees,
    ::testing::Values(
        AttorneyCase{"TwoRows",
                     {TimeRow("1.50", "$100.00"), TimeRow("0.25", "$80.00")},
                     {GI(23, "Guardian"), GI(14, "Ward"), GI(29, "Counsel"), GI(35, "0042"), GI(30, "1 Main"),
                      GI(31, "Town"), GI(32, "ST"), GI(33, "12345"), GI(34, "555"), GI(2, "Judge")},
                     {{46, 0, 7, "One Hundred Seventy Dollars and No Cents"}, {46, 0, 8, "170.00"}, {46, 0, 10, "1.75"},
                      {46, 0, 11, "One Hundred Seventy Dollars and No Cents"}, {46, 0, 12, "170.00"},
                      {46, 0, 13, "One Hundred Seventy Dollars and No Cents"}, {46, 0, 14, "170.00"},
                      {46, 0, 4, "Guardian"}, {46, 0, 5, "Ward"}, {46, 0, 6, "Counsel"}, {46, 0, 15, "Counsel"},
                      {46, 0, 16, "Attorney Reg No. 0042"}, {46, 0, 17, "1 Main"}, {46, 0, 18, "Town, ST  12345"},
                      {46, 0, 19, "555"}, {47, 0, 7, "Guardian"}, {47, 0, 8, "Ward"},
                      {47, 0, 9, "One Hundred Seventy Dollars and No Cents"}, {47, 0, 10, "170.00"}, {47, 0, 11, "Judge"}},
                     std::vector<int>{}},
        AttorneyCase{"WordsAndFigureNameTheSameRoundedFee",
                     {TimeRow("1.333", "$75.00")},
                     {},
                     {{46, 0, 7, "Ninety Nine Dollars and Ninety Eight Cents"}, {46, 0, 8, "99.98"}, {46, 0, 10, "1.33"}}},
        AttorneyCase{"CentsRoundingToADollarCarry",
                     {TimeRow("1.3333", "$75.00"), TimeRow("0.0001", "$0.75")},
                     {},
                     {{46, 0, 7, "One Hundred Dollars and No Cents"}, {46, 0, 8, "100.00"}}},
        AttorneyCase{"UnderOneDollar", {TimeRow("0.5", "$1.00")}, {}, {{46, 0, 7, "Dollars and Fifty Cents"}, {46, 0, 8, "0.50"}}},
        AttorneyCase{"LargeHoursHaveSeparators", {TimeRow("1,234.5", "$1.00")}, {}, {{46, 0, 10, "1,234.50"}, {46, 0, 8, "1,234.50"}}},
        AttorneyCase{"OverriddenFigureReachesItsRepeatsAndTheJudgment",
                     {TimeRow("1", "$10.00")},
                     {Typed(46, 0, 8, " 12.00 ")},
                     {{46, 0, 8, " 12.00 "}, {46, 0, 12, " 12.00 "}, {46, 0, 14, " 12.00 "}, {47, 0, 10, "12.00"},
                      {46, 0, 7, "Ten Dollars and No Cents"}}},
        AttorneyCase{"OverriddenRepeatAndJudgmentStay",
                     {TimeRow("1", "$10.00")},
                     {Typed(46, 0, 13, "mine"), Typed(47, 0, 9, "judge's words")},
                     {{46, 0, 11, "Ten Dollars and No Cents"}, {46, 0, 13, "mine"}, {47, 0, 9, "judge's words"}}},
        AttorneyCase{"HoursOrRateThatAreNoNumbers",
                     {TimeRow("two", "$10.00"), TimeRow("1", "ten"), TimeRow("2", "$5.00")},
                     {},
                     {{46, 0, 8, "10.00"}, {46, 0, 10, "3.00"}},
                     std::vector<int>{21182, 21202}}),
    [](const ::testing::TestParamInfo<AttorneyCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace tlw
