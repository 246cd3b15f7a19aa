// The open client as one document: its answer store and worksheets, its file name and
// modified flag, the lock on its file and its recovery copy. The window keeps the widgets and
// the commands and asks the document; the document never asks anything itself: where the user
// must decide, an operation returns a status and changes nothing, and the window calls again
// with the user's choice.
//
//   Open(path)            Opened | OpenedReadOnly (no lock can be written: say so)
//                         | OpenedRecovered (the file ends early: an untitled copy; say where)
//                         | LockedByOther (owner: ask Open Read-Only / Open a Copy / Cancel,
//                           then Open(path, OpenMode::ReadOnly or Copy))
//                         | Unreadable (the reader has reported why; nothing changed)
//   Save()                Saved | NeedsName (untitled or read-only: run Save As)
//                         | ChangedOnDisk (ask Overwrite / Save As... / Cancel, then
//                           Save(SaveMode::Overwrite) or SaveAs) | LockedByOther | Failed
//   SaveAs(path)          Saved | LockedByOther (another program has that file open) | Failed
//   New() / Close()       the template client (Close: an empty one), untitled; the lock
//                         released, the recovery copy deleted (the window has already asked
//                         about saving)
//   recovery              WriteRecoveryCopyIfDue() from a timer on the window thread (or
//                         RecoveryCopyDue(), the screen stored, WriteRecoveryCopyNow());
//                         at start FindOrphanedRecoveryCopies() and Restore()/Discard.
#pragma once

#include "account/statement_import.h"
#include "account/statement_memory.h"
#include "answers/answer_store.h"
#include "files/client_file.h"
#include "files/client_history.h"
#include "files/file_fingerprint.h"
#include "files/lock_file.h"
#include "files/recovery.h"
#include "worksheets/worksheet_grid.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tlw {

inline constexpr const char* kUntitledName = "Untitled.gd6";

// True for "Untitled.gd6" (its file-name part, any case): a client never saved.
bool IsUntitledName(const std::string& name);

// Reads `path` over a fresh client started from the template client file, as Open and the
// import of previous-version files do. A missing template gives an empty client (no report);
// a template the reader refuses is reported by the reader, `templateRefused` is set and the
// client starts empty. Returns the reader's result for `path`. `store` is replaced by a new
// one; `fingerprint`, when given, receives the fingerprint of the bytes read.
bool ReadClientOverTemplate(const std::string& templatePath, const std::string& path,
                            std::unique_ptr<TAnswer>& store, Worksheets& sheets, ClientFileDamage* damage = nullptr,
                            bool* templateRefused = nullptr,
                            std::optional<FileFingerprint>* fingerprint = nullptr);

// The name an imported previous-version file is saved under: "<folder>/<name>.gd6".
std::string ImportedClientName(const std::string& previousFile, const std::string& folder);

struct DocumentSettings {
    std::string templateFile;    // default.gd6 in the client-file folder; "" for none
    std::string recoveryFolder;  // RecoveryFolder(home)
    // How long after a change the next recovery copy is due (the program's own settings file).
    std::chrono::milliseconds recoveryInterval = kDefaultRecoveryInterval;
};

enum class OpenMode {
    Normal,    // lock the file; a lock held by another live process is reported back
    ReadOnly,  // the user chose Open Read-Only: no lock, Save acts as Save As
    Copy,      // the user chose Open a Copy: the contents as a new untitled, modified client
};

enum class OpenStatus {
    Opened,          // read and locked
    OpenedReadOnly,  // read without a lock: chosen (OpenMode::ReadOnly), or no lock can be
                     // written in the folder (`lockError` says why; tell the user)
    OpenedCopy,      // read as a new untitled client
    OpenedRecovered, // the file ends early (`damage` says where): what could be read, as an
                     // untitled client recovered from it, modified (it is unsaved work); the
                     // file is left as it is, unlocked, and can be replaced only through Save As
    LockedByOther,   // nothing read or changed; `owner` holds the file
    Unreadable,      // the reader refused the file and has reported why; nothing changed
};

struct OpenResult {
    OpenStatus status = OpenStatus::Unreadable;
    LockOwner owner;            // LockedByOther
    std::string lockError;      // OpenedReadOnly because no lock can be written
    bool tookOverStaleLock = false;
    ClientFileDamage damage;    // what the reader found (a file that ends early still opens)
    bool templateRefused = false;  // the template client file was refused: the client started empty
    // The statement memory beside the file could not be read (why, naming it); the client
    // opened with an empty one, and a save writes it anew.
    std::string statementMemoryError;

