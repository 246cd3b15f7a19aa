#include "files/client_document.h"

#include "files/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>

namespace tlw {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// Each document of the process gets its own recovery copy, named apart from every other
// process's, in this boot and any other.
std::string NextRecoveryId() { return NewRecoveryId(); }

void EmptyWorksheets(Worksheets& sheets) {
    sheets = Worksheets{};
    sheets.ASchedList.SetRowCount(1);
    sheets.ESchedList.SetRowCount(1);
    sheets.TSchedList.SetRowCount(1);
}

} // namespace

bool IsUntitledName(const std::string& name) { return Upper(fs::path(name).filename().string()) == "UNTITLED.GD6"; }

bool ReadClientOverTemplate(const std::string& templatePath, const std::string& path,
                            std::unique_ptr<TAnswer>& store, Worksheets& sheets, ClientFileDamage* damage,
                            bool* templateRefused, std::optional<FileFingerprint>* fingerprint) {
    if (templateRefused) *templateRefused = false;
    store = std::make_unique<TAnswer>();
    EmptyWorksheets(sheets);
    std::error_code ec;
    if (!templatePath.empty() && fs::exists(templatePath, ec) && !ReadClientFileAt(templatePath, *store, sheets)) {
        if (templateRefused) *templateRefused = true;
        // Start again from an empty client: the template's partial content is not a client.
        store = std::make_unique<TAnswer>();
        EmptyWorksheets(sheets);
    }
    if (!fingerprint) return ReadClientFileAt(path, *store, sheets, damage);
    // The fingerprint is of the very bytes read: a save by somebody else a moment later is
    // then seen as a change, never taken for what was read.
    const fs::file_time_type time = fs::last_write_time(path, ec);
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes || ec) return ReadClientFileAt(path, *store, sheets, damage);  // reports why
    *fingerprint = FileFingerprint{bytes->size(), time, ContentHash(*bytes)};
    return ReadClientFile(*bytes, *store, sheets, damage);
}

std::string ImportedClientName(const std::string& previousFile, const std::string& folder) {
    return (fs::path(folder) / (fs::path(previousFile).stem().string() + ".gd6")).string();
}

ClientDocument::ClientDocument(DocumentSettings settings)
    : settings_(std::move(settings)),
      answers_(std::make_unique<TAnswer>()),
      recovery_(settings_.recoveryFolder, NextRecoveryId()) {
    New();
}

ClientDocument::~ClientDocument() {
    recovery_.Wait();
    // Without unsaved changes a copy is of no use to anyone.
    if (!modified_) recovery_.Remove();
}

void ClientDocument::MarkModified() {
    modified_ = true;
    ++changes_;
    if (!firstUncopiedChange_) firstUncopiedChange_ = std::chrono::steady_clock::now();
}

void ClientDocument::SetUnmodified() {
    modified_ = false;
    savedPosition_ = history_.Position();
}

bool ClientDocument::RecordStep(std::string name, HistoryFocus focus) {
    if (!history_.Record(std::move(name), focus, *answers_, sheets_)) return false;
    // A step with no change of the user's behind it (what a pass alone made of a client as it
    // was read) leaves the client as saved.
    if (!modified_) savedPosition_ = history_.Position();
    return true;
}

void ClientDocument::FollowHistory() {
    if (history_.Position() == savedPosition_) {
        // Back where the file is: nothing unsaved, and no recovery copy is needed.
        modified_ = false;
        recovery_.Remove();
        copiedChanges_ = ++changes_;
        firstUncopiedChange_.reset();
    } else {
        MarkModified();
    }
}

std::optional<HistoryFocus> ClientDocument::Undo() {
    std::optional<HistoryFocus> focus = history_.Undo(*answers_, sheets_);
    if (focus) FollowHistory();
    return focus;
}

std::optional<HistoryFocus> ClientDocument::Redo() {
    std::optional<HistoryFocus> focus = history_.Redo(*answers_, sheets_);
    if (focus) FollowHistory();
    return focus;
}

void ClientDocument::ClearHistory() {
    history_.Reset(*answers_, sheets_);
    savedPosition_ = modified_ ? -1 : history_.Position();
}

