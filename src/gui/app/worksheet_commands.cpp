// Opening the worksheet windows from the main window.
#include "app/main_window.h"

#include "worksheets/worksheet_window.h"

namespace tlw::gui {

namespace {
// `feeds`: the page the worksheet's rows show on, where an undo or redo of its steps from the
// main window is shown.
template <class Window, class... Args>
void RunWorksheet(TfrmMain& main, int feeds, Args&&... args) {
    main.CommitFocusedField();
    Window window(std::forward<Args>(args)..., main.Prompts(), [&main] { main.MarkModified(); }, &main);
    window.SetHistory({[&main, feeds](const QString& name) { main.RecordStep(name, HistoryFocus{feeds, 0, -1}); },
                       [&main](bool back) { back ? main.UndoClick() : main.RedoClick(); },
                       [&main] { main.ClearHistory(); }});
    main.WorksheetOpened(&window);
    struct Clear {
        TfrmMain& m;
        ~Clear() { m.WorksheetOpened(nullptr); }
    } clear{main};
    window.exec();
    main.WorksheetOpened(nullptr);
    // The totals and schedules the worksheet feeds are brought up to date.
    main.CompleteCalc();
}
} // namespace

void TfrmMain::AssetWorksheetClick() { RunWorksheet<TfrmAssetWorksheet>(*this, 8, Sheets().ASchedList); }
void TfrmMain::ExpenseWorksheetClick() { RunWorksheet<TfrmExpenseWorksheet>(*this, 12, Sheets().ESchedList); }
void TfrmMain::TimeWorksheetClick() { RunWorksheet<TfrmTimeWorksheet>(*this, 46, Sheets().TSchedList, settings_->Get().hourlyRate); }

} // namespace tlw::gui
