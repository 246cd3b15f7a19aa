/*
 * Turns the asset and expense worksheets into the inventory schedule (form 15.5, page 8) and the
 * account schedules (form 15.8, pages 12 and 13), then fills their copies. WorksheetTotals runs
 * first: the Count functions pick the rows each form lists, wrap their descriptions, store rows
 * and totals in WorksheetFigures and set each page's copy count, with asset cells read once
 * through Facts. BuildInventorySchedule and BuildAccountSchedule then lay those rows out as
 * numbered entries with headings, blanks and totals. The Place functions copy one copy's share
 * into its answers, and the PlacedFields functions list the answers each Place function writes.
 */
#include "worksheets/schedules.h"

#include "calc/numeric.h"
#include "errors/report_error.h"
#include "worksheets/text_fit.h"

#include <algorithm>

namespace tlw {

template <typename Entry>
Entry* Schedule<Entry>::At(int i) {
    // An index outside the schedule reports 29010 only the first time and returns null; the
    // builders stop at a null, so the entries made so far stay.
    if (i < 0 || i >= kScheduleEntries) {
        if (!overflowed_) ReportError(29010);
        overflowed_ = true;
        return nullptr;
    }
    // Entries are added on demand up to the index asked for, so indices that were skipped stay
    // default, blank entries.
    if (i >= static_cast<int>(entries_.size())) entries_.resize(static_cast<size_t>(i) + 1);
    return &entries_[static_cast<size_t>(i)];
}
template class Schedule<InventoryEntry>;
template class Schedule<AccountEntry>;

namespace {

constexpr int kInventoryPage = 8;
constexpr int kAccountPage = 12;
constexpr int kSummaryPage = 13;

// Only an exact "X" counts as a tick.
bool Ticked(const std::string& cell) { return cell == "X"; }

// Ceiling division for a positive b: CeilDiv(19, 18) is 2.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

constexpr int kSendColumn[5] = {asset::Form15_5, asset::Form15_8, asset::Form16_0, asset::Form17_0, asset::Form20_0};
constexpr int kCategoryColumn[5] = {asset::Category15_5, asset::Category15_8, asset::Category16_0,
                                    asset::Category17_0, asset::Category20_0};

// Reads each needed cell of the asset rows once per pass, so a cell that is no number is
// reported once, not once for every figure that uses it.
const std::vector<AssetCellFacts>& Facts(const Worksheets& sheets, WorksheetFigures& figures) {
    // WorksheetTotals clears this flag, so the three page counts and the application totals of one
    // pass share a single read of the grid.
    if (figures.assetFactsRead) return figures.assetFacts;
    const WorksheetGrid& grid = sheets.ASchedList;
    std::vector<AssetCellFacts>& facts = figures.assetFacts;
    facts.assign(static_cast<size_t>(grid.RowCount()), AssetCellFacts{});
    for (int r = 0; r < grid.RowCount(); ++r) {
        AssetCellFacts& f = facts[static_cast<size_t>(r)];
        bool any = false;
        for (int k = 0; k < 5; ++k) {
            f.sent[k] = Ticked(grid.Cell(kSendColumn[k], r));
            any = any || f.sent[k];
        }
        // A row sent to no form keeps the values of a default AssetCellFacts, and a category is
        // read only for the forms the row is ticked for.
        if (!any) continue;
        f.amount = Str2Float_2(grid.Cell(asset::Amount, r));
        // A category that is no whole number is reported by Str2Int and counts as 0.
        for (int k = 0; k < 5; ++k)
            if (f.sent[k]) f.category[k] = Str2Int(grid.Cell(kCategoryColumn[k], r));
    }
    figures.assetFactsRead = true;
    return facts;
}

} // namespace

void SetSchedulePageCount(TAnswer& store, int page, int pages, int overflowCode) {
    // A count of 100 or more reports the caller's code and falls back to kMaxSchedulePages copies.
    if (pages >= 100) {
        ReportError(overflowCode);
        pages = kMaxSchedulePages;
    }
    // Copy 0 is the form's first page, shown whatever the count; it is never renewed, so
    // a client whose count was 0 keeps what the user typed on it.
    const int current = std::max(store.PgCt(page), 1);
    // Only copies from the current count up to pages - 1 are created: a count of 2 raised to 4
    // creates copies 2 and 3, and copies already there keep their answers.
    for (int c = current; c < pages; ++c) store.CreateAPage(page, c);
    store.PgCt(page) = pages;
}

void CountInventoryPages(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures) {
    const WorksheetGrid& grid = sheets.ASchedList;
    const std::vector<AssetCellFacts>& facts = Facts(sheets, figures);
    figures.InventoryTotals = {};
    figures.inventoryRows.clear();
    int lines = 0;
    for (int r = 0; r < grid.RowCount(); ++r) {
        const AssetCellFacts& f = facts[static_cast<size_t>(r)];
        if (!f.sent[0]) continue;
        AssetRowFigures row;
        row.row = r;
        row.amount = f.amount;
        row.category15_5 = f.category[0];
        row.inventoryLines = FitTextToWidth(grid.Cell(asset::Description, r), kScheduleFontSize, kInventoryWidth);
        lines += static_cast<int>(row.inventoryLines.size());
        if (row.category15_5 >= 1 && row.category15_5 <= 4)
            figures.InventoryTotals.byCategory[static_cast<size_t>(row.category15_5)] += row.amount;
        figures.inventoryRows.push_back(std::move(row));
    }
    CategoryTotals& t = figures.InventoryTotals;
    t.Total = t.Personalty() + t.Realty() + t.Rents() + t.Other();
    figures.inventoryLineCount = lines;
    // Each category shown adds its header, a blank, its subtotal and a blank.
    for (int c = 1; c <= 4; ++c)
        if (t.byCategory[static_cast<size_t>(c)] > 0) lines += 4;
    const int entries = lines + 1;  // and the TOTAL entry
    // If the first copy holds 18 entries and later ones 33, then 19 entries need 1 + CeilDiv(1,
    // 33) = 2 copies.
    const int pages = entries <= kInventoryFirstPageEntries
                          ? 1
                          : 1 + CeilDiv(entries - kInventoryFirstPageEntries, kInventoryLaterPageEntries);
    SetSchedulePageCount(store, kInventoryPage, pages, 12110);
}

void CountAccountPages(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures) {
    const WorksheetGrid& assets = sheets.ASchedList;
    const WorksheetGrid& expenses = sheets.ESchedList;
    const std::vector<AssetCellFacts>& facts = Facts(sheets, figures);
    figures.Account = {};
    figures.receiptRows.clear();
    figures.disbursementRows.clear();
    int receiptLines = 0;
    for (int r = 0; r < assets.RowCount(); ++r) {
        const AssetCellFacts& f = facts[static_cast<size_t>(r)];
        // Receipts are asset rows ticked for 15.8 with account code 1; rows with code 2 go to the
        // asset list instead.
        if (!f.sent[1] || f.category[1] != 1) continue;
        AssetRowFigures row;
        row.row = r;
        row.amount = f.amount;
        row.category15_8 = 1;
        row.date = assets.Cell(asset::Date, r);
        row.accountLines = FitTextToWidth(assets.Cell(asset::Description, r), kScheduleFontSize, kAccountWidth);
        receiptLines += static_cast<int>(row.accountLines.size());
        figures.Account.Receipts += row.amount;
        figures.receiptRows.push_back(std::move(row));
    }
    // Receipts not on the asset worksheet, typed on the account's first page.
    figures.Account.Receipts += Str2Float_2(store.Get(kAccountPage, 0, 10));
    int disbursementLines = 0;
    for (int r = 0; r < expenses.RowCount(); ++r) {
        if (!Ticked(expenses.Cell(expense::Form15_8, r))) continue;
        ExpenseRowFigures row;
        row.row = r;
        row.amount = Str2Float_2(expenses.Cell(expense::Amount, r));
        row.date = expenses.Cell(expense::Date, r);
        row.voucher = expenses.Cell(expense::Voucher, r);
        row.accountLines = FitTextToWidth(expenses.Cell(expense::Description, r), kScheduleFontSize, kAccountWidth);
        disbursementLines += static_cast<int>(row.accountLines.size());
        figures.Account.Disbursements += row.amount;
        figures.disbursementRows.push_back(std::move(row));
    }
    figures.Account.Balance = figures.Account.Receipts - figures.Account.Disbursements;
    // Two headings, two totals and five blank entries around the lines.
    const int entries = receiptLines + disbursementLines + 9;
    // Every account copy holds the same number of entries; with no rows at all, the 9 entries
    // still take one copy.
    const int pages = entries <= kAccountPageEntries ? 1 : CeilDiv(entries, kAccountPageEntries);
    SetSchedulePageCount(store, kAccountPage, pages, 12100);
}

void CountAssetListPages(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures) {
    const WorksheetGrid& grid = sheets.ASchedList;
    const std::vector<AssetCellFacts>& facts = Facts(sheets, figures);
    figures.assetListRows.clear();
    figures.assetListFirstLine.clear();
    int lines = 0;
    for (int r = 0; r < grid.RowCount(); ++r) {
        const AssetCellFacts& f = facts[static_cast<size_t>(r)];
        if (!f.sent[1] || f.category[1] != 2) continue;
        AssetRowFigures row;
        row.row = r;
        row.amount = f.amount;
        row.category15_8 = 2;
        row.listLines = FitTextToWidth(grid.Cell(asset::Description, r), kScheduleFontSize, kAssetListWidth);
        // The running line number of each row's first line. It only grows, which lets
        // PlaceListLines search it by bisection: rows of 3, 1 and 2 lines give 0, 3 and 4, and 6
        // lines in all.
        figures.assetListFirstLine.push_back(lines);
        lines += static_cast<int>(row.listLines.size());
        figures.assetListRows.push_back(std::move(row));
    }
    figures.assetListLineCount = lines;
    const int pages = lines <= kAssetListFirstPageLines
                          ? 1
                          : 1 + CeilDiv(lines - kAssetListFirstPageLines, kAssetListLaterPageLines);
    SetSchedulePageCount(store, kSummaryPage, pages, 12120);
}

void SumApplicationTotals(const Worksheets& sheets, WorksheetFigures& figures) {
    const std::vector<AssetCellFacts>& facts = Facts(sheets, figures);
    CategoryTotals* forms[3] = {&figures.Form16_0, &figures.Form17_0, &figures.Form20_0};
    for (CategoryTotals* t : forms) *t = {};
    for (const AssetCellFacts& f : facts) {
        for (int k = 0; k < 3; ++k) {
            // The application forms are the asset forms at index 2, 3 and 4, so only those ticks
            // and categories count here.
            const int form = 2 + k;  // 16.0, 17.0, 20.0
            const int category = f.category[form];
            if (f.sent[form] && category >= 1 && category <= 4)
                forms[k]->byCategory[static_cast<size_t>(category)] += f.amount;
        }
    }
    for (CategoryTotals* t : forms) t->Total = t->Personalty() + t->Realty() + t->Rents() + t->Other();
}

void SumTimeTotals(const Worksheets& sheets, WorksheetFigures& figures) {
    const WorksheetGrid& grid = sheets.TSchedList;
    figures.TimeFeesTotal = 0;
    figures.TimeHoursTotal = 0;
    for (int r = 0; r < grid.RowCount(); ++r) {
        const double hours = Str2Float_P(grid.Cell(timesheet::Time, r));
        const double rate = Str2Float_2(grid.Cell(timesheet::Rate, r));
        // Fees are summed row by row as hours times that row's own rate.
        figures.TimeFeesTotal += hours * rate;
        figures.TimeHoursTotal += hours;
    }
}

void WorksheetTotals(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures) {
    // Clearing the flag makes the first Facts call of this pass read the grid again, so no figure
    // rests on cells read before an edit.
    figures.assetFactsRead = false;
    CountInventoryPages(store, sheets, figures);
    CountAccountPages(store, sheets, figures);
    CountAssetListPages(store, sheets, figures);
    SumApplicationTotals(sheets, figures);
    SumTimeTotals(sheets, figures);
}

void BuildInventorySchedule(WorksheetFigures& figures) {
    struct Heading {
        const char* header;
        const char* subtotal;
    };
    static constexpr Heading kHeadings[5] = {
        {"", ""},
        {"PERSONAL PROPERTY *****", "SUBTOTAL VALUE OF PERSONAL PROPERTY"},
        {"REAL ESTATE *****", "SUBTOTAL VALUE OF REAL ESTATE"},
        {"YEARLY RENT FROM REAL ESTATE *****", "SUBTOTAL ANNUAL RENT FROM REAL ESTATE"},
        {"OTHER ANNUAL INCOME *****", "SUBTOTAL ANNUAL OTHER INCOME"},
    };
    Schedule<InventoryEntry>& s = figures.InventorySchedule;
    s.Clear();
    // For each category with a positive total: its header at j, a blank, one entry per description
    // line with the amount on a row's first line, the subtotal, then a blank; TOTAL follows the
    // last category. One category with rows of 2 and 1 lines puts the header at 0, the lines at 2
    // to 4, the subtotal at 5 and TOTAL at 7, which are the 8 entries CountInventoryPages counts.
    int j = 0;
    for (int c = 1; c <= 4; ++c) {
        const double total = figures.InventoryTotals.byCategory[static_cast<size_t>(c)];
        // Written as !(total > 0) so that a total that is not a number is left out as well.
        if (!(total > 0)) continue;
        InventoryEntry* e = s.At(j);
        if (!e) return;
        e->Description = kHeadings[c].header;
        j += 2;
        for (const AssetRowFigures& row : figures.inventoryRows) {
            if (row.category15_5 != c) continue;
            for (size_t k = 0; k < row.inventoryLines.size(); ++k) {
                e = s.At(j);
                if (!e) return;
                e->Description = row.inventoryLines[k];
                if (k == 0) e->Amount = FormatMoney(row.amount);
                ++j;
            }
        }
        e = s.At(j);
        if (!e) return;
        e->Description = kHeadings[c].subtotal;
        e->Amount = FormatMoney(total);
        j += 2;
    }
    InventoryEntry* e = s.At(j);
    if (!e) return;
    e->Description = "TOTAL";
    e->Amount = FormatMoney(figures.InventoryTotals.Total);
}

void BuildAccountSchedule(WorksheetFigures& figures) {
    Schedule<AccountEntry>& s = figures.AccountSchedule;
    s.Clear();
    // The layout matches the count in CountAccountPages: RECEIPTS heading, blank, receipt lines,
    // blank, TOTAL RECEIPTS, blank, DISBURSEMENTS heading, blank, disbursement lines, blank, TOTAL
    // DISBURSEMENTS. With no rows, the headings land at 0 and 5 and the totals at 3 and 8, nine
    // entries.
    AccountEntry* e = s.At(0);
    e->Date = "********";
    e->Description = "RECEIPTS ********";
    int j = 2;
    for (const AssetRowFigures& row : figures.receiptRows) {
        for (size_t k = 0; k < row.accountLines.size(); ++k) {
            if (!(e = s.At(j))) return;
            e->Description = row.accountLines[k];
            if (k == 0) {
                e->Date = row.date;
                e->Receipt = FormatMoney(row.amount);
            }
            ++j;
        }
    }
    ++j;
    if (!(e = s.At(j))) return;
    e->Description = "TOTAL RECEIPTS";
    e->Receipt = FormatMoney(figures.Account.Receipts);
    j += 2;
    if (!(e = s.At(j))) return;
    e->Date = "********";
    e->Description = "DISBURSEMENTS ********";
    j += 2;
    for (const ExpenseRowFigures& row : figures.disbursementRows) {
        for (size_t k = 0; k < row.accountLines.size(); ++k) {
            if (!(e = s.At(j))) return;
            e->Description = row.accountLines[k];
            if (k == 0) {
                e->Date = row.date;
                e->Voucher = row.voucher;
                e->Disbursement = FormatMoney(row.amount);
            }
            ++j;
        }
    }
    ++j;
    if (!(e = s.At(j))) return;
    e->Description = "TOTAL DISBURSEMENTS";
    e->Disbursement = FormatMoney(figures.Account.Disbursements);
}


// ----- Placing the schedules into the forms ---------------------------------------------

namespace {

// Form 15.5 (page 8): the first copy shows 18 entries in answers 7..42 (description,
// amount), the continuation copies 33 entries in answers 6..71.
constexpr int kInventoryFirstCopyField = 7;
constexpr int kInventoryLaterCopyField = 6;
// Form 15.8 page 1 (page 12): 33 entries of five answers from answer 11.
constexpr int kAccountFirstField = 11;
// Form 15.8 page 2 (page 13): 20 list lines from answer 7 on the summary, 40 from answer 6
// on each continuation sheet.
constexpr int kAssetListFirstCopyField = 7;
constexpr int kAssetListLaterCopyField = 6;

// Inclusive at both ends; a first greater than last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int f = first; f <= last; ++f) v.push_back(f);
    return v;
}

void PlaceListLines(TAnswer& store, const WorksheetFigures& figures, int copy, int firstLine, int count,
                    int firstField) {
    // The answers are cleared first, so on the last copy the slots past the end of the list stay
    // empty.
    for (int f = firstField; f < firstField + 2 * count; ++f) store.Set(kSummaryPage, copy, f, {});
    // Start at the row that holds the copy's first line (rows numbered by first line).
    const std::vector<int>& starts = figures.assetListFirstLine;
    size_t r = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), firstLine) - starts.begin());
    r = r == 0 ? 0 : r - 1;
    int n = r < starts.size() ? starts[r] : 0;
    int placed = 0;
    for (; r < figures.assetListRows.size(); ++r) {
        const AssetRowFigures& row = figures.assetListRows[r];
        const int lines = static_cast<int>(row.listLines.size());
        for (int k = 0; k < lines && placed < count; ++k, ++n) {
            if (n < firstLine) continue;
            // Each line takes two answers: its text and, on a row's first line only, the row's
            // amount.
            const int field = firstField + 2 * placed;
            store.Set(kSummaryPage, copy, field, row.listLines[static_cast<size_t>(k)]);
            if (k == 0) store.Set(kSummaryPage, copy, field + 1, FormatMoney(row.amount));
            ++placed;
        }
        if (placed >= count) return;
    }
}

} // namespace

