/*
 * Runs the recalculation pass as a fixed table of steps. Calculate resets the worksheet figures,
 * then walks kSteps in order and sends each kind to worksheet totals, the General Information
 * checks, schedule building, or ComputePageCopy over one or more copies of a page. Order matters
 * because later steps read what earlier ones left: BuildInventorySchedule and BuildAccountSchedule
 * fill the figures before the steps that compute pages 8, 12 and 13, and page 47 runs after page
 * 46.
 */
#include "calc/recalc.h"

#include "calc/form_rules.h"
#include "errors/report_error.h"

#include <algorithm>

namespace tlw {
namespace {

using S = StepKind;

// clang-format off
const std::vector<PassStep> kSteps = {
    {1,  S::WorksheetTotals},
    {2,  S::GeneralInformationChecks},
    {3,  S::SinglePage, 2},            // 15.0
    {4,  S::SinglePage, 3},            // 15.01
    {5,  S::EachCopy, 4},              // 15.1
    {6,  S::SinglePage, 5},            // 15.2
    {7,  S::SinglePage, 6},            // 15.3
    {8,  S::SinglePage, 7},            // 15.4
    {9,  S::BuildInventorySchedule},
    {10, S::SinglePage, 8},            // 15.5
    {11, S::LaterCopies, 8},
    {12, S::EachCopy, 10},             // 15.6
    {13, S::EachCopy, 11},             // 15.7
    {14, S::BuildAccountSchedule},
    {15, S::EachCopy, 12},             // 15.8 page 1
    {16, S::SinglePage, 13},           // 15.8 page 2
    {17, S::LaterCopies, 13},
    {18, S::EachCopy, 15},             // 15.81
    {19, S::SinglePage, 16},           // 15.9
    {20, S::SinglePage, 17},           // 16.0 page 1
    {21, S::SinglePage, 18},           // 16.0 page 2
    {22, S::SinglePage, 19},           // 16.1
    {23, S::SinglePage, 20},           // 16.2
    {24, S::PairedEachCopy, 21, 22},   // 16.3
    {25, S::PairedEachCopy, 23, 24},   // 16.4
    {26, S::SinglePage, 25},           // 16.5
    {27, S::SinglePage, 26},           // 17.0 page 1
    {28, S::SinglePage, 27},           // 17.0 page 2
    {29, S::SinglePage, 28},           // 17.1 page 1
    {30, S::SinglePage, 29},           // 17.1 page 2
    {31, S::SinglePage, 48},           // 17.1 page 3
    {32, S::SinglePage, 49},           // 17.1 page 4
    {33, S::SinglePage, 50},           // 17.1a
    {34, S::SinglePage, 30},           // 17.2
    {35, S::SinglePage, 31},           // 17.3 page 1
    {36, S::SinglePage, 32},           // 17.3 page 2
    {37, S::PairedEachCopy, 33, 34},   // 17.4
    {38, S::SinglePage, 35},           // 17.5
    {39, S::SinglePage, 36},           // 17.7 page 1
    {40, S::SinglePage, 37},           // 17.7 page 2
    {41, S::SinglePage, 38},           // 17.8 page 1
    {42, S::SinglePage, 39},           // 17.8 page 2
    {43, S::SinglePage, 51},           // 17.8 pages 3 to 7
    {44, S::SinglePage, 52},
    {45, S::SinglePage, 53},
    {46, S::SinglePage, 54},
    {47, S::SinglePage, 55},
    {48, S::SinglePage, 40},           // 20.0 page 1
    {49, S::SinglePage, 41},           // 20.0 page 2
    {50, S::SinglePage, 42},           // 20.01
    {51, S::SinglePage, 43},           // 20.2 page 1
    {52, S::SinglePage, 44},           // 20.2 page 2
    {53, S::SinglePage, 45},           // Computation of Guardian Fees
    {54, S::SinglePage, 46},           // Application for Attorney Fees
    {55, S::SinglePage, 47},           // Judgment Entry for Attorney Fees (reads page 46)
    {56, S::SinglePage, 56},           // 27.0 to 27.4
    {57, S::SinglePage, 57},
    {58, S::SinglePage, 58},
    {59, S::SinglePage, 59},
    {60, S::SinglePage, 60},
    {61, S::FirstTwoCopies, 61},       // 27.5
    {62, S::SinglePage, 62},           // 27.6 to 27.12
    {63, S::SinglePage, 63},
    {64, S::SinglePage, 64},
    {65, S::SinglePage, 65},
    {66, S::SinglePage, 66},
    {67, S::SinglePage, 67},
    {68, S::SinglePage, 68},
    {69, S::SinglePage, 69},
    {70, S::SinglePage, 70},
};
// clang-format on

// The copies a loop visits: the count when the loop starts, within the store's copies.
int CopiesOf(const TAnswer& store, int page) { return std::clamp(store.PgCt(page), 0, kCopyCount); }

// Only fields holding exactly "X" count; blank, lowercase or any other text counts as unticked.
// For {38, 39, 40} with 38 and 40 ticked, the result is 2.
int TickedCount(const TAnswer& store, std::initializer_list<int> fields) {
    int n = 0;
    for (int f : fields) n += store.Get(1, 0, f) == "X" ? 1 : 0;
    return n;
}

} // namespace

// Returns the same table that Calculate walks, in the same order.
const std::vector<PassStep>& PassSteps() { return kSteps; }

void CheckGeneralInformation(const TAnswer& store) {
    // At most one box of each group may be ticked. Two or more report that group's code, but the
    // pass goes on, and a group with none ticked reports nothing.
    if (TickedCount(store, {38, 39, 40}) > 1) ReportError(29020);
    if (TickedCount(store, {41, 42}) > 1) ReportError(29030);
    if (TickedCount(store, {43, 44}) > 1) ReportError(29040);
}

void Calculate(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures) {
    // Figures start empty on every run, so totals and schedules from an earlier call never carry
    // into this one.
    figures = WorksheetFigures{};
    for (const PassStep& step : kSteps) {
        switch (step.kind) {
        case S::WorksheetTotals: WorksheetTotals(store, sheets, figures); break;
        case S::GeneralInformationChecks: CheckGeneralInformation(store); break;
        case S::BuildInventorySchedule: BuildInventorySchedule(figures); break;
        case S::BuildAccountSchedule: BuildAccountSchedule(figures); break;
        // A single-page step computes copy 0 only, whatever copy count the store holds.
        case S::SinglePage: ComputePageCopy(store, figures, step.page, 0); break;
        case S::EachCopy: {
            // The count is read once before the loop and clamped to 0..kCopyCount; a page with no
            // copies runs nothing.
            const int count = CopiesOf(store, step.page);
            for (int c = 0; c < count; ++c) ComputePageCopy(store, figures, step.page, c);
            break;
        }
        case S::LaterCopies: {
            const int count = CopiesOf(store, step.page);
            // Copy 0 was computed by the SinglePage step just before for the same page, so this
            // loop starts at copy 1; with one copy it does nothing.
            for (int c = 1; c < count; ++c) ComputePageCopy(store, figures, step.page, c);
            break;
        }
        case S::PairedEachCopy: {
            const int count = CopiesOf(store, step.page);
            // The two pages run interleaved copy by copy, and the count comes from the first page
            // only. With 3 copies of page 21, copies 0 to 2 of page 22 run too, whatever page 22's
            // own count is.
            for (int c = 0; c < count; ++c) {
                ComputePageCopy(store, figures, step.page, c);
                ComputePageCopy(store, figures, step.secondPage, c);
            }
            break;
        }
        // Copies 0 and 1 run without checking the store's count.
        case S::FirstTwoCopies:
            ComputePageCopy(store, figures, step.page, 0);
            ComputePageCopy(store, figures, step.page, 1);
            break;
        }
    }
}

// For callers that need no figures; here they exist only for the length of this call.
void Calculate(TAnswer& store, const Worksheets& sheets) {
    WorksheetFigures figures;
    Calculate(store, sheets, figures);
}

} // namespace tlw
