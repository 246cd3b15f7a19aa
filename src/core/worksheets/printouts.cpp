/*
 * Fills the four worksheet print-outs from the worksheet grids. Each print-out has a fixed layout
 * in kLayouts: page, wrap width in inches, description lines per copy, last answer used and
 * answers per line slot. Descriptions are wrapped to that width at font size 10, and each wrapped
 * line takes one slot. CountPrintoutPages turns the total line count into a copy count, and
 * BuildPrintoutCopy picks out one copy's lines. Both take the per-row line counts from
 * RowLineCounts, which keeps one cache per page.
 */
#include "worksheets/printouts.h"

#include "calc/numeric.h"
#include "errors/report_error.h"
#include "output/text_render.h"
#include "util/clock.h"
#include "worksheets/text_fit.h"

namespace tlw {
namespace {

constexpr double kPrintoutFontSize = 10;

struct PrintoutLayout {
    int page;
    double widthInches;
    int linesPerCopy;
    int lastAnswer;
    int slotSize;
};

// clang-format off
constexpr PrintoutLayout kLayouts[] = {
    {kAssetPrintout,   2.36, 53, 266, 5},
    {kExpensePrintout, 2.9,  53, 266, 5},
    {kTimePrintout,    4.1,  49, 197, 4},
    {kTimeExhibit,     5.05, 49, 197, 4},
};
// clang-format on

const PrintoutLayout* LayoutOf(int page) {
    for (const PrintoutLayout& l : kLayouts)
        if (l.page == page) return &l;
    return nullptr;
}

// Any page other than 75 and 76, an unknown one included, reads the time worksheet.
const WorksheetGrid& GridOf(const Worksheets& sheets, int page) {
    if (page == kAssetPrintout) return sheets.ASchedList;
    if (page == kExpensePrintout) return sheets.ESchedList;
    return sheets.TSchedList;
}

std::string FileNameOnly(const std::string& path) {
    const size_t slash = path.find_last_of(kPathDelimiter);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cells of a row's first slot, after the date and description line.
void FillRowCells(TAnswer& store, const Worksheets& sheets, int page, int copy, int slotField, int row) {
    const WorksheetGrid& g = GridOf(sheets, page);
    // Answers slot and slot + 1 hold the date and the description line. The cells written here
    // start at slot + 2: three for assets and expenses, two for the time list and one for the
    // exhibit.
    switch (page) {
    case kAssetPrintout:
        store.Set(page, copy, slotField + 2, g.Cell(asset::SendTo, row));
        store.Set(page, copy, slotField + 3, PrintoutCategories(g, row));
        store.Set(page, copy, slotField + 4, g.Cell(asset::Amount, row));
        break;
    case kExpensePrintout:
        store.Set(page, copy, slotField + 2, g.Cell(expense::Form15_8, row));
        store.Set(page, copy, slotField + 3, g.Cell(expense::Voucher, row));
        store.Set(page, copy, slotField + 4, g.Cell(expense::Amount, row));
        break;
    case kTimePrintout:
        store.Set(page, copy, slotField + 2, g.Cell(timesheet::Time, row));
        store.Set(page, copy, slotField + 3, g.Cell(timesheet::Rate, row));
        break;
    case kTimeExhibit:
        store.Set(page, copy, slotField + 2, g.Cell(timesheet::Time, row));
        break;
    default: break;
    }
}

// The line count of each row's description at a print-out's width. A print job counts the
// lines and then builds every copy, and each copy must skip the rows of the copies before
// it; counting them once keeps the job linear in the rows. The counts are kept while the
// descriptions stay the same.
const std::vector<int>& RowLineCounts(const WorksheetGrid& g, const PrintoutLayout& l) {
    struct Cache {
        std::vector<std::string> descriptions;
        std::vector<int> counts;
        bool valid = false;
    };
    static Cache caches[4];
    // Each page has its own cache because the time list and the exhibit share the time worksheet
    // but wrap at different widths. The counts depend only on column 1 and the page's width, so
    // matching descriptions are enough to reuse them.
    Cache& cache = caches[l.page - kAssetPrintout];
    bool same = cache.valid && static_cast<int>(cache.descriptions.size()) == g.RowCount();
    for (int r = 0; same && r < g.RowCount(); ++r) same = cache.descriptions[static_cast<size_t>(r)] == g.Cell(1, r);
    if (!same) {
        cache.descriptions.clear();
        cache.counts.clear();
        for (int r = 0; r < g.RowCount(); ++r) {
            cache.descriptions.push_back(g.Cell(1, r));
            cache.counts.push_back(FittedLineCount(g.Cell(1, r), kPrintoutFontSize, l.widthInches));
        }
        cache.valid = true;
    }
    return cache.counts;
}

} // namespace

std::string PrintoutCategories(const WorksheetGrid& assets, int row) {
    static constexpr const char* kAssetNames[5] = {"", "Personalty", "Realty", "Rents", "Other"};
    static constexpr const char* kAccountNames[3] = {"", "Receipts", "Assets"};
    std::string out;
    auto add = [&](const char* name) {
        if (!*name) return;
        if (!out.empty()) out += "|";
        out += name;
    };
    const int columns[5] = {asset::Category15_5, asset::Category15_8, asset::Category16_0, asset::Category17_0,
                            asset::Category20_0};
    // Index 1 is the 15.8 category column, whose codes 1 and 2 name Receipts and Assets. The other
    // columns use the asset names for codes 1 to 4. A code out of range adds nothing.
    for (int k = 0; k < 5; ++k) {
        const int code = Str2Int(assets.Cell(columns[k], row));
        if (k == 1) add(code >= 1 && code <= 2 ? kAccountNames[code] : "");
        else add(code >= 1 && code <= 4 ? kAssetNames[code] : "");
    }
    return out;
}

int PrintoutLinesPerCopy(int page) {
    const PrintoutLayout* l = LayoutOf(page);
    return l ? l->linesPerCopy : 0;
}

int PrintoutLineTotal(const Worksheets& sheets, int page) {
    const PrintoutLayout* l = LayoutOf(page);
    if (!l) return 0;
    int total = 0;
    for (int count : RowLineCounts(GridOf(sheets, page), *l)) total += count;
    return total;
}

void CountPrintoutPages(TAnswer& store, const Worksheets& sheets, int page) {
    const PrintoutLayout* l = LayoutOf(page);
    if (!l) return;
    const int lines = PrintoutLineTotal(sheets, page);
    // A ceiling division in which an empty list still gets one copy: 120 lines at 53 a copy give
    // (120 + 52) / 53 = 3.
    const int pages = lines <= l->linesPerCopy ? 1 : (lines + l->linesPerCopy - 1) / l->linesPerCopy;
    if (pages >= 100) {
        ReportError(12110);
        return;
    }
    store.PgCt(page) = pages;
}

void BuildPrintoutCopy(TAnswer& store, const Worksheets& sheets, int page, int copy,
                       const std::string& clientFileName) {
    const PrintoutLayout* l = LayoutOf(page);
    if (!l || copy < 0 || copy >= kCopyCount) return;
    for (int f = 0; f <= l->lastAnswer; ++f) store.Set(page, copy, f, {});
    store.Set(page, copy, 0, FileNameOnly(clientFileName));
    store.Set(page, copy, 1, FormatShortDate(Today()));

    const WorksheetGrid& g = GridOf(sheets, page);
    const std::vector<int>& counts = RowLineCounts(g, *l);
    const int first = copy * l->linesPerCopy;
    int n = 0;
    int placed = 0;
    for (int r = 0; r < g.RowCount() && placed < l->linesPerCopy; ++r) {
        // Rows lying wholly before this copy's first line are passed over by their cached count,
        // without wrapping. A row that crosses the boundary is wrapped, and its earlier lines are
        // skipped one by one below.
        if (n < first) {
            const int skipped = counts[static_cast<size_t>(r)];
            if (n + skipped <= first) {
                n += skipped;
                continue;
            }
        }
        const TStringArray lines = FitTextToWidth(g.Cell(1, r), kPrintoutFontSize, l->widthInches);
        const int count = static_cast<int>(lines.size());
        for (int k = 0; k < count && placed < l->linesPerCopy; ++k, ++n) {
            if (n < first) continue;
            const int slot = l->slotSize * placed + 2;
            store.Set(page, copy, slot + 1, lines[static_cast<size_t>(k)]);
            // The date and the other cells go with a row's first line only, so a row carried over
            // from the copy before shows just its description lines.
            if (k == 0) {
                store.Set(page, copy, slot, g.Cell(0, r));
                FillRowCells(store, sheets, page, copy, slot, r);
            }
            ++placed;
        }
    }
}

} // namespace tlw
