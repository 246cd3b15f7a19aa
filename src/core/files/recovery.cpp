/*
 * Finds, writes and deletes recovery copies and their ".info" side files. RecoveryInfoText and
 * ParseRecoveryInfo are the two halves of one key=value format under a fixed header line.
 * FindRecoveryCopies reads every side file in a folder, and FindOrphanedRecoveryCopies keeps only
 * those whose writer is gone, judged by boot id, pid and process start time. RecoveryWriter owns
 * one background thread: Submit puts a job in pending_ under mutex_ and wakes it, Run writes the
 * copy and then its side file with the lock released, and Wait and Remove block on idle_ until
 * busy_ clears.
 */
#include "files/recovery.h"

#include "files/atomic_file.h"
#include "files/lock_file.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <filesystem>
#include <sstream>

namespace tlw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInfoHeader = "Tallowby recovery copy";
constexpr const char* kInfoSuffix = ".info";

} // namespace

std::string RecoveryFolder(const std::string& home) {
    return (fs::path(home) / "Merrowdale" / "TLW6" / "Recovery").string();
}

// Key order does not matter, because the parser matches lines by key. start and boot are left out
// when unknown, and size and hash appear only when a fingerprint is given.
std::string RecoveryInfoText(const std::string& originalPath, long pid, const std::string& host,
                             const std::string& time, const std::optional<FileFingerprint>& original,
                             std::optional<unsigned long long> startTime, const std::string& bootId) {
    std::string text = std::string(kInfoHeader) + "\n";
    text += "file=" + originalPath + "\n";
    text += "pid=" + std::to_string(pid) + "\n";
    if (startTime) text += "start=" + std::to_string(*startTime) + "\n";
    if (!bootId.empty()) text += "boot=" + bootId + "\n";
    text += "host=" + host + "\n";
    text += "time=" + time + "\n";
    if (original) {
        text += "size=" + std::to_string(original->size) + "\n";
        text += "hash=" + std::to_string(original->hash) + "\n";
    }
    return text;
}

std::optional<RecoveryEntry> ReadRecoveryInfo(const std::string& infoPath) {
    // A side file is a few hundred bytes; anything much larger is not one.
    const std::optional<std::string> text = ReadRegularFile(infoPath, 64 * 1024, nullptr);
    if (!text) return std::nullopt;
    return ParseRecoveryInfo(*text, infoPath);
}

std::optional<RecoveryEntry> ParseRecoveryInfo(std::string_view text, const std::string& infoPath) {
    // Guards the substr below. The copy's path is the side file's path with its last five
    // characters cut, so "/r/7-9-ab-1.gd6.info" gives "/r/7-9-ab-1.gd6". The suffix itself is not
    // checked here.
    if (infoPath.size() < std::string(kInfoSuffix).size()) return std::nullopt;
    std::istringstream in{std::string(text)};
    std::string line;
    // The first line must equal the header exactly, so a file written by another program is
    // rejected.
    if (!std::getline(in, line) || line != kInfoHeader) return std::nullopt;
    RecoveryEntry entry;
    entry.infoPath = infoPath;
    entry.copyPath = infoPath.substr(0, infoPath.size() - std::string(kInfoSuffix).size());
    bool havePid = false;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // Lines without "=" are skipped and unknown keys are ignored. When a key repeats, its last
        // value wins.
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // std::stol and std::stoull throw on a value that is not a number or is out of range. Any
        // such throw rejects the whole side file, so no half-read entry is returned.
        try {
            if (key == "file") entry.originalPath = value;
            else if (key == "pid") entry.pid = std::stol(value), havePid = true;
            else if (key == "host") entry.host = value;
            else if (key == "start") entry.startTime = std::stoull(value);
            else if (key == "boot") entry.bootId = value;
            else if (key == "time") entry.time = value;
            else if (key == "size") entry.originalSize = std::stoull(value);
            else if (key == "hash") entry.originalHash = std::stoull(value);
        } catch (...) {
            return std::nullopt;
        }
    }
    // Only pid and file are required. start, boot, size and hash stay empty when absent.
    if (!havePid || entry.originalPath.empty()) return std::nullopt;
    return entry;
}