    bool Ok() const {
        return status == OpenStatus::Opened || status == OpenStatus::OpenedReadOnly ||
               status == OpenStatus::OpenedCopy || status == OpenStatus::OpenedRecovered;
    }
};

enum class SaveMode {
    CheckDisk,  // refuse to replace a file that changed since it was read or last written
    Overwrite,  // the user chose Overwrite after ChangedOnDisk
};

enum class SaveStatus {
    Saved,
    NeedsName,      // untitled or read-only: the window runs Save As
    ChangedOnDisk,  // somebody else saved the file since: nothing written
    LockedByOther,  // SaveAs: another live process holds that file (`owner`); nothing written
    Failed,         // `error` says why; the old file is whole and the client stays modified
};

struct SaveResult {
    SaveStatus status = SaveStatus::Failed;
    LockOwner owner;
    std::string error;
    // Saved, but the statement memory beside the file could not be written (why).
    std::string statementMemoryError;
};

class ClientDocument {
public:
    // Starts as New() does: the template client, untitled, unmodified.
    explicit ClientDocument(DocumentSettings settings);
    // Releases the lock. A recovery copy of unsaved changes is left for the next start (the
    // window closes the document with Close() after asking, which deletes it).
    ~ClientDocument();
    ClientDocument(const ClientDocument&) = delete;
    ClientDocument& operator=(const ClientDocument&) = delete;

    TAnswer& Answers() { return *answers_; }
    const TAnswer& Answers() const { return *answers_; }
    Worksheets& Sheets() { return sheets_; }
    const Worksheets& Sheets() const { return sheets_; }

    // What the import of bank statements has learned about this client: read with its file,
    // written beside it with every save, carried into the next account's client.
    const StatementMemory& Statements() const { return statements_; }
    // The ticked rows of a reviewed import into the worksheets, and what it teaches into the
    // memory (see ApplyImport). Marks the client modified when a row was added; the window then
    // runs the pass and records the step. Returns the number of rows added.
    int ImportStatements(const ImportProposal& proposal);
    // The user named the funds-and-assets row that holds a statement account.
    void ChooseStatementRow(const std::string& account, const std::string& rowDescription);

    // The full path of the client file, or "Untitled.gd6".
    const std::string& FileName() const { return fileName_; }
    bool IsUntitled() const { return IsUntitledName(fileName_); }
    // Opened without a lock: the caption says so and Save acts as Save As.
    bool ReadOnly() const { return readOnly_; }
    bool HoldsLock() const { return lock_.Held(); }
    // The file an untitled client was recovered from because it ends early; "" otherwise.
    const std::string& RecoveredFrom() const { return recoveredFrom_; }
    // The template client file that New, Open and the import start from (the client folder
    // can be moved while the program runs).
    void SetTemplateFile(std::string path) { settings_.templateFile = std::move(path); }
    // How long after a change the next recovery copy is due (the settings file can change it).
    void SetRecoveryInterval(std::chrono::milliseconds interval) { settings_.recoveryInterval = interval; }

    bool Modified() const { return modified_; }
    // The window calls this for every change it makes to the answers or worksheets.
    void MarkModified();

    // The template client, untitled and unmodified; the lock released and the recovery copy
    // deleted. False when the template was refused (the client is then empty; the window
    // reports 11340).
    bool New();
    // As New, without reading the template: the client is put away (the window has asked
    // about saving) and the document holds an empty, untitled client.
    void Close();

    // Opens a client file (see the table at the top). On success the previous file's lock is
    // released and its recovery copy deleted.
    OpenResult Open(const std::string& path, OpenMode mode = OpenMode::Normal);
    // Reads a previous-version file over the template as Open does; the client is named
    // ImportedClientName(previousFile, clientFolder), is modified (it is not on disk yet) and
    // holds no lock until it is saved. Status Opened or Unreadable.
    OpenResult ImportPrevious(const std::string& previousFile, const std::string& clientFolder);

    SaveResult Save(SaveMode mode = SaveMode::CheckDisk);
    // Locks `path`, writes the client there and takes the name; the old file's lock is then
    // released. An existing file at `path` is replaced (the Save As dialog has asked), except
    // the client's own file, which is saved as Save does (with its check of the disk).
    SaveResult SaveAs(const std::string& path, SaveMode mode = SaveMode::CheckDisk);

