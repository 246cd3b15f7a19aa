/*
 * Tests the worksheet editor that sits between a hidden worksheet grid and a panel of entry
 * fields. The editor shows rows in its own grid and panel, SaveEntry writes the panel into the
 * selected row, and SaveStringGrid copies its grid back to the hidden one, so row changes reach
 * the hidden grid only at that save. Amounts are tidied into money text when they read as numbers,
 * dates sort with empty ones first, and the change callback given to Make counts the edits that
 * mark the client as changed.
 */
#include "errors/report_error.h"
#include "worksheets/worksheet_editor.h"
#include "calc/numeric.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

class EditorTest : public ::testing::Test {
protected:
    WorksheetEditor Make(WorksheetKind kind, WorksheetGrid& hidden, double rate = 0) {
        // The callback counts calls, so a test can see whether an edit marked the client as
        // changed.
        return WorksheetEditor(kind, hidden, rate, [this] { ++changes; });
    }
    int changes = 0;
    ErrorRecorder errors;
};

TEST_F(EditorTest, TwoLineDescriptionIsStoredWithTheBarAndShownBack) {
    WorksheetGrid hidden(asset::kColumns, 1);
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.FormShow();
    ed.panel.description = "a\r\nb";
    ed.SaveEntry();
    // The panel's line break is stored as " | " in the hidden cell, and RowToPanel turns it back
    // into a line break.
    EXPECT_EQ(hidden.Cell(asset::Description, 0), "a | b");
    ed.panel.description.clear();
    ed.RowToPanel();
    EXPECT_EQ(ed.panel.description, "a\r\nb");
}

struct AmountCase {
    const char* typed;
    const char* stored;
};
// Each case gives the text typed into the amount field and the text expected in the cell and the
// panel.
class AmountTest : public EditorTest, public ::testing::WithParamInterface<AmountCase> {};
TEST_P(AmountTest, AmountRules) {
    WorksheetGrid hidden(expense::kColumns, 1);
    auto ed = Make(WorksheetKind::Expense, hidden);
    ed.panel.amount = GetParam().typed;
    ed.SaveEntry();
    EXPECT_EQ(hidden.Cell(expense::Amount, 0), GetParam().stored);
    // The panel shows the same tidied text that was stored.
    EXPECT_EQ(ed.panel.amount, GetParam().stored);
    EXPECT_TRUE(errors.Empty());
}
INSTANTIATE_TEST_SUITE_P(Table, AmountTest,
                         ::testing::Values(AmountCase{"1234.5", "$1,234.50"}, AmountCase{"(12)", "$-12.00"},
                                           AmountCase{"abc", "abc"}, AmountCase{"12,5OO.00", "12,5OO.00"},
                                           AmountCase{"", ""},
                                           AmountCase{"$1,000", "$1,000.00"}));

TEST_F(EditorTest, SendToListAndCategories) {
    WorksheetGrid hidden(asset::kColumns, 1);
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.panel.sendTo = {true, false, false, false, true};
    ed.panel.categories = {2, 1, 0, 0, 4};
    ed.SaveEntry();
    // Each ticked form gets "X" in its own column, and the SendTo column lists the ticked forms'
    // numbers joined by ", ".
    EXPECT_EQ(hidden.Cell(asset::Form15_5, 0), "X");
    EXPECT_EQ(hidden.Cell(asset::Form20_0, 0), "X");
    EXPECT_EQ(hidden.Cell(asset::Form15_8, 0), "");
    EXPECT_EQ(hidden.Cell(asset::SendTo, 0), "15.5, 20.0");
    EXPECT_EQ(hidden.Cell(asset::Category15_5, 0), "2");
    // Categories are stored for the ticked forms only; the 1 given for the unticked form 15.8 is
    // not checked here.
    EXPECT_EQ(hidden.Cell(asset::Category20_0, 0), "4");
}

TEST_F(EditorTest, EnteringTheAmountShowsTheCleanNumber) {
    WorksheetGrid hidden(asset::kColumns, 1);
    hidden.Cell(asset::Amount, 0) = "$-5.00";
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.FormShow();
    // On entering the field the dollar sign and formatting are dropped, leaving "-5.00" to edit.
    EXPECT_EQ(ed.AmountOnEnter(), "-5.00");
}

