/*
 * Keeps a working copy of one hidden worksheet grid and edits it through a panel of field values.
 * Select and the navigation commands copy the selected row into the panel with RowToPanel.
 * SaveEntry writes the panel back into that row, reloads the panel from it and copies the whole
 * working grid into the hidden one. The row commands shift, add or remove rows in the working copy
 * and reset the panel; the row clipboard holds a whole panel, not grid cells.
 */
#include "worksheets/worksheet_editor.h"

#include "calc/numeric.h"
#include "errors/report_error.h"
#include "output/text_render.h"
#include "util/decimal.h"

#include <algorithm>
#include <cmath>

namespace tlw {

namespace {
// Index i names the form whose mark sits in column asset::Form15_5 + i; SaveEntry joins the
// checked ones into the Send To cell.
constexpr const char* kSendToNames[5] = {"15.5", "15.8", "16.0", "17.0", "20.0"};
}

// Unlike IsNumberText below, the text is parsed as it stands, without CleanNumberText.
double TextToNumber(std::string_view text) {
    if (text.empty()) return 0;
    std::optional<double> v = ParseDecimal(text);
    return v ? *v : 0;
}

// The column count comes from the parameter because the member grid is constructed before hidden_
// is bound.
WorksheetEditor::WorksheetEditor(WorksheetKind kind, WorksheetGrid& hidden, double defaultRate,
                                 std::function<void()> markModified)
    : grid(hidden.ColumnCount()), kind_(kind), hidden_(hidden), defaultRate_(defaultRate),
      markModified_(std::move(markModified)) {
    LoadStringGrid();
}

// Only SaveStringGrid writes back, so row commands that do not end in SaveEntry leave the hidden
// grid as it was.
void WorksheetEditor::LoadStringGrid() { grid = hidden_; }
void WorksheetEditor::SaveStringGrid() { hidden_ = grid; }

// The rate counts only when it rounds to a nonzero number of cents: 0.004 gives lround(0.4) = 0,
// so there is no default, while 0.01 gives 1.
bool WorksheetEditor::HasDefaultRate() const { return std::lround(defaultRate_ * 100) != 0; }

std::string WorksheetEditor::DefaultRateText(bool dollar) const {
    return (dollar ? "$" : "") + FormatHours(defaultRate_);
}

// While CreationFlag is set, PanelChanged marks nothing, so filling the controls for the first row
// is not taken as an edit.
void WorksheetEditor::FormShow() {
    CreationFlag = true;
    selection = 0;
    RowToPanel();
    // The default rate is offered only on a time worksheet and only when the first row has no rate
    // of its own.
    if (kind_ == WorksheetKind::Time && panel.rate.empty() && HasDefaultRate()) panel.rate = DefaultRateText(true);
    CreationFlag = false;
}

void WorksheetEditor::PanelChanged() {
    if (!CreationFlag && markModified_) markModified_();
}

// With no selected row the panel is left unchanged; descriptions are stored with bars in place of
// line breaks and turned back here.
void WorksheetEditor::RowToPanel() {
    if (!RowSelected()) return;
    const auto& row = grid.Row(selection);
    switch (kind_) {
    case WorksheetKind::Asset:
        panel.description = Bar2CRLF(row[asset::Description]);
        for (int i = 0; i < 5; ++i) {
            // A form box is on only when its cell is exactly "X".
            panel.sendTo[static_cast<size_t>(i)] = row[static_cast<size_t>(asset::Form15_5 + i)] == "X";
            panel.categories[static_cast<size_t>(i)] = Str2Int(row[static_cast<size_t>(asset::Category15_5 + i)]);
        }
        panel.date = row[asset::Date];
        panel.amount = row[asset::Amount];
        break;
    case WorksheetKind::Expense:
        panel.date = row[expense::Date];
        panel.description = Bar2CRLF(row[expense::Description]);
        panel.voucher = row[expense::Voucher];
        panel.amount = row[expense::Amount];
        panel.form15_8 = row[expense::Form15_8] == "X";
        break;
    case WorksheetKind::Time:
        panel.date = row[timesheet::Date];
        panel.description = Bar2CRLF(row[timesheet::Description]);
        panel.timeSpent = row[timesheet::Time];
        panel.rate = row[timesheet::Rate];
        break;
    }
}

// "$" and "%12.2n" (or "%6.2n"): the amount of a text, $0.00 when it is no number.
namespace {
// A typed number text that is no number ("12,5OO.00") stays as typed: the user sees what
// went wrong and can mend it; the rules count it as 0.
bool IsNumberText(const std::string& text) { return ParseDecimal(CleanNumberText(text)).has_value(); }
// A number is shown as CleanNumberText leaves it; other text comes back unchanged.
std::string OnEnter(const std::string& text) { return IsNumberText(text) ? CleanNumberText(text) : text; }
} // namespace

// Empty stays empty and a non-number stays as typed; only a number is rewritten through
// FormatMoney, with "$" in front when dollar is set.
std::string WorksheetEditor::FormatAmountCell(const std::string& text, bool dollar, bool) const {
    if (text.empty()) return {};
    if (!IsNumberText(text)) return text;
    return (dollar ? "$" : "") + FormatMoney(TextToNumber(CleanNumberText(text)));
}

void WorksheetEditor::SaveEntry() {
    if (!RowSelected()) return;
    auto& row = grid.Row(selection);
    const std::string description = CRLF2Bar(panel.description);
    switch (kind_) {
    case WorksheetKind::Asset: {
        row[asset::Description] = description;
        std::string sendTo;
        for (int i = 0; i < 5; ++i) {
            const bool on = panel.sendTo[static_cast<size_t>(i)];
            row[static_cast<size_t>(asset::Form15_5 + i)] = on ? "X" : "";
            // Every category is written, even for forms whose box is off.
            row[static_cast<size_t>(asset::Category15_5 + i)] = std::to_string(panel.categories[static_cast<size_t>(i)]);
            // Example: boxes 0 and 2 on give "15.5, 16.0"; with no box on, the Send To cell is
            // empty.
            if (on) sendTo += (sendTo.empty() ? "" : ", ") + std::string(kSendToNames[i]);
        }
        row[asset::SendTo] = sendTo;
        row[asset::Date] = panel.date;
        row[asset::Amount] = FormatAmountCell(panel.amount, true, true);
        break;
    }
    case WorksheetKind::Expense:
        row[expense::Description] = description;
        row[expense::Form15_8] = panel.form15_8 ? "X" : "";
        row[expense::Date] = panel.date;
        row[expense::Voucher] = panel.voucher;
        row[expense::Amount] = FormatAmountCell(panel.amount, true, true);
        break;
    case WorksheetKind::Time:
        row[timesheet::Date] = panel.date;
        row[timesheet::Description] = description;
        row[timesheet::Time] = FormatAmountCell(panel.timeSpent, false, false);
        row[timesheet::Rate] = FormatAmountCell(panel.rate, true, false);
        break;
    }
    // Reloading makes the panel show the stored, reformatted values, such as the amount with its
    // "$".
    RowToPanel();
    // The whole working grid goes to the hidden grid here, including rows changed by earlier row
    // commands.
    SaveStringGrid();
}

void WorksheetEditor::ReformatAmountOnExit() {
    if (!panel.amount.empty()) panel.amount = FormatAmountCell(panel.amount, true, true);
}
void WorksheetEditor::ReformatRateOnExit() {
    if (!panel.rate.empty()) panel.rate = FormatAmountCell(panel.rate, true, false);
}

// With a selected row, the stored cell is cleaned rather than the panel text; the column is the
// asset amount for assets and the expense amount otherwise.
std::string WorksheetEditor::AmountOnEnter() const {
    if (!RowSelected()) return OnEnter(panel.amount);
    const int col = kind_ == WorksheetKind::Asset ? static_cast<int>(asset::Amount) : static_cast<int>(expense::Amount);
    return OnEnter(grid.Cell(col, selection));
}
std::string WorksheetEditor::TimeSpentOnEnter() const { return OnEnter(panel.timeSpent); }
std::string WorksheetEditor::RateOnEnter() const {
    if (!RowSelected()) return OnEnter(panel.rate);
    return OnEnter(grid.Cell(timesheet::Rate, selection));
}

// An out-of-range row is ignored and leaves the selection and the panel as they were.
void WorksheetEditor::Select(int row) {
    if (row < 0 || row >= grid.RowCount()) return;
    selection = row;
    RowToPanel();
}

// The previous rate survives the reset for every kind; on a time worksheet with a default rate,
// that default replaces it.
void WorksheetEditor::ClearPanel() {
    const std::string rate = panel.rate;
    panel = WorksheetPanel{};
    panel.rate = rate;
    if (kind_ == WorksheetKind::Time && HasDefaultRate()) panel.rate = DefaultRateText(true);
}

void WorksheetEditor::AddRow() {
    grid.AppendRow();
    selection = grid.RowCount() - 1;
    if (kind_ == WorksheetKind::Time && HasDefaultRate()) grid.Cell(timesheet::Rate, selection) = DefaultRateText(true);
    ClearPanel();
}

void WorksheetEditor::InsertRow() {
    if (grid.RowCount() == 0) {
        AddRow();
        return;
    }
    // With no valid selection, the new row goes to the top.
    const int at = RowSelected() ? selection : 0;
    grid.AppendRow();
    // Rows are copied downwards from the bottom so that none is overwritten before it moves: with
    // three rows and at = 1, row 3 takes row 2, row 2 takes row 1, and row 1 is then blanked.
    for (int r = grid.RowCount() - 1; r > at; --r) grid.Row(r) = grid.Row(r - 1);
    grid.Row(at) = std::vector<std::string>(static_cast<size_t>(grid.ColumnCount()));
    selection = at;
    // Unlike AddRow, this puts the default rate in the cell without "$".
    if (kind_ == WorksheetKind::Time && HasDefaultRate()) grid.Cell(timesheet::Rate, at) = DefaultRateText(false);
    ClearPanel();
}

void WorksheetEditor::DeleteRow() {
    if (!RowSelected()) return;
    // The last row is never removed: it is blanked from the cleared panel, keeping the rate, and
    // saved, which also writes the hidden grid.
    if (grid.RowCount() == 1) {
        ClearPanel();
        SaveEntry();
        return;
    }
    for (int r = selection; r < grid.RowCount() - 1; ++r) grid.Row(r) = grid.Row(r + 1);
    grid.SetRowCount(grid.RowCount() - 1);
    // Example: deleting row 2 of three leaves two rows and moves the selection to row 1.
    if (selection >= grid.RowCount()) selection = grid.RowCount() - 1;
    RowToPanel();
}

// The clipboard takes the panel, so unsaved edits go with the cut. Unlike DeleteRow, this can
// remove the last row, leaving an empty grid with no selected row.
void WorksheetEditor::CutRow() {
    if (!RowSelected()) return;
    CopyRow();
    for (int r = selection; r < grid.RowCount() - 1; ++r) grid.Row(r) = grid.Row(r + 1);
    grid.SetRowCount(grid.RowCount() - 1);
    if (selection >= grid.RowCount()) selection = grid.RowCount() - 1;
    if (grid.RowCount() == 0) {
        selection = 0;
        ClearPanel();
    } else {
        RowToPanel();
    }
}

// The pasted values go into a fresh blank row and are saved, so the hidden grid is written too.
void WorksheetEditor::PasteInsert() {
    InsertRow();
    panel = clipboard;
    SaveEntry();
}

// With no selected row, SaveEntry does nothing, but the panel still shows the clipboard.
void WorksheetEditor::PasteReplace() {
    panel = clipboard;
    SaveEntry();
}

// One blank row remains and becomes the selection; the hidden grid is untouched until the next
// save.
void WorksheetEditor::ClearWorksheet() {
    grid.Clear();
    grid.SetRowCount(1);
    selection = 0;
    ClearPanel();
}

// Each row's key is read once, so a cell that is no date or no number is reported once,
// not at every comparison; the order is that of repeated passes swapping strictly smaller
// neighbours: stable.
void WorksheetEditor::SortByColumn(int column) {
    // Column 0 is the date on all three worksheets. A column not named below, such as an asset
    // form or category column, sorts nothing but still reselects.
    enum class KeyKind { None, Date, Number, Text };
    KeyKind keyKind = KeyKind::None;
    if (column == 0) keyKind = KeyKind::Date;
    else if ((kind_ == WorksheetKind::Asset && column == asset::Amount) ||
             (kind_ == WorksheetKind::Expense && column == expense::Amount) ||
             (kind_ == WorksheetKind::Time && (column == timesheet::Rate || column == timesheet::Time)))
        keyKind = KeyKind::Number;
    else if ((kind_ == WorksheetKind::Asset && (column == asset::Description || column == asset::SendTo)) ||
             (kind_ == WorksheetKind::Expense &&
              (column == expense::Description || column == expense::Voucher || column == expense::Form15_8)) ||
             (kind_ == WorksheetKind::Time && column == timesheet::Description))
        keyKind = KeyKind::Text;
    if (keyKind != KeyKind::None && grid.RowCount() > 1) {
        struct Key {
            std::string text;
            double number = 0;
            std::vector<std::string> row;
        };
        std::vector<Key> keys;
        keys.reserve(static_cast<size_t>(grid.RowCount()));
        for (int r = 0; r < grid.RowCount(); ++r) {
            Key k;
            k.text = grid.Cell(column, r);
            // An empty date keeps number 0 and is ordered by its text below.
            if (keyKind == KeyKind::Date && !k.text.empty()) k.number = Str2Date(k.text).Serial();
            if (keyKind == KeyKind::Number) {
                k.number = (kind_ == WorksheetKind::Time && column == timesheet::Time) ? TextToNumber(k.text)
                                                                                        : Str2Float_2(k.text);
            }
            // Rows are moved out of the grid and moved back at the end, so the grid's rows are
            // empty in between.
            k.row = std::move(grid.Row(r));
            keys.push_back(std::move(k));
        }
        auto less = [keyKind](const Key& a, const Key& b) {
            switch (keyKind) {
            case KeyKind::Date:
                // An empty date compares as the empty text, so it comes before any filled date;
                // two empty dates are equal and keep their order.
                if (a.text.empty() || b.text.empty()) return a.text < b.text;
                return a.number < b.number;
            case KeyKind::Number:
                return a.number < b.number;
            default:
                return a.text < b.text;
            }
        };
        std::stable_sort(keys.begin(), keys.end(), less);
        for (int r = 0; r < grid.RowCount(); ++r) grid.Row(r) = std::move(keys[static_cast<size_t>(r)].row);
    }
    // The second row is selected when there are two or more; with no rows, Select ignores the
    // request.
    Select(grid.RowCount() > 1 ? 1 : 0);
}

// The asset worksheet shows 4 of its 15 columns.
std::vector<std::pair<int, std::string>> WorksheetEditor::VisibleColumns(WorksheetKind kind) {
    switch (kind) {
    case WorksheetKind::Asset:
        return {{asset::Date, "Date"}, {asset::Description, "Description"}, {asset::SendTo, "Send To"}, {asset::Amount, "Amount"}};
    case WorksheetKind::Expense:
        return {{expense::Date, "Date"}, {expense::Description, "Description"}, {expense::Voucher, "Voucher"},
                {expense::Amount, "Amount"}, {expense::Form15_8, "Form 15.8"}};
    case WorksheetKind::Time:
        return {{timesheet::Date, "Date"}, {timesheet::Description, "Description"}, {timesheet::Time, "Time Spent"},
                {timesheet::Rate, "Hourly Rate"}};
    }
    return {};
}

} // namespace tlw