    // Recovery. WriteRecoveryCopyIfDue is cheap unless a copy is due: the client is modified,
    // changed since the last copy, and the interval has passed since the first change after
    // it. Then it takes the snapshot (the file bytes, on the calling thread) and hands it to
    // the background writer. True when a copy was handed over.
    bool WriteRecoveryCopyIfDue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // The test WriteRecoveryCopyIfDue makes, for a caller that stores what is on screen first.
    bool RecoveryCopyDue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
    // Modified, and changed since the last copy was taken.
    bool HasUncopiedChanges() const { return modified_ && changes_ != copiedChanges_; }
    void WriteRecoveryCopyNow();
    // The copy's path (whether or not it has been written yet), for tests and messages.
    std::string RecoveryCopyPath() const { return recovery_.CopyPath(); }
    bool HasRecoveryCopy() const { return recovery_.HasCopy(); }
    // Waits for the background writer (tests, and before the program exits).
    void WaitForRecoveryWriter() { recovery_.Wait(); }

    // Restore of a copy left by a program that stopped: the lock on the original file is
    // checked as Open does (LockedByOther: ask, then Restore with OpenMode::ReadOnly or
    // Copy); the copy is read over the template and the client takes the original name,
    // modified. This document then keeps its own copy and the old one is deleted. A Save
    // afterwards asks (ChangedOnDisk) if the original changed after the copy's program read it.
    // The copy of a client that was never saved restores as an untitled client (OpenedCopy).
    OpenResult Restore(const RecoveryEntry& entry, OpenMode mode = OpenMode::Normal);

    // A new client made from the open one (the next account): it replaces the open client
    // as an untitled, modified client; the old file's lock is released and nothing is
    // written to it. `proposedPath` is the name Save As offers first ("" for none).
    void StartDerived(std::unique_ptr<TAnswer> store, Worksheets sheets, std::string proposedPath);
    // The name Save As offers an untitled client made by StartDerived; "" otherwise.
    const std::string& ProposedPath() const { return proposedPath_; }

    // ---- Undo and Redo ----
    // The window records each change of the user as one step, after the change (marked with
    // MarkModified) and the pass that follows it ("Typing in Ward's full name"); false when
    // nothing changed. Undo and
    // Redo change the client and return where the step was made (the window runs the pass
    // and shows it). The modified flag follows: undoing back to the state last saved makes
    // the client unmodified. A new client, Open and Close start an empty history; a save
    // keeps it.
    bool RecordStep(std::string name, HistoryFocus focus = {});
    std::optional<HistoryFocus> Undo();
    std::optional<HistoryFocus> Redo();
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    std::string UndoName() const { return history_.UndoName(); }
    std::string RedoName() const { return history_.RedoName(); }
    // What changed without a change of the user's (a field visited and left) becomes part of
    // the present state without a step.
    void AbsorbIntoHistory() { history_.Absorb(*answers_, sheets_); }
    // A command that cannot be undone (the worksheet Sort) forgets the history.
    void ClearHistory();
    const ClientHistory& History() const { return history_; }

private:
    // The client is as its file holds it, at this point of the history.
    void SetUnmodified();
    // After an undo or a redo: modified unless back at the point last saved.
    void FollowHistory();
    void Replace(std::unique_ptr<TAnswer> store, Worksheets sheets);
    // No file any more: the lock released, the recovery copy deleted, untitled and unmodified.
    void ForgetFile();
    // What could be read of a file that ends early becomes an untitled client recovered from it.
    void TakeRecovered(const std::string& path, OpenResult& result);
    SaveResult WriteTo(const std::string& path);
    // The statement memory beside a file just read (an unreadable one is said in `result`).
    void ReadStatementsOf(const std::string& path, OpenResult& result);
    std::optional<FileFingerprint> RecoveryFingerprint() const;

    DocumentSettings settings_;
    std::unique_ptr<TAnswer> answers_;
    Worksheets sheets_;
    StatementMemory statements_;
    std::string fileName_ = kUntitledName;
    std::string recoveredFrom_;
    std::string proposedPath_;
    bool modified_ = false;
    ClientHistory history_;
    long savedPosition_ = 0;  // the history's position when the file last equalled the client; -1 never
    bool readOnly_ = false;
    ClientFileLock lock_;
    std::optional<FileFingerprint> onDisk_;  // the file as last read or written

    // Recovery bookkeeping (window thread only).
    unsigned long changes_ = 0;        // MarkModified calls
    unsigned long copiedChanges_ = 0;  // changes_ when the last copy was taken
    std::optional<std::chrono::steady_clock::time_point> firstUncopiedChange_;
    RecoveryWriter recovery_;
};

} // namespace tlw