TEST_F(EditorTest, AnAmountThatIsNoNumberIsKeptAsTypedAndCountsAsZero) {
    WorksheetGrid hidden(asset::kColumns, 1);
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.FormShow();
    ed.panel.amount = "12,5OO.00";
    ed.ReformatAmountOnExit();
    ed.SaveEntry();
    EXPECT_EQ(hidden.Cell(asset::Amount, 0), "12,5OO.00");
    EXPECT_EQ(ed.AmountOnEnter(), "12,5OO.00");  // entered again, it shows what was typed
    // Kept as typed, the amount still counts as zero wherever it is read as a number.
    EXPECT_EQ(TextToNumber(CleanNumberText(hidden.Cell(asset::Amount, 0))), 0.0);
}

TEST_F(EditorTest, DeleteOnTheOnlyRowLeavesOneEmptyRowAndClearLeavesOne) {
    WorksheetGrid hidden(asset::kColumns, 1);
    hidden.Cell(asset::Description, 0) = "car";
    hidden.Cell(asset::Category15_5, 0) = "3";
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.FormShow();
    // Deleting the only row does not leave the grid empty: one blank row stays, with category "0".
    ed.DeleteRow();
    EXPECT_EQ(ed.grid.RowCount(), 1);
    EXPECT_EQ(ed.grid.Cell(asset::Description, 0), "");
    EXPECT_EQ(ed.grid.Cell(asset::Category15_5, 0), "0");
    ed.AddRow();
    ed.AddRow();
    // After two added rows, clearing the worksheet also leaves one row.
    ed.ClearWorksheet();
    EXPECT_EQ(ed.grid.RowCount(), 1);
}

TEST_F(EditorTest, DeleteRemovesTheSelectedRow) {
    WorksheetGrid hidden(asset::kColumns, 3);
    for (int r = 0; r < 3; ++r) hidden.Cell(asset::Description, r) = std::to_string(r);
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.Select(1);
    ed.DeleteRow();
    ASSERT_EQ(ed.grid.RowCount(), 2);
    EXPECT_EQ(ed.grid.Cell(asset::Description, 1), "2");
    // The panel moves to the row that took the deleted row's place.
    EXPECT_EQ(ed.panel.description, "2");
    EXPECT_EQ(hidden.RowCount(), 3) << "the hidden grid follows at the next save";
    ed.SaveStringGrid();
    EXPECT_EQ(hidden.RowCount(), 2);
}

TEST_F(EditorTest, SortByDatePutsEmptyDatesFirstAndKeepsTies) {
    WorksheetGrid hidden(asset::kColumns, 0);
    for (auto [date, name] : std::vector<std::pair<const char*, const char*>>{
             {"3/1/2018", "a"}, {"", "b"}, {"1/1/2018", "c"}, {"3/1/2018", "d"}, {"", "e"}, {"Jan 1, 2018", "f"}})
        hidden.AppendRow({date, name});
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.SortByColumn(asset::Date);
    std::string order;
    for (int r = 0; r < ed.grid.RowCount(); ++r) order += ed.grid.Cell(asset::Description, r);
    // Empty dates b and e come first in their old order; c and f are the same day in two forms and
    // keep their order; then come a and d on March 1.
    EXPECT_EQ(order, "becfad");
    EXPECT_EQ(ed.selection, 1);
    EXPECT_TRUE(errors.Empty());
}

TEST_F(EditorTest, SortByAmountIsNumeric) {
    WorksheetGrid hidden(asset::kColumns, 0);
    for (const char* amount : {"$10.00", "$-5.00", "$2.00"}) {
        hidden.AppendRow();
        hidden.Cell(asset::Amount, hidden.RowCount() - 1) = amount;
    }
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.SortByColumn(asset::Amount);
    EXPECT_EQ(ed.grid.Cell(asset::Amount, 0), "$-5.00");
    EXPECT_EQ(ed.grid.Cell(asset::Amount, 1), "$2.00");
    EXPECT_EQ(ed.grid.Cell(asset::Amount, 2), "$10.00");
}

// Reading "soon" fails, yet the sort compares that cell many times, and only one report may come
// of it.
TEST_F(EditorTest, ABadDateIsReportedOncePerCellNotPerComparison) {
    WorksheetGrid hidden(timesheet::kColumns, 0);
    for (const char* d : {"soon", "1/1/2018", "2/1/2018", "3/1/2018", "4/1/2018"}) hidden.AppendRow({d});
    auto ed = Make(WorksheetKind::Time, hidden);
    ed.SortByColumn(timesheet::Date);
    EXPECT_EQ(errors.Codes(), std::vector<int>{21180});
}

