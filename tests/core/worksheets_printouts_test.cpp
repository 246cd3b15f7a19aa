// The worksheet print-outs (pages 75 to 78): their copy counts and the lines of each copy.
#include "errors/report_error.h"
#include "util/clock.h"
#include "worksheets/printouts.h"

#include <gtest/gtest.h>

#include <memory>

namespace tlw {
namespace {

// Builds count bar-separated lines, "line<from>" onward, such as "line0 | line1" for from 0 and
// count 2.
std::string Lines(int from, int count) {
    std::string s;
    for (int i = from; i < from + count; ++i) s += (i == from ? "" : " | ") + ("line" + std::to_string(i));
    return s;
}

// The two non-zero categories, 2 and 1, give the two category names the print-out shows.
std::vector<std::string> AssetCells(std::string date, std::string description, std::string amount) {
    std::vector<std::string> row(asset::kColumns);
    row[asset::Date] = std::move(date);
    row[asset::Description] = std::move(description);
    row[asset::SendTo] = "15.5, 16.0";
    row[asset::Amount] = std::move(amount);
    row[asset::Category15_5] = "2";
    row[asset::Category15_8] = "1";
    row[asset::Category16_0] = "0";
    row[asset::Category17_0] = "0";
    row[asset::Category20_0] = "0";
    return row;
}

class PrintoutTest : public ::testing::Test {
protected:
    // Fixes today at March 9, 2024, the date each copy prints in field 1.
    void SetUp() override { SetTodayForTesting(Date{2024, 3, 9}); }
    void TearDown() override { SetTodayForTesting(std::nullopt); }
    std::unique_ptr<TAnswer> store = std::make_unique<TAnswer>();
    Worksheets sheets;
};

TEST_F(PrintoutTest, EmptyStartingRowGivesOneCopyWithNameAndDate) {
    sheets.ASchedList.SetRowCount(1);
    // A stale answer in copy 0 must be cleared when the copy is built.
    store->Set(75, 0, 2, "stale");
    CountPrintoutPages(*store, sheets, 75);
    EXPECT_EQ(store->PgCt(75), 1);
    BuildPrintoutCopy(*store, sheets, 75, 0, "/home/me/Merrowdale/TLW6/Files/Smith.gd6");
    // Field 0 takes the file name without its folder, and field 1 today's date as month/day/year
    // without leading zeros.
    EXPECT_EQ(store->Get(75, 0, 0), "Smith.gd6");
    EXPECT_EQ(store->Get(75, 0, 1), "3/9/2024");
    // Fields 2 to 266 hold the lines: 53 lines of 5 fields each make 265 fields, from 2 to 266.
    for (int f = 2; f <= 266; ++f) ASSERT_EQ(store->Get(75, 0, f), "") << f;
}

struct CountCase {
    int page;
    int lines;
    int copies;
};
class PrintoutCounts : public ::testing::TestWithParam<CountCase> {};
TEST_P(PrintoutCounts, CopiesHoldTheirLinesPerCopy) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    const CountCase& c = GetParam();
    // Page 75 prints the asset grid, 76 the expense grid, and both 77 and 78 the time grid.
    WorksheetGrid& grid = c.page == 75 ? sheets.ASchedList : c.page == 76 ? sheets.ESchedList : sheets.TSchedList;
    grid.AppendRow();
    // Column 1 is the description on each grid, and its bar-separated parts are the lines counted.
    grid.Cell(1, 0) = Lines(0, c.lines);
    CountPrintoutPages(*store, sheets, c.page);
    EXPECT_EQ(store->PgCt(c.page), c.copies);
    EXPECT_EQ(PrintoutLineTotal(sheets, c.page), c.lines);
}
INSTANTIATE_TEST_SUITE_P(Thresholds, PrintoutCounts,
                         ::testing::Values(CountCase{75, 53, 1}, CountCase{75, 54, 2}, CountCase{76, 53, 1},
                                           CountCase{76, 54, 2}, CountCase{77, 49, 1}, CountCase{77, 50, 2},
                                           CountCase{78, 49, 1}, CountCase{78, 50, 2}, CountCase{75, 0, 1}));

TEST_F(PrintoutTest, HundredCopiesAreReportedAndTheCountStays) {
    // 49 × 99 + 1 lines need a hundredth copy of page 77.
    sheets.TSchedList.AppendRow({"", Lines(0, 49 * 99 + 1), "", ""});
    store->PgCt(77) = 3;
    ErrorRecorder recorder;
    CountPrintoutPages(*store, sheets, 77);
    EXPECT_EQ(recorder.Codes(), std::vector<int>{12110});
    // After the report the old count is left as it was, not set to the needed number.
    EXPECT_EQ(store->PgCt(77), 3);
}

TEST_F(PrintoutTest, RowSplitAcrossCopiesShowsItsCellsOnItsFirstLineOnly) {
    sheets.ASchedList.AppendRow(AssetCells("1/1/2024", Lines(0, 50), "$1.00"));
    sheets.ASchedList.AppendRow(AssetCells("", "", "$99.00"));  // no description: no line
    sheets.ASchedList.AppendRow(AssetCells("2/2/2024", Lines(50, 10), "$2,000.00"));
    CountPrintoutPages(*store, sheets, 75);
    ASSERT_EQ(store->PgCt(75), 2);
    BuildPrintoutCopy(*store, sheets, 75, 0, "Untitled.gd6");
    BuildPrintoutCopy(*store, sheets, 75, 1, "Untitled.gd6");
    // Line k of a copy takes fields 5k+2 to 5k+6: date, description line, send-to list, categories
    // and amount.
    auto slot = [&](int copy, int k, int part) { return store->Get(75, copy, 5 * k + 2 + part); };
    EXPECT_EQ(slot(0, 0, 0), "1/1/2024");
    EXPECT_EQ(slot(0, 0, 1), "line0");
    EXPECT_EQ(slot(0, 0, 2), "15.5, 16.0");
    // Category 2 in the 15.5 column and 1 in the 15.8 column give these two names joined by a bar;
    // zero codes add none.
    EXPECT_EQ(slot(0, 0, 3), "Realty|Receipts");
    EXPECT_EQ(slot(0, 0, 4), "$1.00");
    EXPECT_EQ(slot(0, 1, 0), "");
    EXPECT_EQ(slot(0, 1, 1), "line1");
    EXPECT_EQ(slot(0, 1, 4), "");
    EXPECT_EQ(slot(0, 50, 0), "2/2/2024");
    EXPECT_EQ(slot(0, 50, 1), "line50");
    EXPECT_EQ(slot(0, 50, 4), "$2,000.00");
    EXPECT_EQ(slot(0, 52, 1), "line52");
    EXPECT_EQ(slot(1, 0, 1), "line53");
    EXPECT_EQ(slot(1, 0, 0), "");
    EXPECT_EQ(slot(1, 0, 4), "");
    EXPECT_EQ(slot(1, 6, 1), "line59");
    EXPECT_EQ(slot(1, 7, 1), "");
    for (int c = 0; c < 2; ++c)
        for (int f = 2; f <= 266; ++f) ASSERT_NE(store->Get(75, c, f), "$99.00");
}

TEST_F(PrintoutTest, ExpenseTimeAndExhibitSlots) {
    sheets.ESchedList.AppendRow({"5/5/2024", "Rent", "V9", "$300.00", "X"});
    sheets.TSchedList.AppendRow({"6/6/2024", "Hearing", "1.50", "$100.00"});
    BuildPrintoutCopy(*store, sheets, 76, 0, "a.gd6");
    BuildPrintoutCopy(*store, sheets, 77, 0, "a.gd6");
    BuildPrintoutCopy(*store, sheets, 78, 0, "a.gd6");
    EXPECT_EQ(store->Get(76, 0, 2), "5/5/2024");
    EXPECT_EQ(store->Get(76, 0, 3), "Rent");
    // The expense print-out orders the cells date, description, the "X" column, then "V9", then
    // amount, unlike the grid.
    EXPECT_EQ(store->Get(76, 0, 4), "X");
    EXPECT_EQ(store->Get(76, 0, 5), "V9");
    EXPECT_EQ(store->Get(76, 0, 6), "$300.00");
    EXPECT_EQ(store->Get(77, 0, 2), "6/6/2024");
    EXPECT_EQ(store->Get(77, 0, 3), "Hearing");
    EXPECT_EQ(store->Get(77, 0, 4), "1.50");
    EXPECT_EQ(store->Get(77, 0, 5), "$100.00");
    EXPECT_EQ(store->Get(78, 0, 4), "1.50");
    // The exhibit page 78 shows the hours in field 4 but leaves field 5, the rate, empty.
    EXPECT_EQ(store->Get(78, 0, 5), "");
}

TEST_F(PrintoutTest, ExhibitBreaksWiderThanTheTimeList) {
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "services rendered ";
    sheets.TSchedList.AppendRow({"", longText, "", ""});
    // The same text breaks into fewer lines on page 78 than on page 77, so each exhibit line holds
    // more text.
    EXPECT_LT(PrintoutLineTotal(sheets, 78), PrintoutLineTotal(sheets, 77));
}

TEST(PrintoutCategories, NamesOfTheFiveCodesJoinedByBars) {
    WorksheetGrid g(asset::kColumns, 1);
    g.Cell(asset::Category15_5, 0) = "1";
    g.Cell(asset::Category15_8, 0) = "2";
    g.Cell(asset::Category16_0, 0) = "3";
    g.Cell(asset::Category17_0, 0) = "4";
    g.Cell(asset::Category20_0, 0) = "7";
    // Five non-zero codes give four names here, so not every code in every column adds one.
    EXPECT_EQ(PrintoutCategories(g, 0), "Personalty|Assets|Rents|Other");
    g.Cell(asset::Category15_8, 0) = "x";
    ErrorRecorder recorder;
    // A code that is not a number is reported with 21212 and its name is dropped, while the others
    // stay.
    EXPECT_EQ(PrintoutCategories(g, 0), "Personalty|Rents|Other");
    EXPECT_EQ(recorder.Codes(), std::vector<int>{21212});
}

} // namespace
} // namespace tlw