void PlaceInventoryCopy(TAnswer& store, const WorksheetFigures& figures, int copy) {
    const Schedule<InventoryEntry>& s = figures.InventorySchedule;
    if (copy == 0) {
        for (int i = 0; i < kInventoryFirstPageEntries; ++i) {
            // Copy 0 holds entries 0 to kInventoryFirstPageEntries - 1, then its page number, the
            // copy count and the category totals in answers 43 to 47.
            store.Set(kInventoryPage, 0, kInventoryFirstCopyField + 2 * i, s[i].Description);
            store.Set(kInventoryPage, 0, kInventoryFirstCopyField + 1 + 2 * i, s[i].Amount);
        }
        store.Set(kInventoryPage, 0, 4, "1");
        store.Set(kInventoryPage, 0, 5, std::to_string(store.PgCt(kInventoryPage)));
        const CategoryTotals& t = figures.InventoryTotals;
        store.Set(kInventoryPage, 0, 43, FormatMoney(t.Personalty()));
        store.Set(kInventoryPage, 0, 44, FormatMoney(t.Realty()));
        store.Set(kInventoryPage, 0, 45, FormatMoney(t.Rents()));
        store.Set(kInventoryPage, 0, 46, FormatMoney(t.Other()));
        store.Set(kInventoryPage, 0, 47, FormatMoney(t.Total));
        return;
    }
    store.Set(kInventoryPage, copy, 4, std::to_string(copy + 1));
    store.Set(kInventoryPage, copy, 5, std::to_string(store.PgCt(kInventoryPage)));
    // Later copy c starts after the first copy's entries and c - 1 full later copies: if these
    // hold 18 and 33 entries, copy 2 starts at entry 51.
    const int firstEntry = kInventoryFirstPageEntries + kInventoryLaterPageEntries * (copy - 1);
    for (int i = 0; i < kInventoryLaterPageEntries; ++i) {
        const InventoryEntry& e = s[firstEntry + i];
        store.Set(kInventoryPage, copy, kInventoryLaterCopyField + 2 * i, e.Description);
        store.Set(kInventoryPage, copy, kInventoryLaterCopyField + 1 + 2 * i, e.Amount);
    }
}

