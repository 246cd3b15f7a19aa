// The large benchmark client's worksheets: 1,000 asset rows, 1,000 expense rows and 500 time
// rows, shared by the benchmarks that measure against it.
#pragma once

#include "worksheets/worksheet_grid.h"

#include <string>

namespace tlw::bench {

inline Worksheets LargeWorksheets() {
    Worksheets w;
    for (int r = 0; r < 1000; ++r) {
        w.ASchedList.AppendRow({"1/2/2024", "Savings account number " + std::to_string(r) +
                                " at First National Bank of the county, held jointly with the ward's sister, interest monthly",
                                "X", "X", "X", "X", "X", "15.5, 15.8, 16.0, 17.0, 20.0", "$1,234.56", "1", "2", "1", "1", "1", ""});
        w.ESchedList.AppendRow({"2/1/2024", "Care home charges for the month, including medication and laundry services, paid by check " +
                                std::to_string(r), "100", "$2,400.00", "X"});
    }
    for (int r = 0; r < 500; ++r)
        w.TSchedList.AppendRow({"3/1/2024", "Conference with the guardian about the annual account and the sale of the house, "
                                "review of bank statements " + std::to_string(r), "1.25", "$150.00"});
    return w;
}

} // namespace tlw::bench
