// Ctrl+C, TERM and HUP: the handler only records the signal. The work in progress sees the
// flag and stops cleanly: a helper program's process group is ended (TERM, then KILL after a
// grace period), a write in progress is abandoned before its rename, the scratch folders are
// removed as their owners go out of scope; main then ends the program with the signal's own
// status, as if the signal had ended it.
#include "commands.h"

#include "files/atomic_file.h"

#include <csignal>
#include <cstdio>

namespace tlw::batch {

namespace {

std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

extern "C" void OnStopSignal(int sig) {
    if (stopSignal == 0) stopSignal = sig;
    stopRequested.store(true);
}

} // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
    SetAtomicWriteStopFlag(&stopRequested);
}

const std::atomic<bool>& StopFlag() { return stopRequested; }

int StopSignal() { return stopRequested.load() ? static_cast<int>(stopSignal) : 0; }

void EndWithStopSignal() {
    const int sig = StopSignal();
    if (sig == 0) return;
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
}

} // namespace tlw::batch
