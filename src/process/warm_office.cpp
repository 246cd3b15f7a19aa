/*
 * Keeps one long-lived converter process, which drives the office program, ready to turn documents
 * into PDFs over a Unix socket pair that carries one line per message. StartLocked forks it into a
 * process group of its own, with a fresh profile folder and pipe name. WaitReadyLocked reads its
 * "socket ..." lines up to "ready". Convert and ConvertParts build tab-separated requests that
 * Request sends before it waits for "ok". Each failure stops the converter and is counted; once
 * the count reaches maxFailures, it is not started again. One mutex guards all state, and the
 * methods named ...Locked expect the caller to hold it.
 */
#include "warm_office.h"

#include "output/pdf_export.h"
#include "util/install_paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlw::process {

namespace fs = std::filesystem;

namespace {

// Sets fd to -1 so that a second call, or a later Stop, does not close the number again.
void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads the process's resident size, in KiB, from the VmRSS line of /proc/<pid>/status. It returns
// 0 when the file or the line is missing, for example when the process has already ended.
long RssKiB(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        // Skips the rest of a line whose key does not match, so the next read starts at the next
        // key.
        std::string rest;
        std::getline(in, rest);
    }
    return 0;
}

// The processes whose parent is pid, and theirs.
void Descendants(pid_t pid, std::vector<std::string>& out) {
    DIR* dir = ::opendir("/proc");
    if (!dir) return;
    std::vector<std::string> children;
    while (dirent* e = ::readdir(dir)) {
        // Only the numeric entries of /proc are processes; the other entries are skipped.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        // The command name in stat is in parentheses and may itself contain spaces or ')'. The
        // fields are therefore read after the last ')', where the state comes first and the parent
        // id second.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == pid) children.push_back(e->d_name);
    }
    ::closedir(dir);
    // The search recurses after the directory is closed, so only one /proc handle is open at a
    // time. The result lists each child before its own descendants.
    for (const std::string& c : children) {
        out.push_back(c);
        Descendants(static_cast<pid_t>(std::stol(c)), out);
    }
}

bool ProcessIsGone(const std::string& digits) {
    // Accepts only 1 to 9 digits, so std::stol and the cast to pid_t cannot overflow. Signal 0
    // only checks that the process exists. EPERM means the process exists under another user, so
    // only ESRCH counts as gone.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return ::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH;
}

// What a warm office of a program that was ended all at once (its converter killed with it)
// left: its profile folder and its pipe socket, both named after that program's process id.
void RemoveLeftoversOfEndedPrograms() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = e.path().filename().string();
        const std::string prefix = "tallowby-warm-";
        if (name.rfind(prefix, 0) != 0) continue;
        // For "tallowby-warm-1234-Ab3xYz", this yields "1234". When no further '-' follows, the
        // rest of the name is taken.
        const std::string pid = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
        std::error_code ignored;
        if (ProcessIsGone(pid)) fs::remove_all(e.path(), ignored);
    }
    // This matches the socket files of the pipe names that StartLocked makes. For example,
    // "OSL_PIPE_1000_tallowby-1234-567" yields 1234 as the owning process.
    const std::string socketPrefix = "OSL_PIPE_" + std::to_string(::getuid()) + "_tallowby-";
    for (const auto& e : fs::directory_iterator("/tmp", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(socketPrefix, 0) != 0) continue;
        const std::string pid = name.substr(socketPrefix.size(), name.find('-', socketPrefix.size()) - socketPrefix.size());
        std::error_code ignored;
        if (ProcessIsGone(pid)) fs::remove(e.path(), ignored);
    }
}

} // namespace

std::string InstalledConverter() {
    std::error_code ec;
    // The data folder is looked up next to this program's own executable. If the link cannot be
    // read, an empty folder is passed on.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return InstalledDataFolder(ec ? std::string() : exe.parent_path().string()) + "office_converter.py";
}

WarmOffice::WarmOffice() : WarmOffice(Settings{}) {}

WarmOffice::WarmOffice(Settings settings) : settings_(std::move(settings)) {}

WarmOffice::~WarmOffice() { Stop(); }

void WarmOffice::Start() {
    // Never waits: while another thread holds it, it is converting or starting already.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    // When the lock is busy, the call returns at once and does not start the converter.
    if (lock.owns_lock()) StartLocked();
}

