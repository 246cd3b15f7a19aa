// Lock files: the office convention's line read and written, and the print document never
// replaced while a running word processor holds it open (it keeps a lock beside it).
#include "files/lock_file.h"
#include "output/print_job.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

TEST(LockFile, TheLineReadsBackAndItsPathIsBesideTheFile) {
    EXPECT_EQ(LockFilePath("/a/b/Client.gd6"), "/a/b/.~lock.Client.gd6#");
    const fs::path dir = fs::temp_directory_path() / ("tlw-lock-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const LockOwner owner{"ann", "office-pc", "12.12.2026 09:30", "file:///home/ann/.config/libreoffice/4"};
    std::ofstream(dir / "l") << LockLine(owner);
    const auto read = ReadLockFile((dir / "l").string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->user, "ann");
    EXPECT_EQ(read->host, "office-pc");
    EXPECT_EQ(read->time, "12.12.2026 09:30");
    EXPECT_EQ(read->fifth, owner.fifth);
    std::ofstream(dir / "bad") << "not a lock";
    EXPECT_FALSE(ReadLockFile((dir / "bad").string()));
    EXPECT_FALSE(ReadLockFile((dir / "none").string()));
    fs::remove_all(dir);
}

TEST(LockFile, TheUserIsNamedEvenWithoutALoginsVariables) {
    const char* user = std::getenv("USER");
    const char* logname = std::getenv("LOGNAME");
    const std::string keepUser = user ? user : "", keepLogname = logname ? logname : "";
    ::unsetenv("USER");
    ::unsetenv("LOGNAME");
    const std::string name = ThisUserName();
    if (user) ::setenv("USER", keepUser.c_str(), 1);
    if (logname) ::setenv("LOGNAME", keepLogname.c_str(), 1);
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(name, account->pw_name);
}

// A stand-in for a running word processor: a process named soffice.bin whose home folder
// gives its profile.
class FakeWordProcessor {
public:
    explicit FakeWordProcessor(const fs::path& dir) {
        const fs::path exe = dir / "soffice.bin";
        fs::create_symlink("/bin/sleep", exe);
        home = (dir / "home").string();
        pid = ::fork();
        if (pid == 0) {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CONFIG_HOME");
            ::execl(exe.c_str(), "soffice.bin", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until the exec has happened, the process still carries the test's name.
        for (int i = 0; i < 200; ++i) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "soffice.bin") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FakeWordProcessor() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    std::string Profile() const { return "file://" + home + "/.config/libreoffice/4"; }
    pid_t pid = 0;
    std::string home;
};

struct SendTempCase {
    const char* name;
    int lock;  // 0 none, 1 the running word processor's profile, 2 a profile nobody uses, 3 another machine
    bool numbered;
};

class SendTempName : public ::testing::TestWithParam<SendTempCase> {};

TEST_P(SendTempName, AHeldDocumentIsNeverReplaced) {
    const SendTempCase& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("tlw-sendtemp-" + std::to_string(::getpid()) + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "work");
    FakeWordProcessor writer(dir / "work");
    const std::string folder = (dir / "job").string();
    fs::create_directories(folder);
    std::ofstream(folder + "/send_temp.RTF") << "the previous job";
    const std::string lock = LockFilePath(folder + "/send_temp.RTF");
    std::string profile;
    if (c.lock == 1) profile = writer.Profile();
    if (c.lock == 2) profile = "file://" + (dir / "nobody").string() + "/.config/libreoffice/4";
    if (c.lock == 3) profile = writer.Profile();
    if (c.lock) std::ofstream(lock) << LockLine({"ann", c.lock == 3 ? "another-pc" : ThisHostName(), "12.12.2026 09:30", profile});

    const std::string chosen = ChooseSendTempName(folder);
    if (c.numbered) {
        EXPECT_NE(chosen, folder + "/send_temp.RTF");
        EXPECT_EQ(chosen.rfind(folder + "/send_temp", 0), 0u) << chosen;
        EXPECT_EQ(chosen.substr(chosen.size() - 4), ".rtf");
        EXPECT_TRUE(fs::exists(folder + "/send_temp.RTF")) << "the open document stays";
        EXPECT_TRUE(fs::exists(lock));
    } else {
        EXPECT_EQ(chosen, folder + "/send_temp.RTF");
        EXPECT_FALSE(fs::exists(folder + "/send_temp.RTF")) << "the old document is removed first";
        EXPECT_FALSE(fs::exists(lock)) << "a stale lock goes with it";
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Locks, SendTempName,
                         ::testing::Values(SendTempCase{"no_lock", 0, false},
                                           SendTempCase{"held_by_a_running_word_processor", 1, true},
                                           SendTempCase{"left_by_one_that_ended", 2, false},
                                           SendTempCase{"from_another_machine", 3, true}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tlw
