#include "run_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

} // namespace

ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                   const std::atomic<bool>* cancel) {
    ProcessOutcome outcome;
    if (argv.empty()) return outcome;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.output = std::strerror(errno);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        outcome.output = std::strerror(spawned);
        return outcome;
    }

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
        // posix_spawnp reports a program it cannot execute as exit status 127.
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
