// Recovery copies: while a client has unsaved changes, a copy of it in the client-file
// format is kept in <home>/Merrowdale/TLW6/Recovery/, so that a crash, a power cut or a
// killed program loses at most the last few minutes. Each copy "<id>.gd6" has a side file
// "<id>.gd6.info" naming the client file it belongs to and the process that wrote it; at
// start, the copies whose process is gone are offered back to the user.
//
// Writing is split so that typing never waits for the disk: the window thread only turns
// the client into its file bytes (the snapshot, see ClientDocument::WriteRecoveryCopyNow),
// and a RecoveryWriter writes them atomically on its own thread.
#pragma once

#include "files/file_fingerprint.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tlw {

inline constexpr std::chrono::minutes kDefaultRecoveryInterval{2};

// "<home>/Merrowdale/TLW6/Recovery" (no trailing "/").
std::string RecoveryFolder(const std::string& home);

// One recovery copy found on disk.
struct RecoveryEntry {
    std::string copyPath;       // the copy, an ordinary client file
    std::string infoPath;       // its side file
    std::string originalPath;   // the client file it belongs to; "Untitled.gd6" when never saved
    long pid = 0;               // the process that wrote it
    std::optional<unsigned long long> startTime;  // when that process started (ticks after boot)
    std::string bootId;         // the boot it ran in ("" in copies of older versions)
    std::string host;           // the machine it ran on
    std::string time;           // when the copy was last written, "DD.MM.YYYY HH:MM"
    // What the client file looked like when that process last read or saved it, when known:
    // a restored client's Save compares the file with it before replacing it.
    std::optional<std::uint64_t> originalSize;
    std::optional<std::uint64_t> originalHash;
};

// Every copy in the folder that has both its files and a readable side file, newest first.
std::vector<RecoveryEntry> FindRecoveryCopies(const std::string& folder);
// The copies to offer at start: written on this machine by a process that no longer runs —
// one of an earlier boot, or whose pid now runs another process (its start time differs).
// (Copies of a running program, this one included, and of other machines are left alone.)
std::vector<RecoveryEntry> FindOrphanedRecoveryCopies(const std::string& folder);
// Deletes a copy and its side file (Discard). True when neither remains.
bool DiscardRecoveryCopy(const RecoveryEntry& entry);

// True when the process that wrote a copy is gone (see FindOrphanedRecoveryCopies).
bool RecoveryWriterIsGone(const RecoveryEntry& entry);

// A name for a new recovery copy that no other process, in this boot or any other, uses:
// "<pid>-<start time>-<part of the boot id>-<serial>".
std::string NewRecoveryId();

// The side file's text; exposed for tests and for the writer.
std::string RecoveryInfoText(const std::string& originalPath, long pid, const std::string& host,
                             const std::string& time, const std::optional<FileFingerprint>& original,
                             std::optional<unsigned long long> startTime = std::nullopt,
                             const std::string& bootId = "");
std::optional<RecoveryEntry> ReadRecoveryInfo(const std::string& infoPath);
// The side file's text read (the paths derived from `infoPath`); nothing when it is not one.
std::optional<RecoveryEntry> ParseRecoveryInfo(std::string_view text, const std::string& infoPath);

// Writes one document's recovery copy on a background thread. The copy, its side file and
// the folder are private to the user (0600, 0700): they hold a ward's data. Submit returns at once; a
// snapshot submitted while another waits replaces it (only the newest matters). Each write
// goes to a temporary file renamed over the copy, so a copy on disk is always whole.
class RecoveryWriter {
public:
    // `folder` is created when the first copy is written; `id` names the copy ("<id>.gd6").
    RecoveryWriter(std::string folder, std::string id);
    ~RecoveryWriter();  // finishes a write in progress, drops a waiting one; leaves the files
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The client's file bytes, the client file it belongs to, and what that file looked
    // like when last read or saved (if known).
    void Submit(std::string bytes, std::string originalPath, std::optional<FileFingerprint> original);
    // Drops a waiting snapshot, waits for a write in progress, deletes the copy and its side
    // file (after a save, or a close that does not keep the changes). Only a copy this writer
    // wrote is deleted: a file of the same name it never wrote is left alone.
    void Remove();
    // Waits until nothing is waiting or being written.
    void Wait();

    const std::string& CopyPath() const { return copyPath_; }
    const std::string& InfoPath() const { return infoPath_; }
    // True once a copy has been written and not removed since.
    bool HasCopy() const;
    // The last write's failure in a sentence ("" after a success).
    std::string LastError() const;

private:
    struct Job {
        std::string bytes;
        std::string originalPath;
        std::optional<FileFingerprint> original;
    };
    void Run();

    std::string folder_;
    std::string copyPath_;
    std::string infoPath_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> pending_;
    bool busy_ = false;
    bool stop_ = false;
    bool hasCopy_ = false;
    bool attempted_ = false;  // a write was started since the last Remove
    std::string writtenInfo_;  // the side file's text on disk, rewritten only when it changes
    std::string lastError_;
    std::thread thread_;
};

} // namespace tlw
