// tallowby-batch pdf stopped by Ctrl+C, TERM or HUP while the office program works: the
// office program's whole process group is ended, the scratch folders (the print documents
// and the office profile, which hold the ward's data) are removed, no partial PDF is left,
// and the program ends with the signal's own status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The process group of a running (not ended) process, or 0.
pid_t GroupOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0, group = 0;
    rest >> state >> parent >> group;
    return state == 'Z' ? 0 : group;
}

// Every running process of these groups.
std::vector<pid_t> ProcessesOf(const std::vector<pid_t>& groups) {
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const pid_t group = GroupOf(pid);
        for (pid_t g : groups)
            if (group == g) found.push_back(pid);
    }
    return found;
}

struct StopCase {
    const char* name;
    int sig;
};

class StopSignal : public ::testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tlw-stop-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "work");
        fs::copy_file(std::string(TLW_FIXTURES) + "/recalc/small_client.gd6", dir / "work" / "in.gd6");
        // A slow stand-in for the office program: a shell with a child of its own, both of
        // which would run for five minutes.
        std::ofstream(dir / "soffice") << "#!/bin/sh\nsleep 300 &\necho $$ $! > " << (dir / "office.pids").string()
                                       << "\nwait\n";
        fs::permissions(dir / "soffice", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(StopSignal, EndsTheOfficeProgramRemovesEveryScratchFileAndEndsWithTheSignal) {
    const pid_t batch = ::fork();
    ASSERT_GE(batch, 0);
    if (batch == 0) {
        ::setpgid(0, 0);  // as a shell starts a job: its own group, which Ctrl+C reaches
        if (::chdir((dir / "work").c_str()) != 0) ::_exit(120);
        ::setenv("TLW_SOFFICE", (dir / "soffice").c_str(), 1);
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        ::setenv("HOME", dir.c_str(), 1);
        std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
        const std::string exe = std::string(TLW_BIN_DIR) + "/tallowby-batch";
        ::execl(exe.c_str(), "tallowby-batch", "pdf", "in.gd6", "out.pdf", "--all", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(batch, batch);

    // Wait until the office program runs.
    pid_t shell = 0, child = 0;
    for (int i = 0; i < 600 && !child; ++i) {
        std::ifstream pids(dir / "office.pids");
        if (!(pids >> shell >> child)) child = 0;
        if (!child) std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(child, 0) << "the stand-in office program never started";
    // While it works, the print document waits in a private scratch folder.
    bool sawPrivateScratch = false;
    for (const auto& e : fs::directory_iterator(dir / "tmp")) {
        if (e.path().filename().string().rfind("tallowby-batch-", 0) == 0)
            sawPrivateScratch = (fs::status(e.path()).permissions() & fs::perms::all) == fs::perms::owner_all;
    }
    EXPECT_TRUE(sawPrivateScratch) << "the scratch folder is 0700";

    ASSERT_EQ(::kill(-batch, GetParam().sig), 0);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 400 && ended == 0; ++i) {
        ended = ::waitpid(batch, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(50ms);
    }
    if (ended == 0) {
        ::kill(-batch, SIGKILL);
        ::kill(-shell, SIGKILL);
        ::waitpid(batch, &status, 0);
        FAIL() << "the batch program did not end";
    }
    std::ifstream errIn(dir / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(errIn)), {});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().sig) << "status " << status << "\n" << err;

    EXPECT_EQ(ProcessesOf({batch, shell}), std::vector<pid_t>{}) << "a process of the run is still there";
    EXPECT_EQ(GroupOf(child), 0) << "the office program's child still runs";
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir / "tmp")) left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "scratch files stay in TMPDIR";
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir / "work")) beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"in.gd6"}) << "no partial PDF or scratch folder beside the output";
}

// Killed outright (SIGKILL, nothing of the program runs any more): the office program still
// ends with it, and the next run removes the scratch folder the killed one left in TMPDIR.
class KilledRun : public StopSignal {};

