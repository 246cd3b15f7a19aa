#include "files/lock_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tlw {

namespace fs = std::filesystem;

namespace {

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

std::optional<LockOwner> ReadLockFile(const std::string& lockPath) {
    std::error_code ec;
    if (!fs::is_regular_file(lockPath, ec)) return std::nullopt;
    std::string line = ReadSmallFile(lockPath);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line.front() != ',' || line.back() != ';') return std::nullopt;
    line = line.substr(1, line.size() - 2);
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (fields.size() < 4) return std::nullopt;
    LockOwner owner{fields[0], fields[1], fields[2], fields[3]};
    for (size_t i = 4; i < fields.size(); ++i) owner.fifth += "," + fields[i];  // an address with commas
    return owner;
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

const LockOwner kUnknownOwner{"unknown", "unknown", "unknown", ""};

// Creates the lock file only if there is none: of two creators exactly one succeeds.
// 0 when created, EEXIST when a lock is there, another errno value when none can be written.
int CreateExclusively(const std::string& lockPath, const std::string& line) {
    errno = 0;
    std::FILE* f = std::fopen(lockPath.c_str(), "wx");
    if (!f) return errno ? errno : EIO;
    const bool written = std::fputs(line.c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const int why = errno ? errno : EIO;
        std::error_code ec;
        fs::remove(lockPath, ec);
        return why;
    }
    return 0;
}

std::string ReadLine(const std::string& path) {
    std::string line = ReadSmallFile(path);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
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
    const std::string lockPath = LockFilePath(file);
    std::error_code ec;
    if (!fs::exists(lockPath, ec)) return std::nullopt;
    const std::optional<LockOwner> owner = ReadLockFile(lockPath);
    if (!owner) return kUnknownOwner;
    if (!LockIsLive(*owner)) return std::nullopt;
    return owner;
}

std::string LockHeldMessage(const std::string& file, const LockOwner& owner) {
    return fs::path(file).filename().string() + " is open by " + owner.user + " on " + owner.host + " since " +
           owner.time + ".";
}

ClientFileLock::~ClientFileLock() { Release(); }

ClientFileLock::ClientFileLock(ClientFileLock&& other) noexcept
    : file_(std::move(other.file_)), line_(std::move(other.line_)) {
    other.file_.clear();
    other.line_.clear();
}

ClientFileLock& ClientFileLock::operator=(ClientFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        file_ = std::move(other.file_);
        line_ = std::move(other.line_);
        other.file_.clear();
        other.line_.clear();
    }
    return *this;
}

LockAttempt ClientFileLock::Acquire(const std::string& file) {
    LockAttempt attempt;
    if (Held() && fs::absolute(file).lexically_normal() == fs::absolute(file_).lexically_normal()) {
        attempt.outcome = LockOutcome::Acquired;
        return attempt;
    }
    const std::string lockPath = LockFilePath(file);
    const LockOwner me{ThisUserName(), ThisHostName(), LockTimeNow(), std::to_string(ThisProcessId())};
    const std::string line = LockLine(me);
    // A dead owner's lock is removed and the creation tried again; a few rounds settle a race
    // with another process doing the same.
    for (int round = 0; round < 3; ++round) {
        const int result = CreateExclusively(lockPath, line);
        if (result == 0) {
            // After a take-over, another process may have removed the stale lock at the same
            // moment and written its own: only the one whose line is there holds it.
            if (attempt.tookOverStale && ReadLine(lockPath) != line) continue;
            Release();
            file_ = file;
            line_ = line;
            attempt.outcome = LockOutcome::Acquired;
            return attempt;
        }
        if (result != EEXIST) {
            attempt.outcome = LockOutcome::CannotWrite;
            attempt.error = "No lock can be written beside " + file + ": " + std::strerror(result);
            return attempt;
        }
        const std::optional<LockOwner> owner = ReadLockFile(lockPath);
        if (!owner || LockIsLive(*owner)) {
            attempt.outcome = LockOutcome::HeldByOther;
            attempt.owner = owner ? *owner : kUnknownOwner;
            return attempt;
        }
        std::error_code ec;
        fs::remove(lockPath, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            attempt.outcome = LockOutcome::CannotWrite;
            attempt.error = "The stale lock beside " + file + " cannot be removed: " + ec.message();
            return attempt;
        }
        attempt.tookOverStale = true;
    }
    // Lost every round to another process taking the same stale lock over.
    attempt.outcome = LockOutcome::HeldByOther;
    attempt.owner = ReadLockFile(lockPath).value_or(kUnknownOwner);
    return attempt;
}

void ClientFileLock::Release() {
    if (!Held()) return;
    const std::string lockPath = LockFilePath(file_);
    // Somebody may have taken the lock over (a forced write, a stale take-over by mistake):
    // only our own line is removed.
    if (ReadLine(lockPath) == line_) {
        std::error_code ec;
        fs::remove(lockPath, ec);
    }
    file_.clear();
    line_.clear();
}

} // namespace tlw
