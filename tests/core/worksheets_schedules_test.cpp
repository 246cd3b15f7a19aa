// Worksheet figures into the forms: page counts of the inventory and account, the two
// schedules, the funds-and-assets list, the application totals, and their limits.
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "worksheets/schedules.h"

#include <gtest/gtest.h>

#include <memory>

namespace tlw {
namespace {

// One asset-worksheet row as the tests build it. Each To field ticks a form the row goes to, and
// the matching cat field gives the row's category on that form. A row counts on a form only where
// it is ticked.
struct AssetRow {
    std::string description{};
    std::string amount{};
    std::string to15_5{}, to15_8{}, to16_0{}, to17_0{}, to20_0{};  // "X" or empty
    // Category "0" is only a default. On a ticked form, the inventory test shows that a category 0
    // row counts as a line but is never listed or totalled.
    std::string cat15_5 = "0", cat15_8 = "0", cat16_0 = "0", cat17_0 = "0", cat20_0 = "0";
    std::string date = "1/2/2024";
};

// Builds a full-width row of asset::kColumns cells and fills it by column constant, so callers
// never depend on the worksheet's column order. Any column not named stays an empty string.
void Add(Worksheets& s, const AssetRow& r) {
    std::vector<std::string> row(asset::kColumns);
    row[asset::Date] = r.date;
    row[asset::Description] = r.description;
    row[asset::Form15_5] = r.to15_5;
    row[asset::Form15_8] = r.to15_8;
    row[asset::Form16_0] = r.to16_0;
    row[asset::Form17_0] = r.to17_0;
    row[asset::Form20_0] = r.to20_0;
    row[asset::Amount] = r.amount;
    row[asset::Category15_5] = r.cat15_5;
    row[asset::Category15_8] = r.cat15_8;
    row[asset::Category16_0] = r.cat16_0;
    row[asset::Category17_0] = r.cat17_0;
    row[asset::Category20_0] = r.cat20_0;
    s.ASchedList.AppendRow(row);
}
// Aggregate initialisation fills description, amount and to15_5 in declaration order. Only the
// 15.5 tick is set, and the category is placed on that form alone.
AssetRow Inventory(std::string d, std::string amount, std::string cat) {
    AssetRow r{std::move(d), std::move(amount), "X"};
    r.cat15_5 = std::move(cat);
    return r;
}
// The empty third initialiser skips to15_5 and ticks to15_8. Category 1 there makes the row a
// receipt on the account schedule, page 12.
AssetRow Receipt(std::string d, std::string amount) {
    AssetRow r{std::move(d), std::move(amount), "", "X"};
    r.cat15_8 = "1";
    return r;
}
// Same tick as Receipt, but category 2 on 15.8 puts the row on the funds-and-assets list, page 13,
// instead of the account schedule.
AssetRow FundsAndAssets(std::string d, std::string amount) {
    AssetRow r{std::move(d), std::move(amount), "", "X"};
    r.cat15_8 = "2";
    return r;
}
// Expense rows take a fixed date, the description, voucher and amount, and an X in the last cell.
// The account schedule shows that date on the disbursement entry.
void AddExpense(Worksheets& s, std::string d, std::string amount, std::string voucher = "V1") {
    s.ESchedList.AppendRow({"3/4/2024", std::move(d), std::move(voucher), std::move(amount), "X"});
}

// Keeps store, figures and recorder across runs. Run may be called again on the same Pass, and the
// count tests rely on pages, copies and overrides left by the earlier run.
struct Pass {
    std::unique_ptr<TAnswer> store = std::make_unique<TAnswer>();
    WorksheetFigures figures;
    ErrorRecorder recorder;
    void Run(const Worksheets& s) { Calculate(*store, s, figures); }
    // Copy 0 is the first sheet of a page; continuation sheets are copies 1 upward.
    const std::string& At(int page, int copy, int field) const { return store->Get(page, copy, field); }
};

// ----- Page counts at their thresholds -------------------------------------------------

struct Threshold {
    int lines;
    int pages;
};
// Lets gtest print a parameter as "lines -> pages" in failure output.
std::ostream& operator<<(std::ostream& os, const Threshold& t) { return os << t.lines << " -> " << t.pages; }

class InventoryPages : public ::testing::TestWithParam<Threshold> {};
// One category of one-line rows: entries = rows + header, blank, subtotal, blank + TOTAL.
TEST_P(InventoryPages, EighteenOnTheFirstPageThirtyThreeOnEachFurther) {
    Worksheets s;
    // For 18 entries this adds 13 chairs. The four cases sit on each side of the first-page limit
    // 18 and of 18 + 33 = 51.
    const int rows = GetParam().lines - 5;
    for (int i = 0; i < rows; ++i) Add(s, Inventory("Chair " + std::to_string(i), "$1.00", "1"));
    Pass p;
    p.Run(s);
    EXPECT_EQ(p.store->PgCt(8), GetParam().pages);
    // Field 5 of the first copy repeats the sheet count as text.
    EXPECT_EQ(p.At(8, 0, 5), std::to_string(GetParam().pages));
    EXPECT_TRUE(p.recorder.Empty());
}
INSTANTIATE_TEST_SUITE_P(Entries, InventoryPages,
                         ::testing::Values(Threshold{18, 1}, Threshold{19, 2}, Threshold{51, 2}, Threshold{52, 3}));

class AccountPages : public ::testing::TestWithParam<Threshold> {};
// Entries = receipt and disbursement lines + 9.
TEST_P(AccountPages, ThirtyThreeEntriesAPage) {
    Worksheets s;
    // For 33 entries this makes 24 lines; the cases straddle 33 and 33 + 33 = 66.
    const int lines = GetParam().lines - 9;
    for (int i = 0; i < lines; ++i) {
        // Odd indices become disbursements and even ones receipts, so both sections and their
        // framing are present. For 24 lines that is 12 of each.
        if (i % 2) AddExpense(s, "Paid " + std::to_string(i), "$1.00");
        else Add(s, Receipt("Got " + std::to_string(i), "$1.00"));
    }
    Pass p;
    p.Run(s);
    EXPECT_EQ(p.store->PgCt(12), GetParam().pages);
}
INSTANTIATE_TEST_SUITE_P(Entries, AccountPages,
                         ::testing::Values(Threshold{33, 1}, Threshold{34, 2}, Threshold{66, 2}, Threshold{67, 3}));

class AssetListPages : public ::testing::TestWithParam<Threshold> {};
// Each fund has a one-line description, so lines equal rows. 20 fit the first sheet and 40 each
// further one, which puts the thresholds at 20 and 60.
TEST_P(AssetListPages, TwentyLinesThenFortyASheet) {
    Worksheets s;
    for (int i = 0; i < GetParam().lines; ++i) Add(s, FundsAndAssets("Fund " + std::to_string(i), "$1.00"));
    Pass p;
    p.Run(s);
    EXPECT_EQ(p.store->PgCt(13), GetParam().pages);
}
INSTANTIATE_TEST_SUITE_P(Lines, AssetListPages,
                         ::testing::Values(Threshold{20, 1}, Threshold{21, 2}, Threshold{60, 2}, Threshold{61, 3}));

// ----- The inventory schedule -----------------------------------------------------------

TEST(InventorySchedule, NoRowsLeavesOnlyTheTotal) {
    // With no rows nothing is listed, yet one sheet is still produced holding only the total.
    Pass p;
    p.Run(Worksheets{});
    EXPECT_EQ(p.store->PgCt(8), 1);
    EXPECT_EQ(p.At(8, 0, 7), "TOTAL");
    EXPECT_EQ(p.At(8, 0, 8), "0.00");
    EXPECT_EQ(p.At(8, 0, 9), "");
    // Field 4 is the copy's own sheet number and field 5 the count. Both are 1 here, as the later
    // copies reading 2 and 99 show.
    EXPECT_EQ(p.At(8, 0, 4), "1");
    EXPECT_EQ(p.At(8, 0, 5), "1");
    // Fields 43 to 47 hold the category totals and the grand total; streaming f names the failing
    // field.
    for (int f = 43; f <= 47; ++f) EXPECT_EQ(p.At(8, 0, f), "0.00") << f;
}

TEST(InventorySchedule, MultiLineDescriptionAndACategoryTotallingZero) {
    Worksheets s;
    // " | " splits a description into lines, and only the first line carries the amount.
    Add(s, Inventory("Sofa | blue | worn", "$1,200.00", "1"));
    Add(s, Inventory("Lot 4", "$0.00", "2"));         // Realty totals 0: left out, still counted
    Add(s, Inventory("Uncategorised", "$9.00", "0"));  // category 0: counted, never listed
    Add(s, Inventory("Rent", "$50.00", "3"));
    Add(s, Inventory("Not sent", "$7.00", "4"));
    // Cell takes column then row. Row 4 is "Not sent", whose 15.5 tick is cleared, so it neither
    // lists nor counts.
    s.ASchedList.Cell(asset::Form15_5, 4) = "";
    Pass p;
    p.Run(s);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PERSONAL PROPERTY *****", ""}, {"", ""}, {"Sofa", "1,200.00"}, {"blue", ""}, {"worn", ""},
        {"SUBTOTAL VALUE OF PERSONAL PROPERTY", "1,200.00"}, {"", ""},
        {"YEARLY RENT FROM REAL ESTATE *****", ""}, {"", ""}, {"Rent", "50.00"},
        {"SUBTOTAL ANNUAL RENT FROM REAL ESTATE", "50.00"}, {"", ""}, {"TOTAL", "1,250.00"}, {"", ""}};
    // Entry i puts text at field 7 + 2i and its amount at 8 + 2i. TOTAL (i = 12) lands at fields
    // 31 and 32, and the last pair checks that fields 33 and 34 stay empty.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.At(8, 0, 7 + 2 * static_cast<int>(i)), expected[i].first) << i;
        EXPECT_EQ(p.At(8, 0, 8 + 2 * static_cast<int>(i)), expected[i].second) << i;
    }
    EXPECT_EQ(p.At(8, 0, 43), "1,200.00");
    EXPECT_EQ(p.At(8, 0, 44), "0.00");
    EXPECT_EQ(p.At(8, 0, 45), "50.00");
    EXPECT_EQ(p.At(8, 0, 46), "0.00");
    // 1,200.00 + 50.00 = 1,250.00. The 9.00 of category 0 and the unticked 7.00 are left out.
    EXPECT_EQ(p.At(8, 0, 47), "1,250.00");
    // Lines: 3 + 1 + 1 + 1 = 6, two categories shown: 6 + 8 + 1 = 15 entries, one page.
    EXPECT_EQ(p.figures.inventoryLineCount, 6);
    EXPECT_EQ(p.store->PgCt(8), 1);
}

