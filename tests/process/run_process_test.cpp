// Starting a helper program: its exit status and output, a program that cannot be started,
// and one that hangs past its limit or is cancelled, whose whole process group is ended.
#include "run_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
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

} // namespace
} // namespace tlw::process
