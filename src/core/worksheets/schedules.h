// The worksheet figures of one recalculation: totals per form and category, the inventory
// and account schedules line by line, the page counts of forms 15.5 and 15.8, and the
// placing of those schedules and totals into the pages' answers. Rebuilt from the
// worksheet grids on every pass; nothing is kept between passes.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/worksheet_grid.h"

#include <array>
#include <string>
#include <vector>

namespace tlw {

// Column widths (inches) and font size of the schedules on the forms.
inline constexpr double kScheduleFontSize = 12;
inline constexpr double kInventoryWidth = 5.6;     // form 15.5 schedule
inline constexpr double kAccountWidth = 2.73;      // form 15.8 receipts and disbursements
inline constexpr double kAssetListWidth = 5.33;    // form 15.8 funds and assets list

// Lines of a schedule page: the inventory's first page holds 18 entries, each further page
// 33; the account schedule holds 33 a page; the funds-and-assets list 20 on the summary
// page and 40 on each continuation sheet.
inline constexpr int kInventoryFirstPageEntries = 18;
inline constexpr int kInventoryLaterPageEntries = 33;
inline constexpr int kAccountPageEntries = 33;
inline constexpr int kAssetListFirstPageLines = 20;
inline constexpr int kAssetListLaterPageLines = 40;
// A schedule holds at most this many entries; the rest is reported (29010) and left out.
inline constexpr int kScheduleEntries = 3300;
// The most copies a worksheet-driven page is given: copies 0 to 98, all of which the store
// can renew. A schedule that needs 100 pages or more is reported and cut to this many.
inline constexpr int kMaxSchedulePages = 99;

// Categories 1..4 of forms 15.5, 16.0, 17.0, 20.0; index 0 unused.
struct CategoryTotals {
    std::array<double, 5> byCategory{};  // [1] personal property .. [4] other income
    double Total = 0;
    double Personalty() const { return byCategory[1]; }
    double Realty() const { return byCategory[2]; }
    double Rents() const { return byCategory[3]; }
    double Other() const { return byCategory[4]; }
};

struct AccountTotals {
    double Receipts = 0;
    double Disbursements = 0;
    double Balance = 0;
};

struct InventoryEntry {
    std::string Description, Amount;
};
struct AccountEntry {
    std::string Date, Description, Voucher, Disbursement, Receipt;
};

// A schedule of at most kScheduleEntries entries; entries never written read as empty.
template <typename Entry>
class Schedule {
public:
    const Entry& operator[](int i) const {
        static const Entry empty{};
        return i >= 0 && i < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(i)] : empty;
    }
    // Entry i for writing; nullptr (after one 29010 report per building) past the limit.
    Entry* At(int i);
    int WrittenSize() const { return static_cast<int>(entries_.size()); }
    bool Overflowed() const { return overflowed_; }
    void Clear() {
        entries_.clear();
        overflowed_ = false;
    }

private:
    std::vector<Entry> entries_;
    bool overflowed_ = false;
};

// One asset or expense row as this pass reads it: each cell that some figure needs is
// converted once (a cell that is no number is reported once per pass) and each
// description is broken once per width, so counting and placing use the same lines.
struct AssetRowFigures {
    int row = 0;
    double amount = 0;
    std::string date;
    int category15_5 = 0, category15_8 = 0;
    std::vector<std::string> inventoryLines;  // at 5.6 in, rows sent to 15.5
    std::vector<std::string> accountLines;    // at 2.73 in, receipts
    std::vector<std::string> listLines;       // at 5.33 in, funds and assets
};
struct ExpenseRowFigures {
    int row = 0;
    double amount = 0;
    std::string date, voucher;
    std::vector<std::string> accountLines;  // at 2.73 in
};

// The cells of one asset row that the figures read: the amount of a row sent to any form,
// and the category of each form it is sent to (15.5, 15.8, 16.0, 17.0, 20.0).
struct AssetCellFacts {
    bool sent[5] = {};
    int category[5] = {};
    double amount = 0;
};

struct WorksheetFigures {
    CategoryTotals InventoryTotals;
    AccountTotals Account;
    CategoryTotals Form16_0, Form17_0, Form20_0;  // ApplicationAssetTotals
    double TimeFeesTotal = 0;
    double TimeHoursTotal = 0;

    Schedule<InventoryEntry> InventorySchedule;
    Schedule<AccountEntry> AccountSchedule;

    // The rows behind the schedules, in grid order.
    std::vector<AssetRowFigures> inventoryRows;  // column 2 = "X"
    std::vector<AssetRowFigures> receiptRows;    // column 3 = "X", 15.8 category 1
    std::vector<AssetRowFigures> assetListRows;  // column 3 = "X", 15.8 category 2
    std::vector<ExpenseRowFigures> disbursementRows;
    std::vector<AssetCellFacts> assetFacts;  // read by the first count of the pass
    bool assetFactsRead = false;
    int inventoryLineCount = 0;  // L of the inventory count (description lines only)
    int assetListLineCount = 0;
    std::vector<int> assetListFirstLine;  // number of each list row's first line
};

// Step 1 of the pass: counts the pages of forms 15.5 (page 8), 15.8 (page 12) and its
// funds-and-assets list (page 13), setting their copy counts and creating copies as they
// grow; then the application asset totals and the time and services totals.
void WorksheetTotals(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures);
void CountInventoryPages(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures);
void CountAccountPages(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures);
void CountAssetListPages(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures);
void SumApplicationTotals(const Worksheets& sheets, WorksheetFigures& figures);
void SumTimeTotals(const Worksheets& sheets, WorksheetFigures& figures);

// Steps 9 and 14: the schedules, from the rows the counts read.
void BuildInventorySchedule(WorksheetFigures& figures);
void BuildAccountSchedule(WorksheetFigures& figures);

// Sets a worksheet-driven page's count: pages of 100 or more report `overflowCode` and
// are cut to kMaxSchedulePages; copies beyond the old count are created anew.
void SetSchedulePageCount(TAnswer& store, int page, int pages, int overflowCode);

// Placing into the answers (parts of steps 10, 11, 15, 16, 17).
void PlaceInventoryCopy(TAnswer& store, const WorksheetFigures& figures, int copy);     // page 8
void PlaceAccountCopy(TAnswer& store, const WorksheetFigures& figures, int copy);       // page 12
void PlaceAccountSummary(TAnswer& store, const WorksheetFigures& figures);              // page 13 copy 0
void PlaceAssetListCopy(TAnswer& store, const WorksheetFigures& figures, int copy);     // page 13 copy >= 1

// The fields each placement writes (every one always rewritten), for the table of
// calculated fields.
std::vector<int> InventoryPlacedFields(bool firstCopy);
std::vector<int> AccountPlacedFields(bool firstCopy);
std::vector<int> AssetListPlacedFields(bool firstCopy);

} // namespace tlw