TEST(InventorySchedule, ContinuationCopiesTakeThirtyThreeEntriesEach) {
    Worksheets s;
    for (int i = 0; i < 40; ++i) Add(s, Inventory("Item " + std::to_string(i), "$1.00", "1"));
    Pass p;
    // Copy 1 starts with stale text while the count is already 2. A copy that stays within the
    // count is still emptied before it is written, which field 70 checks.
    p.store->Set(8, 1, 70, "old");
    p.store->PgCt(8) = 2;
    p.Run(s);
    ASSERT_EQ(p.store->PgCt(8), 2);  // 40 + 5 = 45 entries
    // Entry 18 is item 16 (header, blank, items 0..15 fill the first page).
    EXPECT_EQ(p.At(8, 1, 6), "Item 16");
    // Continuation copies put entry text from field 6 and amounts from field 7, one field earlier
    // than the first copy.
    EXPECT_EQ(p.At(8, 1, 7), "1.00");
    EXPECT_EQ(p.At(8, 1, 4), "2");
    EXPECT_EQ(p.At(8, 1, 5), "2");
    // 45 entries less 18 on the first copy leaves 27 here, so TOTAL is copy 1's index 26.
    EXPECT_EQ(p.At(8, 1, 6 + 2 * 26), "TOTAL");  // entry 44
    EXPECT_EQ(p.At(8, 1, 70), "");               // emptied
    EXPECT_EQ(p.At(8, 0, 48), "");               // GI 23, empty here
}

