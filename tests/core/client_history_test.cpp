// Undo and Redo across the client: every kind of step done, undone (the client's file equals
// the state before, after a pass) and redone (equal to the state after); the modified flag
// across save, undo and redo; the bounds of the history.
#include "files/client_history.h"

#include "answers/continuation.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "files/client_document.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Takes the store non-const because writing can change it: the writer copies page 21's count onto
// page 22. It is used to compare whole clients byte for byte.
std::string Bytes(TAnswer& store, const Worksheets& sheets) { return WriteClientFile(store, sheets); }

// A single user action, named by label, which also serves as the test name and the step's name in
// the history.
struct StepCase {
    const char* label;
    std::function<void(TAnswer&, Worksheets&)> change;
};

class HistoryStepTest : public ::testing::TestWithParam<StepCase> {
protected:
    // Error reports are silenced for the fixture, and TearDown restores the previous handler.
    void SetUp() override {
        previous_ = SetErrorHandler([](const ErrorReport&) {});
        // The store lives on the heap because a whole answer store runs to tens of megabytes.
        store = std::make_unique<TAnswer>();
        ASSERT_TRUE(ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets));
        // One pass runs first, so the state before a step is the one a pass gives and a step's
        // differences come only from its change.
        Calculate(*store, sheets);
    }
    void TearDown() override { SetErrorHandler(std::move(previous_)); }
    std::unique_ptr<TAnswer> store;
    Worksheets sheets;
    ErrorHandler previous_;
};

TEST_P(HistoryStepTest, UndoGivesBackTheClientBeforeAndRedoTheClientAfter) {
    ClientHistory history;
    // Reset takes the starting state that the first recorded step is compared against.
    history.Reset(*store, sheets);
    const std::string before = Bytes(*store, sheets);
    GetParam().change(*store, sheets);
    // The pass runs before Record, as the window does, so the recorded state and the bytes written
    // as after agree.
    Calculate(*store, sheets);
    const std::string after = Bytes(*store, sheets);
    ASSERT_NE(before, after) << "the step changes the client";
    // Record reports whether a step was added. Called again with nothing changed, it must return
    // false.
    ASSERT_TRUE(history.Record(GetParam().label, HistoryFocus{1, 0, 14}, *store, sheets));
    EXPECT_FALSE(history.Record("nothing", {}, *store, sheets)) << "no change, no step";

    // After Undo, a pass recomputes derived answers, and the written bytes must then equal the
    // state before the step.
    ASSERT_TRUE(history.Undo(*store, sheets));
    Calculate(*store, sheets);
    EXPECT_EQ(Bytes(*store, sheets), before);
    EXPECT_FALSE(history.CanUndo());

    ASSERT_TRUE(history.Redo(*store, sheets));
    Calculate(*store, sheets);
    EXPECT_EQ(Bytes(*store, sheets), after);
    EXPECT_FALSE(history.CanRedo());
    // A step holds what changed, never the whole client.
    EXPECT_LT(history.Bytes(), before.size() / 2);
}

