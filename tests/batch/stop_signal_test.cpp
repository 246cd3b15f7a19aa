// tallowby-batch pdf stopped by Ctrl+C, TERM or HUP while the office program works: the
// office program's whole process group is ended, the scratch folders (the print documents
// and the office profile, which hold the ward's data) are removed, no partial PDF is left,
// and the program ends with the signal's own status.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{"Interrupt", SIGINT}, StopCase{"Terminate", SIGTERM},
                                           StopCase{"HangUp", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