TEST(InventorySchedule, CountsFollowTheWorksheetDownAndRenewCopiesGoingUp) {
    Worksheets big;
    for (int i = 0; i < 40; ++i) Add(big, Inventory("Item", "$1.00", "1"));
    Pass p;
    p.Run(big);
    ASSERT_EQ(p.store->PgCt(8), 2);
    // A user override on copy 1 that must survive while the count drops to 1.
    p.store->Set(8, 1, 80, "user text");
    p.store->SetOvRide(8, 1, 80, true);
    p.Run(Worksheets{});
    EXPECT_EQ(p.store->PgCt(8), 1);
    EXPECT_EQ(p.At(8, 1, 80), "user text") << "a copy beyond the count is left alone";
    // Growing back to 2 renews copy 1: its text is emptied and its override flag cleared.
    p.Run(big);
    EXPECT_EQ(p.store->PgCt(8), 2);
    EXPECT_EQ(p.At(8, 1, 80), "") << "a copy the count grows into is renewed";
    EXPECT_FALSE(p.store->OvRide(8, 1, 80));
}

TEST(InventorySchedule, HundredPagesAreReportedAndCutToTheCopiesTheStoreCanHold) {
    Worksheets s;
    // 3260 rows: 3265 entries need 100 pages.
    for (int i = 0; i < 3260; ++i) Add(s, Inventory("Item " + std::to_string(i), "$1.00", "1"));
    Pass p;
    // Going past the page limit is reported through the recorder as code 12110 rather than thrown.
    EXPECT_NO_THROW(p.Run(s));
    EXPECT_EQ(p.recorder.Codes(), std::vector<int>{12110});
    // Pages would be 1 + ceil((3265 − 18) / 33) = 100. The count is cut to 99, so entries past
    // 3251 get no sheet.
    EXPECT_EQ(p.store->PgCt(8), 99);
    // The last copy shows entries 3219 to 3251, items 3217 onward.
    EXPECT_EQ(p.At(8, 98, 6), "Item 3217");
    EXPECT_EQ(p.At(8, 98, 4), "99");
    EXPECT_EQ(p.At(8, 98, 5), "99");
    EXPECT_EQ(p.At(8, 0, 47), "3,260.00") << "the totals stay whole";
}

