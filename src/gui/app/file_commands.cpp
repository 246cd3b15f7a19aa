// The client-file commands: New, Open, the recent files, Save, Save As and the import of
// previous-version files. A client is read into a fresh store and replaces the current
// one only when the whole file was read.
#include "app/main_window.h"

#include "app/busy_cursor.h"

#include "answers/page_tables.h"
#include "display/field_labels.h"
#include "display/page_transfer.h"
#include "files/unencodable_answers.h"
#include "worksheets/worksheet_editor.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "output/text_render.h"
#include "worksheets/worksheet_window.h"

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <QFileInfo>
#include <cstdlib>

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

namespace {

// Reads a client file with the reader's report of an early end taken aside: the window
// says that in its own words. Every other report goes on as usual.
bool ReadNoticingEarlyEnd(const QString& path, TAnswer& store, Worksheets& sheets, int& endedEarlyAt) {
    endedEarlyAt = 0;
    std::vector<ErrorReport> others;
    ErrorHandler previous = SetErrorHandler([&](const ErrorReport& r) {
        if (r.code == 33020 && r.detail.rfind("ends early", 0) == 0) return;  // said below
        others.push_back(r);
    });
    struct Restore {
        ErrorHandler& previous;
        ~Restore() { SetErrorHandler(std::move(previous)); }
    };
    bool ok;
    ClientFileDamage damage;
    {
        Restore restore{previous};
        BusyCursor busy;
        ok = ReadClientFileAt(path.toStdString(), store, sheets, &damage);
    }
    for (const ErrorReport& r : others) ReportError(r.code, r.detail);
    if (ok && damage.endedEarly) endedEarlyAt = static_cast<int>(std::max(1L, damage.firstMissingLine));
    return ok;
}

} // namespace

// A chosen file read over a fresh client from the template; when the reader refuses it (it
// has said why) the user starts from a new client instead.
bool TfrmMain::ReadClientInto(const QString& path, int& endedEarlyAt) {
    Modified = false;
    ReadTemplateClient();
    const bool ok = ReadNoticingEarlyEnd(path, *Answers, Sheets, endedEarlyAt);
    if (!ok) NewClick(false);
    return ok;
}

bool TfrmMain::ReadOverTemplateClient(const QString& path) {
    int endedEarlyAt = 0;
    if (!ReadClientInto(path, endedEarlyAt)) return false;
    if (endedEarlyAt > 0) {
        OpenRecovered(path, endedEarlyAt);
        return false;
    }
    return true;
}

void TfrmMain::EnsureWorksheetRows() {
    for (WorksheetGrid* g : {&Sheets.ASchedList, &Sheets.ESchedList, &Sheets.TSchedList})
        if (g->RowCount() < 1) g->SetRowCount(1);
}

// What could be read of a file that ends early opens as an untitled copy: the file itself
// can then be replaced only through Save As, never by a plain Save.
void TfrmMain::OpenRecovered(const QString& path, int endedEarlyAt) {
    ClientFileName = "Untitled.gd6";
    RecoveredFrom = FileNamePart(path);
    Modified = false;
    EnsureWorksheetRows();
    ForgetShownReports();
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
    prompts_->Warn(this, "Recovered copy",
                   QString("The file %1 ends early, at line %2: the answers from that line on could not be read.\n\n"
                           "What could be read is open as an untitled copy, and the file itself has not been changed. "
                           "Check the pages and the worksheets, then save the copy with Save As.")
                       .arg(path)
                       .arg(endedEarlyAt));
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
    RecoveredFrom.clear();
    ForgetShownReports();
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
    OpenPath(*chosen);
}

void TfrmMain::OpenPath(const QString& path) {
    if (!ReadOverTemplateClient(path)) return;
    ClientFileName = path;
    RecoveredFrom.clear();
    ForgetShownReports();
    AddRecentFile(ClientFileName);
    UpdateRecentFilesMenu();
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
}

void TfrmMain::ReOpenClick(int index) {
    CommitFocusedField();
    if (index < 0 || static_cast<size_t>(index) >= settings.recentFiles.size()) return;
    // The entry the user chose; saving first (Save As) may put another name above it.
    const std::string chosen = settings.recentFiles[static_cast<size_t>(index)];
    if (!AskToSave()) return;
    const QString entry = QString::fromStdString(chosen);
    if (!QFileInfo::exists(entry)) {
        // Say what happened and offer to tidy the list; the current client stays as it was.
        if (prompts_->AskYesNo(this, "The file " + entry +
                                         " no longer exists: it may have been moved, renamed or deleted.\n\n"
                                         "Remove it from the list of recent files?") == Reply::Yes) {
            auto& list = settings.recentFiles;
            list.erase(std::remove(list.begin(), list.end(), chosen), list.end());
            UpdateRecentFilesMenu();
        }
        return;
    }
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    int endedEarlyAt = 0;
    if (!ReadNoticingEarlyEnd(entry, *store, sheets, endedEarlyAt)) {
        ReportError(1154, entry.toStdString());
        return;  // the current client stays as it was
    }
    Answers = std::move(store);
    Sheets = std::move(sheets);
    if (endedEarlyAt > 0) {
        OpenRecovered(entry, endedEarlyAt);
        return;
    }
    ClientFileName = entry;
    RecoveredFrom.clear();
    ForgetShownReports();
    Modified = false;
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
}

namespace {

QString WorksheetPlace(AnswerPlace place, int row, int column) {
    const WorksheetKind kind = place == AnswerPlace::AssetWorksheet     ? WorksheetKind::Asset
                               : place == AnswerPlace::ExpenseWorksheet ? WorksheetKind::Expense
                                                                        : WorksheetKind::Time;
    const char* name = kind == WorksheetKind::Asset ? "Asset worksheet" : kind == WorksheetKind::Expense ? "Expense worksheet" : "Time worksheet";
    QString columnName = QString("column %1").arg(column + 1);
    for (const auto& [col, title] : WorksheetEditor::VisibleColumns(kind))
        if (col == column) columnName = QString::fromStdString(title);
    return QString("%1, row %2, %3").arg(name).arg(row + 1).arg(columnName);
}

} // namespace

