// The three worksheets as plain data: tables of text cells with a fixed column count
// (assets 15, expenses 5, time and services 4). The windows that edit them are GUI.
#pragma once

#include <string>
#include <vector>

namespace tlw {

class WorksheetGrid {
public:
    explicit WorksheetGrid(int columns, int rows = 0) : columns_(columns) { SetRowCount(rows); }

    int ColumnCount() const { return columns_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetRowCount(int rows) {
        rows_.resize(static_cast<size_t>(rows < 0 ? 0 : rows), std::vector<std::string>(static_cast<size_t>(columns_)));
    }
    const std::string& Cell(int column, int row) const { return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    std::string& Cell(int column, int row) { return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    const std::vector<std::string>& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    std::vector<std::string>& Row(int row) { return rows_[static_cast<size_t>(row)]; }
    void Clear() { rows_.clear(); }
    void AppendRow(std::vector<std::string> cells = {}) {
        cells.resize(static_cast<size_t>(columns_));
        rows_.push_back(std::move(cells));
    }
    friend bool operator==(const WorksheetGrid&, const WorksheetGrid&) = default;

private:
    int columns_;
    std::vector<std::vector<std::string>> rows_;
};

// Column numbers of the asset worksheet (ASchedList).
namespace asset {
enum Column {
    Date = 0, Description, Form15_5, Form15_8, Form16_0, Form17_0, Form20_0, SendTo, Amount,
    Category15_5, Category15_8, Category16_0, Category17_0, Category20_0, Category, kColumns
};
}
// Expense worksheet (ESchedList).
namespace expense {
enum Column { Date = 0, Description, Voucher, Amount, Form15_8, kColumns };
}
// Time and services worksheet (TSchedList).
namespace timesheet {
enum Column { Date = 0, Description, Time, Rate, kColumns };
}

// The three hidden grids of a client, in the order they are stored.
struct Worksheets {
    WorksheetGrid ASchedList{asset::kColumns};
    WorksheetGrid ESchedList{expense::kColumns};
    WorksheetGrid TSchedList{timesheet::kColumns};
    friend bool operator==(const Worksheets&, const Worksheets&) = default;
};

} // namespace tlw