bool WarmOffice::StartLocked() {
    if (pid_ > 0) return true;
    // After too many failures, nothing is started; GivenUp reports this state.
    if (failures_ >= settings_.maxFailures) return false;
    const std::string office = settings_.office.empty() ? FindOfficeProgram() : settings_.office;
    // The default converter needs both an office program and the installed script. Without either,
    // failures_ jumps straight to the limit, so no later call tries again.
    if (settings_.converter.empty() && (office.empty() || !fs::is_regular_file(InstalledConverter()))) {
        failures_ = settings_.maxFailures;
        return false;
    }
    // Profile folders and socket files whose owning process no longer exists are removed before
    // new ones are made.
    RemoveLeftoversOfEndedPrograms();
    std::string pattern =
        (fs::temp_directory_path() / ("tallowby-warm-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        ++failures_;
        return false;
    }
    profile_ = pattern;
    runningOffice_ = office;
    std::mt19937_64 random{std::random_device{}()};
    // The pid and a random number keep pipe names apart between processes and between restarts,
    // for example "tallowby-1234-567890123".
    pipe_ = "tallowby-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000ULL);

    std::vector<std::string> argv = settings_.converter;
    if (argv.empty()) argv = {"/usr/bin/python3", InstalledConverter()};
    // The converter receives three trailing arguments: the office program, the profile folder and
    // the pipe name.
    argv.insert(argv.end(), {office, profile_, pipe_});
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        ++failures_;
        std::error_code ec;
        fs::remove_all(profile_, ec);
        return false;
    }
    // /dev/null becomes the child's stderr, so its messages never reach the socket protocol.
    const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setpgid(0, 0);
        ::dup2(fds[1], 0);
        ::dup2(fds[1], 1);
        // Standard input and output are the same socket end, which carries requests in and replies
        // out.
        if (devnull >= 0) ::dup2(devnull, 2);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent keeps only fds[0]; closing fds[1] here lets a read see the end of the stream once
    // the converter exits.
    if (devnull >= 0) ::close(devnull);
    if (pid < 0) {
        ::close(fds[0]);
        ++failures_;
        std::error_code ec;
        fs::remove_all(profile_, ec);
        return false;
    }
    ::setpgid(pid, pid);
    pid_ = pid;
    toChild_ = fds[0];
    // A stream socket works in both directions, so one descriptor serves for both sending and
    // reading.
    fromChild_ = fds[0];
    ready_ = false;
    buffer_.clear();
    return true;
}

bool WarmOffice::ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline,
                          const std::atomic<bool>* cancel) {
    // Returns complete lines out of buffer_, without the '\n'. Bytes after the newline stay in
    // buffer_ for the next call.
    for (;;) {
        const size_t nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (cancel && cancel->load())) return false;
        pollfd p{fromChild_, POLLIN, 0};
        // Each wait lasts at most 100 ms, so a cancel is noticed within that time even when the
        // deadline is far away.
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (n < 0 && errno != EINTR) return false;
        if (n <= 0) continue;
        char buf[4096];
        const ssize_t got = ::recv(fromChild_, buf, sizeof buf, 0);
        // recv returning 0 means the converter closed its end of the socket.
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return false;  // the converter ended
        }
        buffer_.append(buf, static_cast<size_t>(got));
    }
}

bool WarmOffice::WaitReadyLocked(std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel) {
    if (pid_ <= 0) return false;
    if (ready_) return true;
    std::string line;
    // The converter first reports socket paths as "socket /path" lines, then the line "ready".
    // substr(7) drops "socket " and keeps the leading slash.
    while (ReadLine(line, deadline, cancel) && line.rfind("socket /", 0) == 0) {
        const std::string path = line.substr(7);
        // Only /tmp/OSL_PIPE_ paths without "/.." are kept, because StopLocked later deletes every
        // path in sockets_.
        if (path.rfind("/tmp/OSL_PIPE_", 0) == 0 && path.find("/..") == std::string::npos) sockets_.push_back(path);
    }
    // On a timeout, an end of stream or an unexpected line, the converter is stopped. That counts
    // as a failure unless it was cancelled.
    if (line != "ready") {
        if (cancel && cancel->load()) Cancelled();
        else Fail();
        return false;
    }
    ready_ = true;
    return true;
}

bool WarmOffice::WaitReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!StartLocked()) return false;
    // This variant waits for the full startLimit with no cancel flag, and it starts the converter
    // if needed.
    return WaitReadyLocked(std::chrono::steady_clock::now() + settings_.startLimit);
}

bool WarmOffice::Running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_ > 0;
}

bool WarmOffice::Convert(const std::string& document, const std::string& pdf, bool pdfa,
                         std::chrono::milliseconds limit, std::string* why, const std::atomic<bool>* cancel) {
    // Tab and newline separate the fields and requests of the protocol, so a name that contains
    // either is refused.
    if (document.find_first_of("\t\n") != std::string::npos || pdf.find_first_of("\t\n") != std::string::npos) {
        if (why) *why = "a file name the converter cannot be given";
        return false;
    }
    // Example: "convert 1 /home/u/a.odt\t/home/u/a.pdf\n" asks for a PDF/A file. Relative names
    // are made absolute because the converter's working folder may differ.
    return Request("convert " + std::string(pdfa ? "1 " : "0 ") + fs::absolute(document).string() + "\t" +
                       fs::absolute(pdf).string() + "\n",
                   limit, why, cancel);
}