void PlaceAccountCopy(TAnswer& store, const WorksheetFigures& figures, int copy) {
    store.Set(kAccountPage, copy, 5, std::to_string(copy + 1));
    store.Set(kAccountPage, copy, 6, std::to_string(store.PgCt(kAccountPage)));
    if (copy >= 1) {
        // Later copies take answers 4, 7 and 8 from the first copy, so those answers repeat on
        // every sheet.
        for (int f : {4, 7, 8}) store.Set(kAccountPage, copy, f, store.Get(kAccountPage, 0, f));
    }
    const Schedule<AccountEntry>& s = figures.AccountSchedule;
    for (int i = 0; i < kAccountPageEntries; ++i) {
        // All copies hold the same number of entries, so copy c starts at entry
        // kAccountPageEntries × c.
        const AccountEntry& e = s[kAccountPageEntries * copy + i];
        const int f = kAccountFirstField + 5 * i;
        store.Set(kAccountPage, copy, f, e.Date);
        store.Set(kAccountPage, copy, f + 1, e.Description);
        store.Set(kAccountPage, copy, f + 2, e.Voucher);
        store.Set(kAccountPage, copy, f + 3, e.Disbursement);
        store.Set(kAccountPage, copy, f + 4, e.Receipt);
    }
}

void PlaceAccountSummary(TAnswer& store, const WorksheetFigures& figures) {
    store.Set(kSummaryPage, 0, 4, FormatMoney(figures.Account.Receipts));
    store.Set(kSummaryPage, 0, 5, FormatMoney(figures.Account.Disbursements));
    store.Set(kSummaryPage, 0, 6, FormatMoney(figures.Account.Balance));
    PlaceListLines(store, figures, 0, 0, kAssetListFirstPageLines, kAssetListFirstCopyField);
}