// The client file is cp1252: a character it lacks would be saved as "?". The user is told
// which fields hold such characters and may go back to change them; true to save anyway.
bool TfrmMain::ConfirmUnencodableAnswers() {
    const std::vector<UnencodableAnswer> found = FindUnencodableAnswers(*Answers, Sheets);
    if (found.empty()) return true;
    const QString psf = QString::fromStdString(settings.psfFolder);
    QStringList lines;
    constexpr size_t kListed = 12;
    for (size_t i = 0; i < found.size() && i < kListed; ++i) {
        const UnencodableAnswer& a = found[i];
        const QString where = a.place == AnswerPlace::Page
                                  ? PageName(a.page, a.copy) + ", \"" + FieldLabel(psf, a.page, a.copy, a.field) + "\""
                                  : WorksheetPlace(a.place, a.row, a.column);
        lines << "    " + where + ": " + QString::fromStdString(a.characters);
    }
    if (found.size() > kListed) lines << QString("    and %1 more").arg(found.size() - kListed);
    const QString text = "Some answers hold characters that a client file cannot keep; saved as they are, each of "
                         "them would become \"?\":\n\n" +
                         lines.join("\n") +
                         "\n\nSave anyway, with \"?\" in their place? Choose No to go back and change them.";
    if (prompts_->AskYesNo(this, text) == Reply::Yes) return true;
    // Back to the first field named, so it can be changed.
    const auto first = std::find_if(found.begin(), found.end(), [](const UnencodableAnswer& a) {
        return a.place == AnswerPlace::Page && PageCatalogue(a.page).shownOnScreen;
    });
    if (first != found.end()) {
        DisplayAPage(first->page * 100 + first->copy);
        for (QWidget* w : pnlMainForm->findChildren<QWidget*>()) {
            if (w->property("tag").isValid() && TagOf(w) % 1000 == first->field && w->focusPolicy() != Qt::NoFocus &&
                !qobject_cast<QLabel*>(w)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    return false;
}

bool TfrmMain::SaveFile() {
    CommitFocusedField();
    if (OpenWorksheet) OpenWorksheet->SaveStringGrid();
    if (CurrentPage != -1) Components2Answers(pnlMainForm, *Answers, CurrentPage, CurrentCopy);
    if (FileNamePart(ClientFileName).toUpper() == "UNTITLED.GD6") {
        SaveAsClick();
        return !Modified;
    }
    if (!ConfirmUnencodableAnswers()) return false;
    std::string error;
    bool ok;
    {
        BusyCursor busy;
        ok = SaveClientFile(ClientFileName.toStdString(), *Answers, Sheets, &error);
    }
    if (!ok) {
        // The previous file is whole; the changes stay marked as unsaved.
        prompts_->Warn(this, "Save failed",
                       "The client could not be saved to " + ClientFileName + ".\n\nReason: " + QString::fromStdString(error) +
                           "\n\nThe file as it was before is unchanged, and your changes are still open: save again, "
                           "or choose another place with Save As.");
        return false;
    }
    RecoveredFrom.clear();
    Modified = false;
    UpdateMenuItems();
    return true;
}

void TfrmMain::SaveAsClick(bool internal) {
    if (!internal) CommitFocusedField();
    FileDialogRequest request{"File|Save As Dialog", QString::fromStdString(AddPathDelimiter(settings.clientFolder)),
                        ClientFileName, kFilter6, "gd6"};
    if (FileNamePart(ClientFileName).toUpper() == "UNTITLED.GD6") {
        // The ward's name, made fit for a file name; with no name "Untitled" (".gd6" alone
        // would be a hidden file).
        QString ward = QString::fromStdString(Answers->Get(1, 0, 11)).trimmed();
        ward.replace('/', '-');
        request.fileName = (ward.isEmpty() ? QString("Untitled") : ward) + ".gd6";
    }
    std::optional<QString> chosen = prompts_->SaveFileName(this, request);
    if (chosen) {
        QString name = *chosen;
        if (QFileInfo(name).suffix().isEmpty() || ("." + QFileInfo(name).suffix()).toUpper() != ".GD6") {
            ReportError(11010);
            const QFileInfo info(name);
            const QString base = info.suffix().isEmpty() ? name : info.path() + "/" + info.completeBaseName();
            name = base + ".gd6";
        }
        const QString previous = ClientFileName;
        ClientFileName = name;
        if (SaveFile()) {
            AddRecentFile(name);
        } else if (FileNamePart(name).toUpper() != "UNTITLED.GD6") {
            // Nothing was written: the client keeps the name it had, and the list gains no
            // entry for a file that does not exist.
            ClientFileName = previous;
        }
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
    ImportPath(*chosen);
}

void TfrmMain::ImportPath(const QString& path) {
    if (!ReadOverTemplateClient(path)) return;
    ClientFileName = QString::fromStdString(AddPathDelimiter(settings.clientFolder)) +
                     QFileInfo(path).completeBaseName() + ".gd6";
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
    SaveAsClick(true);
    AddRecentFile(ClientFileName);
}

void TfrmMain::OpenFileAtStart(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        prompts_->Warn(this, "Open", "The file " + path + " does not exist.");
        return;
    }
    if (info.suffix().compare("gd5", Qt::CaseInsensitive) == 0) ImportPath(info.absoluteFilePath());
    else OpenPath(info.absoluteFilePath());
}

} // namespace tlw::gui