std::vector<RecoveryEntry> FindRecoveryCopies(const std::string& folder) {
    std::vector<std::pair<fs::file_time_type, RecoveryEntry>> found;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        // Only names ending in ".gd6.info" with at least one character before that nine-character
        // suffix are read.
        if (name.size() <= 9 || name.compare(name.size() - 9, 9, ".gd6.info") != 0) continue;
        std::optional<RecoveryEntry> entry = ReadRecoveryInfo(item.path().string());
        if (!entry) continue;
        std::error_code e2;
        if (!fs::is_regular_file(entry->copyPath, e2)) continue;
        // Entries are ordered by the copy's modification time, not the side file's. If that time
        // cannot be read, the error_code overload returns file_time_type::min(), and the entry
        // sorts last.
        found.emplace_back(fs::last_write_time(entry->copyPath, e2), std::move(*entry));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<RecoveryEntry> entries;
    for (auto& f : found) entries.push_back(std::move(f.second));
    return entries;
}

bool RecoveryWriterIsGone(const RecoveryEntry& entry) {
    // An empty boot id skips this check, so such a copy is judged by pid alone.
    if (!entry.bootId.empty() && entry.bootId != ThisBootId()) return true;  // written before a reboot
    if (!ProcessIsRunning(entry.pid)) return true;
    // The pid runs, but perhaps as another process that got the number later.
    if (entry.startTime && ProcessStartTime(entry.pid) != entry.startTime) return true;
    // With no start time recorded, a running pid is taken to be the writer, so the copy is not
    // offered.
    return false;
}

std::vector<RecoveryEntry> FindOrphanedRecoveryCopies(const std::string& folder) {
    std::vector<RecoveryEntry> orphans;
    // Copies from other hosts are never offered, because their processes cannot be checked from
    // here.
    const std::string host = ThisHostName();
    for (RecoveryEntry& entry : FindRecoveryCopies(folder))
        if (entry.host == host && RecoveryWriterIsGone(entry)) orphans.push_back(std::move(entry));
    return orphans;
}

std::string NewRecoveryId() {
    // One counter is shared by every call in this process. The atomic increment keeps two ids made
    // at the same moment distinct.
    static std::atomic<unsigned> serial{0};
    const long pid = ThisProcessId();
    std::string boot = ThisBootId();
    // Dashes are removed and the result is cut to 12 characters, so "0123abcd-4567-..." becomes
    // "0123abcd4567".
    boot.erase(std::remove(boot.begin(), boot.end(), '-'), boot.end());
    if (boot.size() > 12) boot.resize(12);
    if (boot.empty()) {
        // No boot id to read: a random part keeps names of different boots apart.
        std::random_device random;
        boot = std::to_string(random()) + std::to_string(random());
    }
    // The start time is 0 when it cannot be read. Otherwise the pid and start time together name
    // one process within a boot.
    return std::to_string(pid) + "-" + std::to_string(ProcessStartTime(pid).value_or(0)) + "-" + boot + "-" +
           std::to_string(++serial);
}

bool DiscardRecoveryCopy(const RecoveryEntry& entry) {
    std::error_code ec;
    // The side file first: a copy without it is never offered.
    fs::remove(entry.infoPath, ec);
    // Removal errors are ignored; the existence check below decides the result. So a file that
    // could not be removed makes this return false.
    fs::remove(entry.copyPath, ec);
    return !fs::exists(entry.infoPath, ec) && !fs::exists(entry.copyPath, ec);
}

