// Lock files of the office convention on this platform: ".~lock.<file name>#" beside the file,
// one line ",<user>,<host>,<date and time>,<fifth>;". The word processor writes its user
// profile's address as the fifth field; this program writes its process id there.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tlw {

struct LockOwner {
    std::string user;
    std::string host;
    std::string time;
    std::string fifth;  // a process id, or the word processor's profile address
    // The lock file is there but holds no owner yet (empty, unreadable or not a lock line)
    // and is only a few seconds old: some program is writing it right now.
    bool beingWritten = false;
};

// A lock file that does not read as a lock (what a crash between creating and writing it
// leaves) counts as stale once it is this old; younger, it is being written right now.
inline constexpr std::chrono::seconds kUnreadableLockAge{5};

// The lock file's path for a file: the same folder, ".~lock.<name>#".
std::string LockFilePath(const std::string& file);

// The lock's owner, or nothing when there is no lock file or it does not read as one.
// Only a regular file is read (a FIFO there never blocks the reader).
std::optional<LockOwner> ReadLockFile(const std::string& lockPath);
// The owner a lock file's text names, or nothing when it is not a lock line.
std::optional<LockOwner> ParseLockLine(std::string_view text);
// The lock file's line for an owner.
std::string LockLine(const LockOwner& owner);

// This machine's host name.
std::string ThisHostName();

// True when a lock written by the word processor still belongs to a running word processor on
// this machine: a process of it uses the profile the lock names. A lock from another machine
// counts as live (it cannot be checked from here).
bool WordProcessorLockIsLive(const LockOwner& owner);

// True when a process with this id runs on this machine.
bool ProcessIsRunning(long pid);
// When a process started, in clock ticks after boot (/proc/<pid>/stat); nothing when it does
// not run. With the pid it names one process for the life of the machine's boot.
std::optional<unsigned long long> ProcessStartTime(long pid);
// This boot's id (/proc/sys/kernel/random/boot_id), "" when it cannot be read.
std::string ThisBootId();

// This process's id (read from /proc/self), and the user name locks carry ($USER, then
// $LOGNAME, else "unknown").
long ThisProcessId();
std::string ThisUserName();
// The lock's time of day in the office convention: "DD.MM.YYYY HH:MM", local time.
std::string LockTimeNow();

// True when the owner of a lock still holds it: a lock from another machine always counts
// (it cannot be checked from here); on this machine a numeric fifth field is a process id
// that must still run, anything else is the word processor's profile
// (WordProcessorLockIsLive).
bool LockIsLive(const LockOwner& owner);

// The live lock beside `file`, if another process holds one. A lock file that does not read
// as a lock is reported as being written (beingWritten) while it is younger than
// kUnreadableLockAge, and counts as stale after. Used by the batch commands before they
// write an output.
std::optional<LockOwner> LiveLockOn(const std::string& file);

// What trying to lock a client file came to.
enum class LockOutcome {
    Acquired,     // this object holds the lock now (a dead process's lock was taken over)
    HeldByOther,  // another live process holds it: `owner` says who and since when
    CannotWrite,  // no lock can be written in the folder (read-only media, no permission)
};

struct LockAttempt {
    LockOutcome outcome = LockOutcome::CannotWrite;
    LockOwner owner;            // HeldByOther: who holds it
    bool tookOverStale = false; // Acquired: a lock left by a dead process was replaced
    std::string error;          // CannotWrite: why, in a sentence

    bool Acquired() const { return outcome == LockOutcome::Acquired; }
};

// The window's sentence for a lock held by someone else:
// "<file name> is open by <user> on <host> since <time>." (or "... is being opened by
// another program right now." for a lock being written).
std::string LockHeldMessage(const std::string& file, const LockOwner& owner);
// The middle of that sentence: "open by <user> on <host> since <time>".
std::string LockHolderText(const LockOwner& owner);

// Where tests pause a take-over, to let two programs meet at the worst moment.
struct LockHooks {
    // Called after a lock was judged stale and before it is taken over.
    std::function<void()> beforeTakeover;
};

// The lock this process holds on one client file, ".~lock.<name>#" beside it with the line
// ",<user>,<host>,<time>,<process id>;". Move-only; the destructor releases it.
//
// Acquire creates the lock file exclusively, so of two processes (or two objects in one
// process) trying at once exactly one succeeds. A lock left on this machine by a process
// that no longer runs (or an old lock file holding no lock line) is taken over without
// asking: it is first renamed to a name of this attempt's own, which only one of several
// programs taking it over at once can do, and checked to be still the stale lock (else it is
// put back); then the new lock is created exclusively. Any other lock is reported back with
// its owner, and nothing is changed.
class ClientFileLock {
public:
    ClientFileLock() = default;
    ~ClientFileLock();
    ClientFileLock(ClientFileLock&& other) noexcept;
    ClientFileLock& operator=(ClientFileLock&& other) noexcept;
    ClientFileLock(const ClientFileLock&) = delete;
    ClientFileLock& operator=(const ClientFileLock&) = delete;

    // Locks `file` (the client file's path; the file itself need not exist yet; a symbolic
    // link is locked beside the file it leads to). A lock this
    // object already holds on another file is released first, unless the attempt fails, in
    // which case the old lock is kept. Locking the file it already holds succeeds at once.
    LockAttempt Acquire(const std::string& file, const LockHooks* hooks = nullptr);
    // Removes the lock file if this object holds it and it still names this process.
    void Release();

    bool Held() const { return !file_.empty(); }
    const std::string& File() const { return file_; }  // the locked client file, or ""

private:
    std::string file_;
    std::string line_;  // the line written, to know the lock is still ours on release
    std::string lockPath_;  // where it was written (beside the file a link leads to)
};

} // namespace tlw
