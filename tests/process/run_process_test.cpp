// Starting a helper program: its exit status and output, a program that cannot be started,
// and one that hangs past its limit or is cancelled, whose whole process group is ended.
#include "run_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw::process {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Running, not ended (an ended process may wait as a zombie for its new parent to reap it).
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The pid a shell script wrote into a file (its background child), once it is there.
pid_t ReadPid(const fs::path& file) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(file);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

TEST(RunProcess, ReportsTheExitStatusAndTheOutput) {
    const auto ok = process::Run({"sh", "-c", "echo to-out; echo to-err >&2; exit 0"}, 10s);
    EXPECT_EQ(ok.status, ProcessOutcome::Status::Exited);
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_NE(ok.output.find("to-out"), std::string::npos);
    EXPECT_NE(ok.output.find("to-err"), std::string::npos);
    const auto failed = process::Run({"sh", "-c", "exit 3"}, 10s);
    EXPECT_EQ(failed.status, ProcessOutcome::Status::Exited);
    EXPECT_EQ(failed.exitCode, 3);
}

TEST(RunProcess, AProgramThatDoesNotExistIsNotStarted) {
    const auto outcome = process::Run({"/nonexistent/soffice", "--headless"}, 10s);
    EXPECT_EQ(outcome.status, ProcessOutcome::Status::NotStarted);
    EXPECT_FALSE(outcome.output.empty());
}

TEST(RunProcess, AHangingProgramAndWhatItStartedAreEndedAtTheLimit) {
    const fs::path pidFile = fs::temp_directory_path() / ("tlw-run-" + std::to_string(::getpid()));
    fs::remove(pidFile);
    // The shell starts a sleeper of its own, as the office launcher starts its worker.
    const auto outcome = process::Run({"sh", "-c", "sleep 60 & echo $! > '" + pidFile.string() + "'; wait"}, 700ms);
    EXPECT_EQ(outcome.status, ProcessOutcome::Status::TimedOut);
    const pid_t child = ReadPid(pidFile);
    ASSERT_GT(child, 0);
    for (int i = 0; i < 50 && Alive(child); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(Alive(child)) << "the program's own child is ended too";
    fs::remove(pidFile);
}

TEST(RunProcess, CancellingEndsTheRun) {
    std::atomic<bool> cancel{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    const auto outcome = process::Run({"sleep", "60"}, 60s, &cancel);
    stopper.join();
    EXPECT_EQ(outcome.status, ProcessOutcome::Status::Cancelled);
}

// The program runs with a TMPDIR of its own (where the office leaves its lu*.tmp folders),
// removed at the end; when the caller is killed outright, the program and everything it
// started end with it, and the next run removes the folder the killed one left.
TEST(RunProcess, TheRunDiesWithAKilledCallerAndItsTemporaryFolderIsRemovedLater) {
    const fs::path tmp = fs::temp_directory_path() / ("tlw-runtmp-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const char* saved = std::getenv("TMPDIR");
    const std::string savedTmp = saved ? saved : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path said = tmp.parent_path() / ("tlw-runsaid-" + std::to_string(::getpid()));
    fs::remove(said);

    const auto ok = process::Run({"sh", "-c", "touch \"$TMPDIR/lu123.tmp\"; echo \"$TMPDIR\""}, 10s);
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find((tmp / "tallowby-run-").string()), std::string::npos) << ok.output;
    EXPECT_TRUE(fs::is_empty(tmp)) << "the run's folder is removed with what the program left in it";

    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        process::Run({"sh", "-c", "sleep 60 & echo $! > '" + said.string() + "'; wait"}, 60s);
        ::_exit(0);
    }
    const pid_t sleeper = ReadPid(said);
    ASSERT_GT(sleeper, 0);
    ::kill(caller, SIGKILL);
    ::waitpid(caller, nullptr, 0);
    for (int i = 0; i < 100 && Alive(sleeper); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(Alive(sleeper)) << "the program outlived the caller that was killed";
    EXPECT_FALSE(fs::is_empty(tmp)) << "the killed caller left its run's folder";
    process::Run({"true"}, 10s);
    EXPECT_TRUE(fs::is_empty(tmp)) << "a later run removes what a killed run left";

    if (saved) ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    fs::remove_all(tmp);
    fs::remove(said);
}

} // namespace
} // namespace tlw::process
