// The editing machine behind the three worksheet windows: a working copy of a hidden grid,
// the selected row, the editing panel's values, the row clipboard, the row commands and
// the sort. The windows only bind controls to the panel values.
#pragma once

#include "worksheets/worksheet_grid.h"

#include <array>
#include <functional>
#include <string>

namespace tlw {

enum class WorksheetKind { Asset, Expense, Time };

// What the editing panel holds. The description keeps its line breaks as "\r\n".
struct WorksheetPanel {
    std::string description;
    std::array<bool, 5> sendTo{};     // asset: forms 15.5, 15.8, 16.0, 17.0, 20.0
    std::array<int, 5> categories{};  // asset: the choice of each form
    bool form15_8 = false;            // expense
    std::string date;
    std::string amount;               // asset, expense
    std::string voucher;              // expense
    std::string timeSpent;            // time
    std::string rate;                 // time
    friend bool operator==(const WorksheetPanel&, const WorksheetPanel&) = default;
};

// 0 for an empty text; otherwise the text as a real number, 0 when it is not one. Silent.
double TextToNumber(std::string_view text);

class WorksheetEditor {
public:
    // `hidden` is the main window's grid; `defaultRate` the default hourly rate;
    // `markModified` sets the client's modified flag.
    WorksheetEditor(WorksheetKind kind, WorksheetGrid& hidden, double defaultRate,
                    std::function<void()> markModified);

    WorksheetKind Kind() const { return kind_; }
    WorksheetGrid grid;          // the window's rows
    int selection = 0;           // the selected row
    WorksheetPanel panel;        // what the panel shows
    WorksheetPanel clipboard;    // the row clipboard
    bool CreationFlag = false;

    void LoadStringGrid();
    void SaveStringGrid();
    void FormShow();     // the first fill of the panel, which is not a change
    void RowToPanel();
    void SaveEntry();    // the panel into the selected row, then back, then the hidden grid
    void PanelChanged(); // a change in a panel control marks the client modified

    // Leaving the amount (asset, expense) or rate (time) field reformats it in place.
    void ReformatAmountOnExit();
    void ReformatRateOnExit();
    // What the amount, time spent and rate fields show while they are being edited.
    std::string AmountOnEnter() const;
    std::string TimeSpentOnEnter() const;
    std::string RateOnEnter() const;

    void Select(int row);  // runs RowToPanel when the row exists
    void FirstRow() { Select(0); }
    void PriorRow() { if (selection > 0) Select(selection - 1); }
    void NextRow() { if (selection < grid.RowCount() - 1) Select(selection + 1); }
    void LastRow() { Select(grid.RowCount() - 1); }
    void AddRow();
    void InsertRow();
    void DeleteRow();      // after the user said Yes
    void CutRow();
    void CopyRow() { clipboard = panel; }
    void PasteInsert();
    void PasteReplace();
    void ClearWorksheet(); // after the user said Yes
    void ClearPanel();
    // The sort of a header click, after the user said Yes. Stable; rows with equal keys keep
    // their order. Afterwards the second row is selected.
    void SortByColumn(int column);

    bool HasDefaultRate() const;
    std::string DefaultRateText(bool dollar) const;  // "$75.00" or "75.00"

    // The columns the window shows, with their headers (others are hidden).
    static std::vector<std::pair<int, std::string>> VisibleColumns(WorksheetKind kind);

private:
    bool RowSelected() const { return selection >= 0 && selection < grid.RowCount(); }
    std::string FormatAmountCell(const std::string& text, bool dollar, bool wide) const;

    WorksheetKind kind_;
    WorksheetGrid& hidden_;
    double defaultRate_;
    std::function<void()> markModified_;
};

} // namespace tlw