bool WarmOffice::ConvertParts(const std::string& document, const std::vector<PdfPart>& parts, bool pdfa,
                              std::chrono::milliseconds limit, std::string* why, const std::atomic<bool>* cancel) {
    const auto Why = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (parts.empty()) return Why("no pages asked for");
    if (document.find_first_of("\t\n") != std::string::npos) return Why("a file name the converter cannot be given");
    std::string request = "ranges " + std::string(pdfa ? "1 " : "0 ") + fs::absolute(document).string();
    for (const PdfPart& part : parts) {
        if (part.pdf.find_first_of("\t\n") != std::string::npos) return Why("a file name the converter cannot be given");
        if (part.firstPage < 1 || part.pageCount < 1) return Why("a part without pages");
        // Pages are sent as inclusive ranges: firstPage 3 with pageCount 2 becomes "3-4".
        request += "\t" + fs::absolute(part.pdf).string() + "\t" + std::to_string(part.firstPage) + "-" +
                   std::to_string(part.firstPage + part.pageCount - 1);
    }
    return Request(request + "\n", limit, why, cancel);
}

bool WarmOffice::Request(const std::string& request, std::chrono::milliseconds limit, std::string* why,
                         const std::atomic<bool>* cancel) {
    auto Why = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    std::lock_guard<std::mutex> lock(mutex_);
    // This check happens only when no office was fixed in the settings. A different office now
    // found by FindOfficeProgram ends the running converter.
    if (pid_ > 0 && settings_.office.empty() && FindOfficeProgram() != runningOffice_) {
        // Another office program was chosen since it started: it starts again with that one.
        StopLocked();
    }
    if (pid_ <= 0) {
        // A request made while nothing is running starts the converter but is not carried out. It
        // fails with this reason.
        StartLocked();
        return Why("the warm office is starting");
    }
    const auto start = std::chrono::steady_clock::now();
    // The wait for "ready" uses the smaller of the request's limit and the start limit.
    if (!WaitReadyLocked(start + std::min(limit, settings_.startLimit), cancel)) return Why("the warm office did not start");
    size_t sent = 0;
    while (sent < request.size()) {
        // With MSG_NOSIGNAL, a converter that has gone away produces EPIPE instead of a SIGPIPE
        // for this process.
        const ssize_t n = ::send(toChild_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail();
            return Why("the warm office is gone");
        }
        sent += static_cast<size_t>(n);
    }
    std::string line;
    if (!ReadLine(line, std::chrono::steady_clock::now() + limit, cancel)) {
        if (cancel && cancel->load()) {
            Cancelled();
            return Why("cancelled");
        }
        Fail();
        return Why("the warm office did not answer in time or ended");
    }
    // Any reply other than "ok" is an error text, which is handed back through why.
    if (line != "ok") {
        Fail();
        return Why(line);
    }
    // A success resets the count, so only consecutive failures lead to giving up.
    failures_ = 0;
    return true;
}

void WarmOffice::Fail() {
    StopLocked();
    ++failures_;
}

// A cancel (the user pressed Ctrl+C) does not wait for the conversion in progress: the
// converter and the office are ended at once, and what they leave is removed.
void WarmOffice::Cancelled() {
    // Killing the whole group first means the waits in StopLocked end at once.
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    StopLocked();
}

void WarmOffice::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    StopLocked();
}

void WarmOffice::StopLocked() {
    if (pid_ > 0) {
        // Closing the socket asks the converter to end the office and remove the profile; a
        // converter that does not end in time is ended with its whole group.
        ::shutdown(toChild_, SHUT_RDWR);
        Close(toChild_);
        // fromChild_ shares the descriptor that Close has just closed, so it is only set to -1.
        fromChild_ = -1;
        auto ended = [this] {
            siginfo_t info{};
            // WNOWAIT leaves the converter unreaped, so the kill(-pid_) calls below still address
            // this group.
            return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == pid_;
        };
        // Waits up to 2 s for the converter to end on its own, then sends TERM and waits up to 1 s
        // more.
        for (int i = 0; i < 100 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended()) {
            ::kill(-pid_, SIGTERM);
            for (int i = 0; i < 50 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(-pid_, SIGKILL);  // whatever of the group is left (not yet reaped: the id is still ours)
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    ready_ = false;
    buffer_.clear();
    if (!profile_.empty()) {
        std::error_code ec;
        fs::remove_all(profile_, ec);
        profile_.clear();
    }
    for (const std::string& socket : sockets_) {
        std::error_code ec;
        fs::remove(socket, ec);
    }
    sockets_.clear();
    if (!pipe_.empty()) {
        // The office's socket file for the pipe, which an office that was ended leaves behind.
        std::error_code ec;
        const std::string socket = "OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe_;
        // The socket file is looked for both in /tmp and in the temporary folder, since either may
        // hold it.
        fs::remove(fs::path("/tmp") / socket, ec);
        fs::remove(fs::temp_directory_path() / socket, ec);
        pipe_.clear();
    }
}

pid_t WarmOffice::ConverterPid() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_;
}

std::string WarmOffice::ProfileDir() {
    std::lock_guard<std::mutex> lock(mutex_);
    return profile_;
}

std::vector<std::string> WarmOffice::Sockets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sockets_;
}

long WarmOffice::ResidentKiB() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ <= 0) return 0;
    std::vector<std::string> all = {std::to_string(pid_)};
    // Adds up the converter and all its descendants, including the office, found through /proc.
    Descendants(pid_, all);
    long total = 0;
    for (const std::string& p : all) total += RssKiB(p);
    return total;
}

bool WarmOffice::GivenUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_ >= settings_.maxFailures;
}

} // namespace tlw::process