TEST_F(EditorTest, AddAndInsertWithAndWithoutADefaultRate) {
    WorksheetGrid hidden(timesheet::kColumns, 1);
    auto ed = Make(WorksheetKind::Time, hidden, 75);
    ed.FormShow();
    // With a default rate of 75, the panel and every added row start at "$75.00".
    EXPECT_EQ(ed.panel.rate, "$75.00");
    ed.AddRow();
    EXPECT_EQ(ed.grid.Cell(timesheet::Rate, 1), "$75.00");
    ed.InsertRow();
    // The inserted row takes index 1 and holds "75.00", without the dollar sign that AddRow gives,
    // and the added row moves down.
    EXPECT_EQ(ed.grid.Cell(timesheet::Rate, 1), "75.00");
    EXPECT_EQ(ed.grid.RowCount(), 3);

    WorksheetGrid plain(timesheet::kColumns, 1);
    auto none = Make(WorksheetKind::Time, plain, 0);
    none.panel.rate = "$50.00";
    none.AddRow();
    // With no default rate, an added row's rate stays empty and the panel keeps the text already
    // typed.
    EXPECT_EQ(none.grid.Cell(timesheet::Rate, 1), "");
    EXPECT_EQ(none.panel.rate, "$50.00") << "the rate field keeps its text";
}

TEST_F(EditorTest, CopyThenPasteReplaceMakesTheRowEqual) {
    WorksheetGrid hidden(asset::kColumns, 2);
    hidden.Row(0) = {"1/5/2018", "House", "X", "", "X", "", "", "15.5, 16.0", "$1,000.00", "2", "0", "3", "0", "0", ""};
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.Select(0);
    ed.CopyRow();
    ed.Select(1);
    ed.PasteReplace();
    // Columns from asset::Category on are not compared.
    for (int c = 0; c < asset::Category; ++c) EXPECT_EQ(hidden.Cell(c, 1), hidden.Cell(c, 0)) << c;
}

TEST_F(EditorTest, CutOnTheOnlyRowLeavesNoRowAndAddStartsAgain) {
    WorksheetGrid hidden(expense::kColumns, 1);
    hidden.Cell(expense::Description, 0) = "rent";
    auto ed = Make(WorksheetKind::Expense, hidden);
    ed.FormShow();
    ed.CutRow();
    // Unlike DeleteRow, cutting the only row leaves no row at all.
    EXPECT_EQ(ed.grid.RowCount(), 0);
    ed.SaveEntry();  // nothing to save into
    // The cut row is still held, so pasting brings it back as the only row.
    ed.PasteInsert();
    ASSERT_EQ(ed.grid.RowCount(), 1);
    EXPECT_EQ(ed.grid.Cell(expense::Description, 0), "rent");
}

TEST_F(EditorTest, OnlyChangesAfterTheFirstFillMarkTheClient) {
    WorksheetGrid hidden(asset::kColumns, 1);
    auto ed = Make(WorksheetKind::Asset, hidden);
    // While CreationFlag is set, the panel is being filled, so changes do not count as edits.
    ed.CreationFlag = true;
    ed.PanelChanged();
    EXPECT_EQ(changes, 0);
    ed.CreationFlag = false;
    ed.PanelChanged();
    EXPECT_EQ(changes, 1);
}

TEST_F(EditorTest, OpeningAndClosingWithoutEditsLeavesTheHiddenGridAlone) {
    WorksheetGrid hidden(asset::kColumns, 1);
    // Cells that SaveEntry would rewrite, like the odd SendTo list and the bare amount, must stay
    // untouched when nothing was edited.
    hidden.Row(0) = {"x", "odd | text", "", "", "", "", "", "weird list", "12", "", "", "", "", "", "keep"};
    const WorksheetGrid before = hidden;
    auto ed = Make(WorksheetKind::Asset, hidden);
    ed.FormShow();
    ed.SaveStringGrid();
    EXPECT_EQ(hidden, before);
}

TEST(TextToNumber, SilentAndZeroForNonNumbers) {
    ErrorRecorder errors;
    EXPECT_EQ(TextToNumber(""), 0);
    EXPECT_EQ(TextToNumber("1.25"), 1.25);
    // Text that is not a number reads as zero with no report, unlike the date readers.
    EXPECT_EQ(TextToNumber("x"), 0);
    EXPECT_TRUE(errors.Empty());
}

} // namespace
} // namespace tlw