void ClientDocument::Replace(std::unique_ptr<TAnswer> store, Worksheets sheets) {
    answers_ = std::move(store);
    sheets_ = std::move(sheets);
    statements_ = {};
    // A new client: its history starts here, and it equals no file until it is read or saved.
    history_.Reset(*answers_, sheets_);
    savedPosition_ = -1;
    recoveredFrom_.clear();
    proposedPath_.clear();
}

int ClientDocument::ImportStatements(const ImportProposal& proposal) {
    const int added = ApplyImport(proposal, sheets_, statements_, PeriodOfAccount(*answers_));
    if (added > 0) MarkModified();
    return added;
}

void ClientDocument::ChooseStatementRow(const std::string& account, const std::string& rowDescription) {
    statements_.accounts[account].row = rowDescription;
    MarkModified();
}

void ClientDocument::ReadStatementsOf(const std::string& path, OpenResult& result) {
    std::string error;
    if (auto memory = ReadStatementMemory(path, &error)) statements_ = std::move(*memory);
    else result.statementMemoryError = error;
}

void ClientDocument::StartDerived(std::unique_ptr<TAnswer> store, Worksheets sheets, std::string proposedPath) {
    // The next account's client knows this year's payees and accounts.
    StatementMemory memory = std::move(statements_);
    Replace(std::move(store), std::move(sheets));
    statements_ = std::move(memory);
    statements_.leftOut.clear();
    ForgetFile();
    savedPosition_ = -1;  // made here: no file holds it
    proposedPath_ = std::move(proposedPath);
    MarkModified();
}

void ClientDocument::TakeRecovered(const std::string& path, OpenResult& result) {
    // A file cut off before or inside its worksheets leaves them without rows: each worksheet
    // gets its empty row back, so what is typed there has somewhere to go.
    for (WorksheetGrid* grid : {&sheets_.ASchedList, &sheets_.ESchedList, &sheets_.TSchedList})
        if (grid->RowCount() < 1) grid->SetRowCount(1);
    lock_.Release();
    fileName_ = kUntitledName;
    recoveredFrom_ = path;
    readOnly_ = false;
    onDisk_.reset();
    // What could be read exists only here until it is saved: unsaved work, which New, Open
    // and closing ask about and the recovery copies keep.
    MarkModified();
    result.status = OpenStatus::OpenedRecovered;
}

bool ClientDocument::New() {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    EmptyWorksheets(sheets);
    bool ok = true;
    std::error_code ec;
    if (!settings_.templateFile.empty() && fs::exists(settings_.templateFile, ec)) {
        ok = ReadClientFileAt(settings_.templateFile, *store, sheets);
        if (!ok) {
            store = std::make_unique<TAnswer>();
            EmptyWorksheets(sheets);
        }
    }
    Replace(std::move(store), std::move(sheets));
    ForgetFile();
    return ok;
}

void ClientDocument::Close() {
    Worksheets sheets;
    EmptyWorksheets(sheets);
    Replace(std::make_unique<TAnswer>(), std::move(sheets));
    ForgetFile();
}

void ClientDocument::ForgetFile() {
    lock_.Release();
    recovery_.Remove();
    fileName_ = kUntitledName;
    SetUnmodified();
    readOnly_ = false;
    onDisk_.reset();
    copiedChanges_ = changes_;
    firstUncopiedChange_.reset();
}

