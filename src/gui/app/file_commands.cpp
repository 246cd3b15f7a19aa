// The client-file commands: New, Open, the recent files, Save, Save As, the import of
// previous-version files and the recovery copies. The document reads, locks, checks and
// writes the file; these commands ask the user where the document reports a choice to make,
// and show what came of it.
#include "app/main_window.h"

#include "app/busy_cursor.h"

#include "answers/page_tables.h"
#include "display/field_labels.h"
#include "display/page_transfer.h"
#include "files/client_document.h"
#include "files/unencodable_answers.h"
#include "worksheets/worksheet_editor.h"
#include "errors/report_error.h"
#include "output/text_render.h"  // AddPathDelimiter
#include "util/file_names.h"
#include "worksheets/worksheet_window.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <functional>

namespace tlw::gui {

namespace {
constexpr int kWardNameField = 14;  // General Information: the ward's full name
const QString kFilter6 = "TLW6 Files (*.gd6)";
const QString kFilter5 = "TLW5 Files (*.gd5)";

bool IsUntitled(const QString& name) { return IsUntitledName(name.toStdString()); }

// The reader's report of an early end is taken aside while `read` runs: the window says that
// in its own words. Every other report goes on as usual.
// When the file is refused, each report names it (the reader's own words may name only what
// it found, such as the first line of a file that is no client file).
OpenResult ReadNoticingEarlyEnd(const std::function<OpenResult()>& read, const QString& path = QString()) {
    std::vector<ErrorReport> others;
    ErrorHandler previous = SetErrorHandler([&](const ErrorReport& r) {
        if (r.code == 33020 && r.detail.rfind("ends early", 0) == 0) return;  // said by ShowOpened
        others.push_back(r);
    });
    struct Restore {
        ErrorHandler& previous;
        ~Restore() { SetErrorHandler(std::move(previous)); }
    };
    OpenResult result;
    {
        Restore restore{previous};
        BusyCursor busy;
        result = read();
    }
    const std::string file = path.toStdString();
    for (const ErrorReport& r : others) {
        const bool nameIt = !file.empty() && result.status == OpenStatus::Unreadable &&
                            r.detail.find(file) == std::string::npos;
        ReportError(r.code, nameIt ? r.detail + " (file: " + file + ")" : r.detail);
    }
    return result;
}

// A time kept in a lock file or beside a recovery copy as other programs that share them write
// it (DD.MM.YYYY HH:MM), written as the rest of the program writes dates (M/D/YYYY h:mm AM).
QString ShownTime(const std::string& stored) {
    const QDateTime time = QDateTime::fromString(QString::fromStdString(stored), "dd.MM.yyyy HH:mm");
    return time.isValid() ? time.toString("M/d/yyyy h:mm AP") : QString::fromStdString(stored);
}

QString LockMessage(const QString& path, LockOwner owner) {
    owner.time = ShownTime(owner.time).toStdString();
    return QString::fromStdString(LockHeldMessage(path.toStdString(), owner));
}

} // namespace

void TfrmMain::FollowClientFolder() {
    doc_->SetTemplateFile(AddPathDelimiter(settings_->Get().clientFolder) + "default.gd6");
}

std::optional<OpenResult> TfrmMain::OpenAskingAboutLock(const QString& path,
                                                       const std::function<OpenResult(OpenMode)>& open) {
    OpenMode mode = OpenMode::Normal;
    for (;;) {
        OpenResult result = ReadNoticingEarlyEnd([&] { return open(mode); }, path);
        if (result.status != OpenStatus::LockedByOther) return result;
        // Somebody else has it open: nothing was read until the user chose.
        const std::optional<OpenMode> chosen = AskLockedOpen(path, result.owner);
        if (!chosen) return std::nullopt;
        mode = *chosen;
    }
}

std::optional<OpenMode> TfrmMain::AskLockedOpen(const QString& path, const LockOwner& owner) {
    const QString text = LockMessage(path, owner) +
                         "\n\nOpen Read-Only to look at it (your changes can be saved only under another name), "
                         "or Open a Copy to work on a new, untitled client with its contents.";
    switch (prompts_->AskLockedFile(this, text)) {
    case LockedFileChoice::OpenReadOnly: return OpenMode::ReadOnly;
    case LockedFileChoice::OpenCopy: return OpenMode::Copy;
    default: return std::nullopt;
    }
}

void TfrmMain::ShowNewClient() {
    ForgetShownReports();
    page_.page = -1;  // the page on screen belongs to the client before: it is not stored
    page_.copy = -1;
    DisplayAPage(100);
    // The history starts with the client as the first pass leaves it.
    RunPass(false);
    ClearHistory();
}

bool TfrmMain::ShowOpened(const OpenResult& result, const QString& path) {
    if (result.templateRefused) ReportError(11340);
    switch (result.status) {
    case OpenStatus::OpenedRecovered:
        // What could be read of a file that ends early is an untitled copy: the file itself
        // can then be replaced only through Save As, never by a plain Save.
        ShowNewClient();
        prompts_->Warn(this, "Recovered copy",
                       QString("The file %1 ends early, at line %2: the answers from that line on could not be read.\n\n"
                               "What could be read is open as an untitled copy, and the file itself has not been changed. "
                               "Check the pages and the worksheets, then save the copy with Save As.")
                           .arg(path)
                           .arg(std::max(1L, result.damage.firstMissingLine)));
        return true;
    case OpenStatus::OpenedReadOnly:
        if (!result.lockError.empty())
            prompts_->Warn(this, "Open Read-Only",
                           "No lock can be kept beside " + path + ", so other people could not see that you have it open.\n\n"
                           "Reason: " + QString::fromStdString(result.lockError) +
                           "\n\nThe client is open read-only: save your changes under another name with Save As.");
        [[fallthrough]];
    case OpenStatus::Opened: AddRecentFile(ClientFileName()); break;
    case OpenStatus::OpenedCopy: break;  // the contents as a new client: it exists only here until saved
    case OpenStatus::LockedByOther:
    case OpenStatus::Unreadable: return false;
    }
    ShowNewClient();
    return true;
}

bool TfrmMain::OpenThroughDocument(const QString& path, bool fromRecentList) {
    FollowClientFolder();
    const std::optional<OpenResult> opened =
        OpenAskingAboutLock(path, [&](OpenMode mode) { return doc_->Open(path.toStdString(), mode); });
    if (!opened) return false;
    const OpenResult& result = *opened;
    if (result.status == OpenStatus::Unreadable) {
        // The reader has said why, naming the file; the file was read before anything of the
        // current client was put away, so that client stays as it was.
        if (fromRecentList) ReportError(1154, path.toStdString());
        return false;
    }
    return ShowOpened(result, path);
}

bool TfrmMain::AskToSave() {
    if (!Modified()) return true;
    switch (prompts_->AskYesNoCancel(this, "Do You Want To Save Your Changes")) {
    case Reply::Cancel: return false;
    case Reply::No: return true;
    default:
        // The user asked to keep the changes: go on only when they were saved.
        return SaveFile();
    }
}

void TfrmMain::AddRecentFile(const QString& name) {
    if (IsRecentOrUntitled(name)) return;
    const std::string entry = name.toStdString();
    settings_->AddRecent(entry);
    UpdateRecentFilesMenu();
}

void TfrmMain::NewClick(bool internal) {
    CommitFocusedField();
    if (!AskToSave()) return;
    FollowClientFolder();
    if (!doc_->New()) ReportError(11340);
    ForgetShownReports();
    if (internal) return;
    ShowNewClient();
}

void TfrmMain::OpenClick() {
    CommitFocusedField();
    if (!AskToSave()) return;
    FileDialogRequest request{"Open File Dialog", QString::fromStdString(AddPathDelimiter(settings_->Get().clientFolder)), "*.gd6",
                        kFilter6, "gd6"};
    std::optional<QString> chosen = prompts_->OpenFileName(this, request);
    if (!chosen) return;
    OpenPath(*chosen);
}

void TfrmMain::OpenPath(const QString& path) { OpenThroughDocument(path, false); }

void TfrmMain::ReOpenClick(int index) {
    CommitFocusedField();
    if (index < 0 || static_cast<size_t>(index) >= settings_->Get().recentFiles.size()) return;
    // The entry the user chose; saving first (Save As) may put another name above it.
    const std::string chosen = settings_->Get().recentFiles[static_cast<size_t>(index)];
    if (!AskToSave()) return;
    const QString entry = QString::fromStdString(chosen);
    if (!QFileInfo::exists(entry)) {
        // Say what happened and offer to tidy the list; the current client stays as it was.
        if (prompts_->AskYesNo(this, "The file " + entry +
                                         " no longer exists: it may have been moved, renamed or deleted.\n\n"
                                         "Remove it from the list of recent files?") == Reply::Yes) {
            settings_->ForgetRecent(chosen);  // not brought back from another window's list
            UpdateRecentFilesMenu();
        }
        return;
    }
    OpenThroughDocument(entry, true);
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
    const std::vector<UnencodableAnswer> found = FindUnencodableAnswers(Answers(), Sheets());
    if (found.empty()) return true;
    const QString psf = QString::fromStdString(settings_->Get().psfFolder);
    QStringList lines;
    constexpr size_t kListed = 12;
    for (size_t i = 0; i < found.size() && i < kListed; ++i) {
        const UnencodableAnswer& a = found[i];
        const QString where = a.place == AnswerPlace::Page
                                  ? PageName(a.page, a.copy) + ", \"" + FieldLabel(psf, a.page, a.copy, a.field) + "\""
                                  : WorksheetPlace(a.place, a.row, a.column);
        // An answer found twice in one place (a page's field and its copy on the same sheet)
        // is listed once.
        const QString line = "    " + where + ": " + QString::fromStdString(a.characters);
        if (!lines.contains(line)) lines << line;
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
        for (QWidget* w : pnlMainForm_->findChildren<QWidget*>()) {
            if (w->property("tag").isValid() && TagOf(w) % 1000 == first->field && w->focusPolicy() != Qt::NoFocus &&
                !qobject_cast<QLabel*>(w)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    return false;
}

void TfrmMain::StoreScreen() {
    CommitFocusedField();
    if (openWorksheet_) openWorksheet_->SaveStringGrid();
    if (page_.page != -1) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
}

bool TfrmMain::SaveFile() {
    StoreScreen();
    // An untitled client needs a name; a read-only one may not replace its file.
    if (doc_->IsUntitled() || doc_->ReadOnly()) {
        SaveAsClick(true);
        return !Modified();
    }
    if (!ConfirmUnencodableAnswers()) return false;
    auto save = [this](SaveMode mode) {
        BusyCursor busy;
        return doc_->Save(mode);
    };
    return FinishSave(save(SaveMode::CheckDisk), ClientFileName(), save);
}

bool TfrmMain::FinishSave(SaveResult result, const QString& path, const std::function<SaveResult(SaveMode)>& again) {
    if (result.status == SaveStatus::ChangedOnDisk) {
        // Somebody else's save is never replaced without asking. A file that appeared under
        // this name after the client got it (an imported or restored client) counts too.
        const QString text = "The file " + path +
                             " has changed since you opened or last saved it: somebody else may have saved it.\n\n"
                             "Overwrite replaces their version with yours; Save As... keeps both.";
        switch (prompts_->AskChangedFile(this, text)) {
        case ChangedFileChoice::Overwrite: result = again(SaveMode::Overwrite); break;
        case ChangedFileChoice::SaveAs:
            SaveAsClick(true);
            return !Modified();
        default: return false;
        }
    }
    switch (result.status) {
    case SaveStatus::Saved:
        // The caption loses "(read-only)" or "(recovered from ...)" with the new name.
        ShowCaption();
        UpdateMenuItems();
        return true;
    case SaveStatus::NeedsName:
        SaveAsClick(true);
        return !Modified();
    case SaveStatus::LockedByOther:
        prompts_->Warn(this, "Save",
                       LockMessage(path, result.owner) +
                           "\n\nThe client was not saved: save it under another name with Save As.");
        return false;
    case SaveStatus::ChangedOnDisk:  // asked again only after Overwrite, which does not ask
    case SaveStatus::Failed: break;
    }
    // The previous file is whole; the changes stay marked as unsaved.
    prompts_->Warn(this, "Save failed",
                   "The client could not be saved to " + path + ".\n\nReason: " + QString::fromStdString(result.error) +
                       "\n\nThe file as it was before is unchanged, and your changes are still open: save again, "
                       "or choose another place with Save As.");
    return false;
}

void TfrmMain::SaveAsClick(bool internal) {
    if (!internal) CommitFocusedField();
    FileDialogRequest request{"File|Save As Dialog", QString::fromStdString(AddPathDelimiter(settings_->Get().clientFolder)),
                        ClientFileName(), kFilter6, "gd6"};
    if (doc_->IsUntitled()) {
        // The ward's full name, made fit for a file name; with no name "Untitled" (".gd6"
        // alone would be a hidden file).
        request.fileName = QString::fromStdString(FileNameFromText(Answers().Get(1, 0, kWardNameField))) + ".gd6";
    }
    // A client made from another (the next account) proposes its own name beside the old file.
    if (doc_->IsUntitled() && !doc_->ProposedPath().empty()) {
        const QFileInfo proposed(QString::fromStdString(doc_->ProposedPath()));
        if (proposed.isAbsolute()) request.folder = proposed.absolutePath() + "/";
        request.fileName = proposed.fileName();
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
        if (IsUntitled(name)) {
            // Not a name to keep a client under: the dialog asks again.
            SaveAsClick(true);
        } else {
            StoreScreen();
            if (ConfirmUnencodableAnswers()) {
                const std::string target = name.toStdString();
                auto saveAs = [this, &target](SaveMode mode) {
                    BusyCursor busy;
                    return doc_->SaveAs(target, mode);
                };
                // Another program having that file open is said in the words of Save As.
                SaveResult result = saveAs(SaveMode::CheckDisk);
                if (result.status == SaveStatus::LockedByOther) {
                    prompts_->Warn(this, "Save As",
                                   LockMessage(QString::fromStdString(target), result.owner) +
                                       "\n\nThe client was not saved: choose another name.");
                } else if (FinishSave(std::move(result), name, saveAs) && ClientFileName() == name) {
                    AddRecentFile(name);
                }
            }
        }
    }
    // Cancelling keeps the changes marked as unsaved.
    UpdateMenuItems();
}

void TfrmMain::OpenGD5File() {
    CommitFocusedField();
    if (!AskToSave()) return;
    FileDialogRequest request{"Open File Dialog", QString::fromStdString(AddPathDelimiter(settings_->Get().gd5Folder)), "*.gd5",
                        kFilter5, "gd5"};
    std::optional<QString> chosen = prompts_->OpenFileName(this, request);
    if (!chosen) return;
    ImportPath(*chosen);
}

void TfrmMain::ImportPath(const QString& path) {
    FollowClientFolder();
    const OpenResult result =
        ReadNoticingEarlyEnd([&] { return doc_->ImportPrevious(path.toStdString(), settings_->Get().clientFolder); }, path);
    if (result.status == OpenStatus::Unreadable) return;  // said, naming the file; the client stays
    if (result.status == OpenStatus::OpenedRecovered) {
        ShowOpened(result, path);
        return;
    }
    if (result.templateRefused) ReportError(11340);
    // The imported client is not on disk yet: it is saved under its new name at once. (A
    // saved client joins the recent files; a cancelled Save As leaves it unsaved and modified.)
    ShowNewClient();
    SaveAsClick(true);
}

bool TfrmMain::WriteRecoveryCopy() {
    if (!doc_->HasUncopiedChanges()) return false;
    // The page's controls as they stand, read without leaving the field being typed in: the
    // copy never reformats, recalculates or reports under the user's hands. (A worksheet row
    // still being edited in its panel goes into the next copy, once it is stored.)
    if (page_.page != -1) Components2Answers(pnlMainForm_, Answers(), page_.page, page_.copy);
    // The snapshot is taken here; the disk is written on the writer's own thread.
    doc_->WriteRecoveryCopyNow();
    return true;
}

void TfrmMain::OfferRecoveryCopies() {
    const std::vector<RecoveryEntry> found = FindOrphanedRecoveryCopies(RecoveryFolder(options_.home.toStdString()));
    for (const RecoveryEntry& entry : found) {
        const QString original = QString::fromStdString(entry.originalPath);
        const bool untitled = IsUntitled(original);
        const QString text =
            QString("Tallowby stopped on %1 while %2 had changes that were not saved. A copy of it with those "
                    "changes was kept.\n\n"
                    "Restore opens the copy%3; Discard deletes it; Later keeps it and asks again at the next start.")
                .arg(entry.time.empty() ? QString("an earlier run") : ShownTime(entry.time),
                     untitled ? QString("an untitled client") : original,
                     untitled ? QString(" as an untitled client") : QString(", with its changes not yet saved to ") + original);
        const RecoveryChoice choice = prompts_->AskRecoveryCopy(this, text);
        if (choice == RecoveryChoice::Discard) {
            DiscardRecoveryCopy(entry);
            continue;
        }
        if (choice == RecoveryChoice::Later) continue;

        // Restore: the client open now is put away first, as Open does.
        CommitFocusedField();
        if (!AskToSave()) return;
        FollowClientFolder();
        // The document reads the copy, takes the original's name and lock, and keeps a copy of
        // its own; the old copy goes once the new one is on disk.
        const std::optional<OpenResult> result =
            OpenAskingAboutLock(original, [&](OpenMode mode) { return doc_->Restore(entry, mode); });
        if (!result) return;  // cancelled: the copy stays for later
        if (!result->Ok()) return;  // the reader said why; the copy stays
        ShowOpened(*result, original);
        UpdateMenuItems();
        return;  // one client at a time: the other copies are offered at the next start
    }
}

void TfrmMain::StartWith(const QString& file) {
    OfferRecoveryCopies();
    if (!file.isEmpty()) OpenFileAtStart(file);
}

void TfrmMain::OpenFileAtStart(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        prompts_->Warn(this, "Open", "The file " + path + " does not exist.");
        return;
    }
    // A client restored a moment ago is unsaved work: its own file is not read over it, and
    // another file comes only through the question about saving.
    if (!doc_->IsUntitled() && QFileInfo(ClientFileName()).canonicalFilePath() == info.canonicalFilePath() &&
        Modified())
        return;
    CommitFocusedField();
    if (!AskToSave()) return;
    if (info.suffix().compare("gd5", Qt::CaseInsensitive) == 0) ImportPath(info.absoluteFilePath());
    else OpenPath(info.absoluteFilePath());
}

} // namespace tlw::gui
