// The client-file commands: New, Open, the recent files, Save, Save As and the import of
// previous-version files. A client is read into a fresh store and replaces the current
// one only when the whole file was read.
#include "app/main_window.h"

#include "app/busy_cursor.h"

#include "display/page_transfer.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "output/text_render.h"
#include "worksheets/worksheet_window.h"

#include <QApplication>
#include <QFileInfo>

namespace tlw::gui {

namespace {
const QString kFilter6 = "TLW6 Files (*.gd6)";
const QString kFilter5 = "TLW5 Files (*.gd5)";
} // namespace

bool TfrmMain::AskToSave() {
    if (!Modified) return true;
    switch (prompts_->AskYesNoCancel(this, "Do You Want To Save Your Changes")) {
    case Reply::Cancel: return false;
    case Reply::No: return true;
    default:
        // The user asked to keep the changes: go on only when they were saved.
        return SaveFile();
    }
}

bool TfrmMain::ReadTemplateClient() {
    const std::string path = AddPathDelimiter(settings.clientFolder) + "default.gd6";
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    sheets.ASchedList.SetRowCount(1);
    sheets.ESchedList.SetRowCount(1);
    sheets.TSchedList.SetRowCount(1);
    bool ok = true;
    if (QFileInfo::exists(QString::fromStdString(path))) {
        ok = ReadClientFileAt(path, *store, sheets);
    }
    if (!ok) {
        ReportError(11340);
        store = std::make_unique<TAnswer>();
        sheets = Worksheets{};
        sheets.ASchedList.SetRowCount(1);
        sheets.ESchedList.SetRowCount(1);
        sheets.TSchedList.SetRowCount(1);
    }
    Answers = std::move(store);
    Sheets = std::move(sheets);
    return ok;
}

// A chosen file read over a fresh client from the template; when the reader refuses it (it
// has said why) the user starts from a new client instead.
bool TfrmMain::ReadOverTemplateClient(const QString& path) {
    Modified = false;
    ReadTemplateClient();
    bool ok;
    {
        BusyCursor busy;
        ok = ReadClientFileAt(path.toStdString(), *Answers, Sheets);
    }
    if (!ok) NewClick(false);
    return ok;
}

void TfrmMain::AddRecentFile(const QString& name) {
    if (IsRecentOrUntitled(name)) return;
    settings.recentFiles.insert(settings.recentFiles.begin(), name.toStdString());
    UpdateRecentFilesMenu();
}

void TfrmMain::NewClick(bool internal) {
    CommitFocusedField();
    if (!AskToSave()) return;
    ReadTemplateClient();
    ClientFileName = "Untitled.gd6";
    Modified = false;
    if (internal) return;
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
}

void TfrmMain::OpenClick() {
    CommitFocusedField();
    if (!AskToSave()) return;
    FileDialogRequest request{"Open File Dialog", QString::fromStdString(AddPathDelimiter(settings.clientFolder)), "*.gd6",
                        kFilter6, "gd6"};
    std::optional<QString> chosen = prompts_->OpenFileName(this, request);
    if (!chosen) return;
    if (!ReadOverTemplateClient(*chosen)) return;
    ClientFileName = *chosen;
    AddRecentFile(ClientFileName);
    UpdateRecentFilesMenu();
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
}

void TfrmMain::ReOpenClick(int index) {
    CommitFocusedField();
    if (index < 0 || static_cast<size_t>(index) >= settings.recentFiles.size()) return;
    if (!AskToSave()) return;
    const QString entry = QString::fromStdString(settings.recentFiles[static_cast<size_t>(index)]);
    BusyCursor busy;
    if (!QFileInfo::exists(entry)) {
        ReportError(1154, entry.toStdString());
        return;
    }
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadClientFileAt(entry.toStdString(), *store, sheets)) {
        ReportError(1154, entry.toStdString());
        return;  // the current client stays as it was
    }
    Answers = std::move(store);
    Sheets = std::move(sheets);
    ClientFileName = entry;
    Modified = false;
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
}

bool TfrmMain::SaveFile() {
    CommitFocusedField();
    if (OpenWorksheet) OpenWorksheet->SaveStringGrid();
    if (CurrentPage != -1) Components2Answers(pnlMainForm, *Answers, CurrentPage, CurrentCopy);
    if (FileNamePart(ClientFileName).toUpper() == "UNTITLED.GD6") {
        SaveAsClick();
        return !Modified;
    }
    std::string error;
    bool ok;
    {
        BusyCursor busy;
        ok = SaveClientFile(ClientFileName.toStdString(), *Answers, Sheets, &error);
    }
    if (!ok) {
        // The previous file is whole; the changes stay marked as unsaved.
        ReportError(33024, ClientFileName.toStdString() + " (" + error + ")");
        return false;
    }
    Modified = false;
    UpdateMenuItems();
    return true;
}

void TfrmMain::SaveAsClick(bool internal) {
    if (!internal) CommitFocusedField();
    FileDialogRequest request{"File|Save As Dialog", QString::fromStdString(AddPathDelimiter(settings.clientFolder)),
                        ClientFileName, kFilter6, "gd6"};
    if (FileNamePart(ClientFileName).toUpper() == "UNTITLED.GD6")
        request.fileName = QString::fromStdString(Answers->Get(1, 0, 11)) + ".gd6";
    std::optional<QString> chosen = prompts_->SaveFileName(this, request);
    if (chosen) {
        QString name = *chosen;
        if (QFileInfo(name).suffix().isEmpty() || ("." + QFileInfo(name).suffix()).toUpper() != ".GD6") {
            ReportError(11010);
            const QFileInfo info(name);
            const QString base = info.suffix().isEmpty() ? name : info.path() + "/" + info.completeBaseName();
            name = base + ".gd6";
        }
        AddRecentFile(name);
        ClientFileName = name;
        SaveFile();
    }
    // Cancelling keeps the changes marked as unsaved.
    UpdateMenuItems();
}

void TfrmMain::OpenGD5File() {
    CommitFocusedField();
    if (!AskToSave()) return;
    FileDialogRequest request{"Open File Dialog", QString::fromStdString(AddPathDelimiter(settings.gd5Folder)), "*.gd5",
                        kFilter5, "gd5"};
    std::optional<QString> chosen = prompts_->OpenFileName(this, request);
    if (!chosen) return;
    if (!ReadOverTemplateClient(*chosen)) return;
    ClientFileName = QString::fromStdString(AddPathDelimiter(settings.clientFolder)) +
                     QFileInfo(*chosen).completeBaseName() + ".gd6";
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
    SaveAsClick(true);
    AddRecentFile(ClientFileName);
}

} // namespace tlw::gui