OpenResult ClientDocument::Open(const std::string& path, OpenMode mode) {
    OpenResult result;
    // The lock first: a client somebody else has open is not even read until the user chose.
    ClientFileLock newLock;
    bool keepCurrentLock = false;
    if (mode == OpenMode::Normal) {
        if (lock_.Held() && SameFile(lock_.File(), path)) {
            keepCurrentLock = true;  // opening our own file again
        } else {
            const LockAttempt attempt = newLock.Acquire(path);
            result.tookOverStaleLock = attempt.tookOverStale;
            if (attempt.outcome == LockOutcome::HeldByOther) {
                result.status = OpenStatus::LockedByOther;
                result.owner = attempt.owner;
                return result;
            }
            if (attempt.outcome == LockOutcome::CannotWrite) result.lockError = attempt.error;
        }
    }

    std::unique_ptr<TAnswer> store;
    Worksheets sheets;
    std::optional<FileFingerprint> onDisk;
    if (!ReadClientOverTemplate(settings_.templateFile, path, store, sheets, &result.damage, &result.templateRefused,
                                &onDisk)) {
        result.status = OpenStatus::Unreadable;
        return result;  // newLock is released on return; the current client stays
    }
    Replace(std::move(store), std::move(sheets));
    ReadStatementsOf(path, result);
    recovery_.Remove();
    copiedChanges_ = changes_;
    firstUncopiedChange_.reset();
    if (result.damage.endedEarly) {
        TakeRecovered(path, result);  // newLock is released on return
        return result;
    }

    if (mode == OpenMode::Copy) {
        lock_.Release();
        fileName_ = kUntitledName;
        readOnly_ = false;
        onDisk_.reset();
        MarkModified();  // a copy exists only in memory until it is saved
        result.status = OpenStatus::OpenedCopy;
        return result;
    }
    fileName_ = path;
    SetUnmodified();
    onDisk_ = onDisk;
    if (mode == OpenMode::ReadOnly || (!keepCurrentLock && !newLock.Held())) {
        lock_.Release();
        readOnly_ = true;
        result.status = OpenStatus::OpenedReadOnly;
    } else {
        if (!keepCurrentLock) lock_ = std::move(newLock);  // releases the previous file's lock
        readOnly_ = false;
        result.status = OpenStatus::Opened;
    }
    return result;
}

OpenResult ClientDocument::ImportPrevious(const std::string& previousFile, const std::string& clientFolder) {
    OpenResult result;
    std::unique_ptr<TAnswer> store;
    Worksheets sheets;
    if (!ReadClientOverTemplate(settings_.templateFile, previousFile, store, sheets, &result.damage,
                                &result.templateRefused)) {
        result.status = OpenStatus::Unreadable;
        return result;
    }
    Replace(std::move(store), std::move(sheets));
    lock_.Release();
    recovery_.Remove();
    copiedChanges_ = changes_;
    firstUncopiedChange_.reset();
    if (result.damage.endedEarly) {
        TakeRecovered(previousFile, result);
        return result;
    }
    fileName_ = ImportedClientName(previousFile, clientFolder);
    readOnly_ = false;
    onDisk_.reset();
    MarkModified();
    result.status = OpenStatus::Opened;
    return result;
}

SaveResult ClientDocument::WriteTo(const std::string& path) {
    SaveResult result;
    const std::string bytes = WriteClientFile(*answers_, sheets_);
    if (!WriteFileAtomically(path, bytes, &result.error)) {
        result.status = SaveStatus::Failed;
        return result;
    }
    onDisk_ = FingerprintOfWritten(path, bytes);
    if (!WriteStatementMemory(ResolvedPath(path), statements_, &result.statementMemoryError) &&
        result.statementMemoryError.empty())
        result.statementMemoryError = "the statement memory could not be written";
    SetUnmodified();
    recoveredFrom_.clear();
    recovery_.Remove();
    copiedChanges_ = changes_;
    firstUncopiedChange_.reset();
    result.status = SaveStatus::Saved;
    return result;
}

SaveResult ClientDocument::Save(SaveMode mode) {
    SaveResult result;
    if (IsUntitled() || readOnly_) {
        result.status = SaveStatus::NeedsName;
        return result;
    }
    if (mode == SaveMode::CheckDisk && onDisk_ && CompareWithDisk(fileName_, *onDisk_) == DiskChange::Changed) {
        result.status = SaveStatus::ChangedOnDisk;
        return result;
    }
    if (mode == SaveMode::CheckDisk && !onDisk_) {
        // A file that appeared under this name after the client got it (an imported client,
        // a copy) is somebody else's: ask before replacing it.
        std::error_code ec;
        if (fs::exists(fileName_, ec)) {
            result.status = SaveStatus::ChangedOnDisk;
            return result;
        }
    }
    if (!lock_.Held()) {
        // A client named but not yet locked (imported, restored): lock it now.
        const LockAttempt attempt = lock_.Acquire(fileName_);
        if (attempt.outcome == LockOutcome::HeldByOther) {
            result.status = SaveStatus::LockedByOther;
            result.owner = attempt.owner;
            return result;
        }
    }
    return WriteTo(fileName_);
}

