// Lock files: the office convention's line read and written, and the print document never
// replaced while a running word processor holds it open (it keeps a lock beside it).
#include "files/lock_file.h"
#include "output/print_job.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include <barrier>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// The lock path is the file's folder plus ".~lock.", the file name and "#". ReadLockFile returns
// nothing both for a line that is not a lock line and for a missing file.
TEST(LockFile, TheLineReadsBackAndItsPathIsBesideTheFile) {
    EXPECT_EQ(LockFilePath("/a/b/Client.gd6"), "/a/b/.~lock.Client.gd6#");
    const fs::path dir = fs::temp_directory_path() / ("tlw-lock-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The fields are user, host, time and a fifth field, which here holds a profile URL and in the
    // take-over tests holds a process id.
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

// The variables are restored before the assertions, so a failing check cannot leave USER or
// LOGNAME unset for later tests; the name must still match the password entry for the real uid.
TEST(LockFile, TheUserIsNamedEvenWithoutALoginsVariables) {
    const char* user = std::getenv("USER");
    const char* logname = std::getenv("LOGNAME");
    const std::string keepUser = user ? user : "", keepLogname = logname ? logname : "";
    ::unsetenv("USER");
    ::unsetenv("LOGNAME");
    const std::string name = ThisUserName();
    // Each variable is put back only if it was set before; one that was unset stays unset.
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
    // Starts /bin/sleep through a link named soffice.bin, so the process's /proc comm shows that
    // name. HOME points into the test folder and XDG_CONFIG_HOME is unset, so the profile lies
    // under HOME/.config.
    explicit FakeWordProcessor(const fs::path& dir) {
        const fs::path exe = dir / "soffice.bin";
        fs::create_symlink("/bin/sleep", exe);
        home = (dir / "home").string();
        pid = ::fork();
        // In the child, exit status 127 shows that the exec failed.
        if (pid == 0) {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CONFIG_HOME");
            ::execl(exe.c_str(), "soffice.bin", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until the exec has happened, the process still carries the test's name.
        for (int i = 0; i < 200; ++i) {
            // Polls at most 200 times, 10 ms apart, which is about two seconds; if the name never
            // appears, the test runs on anyway.
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "soffice.bin") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Kills the process and reaps it, so that no zombie stays behind after the test.
    ~FakeWordProcessor() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // The URL form of the profile that a lock's fifth field names, which is compared against the
    // running process's HOME.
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
    // The case name is part of the folder name, so cases never share files.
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
    // The profile is live, but the host is another machine's name, so the process cannot be
    // checked locally and the lock must be honoured anyway.
    if (c.lock == 3) profile = writer.Profile();
    if (c.lock) std::ofstream(lock) << LockLine({"ann", c.lock == 3 ? "another-pc" : ThisHostName(), "12.12.2026 09:30", profile});

    // ChooseSendTempName either frees send_temp.RTF or picks a numbered name beside it.
    const std::string chosen = ChooseSendTempName(folder);
    // A numbered name still starts with the folder and "send_temp" but ends in lower-case ".rtf",
    // and both the held document and its lock are left untouched.
    if (c.numbered) {
        EXPECT_NE(chosen, folder + "/send_temp.RTF");
        EXPECT_EQ(chosen.rfind(folder + "/send_temp", 0), 0u) << chosen;
        EXPECT_EQ(chosen.substr(chosen.size() - 4), ".rtf");
        EXPECT_TRUE(fs::exists(folder + "/send_temp.RTF")) << "the open document stays";
        EXPECT_TRUE(fs::exists(lock));
    } else {
        // With no lock, or only a stale one, the usual name is returned and ChooseSendTempName has
        // already deleted both the document and the lock.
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

// A process id no process has: a child that has ended and been reaped.
long DeadPid() {
    // The child exits at once and is reaped, so its pid names no process until the system reuses
    // it.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

class LockTakeover : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-takeover-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "Client.gd6").string();
        lockPath = LockFilePath(file);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Files beside the client other than its lock (names a take-over put aside).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != fs::path(lockPath)) names.push_back(e.path().filename().string());
        return names;
    }
    // Sets the modification time to 60 seconds ago, leaves the access time unchanged (UTIME_OMIT)
    // and does not follow a link.
    void MakeOld(const fs::path& p) const {
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    fs::path dir;
    std::string file;
    std::string lockPath;
};

TEST_F(LockTakeover, TwoProgramsTakingOverOneDeadLockAtOnceDoNotBothHoldIt) {
    // The lock names this host and a dead pid, so both threads find it stale.
    std::ofstream(lockPath) << LockLine({"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(DeadPid())}) << "\n";
    // Both have read the dead lock and judged it stale before either takes it over: the
    // moment two programs opening the file together meet.
    std::barrier meet(2);
    LockHooks hooks;
    // The barrier holds each thread in the hook until both have arrived, so both judge the lock
    // stale before either takes it over.
    hooks.beforeTakeover = [&] { meet.arrive_and_wait(); };
    ClientFileLock first, second;
    LockAttempt a, b;
    std::thread one([&] { a = first.Acquire(file, &hooks); });
    std::thread two([&] { b = second.Acquire(file, &hooks); });
    one.join();
    two.join();
    EXPECT_NE(a.Acquired(), b.Acquired()) << "exactly one holds the file";
    const LockAttempt& lost = a.Acquired() ? b : a;
    EXPECT_EQ(lost.outcome, LockOutcome::HeldByOther);
    // Both threads run in this process, so the winner's lock carries this pid whichever thread
    // won.
    EXPECT_EQ(lost.owner.fifth, std::to_string(::getpid())) << "the winner is named";
    const auto owner = ReadLockFile(lockPath);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->fifth, std::to_string(::getpid()));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "nothing put aside stays";
}

TEST_F(LockTakeover, ALockCreatedAfterTheStaleOneWasJudgedIsPutBackNotTakenOver) {
    std::ofstream(lockPath) << LockLine({"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(DeadPid())}) << "\n";
    // Between the judgement and the take-over, another program takes the lock over and makes
    // its own: that live lock must survive.
    const LockOwner other{"bob", ThisHostName(), "12.12.2026 09:31", std::to_string(::getppid())};
    LockHooks hooks;
    hooks.beforeTakeover = [&] {
        fs::remove(lockPath);
        std::ofstream(lockPath) << LockLine(other) << "\n";
    };
    ClientFileLock lock;
    // Acquire must see that the lock it judged stale has changed, report bob as the holder, and
    // leave bob's line in place.
    const LockAttempt attempt = lock.Acquire(file, &hooks);
    EXPECT_EQ(attempt.outcome, LockOutcome::HeldByOther);
    EXPECT_EQ(attempt.owner.user, "bob");
    const auto owner = ReadLockFile(lockPath);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->user, "bob");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(LockTakeover, AFileReachedThroughALinkIsLockedBesideTheFileItLeadsTo) {
    fs::create_directories(dir / "shared");
    std::ofstream(dir / "shared" / "Ward.gd6") << "TLW6";
    fs::create_symlink("shared/Ward.gd6", dir / "Link.gd6");
    ClientFileLock lock;
    // The lock goes beside the file the link leads to, not beside the link.
    ASSERT_TRUE(lock.Acquire((dir / "Link.gd6").string()).Acquired());
    EXPECT_TRUE(fs::exists(LockFilePath((dir / "shared" / "Ward.gd6").string())));
    EXPECT_FALSE(fs::exists(LockFilePath((dir / "Link.gd6").string())));
    // Whoever opens the file itself sees the lock.
    ClientFileLock other;
    EXPECT_EQ(other.Acquire((dir / "shared" / "Ward.gd6").string()).outcome, LockOutcome::HeldByOther);
    // LiveLockOn, given the link's path, resolves it and finds the lock.
    EXPECT_TRUE(LiveLockOn((dir / "Link.gd6").string()).has_value());
    // Release deletes the lock file, and the check below shows it is gone.
    lock.Release();
    EXPECT_FALSE(fs::exists(LockFilePath((dir / "shared" / "Ward.gd6").string())));
}

// `bytes` is written exactly as given, and `old` makes the lock's modification time 60 seconds in
// the past.
struct UnreadableLock {
    const char* name;
    const char* bytes;  // nullptr: a FIFO
    bool old;           // older than kUnreadableLockAge
};

class LockWithoutALine : public LockTakeover, public ::testing::WithParamInterface<UnreadableLock> {};

// What a crash between creating a lock and writing its line leaves, and lock files that are
// garbage: taken over once old, reported as being written while fresh.
TEST_P(LockWithoutALine, IsTakenOverWhenOldAndReportedAsBeingWrittenWhenFresh) {
    const UnreadableLock& c = GetParam();
    // Binary mode, so the bytes reach the file exactly as given.
    if (c.bytes) std::ofstream(lockPath, std::ios::binary) << std::string(c.bytes);
    else ASSERT_EQ(::mkfifo(lockPath.c_str(), 0600), 0);
    if (c.old) MakeOld(lockPath);

    const std::optional<LockOwner> live = LiveLockOn(file);  // never blocks, even on a FIFO
    ClientFileLock lock;
    const LockAttempt attempt = lock.Acquire(file);
    // An old unreadable lock is not live: Acquire takes it over, sets tookOverStale, and writes a
    // line naming this process.
    if (c.old) {
        EXPECT_FALSE(live);
        EXPECT_TRUE(attempt.Acquired());
        EXPECT_TRUE(attempt.tookOverStale);
        const auto owner = ReadLockFile(lockPath);
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->fifth, std::to_string(::getpid()));
    } else {
        ASSERT_TRUE(live);
        EXPECT_TRUE(live->beingWritten);
        EXPECT_EQ(attempt.outcome, LockOutcome::HeldByOther);
        EXPECT_EQ(LockHeldMessage(file, attempt.owner), "Client.gd6 is being opened by another program right now.");
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockWithoutALine,
    ::testing::Values(UnreadableLock{"EmptyOld", "", true}, UnreadableLock{"EmptyFresh", "", false},
                      UnreadableLock{"GarbageOld", "\x7f\x45LF binary", true},
                      UnreadableLock{"GarbageFresh", "half a li", false},
                      UnreadableLock{"CutLineOld", ",ann,office-pc,12.12.2026 09:3", true},
                      UnreadableLock{"FifoOld", nullptr, true}, UnreadableLock{"FifoFresh", nullptr, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LockLine, ParsesTheOfficeLineAndRefusesAnythingElse) {
    const auto owner = ParseLockLine(",ann,office-pc,12.12.2026 09:30,file:///home/a,b;\r\n");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->fifth, "file:///home/a,b");
    // Refused lines include lines with fewer than four fields, a line without the leading comma,
    // and a line without the closing ';'.
    for (const char* bad : {"", ",", ";", ",;", ",a,b;", "ann,office-pc,t,1;", ",a,b,c,d"})
        EXPECT_FALSE(ParseLockLine(bad)) << bad;
    // A comma at the end of the fifth field is kept: the line writes back the same.
    const auto trailing = ParseLockLine(",a,b,c,d,;");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->fifth, "d,");
    EXPECT_EQ(LockLine(*trailing), ",a,b,c,d,;");
}

} // namespace
} // namespace tlw
