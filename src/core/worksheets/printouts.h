// The worksheet print-outs, pages 75 to 78: each worksheet printed as a paginated list.
// The print job counts a print-out's copies before it reaches the print-out and fills each
// copy just before merging it.
#pragma once

#include "answers/answer_store.h"
#include "worksheets/worksheet_grid.h"

#include <string>

namespace tlw {

inline constexpr int kAssetPrintout = 75;
inline constexpr int kExpensePrintout = 76;
inline constexpr int kTimePrintout = 77;
inline constexpr int kTimeExhibit = 78;

// Description lines of all rows of the print-out's worksheet at its width in Arial 10.
int PrintoutLineTotal(const Worksheets& sheets, int page);
// Lines a copy of the print-out holds (53 for the asset and expense lists, 49 for time).
int PrintoutLinesPerCopy(int page);

// Sets PgCt[page] to the copies the worksheet needs. A list of 100 pages or more reports
// 12110 and leaves the count as it was.
void CountPrintoutPages(TAnswer& store, const Worksheets& sheets, int page);

// Fills copy `copy` of the print-out: answer 0 the client file's name without its folder,
// answer 1 today's date, then the lines numbered copy x N onward, one slot a line; a row's
// other cells stand in the slot of its first line only.
void BuildPrintoutCopy(TAnswer& store, const Worksheets& sheets, int page, int copy,
                       const std::string& clientFileName);

// The category names of an asset row for the asset print-out ("Realty|Receipts").
std::string PrintoutCategories(const WorksheetGrid& assets, int row);

} // namespace tlw