TEST_P(KilledRun, TakesTheOfficeProgramWithItAndTheNextRunRemovesItsScratch) {
    const auto start = [this](const char* out) {
        const pid_t batch = ::fork();
        if (batch == 0) {
            ::setpgid(0, 0);
            if (::chdir((dir / "work").c_str()) != 0) ::_exit(120);
            ::setenv("TLW_SOFFICE", (dir / "soffice").c_str(), 1);
            ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
            ::setenv("HOME", dir.c_str(), 1);
            std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
            const std::string exe = std::string(TLW_BIN_DIR) + "/tallowby-batch";
            ::execl(exe.c_str(), "tallowby-batch", "pdf", "in.gd6", out, "--all", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return batch;
    };
    const pid_t batch = start("out.pdf");
    pid_t shell = 0, child = 0;
    for (int i = 0; i < 600 && !child; ++i) {
        std::ifstream pids(dir / "office.pids");
        if (!(pids >> shell >> child)) child = 0;
        if (!child) std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(child, 0) << "the stand-in office program never started";
    ::kill(batch, GetParam().sig);
    ::waitpid(batch, nullptr, 0);
    for (int i = 0; i < 100 && (GroupOf(child) != 0 || GroupOf(shell) != 0); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(GroupOf(shell), 0) << "the office program outlived the program that started it";
    EXPECT_EQ(GroupOf(child), 0) << "the office program's child outlived the program that started it";
    EXPECT_FALSE(fs::is_empty(dir / "tmp")) << "the killed run left its scratch folder";

    // The next run (its office ended at once by Ctrl+C) finds the killed run gone.
    fs::remove(dir / "office.pids");
    const pid_t next = start("next.pdf");
    for (int i = 0; i < 600 && !fs::exists(dir / "office.pids"); ++i) std::this_thread::sleep_for(50ms);
    std::vector<std::string> left, beside;
    for (const auto& e : fs::directory_iterator(dir / "tmp")) left.push_back(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(dir / "work"))
        if (e.path().filename().string().rfind(".tallowby-pdf-", 0) == 0) beside.push_back(e.path().filename().string());
    ::kill(next, SIGINT);
    ::waitpid(next, nullptr, 0);
    ASSERT_EQ(left.size(), 1u) << "only the running one's scratch folder";
    EXPECT_EQ(left[0].rfind("tallowby-batch-" + std::to_string(next) + "-", 0), 0u) << left[0];
    ASSERT_EQ(beside.size(), 1u) << "only the running one's scratch folder beside the output";
    EXPECT_EQ(beside[0].rfind(".tallowby-pdf-" + std::to_string(next) + "-", 0), 0u) << beside[0];
}

// Many clients into a folder through the warm office: Ctrl+C ends the conversion in progress
// at once, keeps the PDFs already finished (whole), removes the partial one and every scratch
// file, ends the office, names what was done, and ends with the signal.
TEST(StopSignalOutDir, EndsTheConversionInProgressKeepsTheFinishedPdfsAndEndsTheOffice) {
    if (::access("/usr/bin/soffice", X_OK) != 0 && !std::getenv("TLW_SOFFICE")) GTEST_SKIP() << "no office program";
    const fs::path dir = fs::temp_directory_path() / ("tlw-stopdir-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "work");
    std::vector<std::string> clients;
    for (int i = 1; i <= 8; ++i) {
        clients.push_back("c" + std::to_string(i) + ".gd6");
        fs::copy_file(std::string(TLW_BIN_DIR) + "/demo.gd6", dir / "work" / clients.back());
    }
    const pid_t batch = ::fork();
    ASSERT_GE(batch, 0);
    if (batch == 0) {
        ::setpgid(0, 0);
        if (::chdir((dir / "work").c_str()) != 0) ::_exit(120);
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        ::setenv("HOME", dir.c_str(), 1);
        std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
        const std::string exe = std::string(TLW_BIN_DIR) + "/tallowby-batch";
        std::vector<const char*> argv = {"tallowby-batch", "pdf", "--out-dir", "out", "--all"};
        for (const std::string& c : clients) argv.push_back(c.c_str());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::setpgid(batch, batch);
    for (int i = 0; i < 1200 && !fs::exists(dir / "work" / "out" / "c1.pdf"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(dir / "work" / "out" / "c1.pdf")) << "the first PDF never came";
    ASSERT_EQ(::kill(-batch, SIGINT), 0);
    // The remaining seven clients would take the office many seconds: the stop takes moments.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 100 && ended == 0; ++i) {
        ended = ::waitpid(batch, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(50ms);
    }
    if (ended == 0) {
        ::kill(-batch, SIGKILL);
        ::waitpid(batch, &status, 0);
    }
    EXPECT_NE(ended, 0) << "the conversion went on after Ctrl+C";
    std::ifstream errIn(dir / "stderr.txt");
    const std::string err((std::istreambuf_iterator<char>(errIn)), {});
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status << "\n" << err;

    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir / "work" / "out")) made.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    ASSERT_FALSE(made.empty());
    ASSERT_LT(made.size(), clients.size()) << "every client was still converted";
    std::string done;
    for (const std::string& name : made) {
        std::ifstream pdf(dir / "work" / "out" / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(pdf)), {});
        EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << name;
        EXPECT_NE(bytes.find("%%EOF", bytes.size() > 1024 ? bytes.size() - 1024 : 0), std::string::npos)
            << name << " is not whole";
        done += (done.empty() ? "" : ", ") + ("out/" + name);
    }
    EXPECT_NE(err.find("stopped; written whole: " + done + "; not written: out/c" + std::to_string(made.size() + 1) +
                       ".pdf"),
              std::string::npos)
        << err;
    // No office, converter or helper of the run is left (an ended one may wait as a zombie).
    std::vector<std::string> running;
    for (int attempt = 0; attempt < 20; ++attempt) {
        running.clear();
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string pid = e.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos || GroupOf(std::stoi(pid)) == 0) continue;
            std::ifstream cmdline(e.path() / "cmdline");
            const std::string args((std::istreambuf_iterator<char>(cmdline)), {});
            if (args.find(dir.string()) != std::string::npos) running.push_back(pid + ": " + args);
        }
        if (running.empty()) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(running, std::vector<std::string>{}) << "a process of the run still runs";
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "scratch files stay in TMPDIR";
    for (const auto& e : fs::directory_iterator(dir / "work"))
        EXPECT_EQ(e.path().filename().string().find(".tallowby-pdf-"), std::string::npos) << e.path();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Kill, KilledRun, ::testing::Values(StopCase{"Kill", SIGKILL}),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{"Interrupt", SIGINT}, StopCase{"Terminate", SIGTERM},
                                           StopCase{"HangUp", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
