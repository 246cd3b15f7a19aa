// The client-file commands: New, Open, the recent files, Save, Save As and the import of
// previous-version files. A client is read into a fresh store and replaces the current
// one only when the whole file was read.
#include "app/main_window.h"

#include "app/busy_cursor.h"

#include "answers/page_tables.h"
#include "display/field_labels.h"
#include "display/page_transfer.h"
#include "files/client_document.h"
#include "files/unencodable_answers.h"
#include "worksheets/worksheet_editor.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "output/text_render.h"
#include "worksheets/worksheet_window.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <algorithm>
#include <QFileInfo>
#include <cstdlib>
#include <filesystem>

namespace tlw::gui {

namespace {
const QString kFilter6 = "TLW6 Files (*.gd6)";
const QString kFilter5 = "TLW5 Files (*.gd5)";

bool IsUntitled(const QString& name) { return IsUntitledName(name.toStdString()); }

bool SameFile(const QString& a, const QString& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(a.toStdString(), b.toStdString(), ec)) return true;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
} // namespace

TfrmMain::LockStep TfrmMain::LockBeforeOpen(const QString& path, ClientFileLock& newLock, std::string& lockError) {
    lockError.clear();
    // Opening our own file again keeps the lock we hold.
    if (clientLock_.Held() && SameFile(QString::fromStdString(clientLock_.File()), path)) return LockStep::Locked;
    const LockAttempt attempt = newLock.Acquire(path.toStdString());
    switch (attempt.outcome) {
    case LockOutcome::Acquired: return LockStep::Locked;  // a dead process's lock is taken over silently
    case LockOutcome::CannotWrite:
        lockError = attempt.error;
        return LockStep::ReadOnly;
    case LockOutcome::HeldByOther: break;
    }
    const QString text = QString::fromStdString(LockHeldMessage(path.toStdString(), attempt.owner)) +
                         "\n\nOpen Read-Only to look at it (your changes can be saved only under another name), "
                         "or Open a Copy to work on a new, untitled client with its contents.";
    switch (prompts_->AskLockedFile(this, text)) {
    case LockedFileChoice::OpenReadOnly: return LockStep::ReadOnly;
    case LockedFileChoice::OpenCopy: return LockStep::Copy;
    default: return LockStep::Cancelled;
    }
}

void TfrmMain::ForgetClientFile() {
    clientLock_.Release();
    onDisk_.reset();
    ReadOnlyClient = false;
    if (recovery_) recovery_->Remove();
    copiedHash_ = 0;
}

void TfrmMain::TakeOpenedFile(const QString& path, LockStep step, ClientFileLock& newLock, const std::string& lockError,
                              const std::optional<FileFingerprint>& read) {
    ForgetClientFile();
    if (step == LockStep::Copy) {
        // The contents as a new client: it exists only here until it is saved.
        ClientFileName = "Untitled.gd6";
        Modified = true;
        return;
    }
    ClientFileName = path;
    onDisk_ = read;
    if (step == LockStep::ReadOnly) {
        ReadOnlyClient = true;
        if (!lockError.empty())
            prompts_->Warn(this, "Open Read-Only",
                           "No lock can be kept beside " + path + ", so other people could not see that you have it open.\n\n"
                           "Reason: " + QString::fromStdString(lockError) +
                           "\n\nThe client is open read-only: save your changes under another name with Save As.");
        return;
    }
    if (newLock.Held()) clientLock_ = std::move(newLock);
}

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
    ForgetClientFile();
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
    ForgetClientFile();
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
    ClientFileLock newLock;
    std::string lockError;
    const LockStep step = LockBeforeOpen(path, newLock, lockError);
    if (step == LockStep::Cancelled) return;
    // What was on disk just before the read: a save by somebody else during the read is then
    // taken for a change, never for what was read.
    const std::optional<FileFingerprint> read = FingerprintOfFile(path.toStdString());
    if (!ReadOverTemplateClient(path)) return;
    TakeOpenedFile(path, step, newLock, lockError, read);
    RecoveredFrom.clear();
    if (step == LockStep::Copy) {
        ForgetShownReports();
        CurrentPage = -1;
        CurrentCopy = -1;
        DisplayAPage(100);
        Modified = true;
        return;
    }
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
    ClientFileLock newLock;
    std::string lockError;
    const LockStep step = LockBeforeOpen(entry, newLock, lockError);
    if (step == LockStep::Cancelled) return;
    const std::optional<FileFingerprint> read = FingerprintOfFile(chosen);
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
    Modified = false;
    TakeOpenedFile(entry, step, newLock, lockError, read);
    RecoveredFrom.clear();
    ForgetShownReports();
    const bool copy = Modified;
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
    Modified = copy;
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

void TfrmMain::StoreScreen() {
    CommitFocusedField();
    if (OpenWorksheet) OpenWorksheet->SaveStringGrid();
    if (CurrentPage != -1) Components2Answers(pnlMainForm, *Answers, CurrentPage, CurrentCopy);
}

bool TfrmMain::SaveFile() {
    StoreScreen();
    // An untitled client needs a name; a read-only one may not replace its file.
    if (IsUntitled(ClientFileName) || ReadOnlyClient) {
        SaveAsClick();
        return !Modified;
    }
    if (!clientLock_.Held()) {
        // A client named but not yet locked (imported, restored, a folder that took no lock):
        // lock it now, and never write a file another program has open.
        const LockAttempt attempt = clientLock_.Acquire(ClientFileName.toStdString());
        if (attempt.outcome == LockOutcome::HeldByOther) {
            prompts_->Warn(this, "Save",
                           QString::fromStdString(LockHeldMessage(ClientFileName.toStdString(), attempt.owner)) +
                               "\n\nThe client was not saved: save it under another name with Save As.");
            return false;
        }
    }
    return WriteClientTo(ClientFileName, true);
}

bool TfrmMain::WriteClientTo(const QString& path, bool checkDisk) {
    if (!ConfirmUnencodableAnswers()) return false;
    if (checkDisk) {
        // Somebody else's save is never replaced without asking. A file that appeared under
        // this name after the client got it (an imported or restored client) counts too.
        const bool changed = onDisk_ ? CompareWithDisk(path.toStdString(), *onDisk_) == DiskChange::Changed
                                     : QFileInfo::exists(path);
        if (changed) {
            const QString text = "The file " + path +
                                 " has changed since you opened or last saved it: somebody else may have saved it.\n\n"
                                 "Overwrite replaces their version with yours; Save As... keeps both.";
            switch (prompts_->AskChangedFile(this, text)) {
            case ChangedFileChoice::Overwrite: break;
            case ChangedFileChoice::SaveAs:
                SaveAsClick(true);
                return !Modified;
            default: return false;
            }
        }
    }
    std::string error;
    bool ok;
    std::string bytes;
    {
        BusyCursor busy;
        bytes = WriteClientFile(*Answers, Sheets);
        ok = SaveClientFile(path.toStdString(), *Answers, Sheets, &error);
    }
    if (!ok) {
        // The previous file is whole; the changes stay marked as unsaved.
        prompts_->Warn(this, "Save failed",
                       "The client could not be saved to " + path + ".\n\nReason: " + QString::fromStdString(error) +
                           "\n\nThe file as it was before is unchanged, and your changes are still open: save again, "
                           "or choose another place with Save As.");
        return false;
    }
    onDisk_ = FingerprintOfFile(path.toStdString());
    if (recovery_) recovery_->Remove();
    copiedHash_ = 0;
    RecoveredFrom.clear();
    Modified = false;
    UpdateMenuItems();
    return true;
}

void TfrmMain::SaveAsClick(bool internal) {
    if (!internal) CommitFocusedField();
    FileDialogRequest request{"File|Save As Dialog", QString::fromStdString(AddPathDelimiter(settings.clientFolder)),
                        ClientFileName, kFilter6, "gd6"};
    if (IsUntitled(ClientFileName)) {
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
        if (IsUntitled(name)) {
            // Not a name to keep a client under: SaveFile asks again.
            ClientFileName = name;
            SaveFile();
        } else {
            StoreScreen();
            const QString previous = ClientFileName;
            // Saving under the name it was read or written under is a Save, with its check of
            // the disk; any other existing file was confirmed for replacing in the dialog.
            const bool sameFile = !IsUntitled(previous) && SameFile(name, previous);
            const bool checkDisk = sameFile && !ReadOnlyClient && onDisk_.has_value();
            ClientFileLock newLock;
            const bool haveLock = clientLock_.Held() && SameFile(QString::fromStdString(clientLock_.File()), name);
            bool locked = true;
            if (!haveLock) {
                const LockAttempt attempt = newLock.Acquire(name.toStdString());
                if (attempt.outcome == LockOutcome::HeldByOther) {
                    prompts_->Warn(this, "Save As",
                                   QString::fromStdString(LockHeldMessage(name.toStdString(), attempt.owner)) +
                                       "\n\nThe client was not saved: choose another name.");
                    locked = false;
                }
            }
            if (locked) {
                const std::optional<FileFingerprint> known = onDisk_;
                if (!sameFile) onDisk_.reset();
                ClientFileName = name;
                if (WriteClientTo(name, checkDisk)) {
                    // (When the user chose Save As... again at the question about the disk,
                    // that save has already taken its own name and lock.)
                    if (ClientFileName == name) {
                        ReadOnlyClient = false;
                        // Releases the old file's lock; empty when the new folder takes no lock.
                        if (!haveLock) clientLock_ = std::move(newLock);
                        AddRecentFile(name);
                    }
                } else if (ClientFileName == name && !SameFile(name, previous)) {
                    // Nothing was written: the client keeps the name it had, and the list gains
                    // no entry for a file that does not exist.
                    ClientFileName = previous;
                    onDisk_ = known;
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
    FileDialogRequest request{"Open File Dialog", QString::fromStdString(AddPathDelimiter(settings.gd5Folder)), "*.gd5",
                        kFilter5, "gd5"};
    std::optional<QString> chosen = prompts_->OpenFileName(this, request);
    if (!chosen) return;
    ImportPath(*chosen);
}

void TfrmMain::ImportPath(const QString& path) {
    if (!ReadOverTemplateClient(path)) return;
    // The imported client is not on disk yet: no lock until it is saved.
    ForgetClientFile();
    ClientFileName = QString::fromStdString(AddPathDelimiter(settings.clientFolder)) +
                     QFileInfo(path).completeBaseName() + ".gd6";
    CurrentPage = -1;
    CurrentCopy = -1;
    DisplayAPage(100);
    SaveAsClick(true);
    AddRecentFile(ClientFileName);
}

bool TfrmMain::WriteRecoveryCopy() {
    if (!Modified || !recovery_) return false;
    // The page's controls as they stand, read without leaving the field being typed in: the
    // copy never reformats, recalculates or reports under the user's hands. (A worksheet row
    // still being edited in its panel goes into the next copy, once it is stored.)
    if (CurrentPage != -1) Components2Answers(pnlMainForm, *Answers, CurrentPage, CurrentCopy);
    std::string bytes = WriteClientFile(*Answers, Sheets);
    const std::uint64_t hash = ContentHash(bytes) | 1;  // never 0, which means "no copy"
    if (hash == copiedHash_) return false;  // nothing changed since the last copy
    copiedHash_ = hash;
    // The snapshot is taken here; the disk is written on the writer's own thread.
    recovery_->Submit(std::move(bytes), ClientFileName.toStdString(), ReadOnlyClient ? std::nullopt : onDisk_);
    return true;
}

void TfrmMain::WaitForRecoveryWriter() {
    if (recovery_) recovery_->Wait();
}

std::string TfrmMain::RecoveryCopyPath() const { return recovery_ ? recovery_->CopyPath() : std::string(); }

void TfrmMain::OfferRecoveryCopies() {
    const std::vector<RecoveryEntry> found = FindOrphanedRecoveryCopies(RecoveryFolder(options_.home.toStdString()));
    for (const RecoveryEntry& entry : found) {
        const QString original = QString::fromStdString(entry.originalPath);
        const bool untitled = IsUntitled(original);
        const QString text =
            QString("Tallowby stopped on %1 while %2 had changes that were not saved. A copy of it with those "
                    "changes was kept.\n\n"
                    "Restore opens the copy%3; Discard deletes it; Later keeps it and asks again at the next start.")
                .arg(QString::fromStdString(entry.time).isEmpty() ? QString("an earlier run") : QString::fromStdString(entry.time),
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
        ClientFileLock newLock;
        std::string lockError;
        LockStep step = untitled ? LockStep::Copy : LockBeforeOpen(original, newLock, lockError);
        if (step == LockStep::Cancelled) return;  // the copy stays for later
        int endedEarlyAt = 0;
        if (!ReadClientInto(QString::fromStdString(entry.copyPath), endedEarlyAt)) return;  // the reader said why
        // What the original looked like when that program read or saved it: a Save compares
        // the file with it, so another person's save since then is not replaced unasked.
        std::optional<FileFingerprint> known;
        if (entry.originalSize && entry.originalHash) known = FileFingerprint{*entry.originalSize, {}, *entry.originalHash};
        TakeOpenedFile(original, step, newLock, lockError, known);
        RecoveredFrom.clear();
        ForgetShownReports();
        CurrentPage = -1;
        CurrentCopy = -1;
        DisplayAPage(100);
        Modified = true;
        // This window keeps its own copy now; the old one goes once the new one is on disk.
        WriteRecoveryCopy();
        WaitForRecoveryWriter();
        if (recovery_ && recovery_->HasCopy()) DiscardRecoveryCopy(entry);
        UpdateMenuItems();
        return;  // one client at a time: the other copies are offered at the next start
    }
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
