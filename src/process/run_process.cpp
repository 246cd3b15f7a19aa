#include "run_process.h"

#include "util/process_folders.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tlw::process {

namespace {

constexpr size_t kKeep = 64 * 1024;

void Keep(std::string& out, const char* data, size_t n) {
    out.append(data, n);
    if (out.size() > kKeep) out.erase(0, out.size() - kKeep);
}

// Ends the child's process group: TERM, a moment's grace, then KILL for whatever is left in
// the group; reaps the child last, so that the group's id is never someone else's.
int EndGroup(pid_t pid) {
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The program argv[0] names: itself when it has a slash, else the first executable of that
// name on PATH; "" when there is none.
std::string ProgramPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The temporary folder of one run (the helper's TMPDIR, where the office puts its own lu*.tmp
// folders), named after this process so that a later run removes what a killed one left.
std::string MakeRunFolder() {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    return ec ? std::string() : MakeProcessFolder(tmp.string(), "tallowby-run-");
}

// The child that leads the run's process group: it starts the program and waits for it. When
// the caller dies, however it dies (even by SIGKILL), the kernel tells it (parent-death
// signal) and it ends the whole group, so that no office outlives the program that started it.
// Only async-signal-safe calls: the caller may have threads.
[[noreturn]] void Watchdog(pid_t caller, const char* program, char* const* args, char* const* env, int in, int out) {
    ::setpgid(0, 0);
    sigset_t watched;
    sigemptyset(&watched);
    for (int sig : {SIGCHLD, SIGUSR1, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, sig);
    ::sigprocmask(SIG_SETMASK, &watched, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
    if (::getppid() != caller) ::_exit(125);  // the caller died before the signal was set
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);  // the caller's handlers and ignores end here
    const pid_t helper = ::fork();
    if (helper == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program, args, env);
        ::_exit(127);
    }
    if (helper < 0) ::_exit(127);
    for (;;) {
        siginfo_t info{};
        const int sig = ::sigwaitinfo(&watched, &info);
        if (sig == SIGUSR1) ::kill(0, SIGKILL);  // the caller is gone: the whole group ends
        if (sig != SIGCHLD) continue;            // TERM, INT, HUP reached the helper too
        int status = 0;
        if (::waitpid(helper, &status, WNOHANG) == helper)
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
}

} // namespace

ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                   const std::atomic<bool>* cancel) {
    ProcessOutcome outcome;
    if (argv.empty()) return outcome;
    if (cancel && cancel->load()) {
        outcome.status = ProcessOutcome::Status::Cancelled;  // never started
        return outcome;
    }
    const std::string program = ProgramPath(argv[0]);
    if (program.empty()) {
        outcome.status = ProcessOutcome::Status::NotStarted;
        outcome.output = "cannot be executed";
        return outcome;
    }
    struct RunFolder {
        std::string path = MakeRunFolder();
        ~RunFolder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } runFolder;
    // Everything the child uses is made before it is started.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0 || runFolder.path.empty()) environment.emplace_back(*e);
    if (!runFolder.path.empty()) environment.push_back("TMPDIR=" + runFolder.path);
    std::vector<char*> env;
    for (std::string& e : environment) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.output = std::strerror(errno);
        return outcome;
    }
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t caller = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) Watchdog(caller, program.c_str(), args.data(), env.data(), devnull, pipeFds[1]);
    const int forkError = errno;
    if (devnull >= 0) ::close(devnull);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        outcome.output = std::strerror(forkError);
        return outcome;
    }
    ::setpgid(pid, pid);  // also here, so that the group exists before it is signalled

    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool open = true;
    int status = 0;
    bool reaped = false;
    char buf[4096];
    for (;;) {
        if (cancel && cancel->load()) {
            EndGroup(pid);
            outcome.status = ProcessOutcome::Status::Cancelled;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            EndGroup(pid);
            outcome.status = ProcessOutcome::Status::TimedOut;
            break;
        }
        if (open) {
            pollfd p{pipeFds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
                if (n > 0) Keep(outcome.output, buf, static_cast<size_t>(n));
                else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Seen ended but not yet reaped, so the group id cannot have been reused.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            // What is still in the pipe (a grandchild may hold it open: don't wait for it).
            pollfd p{pipeFds[0], POLLIN, 0};
            while (open && ::poll(&p, 1, 0) > 0) {
                const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
                if (n <= 0) break;
                Keep(outcome.output, buf, static_cast<size_t>(n));
            }
            ::kill(-pid, SIGKILL);  // nothing of the run outlives it
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            reaped = true;
            break;
        }
    }
    ::close(pipeFds[0]);
    if (reaped) {
        outcome.status = ProcessOutcome::Status::Exited;
        if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) outcome.exitCode = 128 + WTERMSIG(status);
        // The watchdog reports a program it cannot execute as exit status 127.
        if (outcome.exitCode == 127 && outcome.output.empty()) {
            outcome.status = ProcessOutcome::Status::NotStarted;
            outcome.output = "cannot be executed";
        }
    }
    return outcome;
}

ProcessRunner Runner(const std::atomic<bool>* cancel) {
    return [cancel](const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
        return Run(argv, limit, cancel);
    };
}

} // namespace tlw::process
