// The three worksheet windows: a read-only grid of the rows and, above it, the editing
// panel of the selected row. The editing rules live in the core's WorksheetEditor.
#pragma once

#include "prompts/user_prompts.h"
#include "worksheets/worksheet_editor.h"

#include <QDialog>
#include <array>
#include <map>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QLabel;

namespace tlw::gui {

class TWorksheetWindow : public QDialog {
    Q_OBJECT
public:
    TWorksheetWindow(WorksheetKind kind, WorksheetGrid& hidden, double defaultRate, UserPrompts& prompts,
                     std::function<void()> markModified, QWidget* mainWindow);

    WorksheetEditor editor;

    // Commands (buttons, context menu and Shift+F1..F11).
    void FirstRow();
    void PriorRow();
    void NextRow();
    void LastRow();
    void InsertRow();
    void DeleteRow();
    void AddRow();
    void CopyClick();
    void CutClick();
    void PasteInsertClick();
    void PasteReplaceClick();
    void ClearWorksheet();
    void HeaderClick(int column);
    void SaveStringGrid() { editor.SaveStringGrid(); }

    // The client's history: each command of the window is one step of it, and Ctrl+Z and
    // Ctrl+Shift+Z (or Ctrl+Y) take steps back and forth, in the window as in the main window.
    struct History {
        std::function<void(const QString& name)> record;  // after a command, the rows in the client
        std::function<void(bool back)> step;               // Undo (true) or Redo
        std::function<void()> clear;                       // Sort cannot be undone
    };
    void SetHistory(History history) { history_ = std::move(history); }
    // The rows as the client holds them now (after an undo or a redo).
    void ReloadFromClient();

    QTableWidget* StringGrid = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    QLineEdit* edtDate = nullptr;
    QLineEdit* edtAmount = nullptr;
    QLineEdit* edtVoucher = nullptr;
    QLineEdit* edtTimeSpent = nullptr;
    QLineEdit* edtHourlyRate = nullptr;
    QCheckBox* cbxForm15_8 = nullptr;  // expense
    QLabel* lblNumberNotice = nullptr;  // "not a number: abc" under the fields of the row
    std::array<QCheckBox*, 5> sendTo{};
    std::array<QComboBox*, 5> categories{};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel(QWidget* panel);
    void PanelToEditor();
    void EditorToPanel();
    void RefreshGrid();
    void SaveOnExit(QWidget* control);
    void SelectRowInGrid(int row);
    void MarkChanged();
    // Marks the number cells and panel fields that hold text that is no number (kept as
    // typed; the rules count it as 0), and says so under the panel.
    void ShowNumberMarks();
    int ColumnOf(const QLineEdit* e) const;
    // The rows into the client and a step of the history named "<what> in <worksheet>".
    void Step(const QString& what);
    void StepHistory(bool back);
    History history_;
    bool filling_ = false;
    bool panelDirty_ = false;
    bool shown_ = false;
    UserPrompts& prompts_;
};

class TfrmAssetWorksheet : public TWorksheetWindow {
    Q_OBJECT
public:
    TfrmAssetWorksheet(WorksheetGrid& hidden, UserPrompts& prompts, std::function<void()> markModified, QWidget* main)
        : TWorksheetWindow(WorksheetKind::Asset, hidden, 0, prompts, std::move(markModified), main) {}
};
class TfrmExpenseWorksheet : public TWorksheetWindow {
    Q_OBJECT
public:
    TfrmExpenseWorksheet(WorksheetGrid& hidden, UserPrompts& prompts, std::function<void()> markModified, QWidget* main)
        : TWorksheetWindow(WorksheetKind::Expense, hidden, 0, prompts, std::move(markModified), main) {}
};
class TfrmTimeWorksheet : public TWorksheetWindow {
    Q_OBJECT
public:
    TfrmTimeWorksheet(WorksheetGrid& hidden, double defaultRate, UserPrompts& prompts, std::function<void()> markModified,
                      QWidget* main)
        : TWorksheetWindow(WorksheetKind::Time, hidden, defaultRate, prompts, std::move(markModified), main) {}
};

} // namespace tlw::gui