// Continuation sheet c holds lines 40c - 20 to 40c + 19. Every copy the count gives is
// filled by the same rule, however long the list.
void PlaceAssetListCopy(TAnswer& store, const WorksheetFigures& figures, int copy) {
    store.Set(kSummaryPage, copy, 4, std::to_string(copy + 1));
    store.Set(kSummaryPage, copy, 5, std::to_string(store.PgCt(kSummaryPage)));
    const int firstLine = kAssetListFirstPageLines + kAssetListLaterPageLines * (copy - 1);
    PlaceListLines(store, figures, copy, firstLine, kAssetListLaterPageLines, kAssetListLaterCopyField);
}

// The same answers PlaceInventoryCopy writes: 4 and 5, the entry pairs and, on the first copy, the
// totals in 43 to 47.
std::vector<int> InventoryPlacedFields(bool firstCopy) {
    if (firstCopy) {
        std::vector<int> v{4, 5};
        for (int f : Range(kInventoryFirstCopyField, kInventoryFirstCopyField + 2 * kInventoryFirstPageEntries - 1)) v.push_back(f);
        for (int f : Range(43, 47)) v.push_back(f);
        return v;
    }
    std::vector<int> v{4, 5};
    for (int f : Range(kInventoryLaterCopyField, kInventoryLaterCopyField + 2 * kInventoryLaterPageEntries - 1)) v.push_back(f);
    return v;
}

std::vector<int> AccountPlacedFields(bool firstCopy) {
    std::vector<int> v{5, 6};
    // Later account copies also carry answers 4, 7 and 8 copied from the first, so their list
    // starts with 4 to 8.
    if (!firstCopy) v = {4, 5, 6, 7, 8};
    for (int f : Range(kAccountFirstField, kAccountFirstField + 5 * kAccountPageEntries - 1)) v.push_back(f);
    return v;
}

std::vector<int> AssetListPlacedFields(bool firstCopy) {
    if (firstCopy) {
        std::vector<int> v{4, 5, 6};
        // Answers 4 to 6 are the three totals PlaceAccountSummary writes; later copies have only
        // the page number and the count.
        for (int f : Range(kAssetListFirstCopyField, kAssetListFirstCopyField + 2 * kAssetListFirstPageLines - 1)) v.push_back(f);
        return v;
    }
    std::vector<int> v{4, 5};
    for (int f : Range(kAssetListLaterCopyField, kAssetListLaterCopyField + 2 * kAssetListLaterPageLines - 1)) v.push_back(f);
    return v;
}

} // namespace tlw
