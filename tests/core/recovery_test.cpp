// Recovery copies belong to the process that wrote them: names that no other process, in
// this boot or a later one, can get; a copy deleted only by its writer; a copy offered once
// its writer (pid and start time, in this boot) is gone; and copies private to the user.
#include "files/client_document.h"
#include "files/lock_file.h"
#include "files/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

const std::string kClient = std::string(TLW_FIXTURES) + "/recalc/small_client.gd6";

void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

class RecoveryCopies : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-recovery-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        folder = (dir / "Recovery").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A copy left by a process that had this process's pid (as after a reboot), under the
    // name that process gave it.
    std::string CopyOfAnEarlierBoot(const std::string& id) const {
        fs::create_directories(folder);
        const std::string copy = folder + "/" + id + ".gd6";
        fs::copy_file(kClient, copy);
        WriteAll(copy + ".info", RecoveryInfoText("/clients/Ward.gd6", ::getpid(), ThisHostName(), "01.12.2026 08:15",
                                                  std::nullopt, 12345, "0123456789abcdef-earlier-boot"));
        return copy;
    }

    fs::path dir;
    std::string folder;
};

TEST_F(RecoveryCopies, ANewDocumentNeverDeletesACopyItDidNotWrite) {
    // The name an earlier version gave its first copy: "<pid>-1".
    const std::string copy = CopyOfAnEarlierBoot(std::to_string(::getpid()) + "-1");
    {
        DocumentSettings s;
        s.recoveryFolder = folder;
        ClientDocument doc(s);  // its New() empties its own copy
        doc.New();
    }
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(copy + ".info"));
    const auto orphans = FindOrphanedRecoveryCopies(folder);
    ASSERT_EQ(orphans.size(), 1u) << "written in another boot: offered, though its pid is ours now";
    EXPECT_EQ(orphans[0].originalPath, "/clients/Ward.gd6");
}

TEST_F(RecoveryCopies, AWriterRemovesOnlyWhatItWrote) {
    const std::string copy = CopyOfAnEarlierBoot("same-name");
    {
        RecoveryWriter writer(folder, "same-name");
        writer.Remove();  // never wrote: the files of that name are somebody else's
        EXPECT_TRUE(fs::exists(copy));
        writer.Submit("TLW6\r\n", "/clients/Mine.gd6", std::nullopt);
        writer.Wait();
        writer.Remove();  // its own copy now
    }
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy + ".info"));
}

TEST_F(RecoveryCopies, NamesDifferAndCarryTheProcessAndItsStartTime) {
    const std::string a = NewRecoveryId(), b = NewRecoveryId();
    EXPECT_NE(a, b);
    const auto start = ProcessStartTime(::getpid());
    ASSERT_TRUE(start);
    EXPECT_EQ(a.rfind(std::to_string(::getpid()) + "-" + std::to_string(*start) + "-", 0), 0u) << a;
    EXPECT_GT(a.size(), std::to_string(::getpid()).size() + 20) << "a part of the boot id in it: " << a;
}

struct WriterCase {
    const char* name;
    int pid;        // 0 this process, 1 a process that has ended
    int start;      // 0 its real start time, 1 another, 2 none recorded (older copies)
    int boot;       // 0 this boot, 1 another, 2 none recorded
    bool orphaned;
};

class WriterGone : public RecoveryCopies, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WriterGone, ACopyIsOfferedOnlyWhenItsWritersProcessIsGone) {
    const WriterCase& c = GetParam();
    long pid = ::getpid();
    if (c.pid == 1) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        pid = child;
    }
    std::optional<unsigned long long> start;
    if (c.start == 0) start = ProcessStartTime(::getpid()).value_or(0);
    if (c.start == 1) start = ProcessStartTime(::getpid()).value_or(0) + 1;
    const std::string boot = c.boot == 0 ? ThisBootId() : c.boot == 1 ? "another-boot" : "";
    fs::create_directories(folder);
    fs::copy_file(kClient, folder + "/x.gd6");
    WriteAll(folder + "/x.gd6.info",
             RecoveryInfoText("/clients/Ward.gd6", pid, ThisHostName(), "01.12.2026 08:15", std::nullopt, start, boot));
    const auto entry = ReadRecoveryInfo(folder + "/x.gd6.info");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->startTime, start);
    EXPECT_EQ(entry->bootId, boot);
    EXPECT_EQ(RecoveryWriterIsGone(*entry), c.orphaned);
    EXPECT_EQ(FindOrphanedRecoveryCopies(folder).size(), c.orphaned ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterGone,
    ::testing::Values(WriterCase{"ThisProcessRunning", 0, 0, 0, false},
                      WriterCase{"ThisPidButAnotherStartTime", 0, 1, 0, true},
                      WriterCase{"ThisPidInAnotherBoot", 0, 0, 1, true},
                      WriterCase{"OlderCopyOfARunningPid", 0, 2, 2, false},
                      WriterCase{"ProcessEnded", 1, 2, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RecoveryCopies, CopiesAndTheirFolderArePrivateWhateverTheUmask) {
    // An earlier version left the folder open to everyone.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    const mode_t saved = ::umask(0);
    {
        RecoveryWriter writer(folder, "mine");
        writer.Submit("TLW6\r\n", "/clients/Mine.gd6", std::nullopt);
        writer.Wait();
        EXPECT_EQ(writer.LastError(), "");
    }
    ::umask(saved);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "/mine.gd6"), 0600u);
    EXPECT_EQ(ModeOf(folder + "/mine.gd6.info"), 0600u);
}

TEST(RecoveryInfo, ASideFileThatIsNotOneIsRefused) {
    for (const char* text : {"", "Tallowby recovery copy\n", "Tallowby recovery copy\nfile=/a.gd6\npid=x\n",
                             "Tallowby recovery copy\nfile=/a.gd6\npid=1\nstart=-\n", "something else\npid=1\n"})
        EXPECT_FALSE(ParseRecoveryInfo(text, "/r/1.gd6.info")) << text;
    const auto entry = ParseRecoveryInfo("Tallowby recovery copy\nfile=/a.gd6\npid=7\nstart=99\nboot=b\n", "/r/1.gd6.info");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->copyPath, "/r/1.gd6");
    EXPECT_EQ(entry->startTime, 99u);
}

} // namespace
} // namespace tlw