// ----- The account schedule --------------------------------------------------------------

TEST(AccountSchedule, ReceiptsAndDisbursementsWithTheirTotalsAndBalance) {
    Worksheets s;
    Add(s, Receipt("Pension", "$100.00"));
    AddExpense(s, "Rent", "$30.00", "V7");
    Pass p;
    // A balance brought forward of 50 joins the receipts: 50 + 100 = 150, less 30 disbursed leaves
    // 120 on page 13, fields 4 to 6.
    p.store->Set(12, 0, 10, "50");
    p.Run(s);
    EXPECT_EQ(p.At(13, 0, 4), "150.00");
    EXPECT_EQ(p.At(13, 0, 5), "30.00");
    EXPECT_EQ(p.At(13, 0, 6), "120.00");
    // Entry i occupies five fields from 11 + 5i. Receipts put their amount in part 4 and
    // disbursements in part 3.
    auto entry = [&](int i, int part) { return p.At(12, 0, 11 + 5 * i + part); };  // date, desc, voucher, disb, rec
    EXPECT_EQ(entry(0, 0), "********");
    EXPECT_EQ(entry(0, 1), "RECEIPTS ********");
    // The first receipt is entry 2 and the disbursements heading entry 6, with blank and total
    // entries between. The voucher appears only on disbursements.
    EXPECT_EQ(entry(2, 0), "1/2/2024");
    EXPECT_EQ(entry(2, 1), "Pension");
    EXPECT_EQ(entry(2, 4), "100.00");
    EXPECT_EQ(entry(3, 1), "");
    EXPECT_EQ(entry(4, 1), "TOTAL RECEIPTS");
    EXPECT_EQ(entry(4, 4), "150.00");
    EXPECT_EQ(entry(6, 1), "DISBURSEMENTS ********");
    EXPECT_EQ(entry(8, 0), "3/4/2024");
    EXPECT_EQ(entry(8, 1), "Rent");
    EXPECT_EQ(entry(8, 2), "V7");
    EXPECT_EQ(entry(8, 3), "30.00");
    EXPECT_EQ(entry(10, 1), "TOTAL DISBURSEMENTS");
    EXPECT_EQ(entry(10, 3), "30.00");
    EXPECT_EQ(p.At(12, 0, 5), "1");
    EXPECT_EQ(p.At(12, 0, 6), "1");
}

TEST(AccountSchedule, LaterCopiesRepeatThreeFieldsOfTheFirst) {
    Worksheets s;
    // 30 disbursements + 9 = 39 entries, past 33, so two sheets.
    for (int i = 0; i < 30; ++i) AddExpense(s, "Paid " + std::to_string(i), "$1.00");
    Pass p;
    // Fields 4, 7 and 8 are typed only on copy 0; the pass repeats them on copy 1.
    p.store->Set(12, 0, 4, "period");
    p.store->Set(12, 0, 7, "from");
    p.store->Set(12, 0, 8, "to");
    p.Run(s);
    ASSERT_EQ(p.store->PgCt(12), 2);
    EXPECT_EQ(p.At(12, 1, 4), "period");
    EXPECT_EQ(p.At(12, 1, 7), "from");
    EXPECT_EQ(p.At(12, 1, 8), "to");
    EXPECT_EQ(p.At(12, 1, 5), "2");
    // With no receipts the disbursement lines start at entry 7, so entry 33 is the 27th.
    EXPECT_EQ(p.At(12, 1, 12), "Paid 26");
    // The last entry, index 38, is copy 1's index 5.
    EXPECT_EQ(p.At(12, 1, 11 + 5 * 5 + 1), "TOTAL DISBURSEMENTS");  // entry 38
}

