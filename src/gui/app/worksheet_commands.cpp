// Opening the worksheet windows from the main window.
#include "app/main_window.h"

#include "worksheets/worksheet_window.h"

namespace tlw::gui {

namespace {
template <class Window, class... Args>
void RunWorksheet(TfrmMain& main, Args&&... args) {
    main.CommitFocusedField();
    Window window(std::forward<Args>(args)..., main.Prompts(), [&main] { main.MarkModified(); }, &main);
    window.SetHistory({[&main](const QString& name) { main.RecordStep(name); },
                       [&main](bool back) { back ? main.UndoClick() : main.RedoClick(); },
                       [&main] { main.ClearHistory(); }});
    main.OpenWorksheet = &window;
    struct Clear {
        TfrmMain& m;
        ~Clear() { m.OpenWorksheet = nullptr; }
    } clear{main};
    window.exec();
    main.OpenWorksheet = nullptr;
    // The totals and schedules the worksheet feeds are brought up to date.
    main.CompleteCalc();
}
} // namespace

void TfrmMain::AssetWorksheetClick() { RunWorksheet<TfrmAssetWorksheet>(*this, Sheets().ASchedList); }
void TfrmMain::ExpenseWorksheetClick() { RunWorksheet<TfrmExpenseWorksheet>(*this, Sheets().ESchedList); }
void TfrmMain::TimeWorksheetClick() { RunWorksheet<TfrmTimeWorksheet>(*this, Sheets().TSchedList, settings.hourlyRate); }

} // namespace tlw::gui