// Rebuilds the grid without rows first through first + count - 1 and keeps its column count.
// DeleteRows(g, 0, 18) makes old row 18 the new row 0.
void DeleteRows(WorksheetGrid& grid, int first, int count) {
    WorksheetGrid out(grid.ColumnCount());
    for (int r = 0; r < grid.RowCount(); ++r)
        if (r < first || r >= first + count) out.AppendRow(grid.Row(r));
    grid = out;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HistoryStepTest,
    ::testing::Values(
        StepCase{"TypingInAField", [](TAnswer& s, Worksheets&) { s.Set(1, 0, 14, "Eleanor M. Whitcombe-Hale"); }},
        StepCase{"EmptyingAField", [](TAnswer& s, Worksheets&) { s.Set(1, 0, 0, ""); }},
        StepCase{"Override",
                 [](TAnswer& s, Worksheets&) {
                     // The override flag is set first, then the text typed over.
                     s.SetOvRide(3, 0, 0, true);
                     s.Set(3, 0, 0, "TYPED OVER");
                 }},
        StepCase{"CancelOverrideBringsBackTheUsersWordingOnUndo",
                 [](TAnswer& s, Worksheets&) { s.SetOvRide(38, 0, 6, false); }},
        StepCase{"NewContinuationCopy", [](TAnswer& s, Worksheets&) { ASSERT_TRUE(AddContinuationCopy(s, 4)); }},
        StepCase{"DeleteContinuationCopy", [](TAnswer& s, Worksheets&) { DeleteContinuationCopy(s, 33, 1); }},
        StepCase{"DeleteFirstCopyOfAPairedForm", [](TAnswer& s, Worksheets&) { DeleteContinuationCopy(s, 4, 0); }},
        StepCase{"AddAssetRow",
                 [](TAnswer&, Worksheets& w) {
                     // The row gets 11 cells, fewer than the asset rows written in the file tests.
                     w.ASchedList.AppendRow({"1/2/27", "Refund", "", "X", "", "", "", "", "$12.00", "", "1"});
                 }},
        StepCase{"InsertAssetRowInTheMiddle",
                 [](TAnswer&, Worksheets& w) {
                     WorksheetGrid out(w.ASchedList.ColumnCount());
                     for (int r = 0; r < w.ASchedList.RowCount(); ++r) {
                         // The new row goes in before old row 5, so it becomes row 5 and every
                         // later row moves down one.
                         if (r == 5) out.AppendRow({"1/2/27", "Inserted"});
                         out.AppendRow(w.ASchedList.Row(r));
                     }
                     w.ASchedList = out;
                 }},
        StepCase{"DeleteAYearOfExpenses", [](TAnswer&, Worksheets& w) { DeleteRows(w.ESchedList, 0, 18); }},
        StepCase{"EditATimeRow", [](TAnswer&, Worksheets& w) { w.TSchedList.Cell(timesheet::Time, 3) = "2.5"; }},
        StepCase{"PasteReplaceTwoRows",
                 [](TAnswer&, Worksheets& w) {
                     // Rows 2 and 3 take copies of rows 0 and 1, as a paste over two rows would.
                     w.ESchedList.Row(2) = w.ESchedList.Row(0);
                     w.ESchedList.Row(3) = w.ESchedList.Row(1);
                 }},
        StepCase{"InsertToday", [](TAnswer& s, Worksheets&) { s.Set(13, 0, 52, "12/13/2026"); }},
        StepCase{"AnswersAndRowsInOneStep",
                 [](TAnswer& s, Worksheets& w) {
                     // Both changes go into one step, so a single Undo must bring back both the
                     // answer and the cleared expense rows.
                     s.Set(12, 0, 4, "Second");
                     w.ESchedList.Clear();
                 }}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(ClientHistoryTest, ManyStepsUndoneAndRedoneInOrderAndANewChangeDropsTheRedoSteps) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    ClientHistory history;
    history.Reset(*store, sheets);
    // Each of the five steps sets field 14 to "name i". Undoing twice leaves "name 3", and the
    // next redo is step 4.
    for (int i = 1; i <= 5; ++i) {
        store->Set(1, 0, 14, "name " + std::to_string(i));
        ASSERT_TRUE(history.Record("Typing " + std::to_string(i), {1, 0, 14}, *store, sheets));
    }
    EXPECT_EQ(history.UndoName(), "Typing 5");
    history.Undo(*store, sheets);
    history.Undo(*store, sheets);
    EXPECT_EQ(store->Get(1, 0, 14), "name 3");
    EXPECT_EQ(history.RedoName(), "Typing 4");
    history.Redo(*store, sheets);
    EXPECT_EQ(store->Get(1, 0, 14), "name 4");
    // A new step after an undo drops the redo steps. Undoing it restores only County and leaves
    // field 14 at "name 4".
    store->Set(1, 0, 0, "Franklin");
    ASSERT_TRUE(history.Record("Typing in County", {1, 0, 0}, *store, sheets));
    EXPECT_FALSE(history.CanRedo());
    history.Undo(*store, sheets);
    EXPECT_EQ(store->Get(1, 0, 0), "");
    EXPECT_EQ(store->Get(1, 0, 14), "name 4");
}

TEST(ClientHistoryTest, TheShadowHoldsTheCopiesInUseNotAWholeAnswerStore) {
    // The previous handler is kept and restored at the end of the test.
    ErrorHandler previous = SetErrorHandler([](const ErrorReport&) {});
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    ASSERT_TRUE(ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets));
    Calculate(*store, sheets);
    ClientHistory history;
    history.Reset(*store, sheets);
    // The sample's answers of the copies in use, not the 34 MB of a whole store.
    EXPECT_LT(history.ShadowBytes(), 4u << 20) << history.ShadowBytes();
    // A copy far beyond those in use, changed and undone, comes back empty.
    store->PgCt(61) = 40;
    // A count of 40 puts copy 40 in use. Undo must clear both its text and its override flag, and
    // Redo must bring both back.
    store->Set(61, 40, 4, "a late copy");
    store->SetOvRide(61, 40, 4, true);
    ASSERT_TRUE(history.Record("New copy", {61, 40, 4}, *store, sheets));
    history.Undo(*store, sheets);
    EXPECT_EQ(store->Get(61, 40, 4), "");
    EXPECT_FALSE(store->OvRide(61, 40, 4));
    history.Redo(*store, sheets);
    EXPECT_EQ(store->Get(61, 40, 4), "a late copy");
    EXPECT_TRUE(store->OvRide(61, 40, 4));
    // Reset onto an empty client: every answer the sample had is now a difference.
    auto empty = std::make_unique<TAnswer>();
    Worksheets none;
    history.Reset(*empty, none);
    empty->Set(1, 0, 0, "Franklin");
    ASSERT_TRUE(history.Record("Typing in County", {1, 0, 0}, *empty, none));
    history.Undo(*empty, none);
    EXPECT_EQ(empty->Get(1, 0, 0), "");
    EXPECT_EQ(empty->Get(1, 0, 14), "");  // nothing of the sample leaks in
    SetErrorHandler(std::move(previous));
}

