#include "files/lock_file.h"

#include "files/atomic_file.h"

#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <vector>

namespace tlw {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kLockFileLimit = 64 * 1024;  // a lock line is a few dozen bytes

std::string ReadSmallFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A /proc file of NUL-separated strings (cmdline, environ).
std::vector<std::string> NulSeparated(const fs::path& p) {
    std::vector<std::string> items;
    const std::string text = ReadSmallFile(p);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

std::string LockFilePath(const std::string& file) {
    const fs::path p(file);
    return (p.parent_path() / (".~lock." + p.filename().string() + "#")).string();
}

std::optional<LockOwner> ParseLockLine(std::string_view text) {
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() < 2 || line.front() != ',' || line.back() != ';') return std::nullopt;
    line = line.substr(1, line.size() - 2);
    // Split at every comma, keeping empty fields (also a last one: ",a,b,c,;" has an empty fifth).
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (fields.size() < 4) return std::nullopt;
    LockOwner owner{fields[0], fields[1], fields[2], fields[3]};
    for (size_t i = 4; i < fields.size(); ++i) owner.fifth += "," + fields[i];  // an address with commas
    return owner;
}

std::optional<LockOwner> ReadLockFile(const std::string& lockPath) {
    const std::optional<std::string> text = ReadRegularFile(lockPath, kLockFileLimit, nullptr);
    if (!text) return std::nullopt;
    return ParseLockLine(*text);
}

std::string LockLine(const LockOwner& owner) {
    return "," + owner.user + "," + owner.host + "," + owner.time + "," + owner.fifth + ";";
}

std::string ThisHostName() {
    std::string name = ReadSmallFile("/proc/sys/kernel/hostname");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name;
}

bool ProcessIsRunning(long pid) {
    if (pid <= 0) return false;
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool WordProcessorLockIsLive(const LockOwner& owner) {
    if (owner.host != ThisHostName()) return true;
    const std::string wanted = WithoutTrailingSlash(owner.fifth);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm = ReadSmallFile(entry.path() / "comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != "soffice.bin") continue;
        if (!ProcessIsRunning(std::stol(pid))) continue;
        // The profile it runs with: the one named on its command line, else the default one
        // under its home folder.
        std::string profile;
        for (const std::string& arg : NulSeparated(entry.path() / "cmdline"))
            if (arg.rfind("-env:UserInstallation=", 0) == 0) profile = arg.substr(22);
        if (profile.empty()) {
            std::string home, config;
            for (const std::string& var : NulSeparated(entry.path() / "environ")) {
                if (var.rfind("HOME=", 0) == 0) home = var.substr(5);
                if (var.rfind("XDG_CONFIG_HOME=", 0) == 0) config = var.substr(16);
            }
            if (config.empty() && !home.empty()) config = home + "/.config";
            if (!config.empty()) profile = "file://" + config + "/libreoffice/4";
        }
        if (profile.empty() || WithoutTrailingSlash(profile) == wanted) return true;
    }
    return false;
}

std::optional<unsigned long long> ProcessStartTime(long pid) {
    if (pid <= 0) return std::nullopt;
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // After the name: state (field 3) ... starttime is field 22.
    std::istringstream fields(stat.substr(close + 1));
    std::string value;
    for (int field = 3; field <= 22; ++field)
        if (!(fields >> value)) return std::nullopt;
    try {
        return std::stoull(value);
    } catch (...) {
        return std::nullopt;
    }
}

std::string ThisBootId() {
    std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

long ThisProcessId() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self", ec);
    if (ec) return 0;
    try {
        return std::stol(self.filename().string());
    } catch (...) {
        return 0;
    }
}

std::string ThisUserName() {
    for (const char* var : {"USER", "LOGNAME"}) {
        const char* value = std::getenv(var);
        if (value && *value) return value;
    }
    // Started without a login's variables (from a service, a cron job, a bare shell): the
    // account of the process's user id, as the password file names it.
    std::string uid;
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("Uid:", 0) == 0) {
                std::istringstream fields(line.substr(4));
                fields >> uid;
                break;
            }
    }
    if (!uid.empty()) {
        std::ifstream passwd("/etc/passwd");
        std::string line;
        while (std::getline(passwd, line)) {
            // name:password:uid:...
            const size_t a = line.find(':');
            const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            const size_t c = b == std::string::npos ? b : line.find(':', b + 1);
            if (c != std::string::npos && line.compare(b + 1, c - b - 1, uid) == 0 && a > 0) return line.substr(0, a);
        }
    }
    return "unknown";
}