TEST(AccountSchedule, MoreThan3300EntriesAreReportedOnceAndTheRestLeftOut) {
    Worksheets s;
    // 3300 receipts make 3309 entries, past the 3300 the schedule holds.
    for (int i = 0; i < 3300; ++i) Add(s, Receipt("R" + std::to_string(i), "$1.00"));
    Pass p;
    EXPECT_NO_THROW(p.Run(s));
    // Both codes come once for the pass, in this order.
    EXPECT_EQ(p.recorder.Codes(), (std::vector<int>{12100, 29010}));
    EXPECT_EQ(p.store->PgCt(12), 99);
    EXPECT_EQ(p.figures.AccountSchedule.WrittenSize(), 3300);
    // Receipts start at entry 2, so entry 3299 is receipt 3297. Receipts 3298 and 3299 and the
    // framing after them are dropped.
    EXPECT_EQ(p.figures.AccountSchedule[3299].Description, "R3297");
    EXPECT_TRUE(p.figures.AccountSchedule.Overflowed());
    // The total still adds every receipt: 3300 × 1.00.
    EXPECT_EQ(p.At(13, 0, 4), "3,300.00");
}

// ----- The funds-and-assets list -------------------------------------------------------

TEST(AssetList, SummaryShowsTwentyLinesWithAmountsOnFirstLines) {
    Worksheets s;
    Add(s, FundsAndAssets("Savings | account", "$10.00"));
    Add(s, FundsAndAssets("Bonds", "$20.00"));
    Pass p;
    p.Run(s);
    // Text goes at odd fields and amounts at even ones, with the amount only on a row's first
    // line. Bonds follows directly at fields 11 and 12.
    EXPECT_EQ(p.At(13, 0, 7), "Savings");
    EXPECT_EQ(p.At(13, 0, 8), "10.00");
    EXPECT_EQ(p.At(13, 0, 9), "account");
    EXPECT_EQ(p.At(13, 0, 10), "");
    EXPECT_EQ(p.At(13, 0, 11), "Bonds");
    EXPECT_EQ(p.At(13, 0, 12), "20.00");
    EXPECT_EQ(p.At(13, 0, 13), "");
}

TEST(AssetList, EveryContinuationSheetFollowsTheSameNumberingPastCopy49) {
    Worksheets s;
    for (int i = 0; i < 2100; ++i) Add(s, FundsAndAssets("Fund " + std::to_string(i), "$1.00"));
    Pass p;
    p.Run(s);
    // 2100 lines: 20 on the first sheet and 2080 / 40 = 52 further, 53 in all.
    ASSERT_EQ(p.store->PgCt(13), 53);
    EXPECT_EQ(p.At(13, 1, 6), "Fund 20");
    // Copy n starts at fund 20 + 40(n − 1): 1940 for copy 49, 1980 for 50, 2060 for 52. Copy 52's
    // 40th line sits at field 6 + 2·39 = 84.
    EXPECT_EQ(p.At(13, 49, 6), "Fund 1940");
    EXPECT_EQ(p.At(13, 50, 6), "Fund 1980");
    EXPECT_EQ(p.At(13, 50, 7), "1.00");
    EXPECT_EQ(p.At(13, 52, 6), "Fund 2060");
    EXPECT_EQ(p.At(13, 52, 84), "Fund 2099");
    EXPECT_EQ(p.At(13, 52, 4), "53");
    EXPECT_EQ(p.At(13, 52, 5), "53");
}