SaveResult ClientDocument::SaveAs(const std::string& path, SaveMode mode) {
    const bool sameFile = !IsUntitled() && SameFile(path, fileName_);
    // Saving under the name it was read or written under is Save, with its check of the disk.
    // (Any other existing file was confirmed for replacing in the Save As dialog.)
    if (sameFile && !readOnly_ && onDisk_) return Save(mode);
    SaveResult result;
    ClientFileLock newLock;
    const bool haveLock = lock_.Held() && SameFile(lock_.File(), path);
    if (!haveLock) {
        const LockAttempt attempt = newLock.Acquire(path);
        if (attempt.outcome == LockOutcome::HeldByOther) {
            result.status = SaveStatus::LockedByOther;
            result.owner = attempt.owner;
            return result;
        }
    }
    // A folder that takes no lock may still take the file (the write reports if it cannot).
    result = WriteTo(path);
    if (result.status != SaveStatus::Saved) return result;
    fileName_ = path;
    readOnly_ = false;
    if (!haveLock) lock_ = std::move(newLock);  // releases the old file's lock
    return result;
}

std::optional<FileFingerprint> ClientDocument::RecoveryFingerprint() const { return onDisk_; }

void ClientDocument::WriteRecoveryCopyNow() {
    recovery_.Submit(WriteClientFile(*answers_, sheets_), fileName_, RecoveryFingerprint());
    copiedChanges_ = changes_;
    firstUncopiedChange_.reset();
}

bool ClientDocument::RecoveryCopyDue(std::chrono::steady_clock::time_point now) const {
    if (!HasUncopiedChanges() || !firstUncopiedChange_) return false;
    return now - *firstUncopiedChange_ >= settings_.recoveryInterval;
}

bool ClientDocument::WriteRecoveryCopyIfDue(std::chrono::steady_clock::time_point now) {
    if (!RecoveryCopyDue(now)) return false;
    WriteRecoveryCopyNow();
    return true;
}

OpenResult ClientDocument::Restore(const RecoveryEntry& entry, OpenMode mode) {
    OpenResult result;
    const bool untitled = IsUntitledName(entry.originalPath);
    ClientFileLock newLock;
    if (mode == OpenMode::Normal && !untitled) {
        const LockAttempt attempt = newLock.Acquire(entry.originalPath);
        result.tookOverStaleLock = attempt.tookOverStale;
        if (attempt.outcome == LockOutcome::HeldByOther) {
            result.status = OpenStatus::LockedByOther;
            result.owner = attempt.owner;
            return result;
        }
        if (attempt.outcome == LockOutcome::CannotWrite) result.lockError = attempt.error;
    }
    std::unique_ptr<TAnswer> store;
    Worksheets sheets;
    if (!ReadClientOverTemplate(settings_.templateFile, entry.copyPath, store, sheets, &result.damage,
                                &result.templateRefused)) {
        result.status = OpenStatus::Unreadable;
        return result;
    }
    Replace(std::move(store), std::move(sheets));
    // The memory of the file the copy was made from (an untitled client had none on disk).
    if (!untitled) ReadStatementsOf(entry.originalPath, result);
    recovery_.Remove();
    if (mode == OpenMode::Copy || untitled) {
        lock_.Release();
        fileName_ = kUntitledName;
        readOnly_ = false;
        onDisk_.reset();
        result.status = OpenStatus::OpenedCopy;
    } else {
        fileName_ = entry.originalPath;
        onDisk_.reset();
        if (entry.originalSize && entry.originalHash) {
            FileFingerprint known;
            known.size = *entry.originalSize;
            known.hash = *entry.originalHash;
            onDisk_ = known;
        }
        if (mode == OpenMode::ReadOnly || !newLock.Held()) {
            lock_.Release();
            readOnly_ = true;
            result.status = OpenStatus::OpenedReadOnly;
        } else {
            lock_ = std::move(newLock);
            readOnly_ = false;
            result.status = OpenStatus::Opened;
        }
    }
    // The restored client is this document's now: its own copy replaces the old one, which is
    // deleted only once the new one is on disk.
    MarkModified();
    WriteRecoveryCopyNow();
    recovery_.Wait();
    if (recovery_.HasCopy()) DiscardRecoveryCopy(entry);
    return result;
}

} // namespace tlw
