// The recalculation pass: rewrites every derived answer of a client from its sources, in
// one fixed order of 70 steps, every time it runs. It keeps nothing between runs.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/schedules.h"
#include "worksheets/worksheet_grid.h"

#include <string_view>
#include <vector>

namespace tlw {

// The whole pass over the store (the worksheets feed the schedules and totals).
void Calculate(TAnswer& store, const Worksheets& sheets);
// The same, leaving this pass's worksheet figures in `figures` for the caller to inspect.
void Calculate(TAnswer& store, const Worksheets& sheets, WorksheetFigures& figures);

// Step 2: reports 29020, 29030, 29040 when more than one box of a group is ticked on the
// General Information page. Changes nothing.
void CheckGeneralInformation(const TAnswer& store);

enum class StepKind {
    WorksheetTotals,         // page counts of 8, 12, 13 and all worksheet totals
    GeneralInformationChecks,
    BuildInventorySchedule,
    BuildAccountSchedule,
    SinglePage,              // copy 0 of the page
    EachCopy,                // copies 0 .. PgCt - 1
    LaterCopies,             // copies 1 .. PgCt - 1
    PairedEachCopy,          // for each copy c of the page: the page c, then its second page c
    FirstTwoCopies,          // copies 0 and 1, whatever the count says
};

struct PassStep {
    int number;
    StepKind kind;
    int page = -1;
    int secondPage = -1;
};

// The steps of the pass in the order they run.
const std::vector<PassStep>& PassSteps();

} // namespace tlw