// thread_ is declared last, so the thread starts only after the paths, the mutex and the flags
// that Run uses are constructed.
RecoveryWriter::RecoveryWriter(std::string folder, std::string id)
    : folder_(std::move(folder)),
      copyPath_((fs::path(folder_) / (id + ".gd6")).string()),
      infoPath_(copyPath_ + kInfoSuffix),
      thread_([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Dropping the waiting job lets Run see stop_ and leave its loop. A write already in
        // progress completes first, because stop_ is only checked at the wait.
        pending_.reset();
    }
    wake_.notify_all();
    thread_.join();
}

void RecoveryWriter::Submit(std::string bytes, std::string originalPath, std::optional<FileFingerprint> original) {
    {
        std::lock_guard lock(mutex_);
        // This replaces any job still waiting, so only the newest snapshot is written. A job Run
        // has already taken is not affected.
        pending_ = Job{std::move(bytes), std::move(originalPath), original};
    }
    wake_.notify_all();
}

void RecoveryWriter::Wait() {
    std::unique_lock lock(mutex_);
    // A Submit from another thread during the wait keeps this waiting until that job is written
    // too.
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

void RecoveryWriter::Remove() {
    std::unique_lock lock(mutex_);
    pending_.reset();
    // Waiting releases mutex_ so Run can clear busy_. The files are then removed while the lock is
    // held, so no new write can start in between.
    idle_.wait(lock, [this] { return !busy_; });
    // Only what this writer wrote: a copy of that name it never wrote belongs to someone else.
    if (attempted_) {
        std::error_code ec;
        fs::remove(infoPath_, ec);
        fs::remove(copyPath_, ec);
    }
    hasCopy_ = false;
    attempted_ = false;
    writtenInfo_.clear();
}

bool RecoveryWriter::HasCopy() const {
    std::lock_guard lock(mutex_);
    return hasCopy_;
}

std::string RecoveryWriter::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void RecoveryWriter::Run() {
    const long pid = ThisProcessId();
    const std::string host = ThisHostName();
    const std::optional<unsigned long long> start = ProcessStartTime(pid);
    const std::string boot = ThisBootId();
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate covers spurious wakeups and a Submit that arrived before this wait began.
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) break;
        Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        attempted_ = true;  // from here a copy of ours may be on disk
        // Copied under the lock because writtenInfo_ is compared after the lock is released.
        const std::string previousInfo = writtenInfo_;
        // Unlocking lets Submit, HasCopy and LastError proceed while the disk is written. pending_
        // may be refilled during this time.
        lock.unlock();

        std::string error;
        std::error_code ec;
        // The folder is the program's own: made private, also when an earlier version made it
        // readable by others.
        fs::create_directories(folder_, ec);
        // Only the permission bits are compared, so a folder at 0755 is reset to 0700.
        if ((fs::status(folder_, ec).permissions() & fs::perms::all) != fs::perms::owner_all)
            fs::permissions(folder_, fs::perms::owner_all, ec);
        // The copy first, then its side file: a copy is offered only once both are whole.
        bool ok = WriteFileAtomically(copyPath_, job.bytes, &error, FileAccess::Private);
        std::string info;
        if (ok) {
            info = RecoveryInfoText(job.originalPath, pid, host, LockTimeNow(), job.original, start, boot);
            // The side file is rewritten only when its text changes. The time has minute
            // precision, so a second write in the same minute for the same file and fingerprint
            // skips it.
            if (info != previousInfo) ok = WriteFileAtomically(infoPath_, info, &error, FileAccess::Private);
        }

        lock.lock();
        busy_ = false;
        // On failure hasCopy_ and writtenInfo_ keep their earlier values, since an earlier whole
        // copy may still be on disk.
        if (ok) {
            hasCopy_ = true;
            writtenInfo_ = info;
            lastError_.clear();
        } else {
            lastError_ = error;
        }
        // idle_ is signalled only when no new job waits. Otherwise the loop takes that job at
        // once, and Wait would block again anyway.
        if (!pending_) idle_.notify_all();
    }
    busy_ = false;
    // Wakes any Wait or Remove still blocked, so none waits on a thread that has ended.
    idle_.notify_all();
}

} // namespace tlw