TEST(ClientHistoryTest, HoldsAtLeastTwoHundredStepsAndDropsTheOldestAtItsBound) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    ClientHistory history;
    history.Reset(*store, sheets);
    // Recording 20 steps more than the bound forces the oldest 20 out.
    for (size_t i = 0; i < kHistorySteps + 20; ++i) {
        store->Set(1, 0, 14, std::to_string(i));
        ASSERT_TRUE(history.Record("step", {}, *store, sheets));
    }
    EXPECT_GE(kHistorySteps, 200u);
    EXPECT_EQ(history.StepCount(), kHistorySteps);
    // Position counts every step recorded, dropped ones included, while StepCount counts only
    // those still held.
    EXPECT_EQ(history.Position(), static_cast<long>(kHistorySteps + 20));
    size_t undone = 0;
    while (history.Undo(*store, sheets)) ++undone;
    EXPECT_EQ(undone, kHistorySteps);
    // Step i sets the field to i, and steps 0 to 19 were dropped. Undoing back through step 20
    // leaves the value step 19 set, "19".
    EXPECT_EQ(store->Get(1, 0, 14), "19") << "the oldest steps were dropped";
}

TEST(ClientHistoryTest, StepsAboveTheByteBoundGoOldestFirstButTheLastStays) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    ClientHistory history;
    history.Reset(*store, sheets);
    const std::string big(1 << 20, 'x');  // a megabyte of text in 40 fields a step
    for (int i = 0; i < 4; ++i) {
        // Each step rewrites the same 40 fields. From the second step on, a step holds 40 MiB of
        // old text and 40 MiB of new.
        for (int f = 0; f < 40; ++f) store->Set(2, 0, f, big + std::to_string(i));
        ASSERT_TRUE(history.Record("big", {}, *store, sheets));
    }
    // Each step holds 80 MB (the old and the new text): only the newest is kept, so that it
    // can still be undone.
    EXPECT_EQ(history.StepCount(), 1u);
    ASSERT_TRUE(history.Undo(*store, sheets));
    // The kept step is i = 3, so undoing it leaves the text that step i = 2 wrote.
    EXPECT_EQ(store->Get(2, 0, 0), big + "2");
}

