// Starting a helper program (the word processor run headless) and waiting for it, with a
// time limit and a way to cancel it. POSIX; used by the batch program and the window alike,
// so both end a stuck helper the same way.
#pragma once

#include "output/pdf_export.h"

#include <atomic>

namespace tlw::process {

// Runs argv[0] (looked up on PATH when it has no slash) with the given arguments in a process
// group of its own, its output collected (at most 64 KiB kept). When the limit passes, or
// *cancel becomes true, the whole group is ended (TERM, then KILL) and reaped. The group dies
// with the caller, even when the caller is killed (SIGKILL): its leader is a small watchdog
// that the kernel tells of the caller's death. The program's TMPDIR is a folder of the run's
// own, removed at its end; one a killed caller left is removed by a later run.
ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                   const std::atomic<bool>* cancel = nullptr);

// A runner for the core's PDF export, bound to a cancel flag (or none).
ProcessRunner Runner(const std::atomic<bool>* cancel = nullptr);

} // namespace tlw::process