TEST(AssetList, HundredSheetsAreReportedAndTheLastCopyStillFilled) {
    Worksheets s;
    // 99 sheets hold 20 + 40·98 = 3940 lines, so 3941 needs a hundredth.
    for (int i = 0; i < 3941; ++i) Add(s, FundsAndAssets("Fund " + std::to_string(i), "$1.00"));
    Pass p;
    EXPECT_NO_THROW(p.Run(s));
    EXPECT_EQ(p.recorder.Codes(), std::vector<int>{12120});
    EXPECT_EQ(p.store->PgCt(13), 99);
    // Copy 98 is still filled, with funds 3900 to 3939; fund 3940 has no sheet.
    EXPECT_EQ(p.At(13, 98, 6), "Fund 3900");
    EXPECT_EQ(p.At(13, 98, 84), "Fund 3939");
    // At exactly 3940 rows the sheets fit. Clearing the recorder first shows the second run
    // reports nothing of its own.
    s.ASchedList.SetRowCount(3940);
    p.recorder.Clear();
    p.Run(s);
    EXPECT_TRUE(p.recorder.Empty());
    EXPECT_EQ(p.store->PgCt(13), 99);
}

// ----- Totals on the application forms and bad cells ------------------------------------

TEST(ApplicationTotals, EachFormAddsItsOwnRowsByItsOwnCategory) {
    Worksheets s;
    // Initialiser order ticks 16.0, 17.0 and 20.0 for the house; the car is ticked for 16.0 and
    // 20.0 only.
    AssetRow a{"House", "$100,000.00", "", "", "X", "X", "X"};
    a.cat16_0 = "2";
    a.cat17_0 = "2";
    a.cat20_0 = "1";
    Add(s, a);
    AssetRow b{"Car", "$5,000.50", "", "", "X", "", "X"};
    b.cat16_0 = "1";
    b.cat20_0 = "4";
    Add(s, b);
    Pass p;
    p.Run(s);
    // Page 18 fields 1 and 2 take categories 1 and 2 of the 16.0 column, and field 5 their sum:
    // 100,000.00 + 5,000.50 = 105,000.50.
    EXPECT_EQ(p.At(18, 0, 1), "5,000.50");
    EXPECT_EQ(p.At(18, 0, 2), "100,000.00");
    EXPECT_EQ(p.At(18, 0, 5), "105,000.50");
    // Page 26 takes the 17.0 column, where only the house counts, so category 1 reads 0.00.
    EXPECT_EQ(p.At(26, 0, 10), "0.00");
    EXPECT_EQ(p.At(26, 0, 11), "100,000.00");
    // On page 41 the 20.0 categories land at field 9 + category: the house's 1 at field 10, the
    // car's 4 at field 13.
    EXPECT_EQ(p.At(41, 0, 10), "100,000.00");
    EXPECT_EQ(p.At(41, 0, 13), "5,000.50");
    EXPECT_EQ(p.At(41, 0, 14), "105,000.50");
    EXPECT_TRUE(p.recorder.Empty());
}

TEST(BadCells, CategoryThatIsNoWholeNumberIsReportedCountsZeroAndThePassGoesOn) {
    Worksheets s;
    // "2.5" is not a whole-number category. It is reported with the cell text as detail, and its
    // 5.00 is left out of the total.
    Add(s, Inventory("Odd", "$5.00", "2.5"));
    Add(s, Inventory("Fine", "$7.00", "1"));
    // The TSchedList row and the county answer give later steps something to write. They show the
    // pass goes on past the bad cell, with the county upper-cased on page 70.
    s.TSchedList.AppendRow({"", "Work", "1", "$10.00"});
    Pass p;
    p.store->Set(1, 0, 0, "county");
    p.Run(s);
    EXPECT_EQ(p.recorder.Codes(), std::vector<int>{21212});
    EXPECT_EQ(p.recorder.Reports()[0].detail, "2.5");
    EXPECT_EQ(p.At(8, 0, 47), "7.00");
    EXPECT_EQ(p.figures.inventoryLineCount, 2) << "its line still counts";
    EXPECT_EQ(p.At(46, 0, 8), "10.00") << "later steps ran";
    EXPECT_EQ(p.At(70, 0, 0), "COUNTY");
}

TEST(BadCells, AmountThatIsNoNumberIsReportedOncePerPassAndCountsZero) {
    Worksheets s;
    // The bad amount sits on three forms yet gives one report. It adds 0.00 both to 15.5 category
    // 1 (page 8 field 43) and to the receipts total (page 13 field 4).
    AssetRow r{"Watch", "lots", "X", "X", "X"};
    r.cat15_5 = "1";
    r.cat15_8 = "1";
    r.cat16_0 = "1";
    Add(s, r);
    Pass p;
    p.Run(s);
    EXPECT_EQ(p.recorder.Codes(), std::vector<int>{21202});
    EXPECT_EQ(p.At(8, 0, 43), "0.00");
    EXPECT_EQ(p.At(13, 0, 4), "0.00");
}

} // namespace
} // namespace tlw