std::string LockTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (const std::tm* t = std::localtime(&now)) local = *t;
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

namespace {

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Creates a file with the line only if there is none, by writing the line directly.
int CreateDirectly(const std::string& path, const std::string& line) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wx");
    if (!f) return errno ? errno : EIO;
    const bool written = std::fputs(line.c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const int why = errno ? errno : EIO;
        std::error_code ec;
        fs::remove(path, ec);
        return why;
    }
    return 0;
}

std::string PrivateName(const std::string& lockPath, const char* what);

// Creates the lock file only if there is none: of two creators exactly one succeeds. The line
// is written to a file of this attempt's own first and linked under the lock's name, so the
// lock never shows without its line (a folder that takes no links gets the lock created and
// written directly). 0 when created, EEXIST when a lock is there, another errno value when
// none can be written.
int CreateExclusively(const std::string& lockPath, const std::string& line) {
    const std::string fresh = PrivateName(lockPath, ".new-");
    if (const int made = CreateDirectly(fresh, line); made != 0) return made;
    const int linked = ::link(fresh.c_str(), lockPath.c_str()) == 0 ? 0 : errno;
    ::unlink(fresh.c_str());
    if (linked == EPERM || linked == ENOTSUP || linked == ENOSYS || linked == EMLINK)
        return CreateDirectly(lockPath, line);
    return linked;
}

std::string ReadLine(const std::string& path) {
    std::string line = ReadRegularFile(path, kLockFileLimit, nullptr).value_or("");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// What is at a lock file's place.
struct FoundLock {
    enum class Kind { None, Live, Stale, BeingWritten } kind = Kind::None;
    LockOwner owner;    // Live: who; BeingWritten: marked so
    std::string text;   // Stale: the bytes judged, to know it is still the same lock
    dev_t dev = 0;      // Stale: the file judged
    ino_t ino = 0;
};

FoundLock JudgeLock(const std::string& lockPath) {
    FoundLock found;
    struct stat st {};
    if (::lstat(lockPath.c_str(), &st) != 0) return found;
    found.dev = st.st_dev;
    found.ino = st.st_ino;
    const std::optional<std::string> text =
        S_ISREG(st.st_mode) ? ReadRegularFile(lockPath, kLockFileLimit, nullptr) : std::nullopt;
    const std::optional<LockOwner> owner = text ? ParseLockLine(*text) : std::nullopt;
    if (owner) {
        found.kind = LockIsLive(*owner) ? FoundLock::Kind::Live : FoundLock::Kind::Stale;
        found.owner = *owner;
        found.text = *text;
        return found;
    }
    // Empty, unreadable or garbage: a lock being written right now, or what a crash between
    // creating and writing one left behind.
    const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
    if (age >= kUnreadableLockAge) {
        found.kind = FoundLock::Kind::Stale;
        found.text = text.value_or("");
        return found;
    }
    found.kind = FoundLock::Kind::BeingWritten;
    found.owner = LockOwner{"unknown", "unknown", "unknown", "", true};
    return found;
}

// A name beside the lock that no other attempt uses.
std::string PrivateName(const std::string& lockPath, const char* what) {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    return lockPath + what + std::to_string(ThisProcessId()) + "-" + std::to_string(random());
}

enum class Takeover { Done, Lost, Failed };

// Takes a stale lock out of the way: renamed aside (of several programs doing this at once,
// only one renames it), then checked to be the very file judged stale, with the same bytes.
// Anything else that was renamed (a new lock created meanwhile) is put back.
Takeover TakeOver(const std::string& lockPath, const FoundLock& stale, std::string* error) {
    const std::string aside = PrivateName(lockPath, ".stale-");
    if (::rename(lockPath.c_str(), aside.c_str()) != 0) {
        if (errno == ENOENT) return Takeover::Lost;  // another program took it first
        if (error) *error = std::strerror(errno);
        return Takeover::Failed;
    }
    struct stat st {};
    const bool same = ::lstat(aside.c_str(), &st) == 0 && st.st_dev == stale.dev && st.st_ino == stale.ino &&
                      (S_ISREG(st.st_mode) ? ReadRegularFile(aside, kLockFileLimit, nullptr).value_or("") : "") ==
                          stale.text;
    if (!same) {
        // A lock somebody made after the stale one was judged: back under its name (never
        // over a lock made since).
        if (::link(aside.c_str(), lockPath.c_str()) != 0 && errno != EEXIST) (void)::rename(aside.c_str(), lockPath.c_str());
        ::unlink(aside.c_str());
        return Takeover::Lost;
    }
    ::unlink(aside.c_str());
    return Takeover::Done;
}

} // namespace