// ---- The document's modified flag follows the history --------------------------------------

class DocumentHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetErrorHandler([](const ErrorReport&) {});
        // The folder is named by process id only and is rebuilt in SetUp. The sample is copied in
        // so that saves never touch the original.
        dir = fs::temp_directory_path() / ("tlw-history-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "client.gd6").string();
        fs::copy_file(TLW_BIN_DIR "/demo.gd6", file);
    }
    void TearDown() override {
        fs::remove_all(dir);
        SetErrorHandler(std::move(previous_));
    }
    DocumentSettings Settings() const {
        // Recovery files go into a folder inside the test folder and are removed with it.
        DocumentSettings s;
        s.recoveryFolder = (dir / "Recovery").string();
        return s;
    }
    // A field typed as the window does it: the change, the pass, the step.
    void Type(ClientDocument& doc, int field, const std::string& text) {
        doc.Answers().Set(1, 0, field, text);
        doc.MarkModified();
        Calculate(doc.Answers(), doc.Sheets());
        // The test fails if typing the field records no step.
        ASSERT_TRUE(doc.RecordStep("Typing", {1, 0, field}));
    }
    fs::path dir;
    std::string file;
    ErrorHandler previous_;
};

TEST_F(DocumentHistoryTest, UndoingBackToTheSavedStateMakesTheClientUnmodified) {
    ClientDocument doc(Settings());
    ASSERT_EQ(doc.Open(file).status, OpenStatus::Opened);
    Calculate(doc.Answers(), doc.Sheets());
    doc.RecordStep("the first pass");  // what the window's first pass changed, if anything
    // Position of the opened, unmodified client: undoing back to it must clear the modified flag.
    const long start = doc.History().Position();
    EXPECT_FALSE(doc.Modified());

    Type(doc, 14, "A");
    EXPECT_TRUE(doc.Modified());
    doc.Undo();
    EXPECT_FALSE(doc.Modified()) << "back where the file is";
    EXPECT_EQ(doc.History().Position(), start);
    doc.Redo();
    EXPECT_TRUE(doc.Modified());

    // A save does not clear the history: undoing past it modifies the client again.
    ASSERT_EQ(doc.Save().status, SaveStatus::Saved);
    EXPECT_FALSE(doc.Modified());
    EXPECT_TRUE(doc.CanUndo());
    Type(doc, 14, "B");
    // After saving at A, typing B and undoing lands on the saved state. One more undo passes it,
    // and field 14 holds the sample's own text again.
    doc.Undo();
    EXPECT_FALSE(doc.Modified()) << "the saved state is A";
    doc.Undo();
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Answers().Get(1, 0, 14), "Eleanor Margaret Whitcombe");
}

TEST_F(DocumentHistoryTest, OpenNewAndCloseStartAnEmptyHistoryAndSortClearsIt) {
    ClientDocument doc(Settings());
    ASSERT_EQ(doc.Open(file).status, OpenStatus::Opened);
    Type(doc, 14, "A");
    ASSERT_TRUE(doc.CanUndo());
    doc.ClearHistory();  // the worksheet Sort cannot be undone
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.Modified()) << "forgetting the history keeps the changes unsaved";

    Type(doc, 14, "B");
    // New, Close and Open each start an empty history, even right after a step was typed.
    doc.New();
    EXPECT_FALSE(doc.CanUndo());
    Type(doc, 14, "C");
    doc.Close();
    EXPECT_FALSE(doc.CanUndo());
    Type(doc, 14, "D");
    ASSERT_EQ(doc.Open(file).status, OpenStatus::Opened);
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DocumentHistoryTest, AClientMadeInMemoryStaysModifiedWhenEveryStepIsUndone) {
    ClientDocument doc(Settings());
    // A copy opened in memory has no file to match, so undoing every step never makes it
    // unmodified.
    ASSERT_EQ(doc.Open(file, OpenMode::Copy).status, OpenStatus::OpenedCopy);
    Type(doc, 14, "A");
    doc.Undo();
    EXPECT_TRUE(doc.Modified()) << "the copy exists only in memory";
}

} // namespace
} // namespace tlw