bool LockIsLive(const LockOwner& owner) {
    if (owner.host != ThisHostName()) return true;
    if (AllDigits(owner.fifth)) {
        try {
            return ProcessIsRunning(std::stol(owner.fifth));
        } catch (...) {
            return false;  // a number no process can have
        }
    }
    return WordProcessorLockIsLive(owner);
}

std::optional<LockOwner> LiveLockOn(const std::string& file) {
    const FoundLock found = JudgeLock(LockFilePath(ResolvedPath(file)));
    if (found.kind == FoundLock::Kind::Live || found.kind == FoundLock::Kind::BeingWritten) return found.owner;
    return std::nullopt;
}

std::string LockHolderText(const LockOwner& owner) {
    if (owner.beingWritten) return "being opened by another program right now";
    return "open by " + owner.user + " on " + owner.host + " since " + owner.time;
}

std::string LockHeldMessage(const std::string& file, const LockOwner& owner) {
    return fs::path(file).filename().string() + " is " + LockHolderText(owner) + ".";
}

ClientFileLock::~ClientFileLock() { Release(); }

ClientFileLock::ClientFileLock(ClientFileLock&& other) noexcept
    : file_(std::move(other.file_)), line_(std::move(other.line_)), lockPath_(std::move(other.lockPath_)) {
    other.file_.clear();
    other.line_.clear();
    other.lockPath_.clear();
}

ClientFileLock& ClientFileLock::operator=(ClientFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        file_ = std::move(other.file_);
        line_ = std::move(other.line_);
        lockPath_ = std::move(other.lockPath_);
        other.file_.clear();
        other.line_.clear();
        other.lockPath_.clear();
    }
    return *this;
}

LockAttempt ClientFileLock::Acquire(const std::string& file, const LockHooks* hooks) {
    LockAttempt attempt;
    if (Held() && fs::absolute(file).lexically_normal() == fs::absolute(file_).lexically_normal()) {
        attempt.outcome = LockOutcome::Acquired;
        return attempt;
    }
    // A client file reached through a symbolic link is locked where the file is, where every
    // other program opening it looks.
    const std::string lockPath = LockFilePath(ResolvedPath(file));
    const LockOwner me{ThisUserName(), ThisHostName(), LockTimeNow(), std::to_string(ThisProcessId())};
    const std::string line = LockLine(me);
    // A stale lock is taken over and the creation tried again; a few rounds settle a race
    // with other programs doing the same.
    for (int round = 0; round < 5; ++round) {
        const int result = CreateExclusively(lockPath, line);
        if (result == 0) {
            Release();
            file_ = file;
            line_ = line;
            lockPath_ = lockPath;
            attempt.outcome = LockOutcome::Acquired;
            return attempt;
        }
        if (result != EEXIST) {
            attempt.outcome = LockOutcome::CannotWrite;
            attempt.error = "No lock can be written beside " + file + ": " + std::strerror(result);
            return attempt;
        }
        const FoundLock found = JudgeLock(lockPath);
        if (found.kind == FoundLock::Kind::None) continue;  // removed meanwhile
        if (found.kind != FoundLock::Kind::Stale) {
            attempt.outcome = LockOutcome::HeldByOther;
            attempt.owner = found.owner;
            return attempt;
        }
        if (hooks && hooks->beforeTakeover) hooks->beforeTakeover();
        std::string error;
        switch (TakeOver(lockPath, found, &error)) {
        case Takeover::Done:
            attempt.tookOverStale = true;
            break;
        case Takeover::Lost:
            break;  // judged again in the next round
        case Takeover::Failed:
            attempt.outcome = LockOutcome::CannotWrite;
            attempt.error = "The stale lock beside " + file + " cannot be removed: " + error;
            return attempt;
        }
    }
    // Lost every round to other programs taking the same lock over.
    attempt.outcome = LockOutcome::HeldByOther;
    const FoundLock found = JudgeLock(lockPath);
    attempt.owner = found.kind == FoundLock::Kind::None ? LockOwner{"unknown", "unknown", "unknown", "", true}
                                                        : found.owner;
    return attempt;
}

void ClientFileLock::Release() {
    if (!Held()) return;
    const std::string lockPath = lockPath_;
    // Somebody may have taken the lock over (a forced write, a stale take-over by mistake):
    // only our own line is removed.
    if (ReadLine(lockPath) == line_) {
        std::error_code ec;
        fs::remove(lockPath, ec);
    }
    file_.clear();
    line_.clear();
    lockPath_.clear();
}

} // namespace tlw
