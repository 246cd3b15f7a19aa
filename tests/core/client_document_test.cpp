// The client as a document that guards its file: locks beside the client file, a file
// changed on disk under an open client, recovery copies of unsaved changes after a crash.
#include "errors/report_error.h"
#include "files/client_document.h"
#include "files/lock_file.h"
#include "files/recovery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// TLW_FIXTURES must expand to the fixtures folder; SetUp copies small_client.gd6 from it into a
// fresh folder for each test, so no test changes the fixture itself.
const std::string kFixtures = TLW_FIXTURES;
const std::string kClient = kFixtures + "/recalc/small_client.gd6";

// Reads in binary mode, so \r\n line ends are compared exactly as stored; a file that cannot be
// opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the bytes are on disk
// before the next line reads the file or its lock.
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A process id that no longer runs: a child that has exited and been reaped.
long DeadPid() {
    // The child exits at once and is reaped by waitpid, so the returned id names no running
    // process, unless the system reuses it.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// Each test gets its own folder under the temp directory, named by process id and test name, with
// files/Client.gd6 copied from the fixture.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized test names contain '/', which would nest the folder one level deeper, so
        // each one becomes '_'.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-doc-" + std::to_string(::getpid()) + "-" + name);
        // Anything left by an earlier run with the same process id and test name is removed first.
        fs::remove_all(dir);
        fs::create_directories(dir / "files");
        client = (dir / "files" / "Client.gd6").string();
        fs::copy_file(kClient, client);
    }
    void TearDown() override {
        std::error_code ec;
        // Write permission on files is added back first, because AReadOnlyFolderOpensReadOnly
        // removes it and remove_all could not delete inside the folder otherwise; the error_code
        // overloads keep teardown from throwing.
        fs::permissions(dir / "files", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Recovery copies go inside the test folder, so they are removed with it and stay apart from
    // those of other runs.
    DocumentSettings Settings() const {
        DocumentSettings s;
        s.recoveryFolder = (dir / "Recovery").string();
        return s;
    }
    fs::path dir;
    std::string client;
};

// ---- Locks -----------------------------------------------------------------------------

struct ForeignLock {
    const char* name;
    bool thisHost;        // the lock names this machine
    bool livePid;         // its process runs (this test's parent process) or is gone
    const char* content;  // a whole line instead, when not empty
    LockOutcome expected;
};

// Of these rows, only a lock that names this host, reads correctly and has a dead process is taken
// over; an unreadable line is refused even when it could be stale.
const ForeignLock kForeignLocks[] = {
    {"DeadProcessOnThisHostIsTakenOver", true, false, "", LockOutcome::Acquired},
    {"LiveProcessOnThisHostIsReported", true, true, "", LockOutcome::HeldByOther},
    {"OtherHostCountsAsLive", false, false, "", LockOutcome::HeldByOther},
    {"UnreadableLockIsNotTakenOver", true, false, "half a lo", LockOutcome::HeldByOther},
};

class LockTakeOver : public DocumentTest, public ::testing::WithParamInterface<ForeignLock> {};

TEST_P(LockTakeOver, OnlyADeadProcessOnThisHostLosesItsLock) {
    const ForeignLock& c = GetParam();
    // getppid gives a process that runs for as long as this test does, while DeadPid gives a
    // reaped child's id.
    const LockOwner other{"bob", c.thisHost ? ThisHostName() : "far-away-pc", "01.12.2026 08:15",
                          std::to_string(c.livePid ? static_cast<long>(::getppid()) : DeadPid())};
    // A non-empty content replaces the whole lock line, which is how a lock that cannot be parsed
    // is written.
    const std::string line = *c.content ? std::string(c.content) : LockLine(other);
    WriteAll(LockFilePath(client), line + "\n");

    ClientFileLock lock;
    const LockAttempt attempt = lock.Acquire(client);
    EXPECT_EQ(attempt.outcome, c.expected);
    // A takeover rewrites the lock with this process's pid in fifth and this host's name, and
    // Release then deletes the file.
    if (c.expected == LockOutcome::Acquired) {
        EXPECT_TRUE(attempt.tookOverStale);
        const auto now = ReadLockFile(LockFilePath(client));
        ASSERT_TRUE(now);
        EXPECT_EQ(now->fifth, std::to_string(::getpid()));
        EXPECT_EQ(now->host, ThisHostName());
        lock.Release();
        EXPECT_FALSE(fs::exists(LockFilePath(client)));
    } else {
        EXPECT_FALSE(lock.Held());
        // A refused lock must stay byte for byte as the other holder wrote it.
        EXPECT_EQ(ReadAll(LockFilePath(client)), line + "\n") << "somebody else's lock was changed";
        // An unreadable line gives no owner to compare, so the owner and message checks run only
        // for a well-formed lock.
        if (!*c.content) {
            EXPECT_EQ(attempt.owner.user, "bob");
            EXPECT_EQ(attempt.owner.time, "01.12.2026 08:15");
            EXPECT_EQ(LockHeldMessage(client, attempt.owner),
                      "Client.gd6 is open by bob on " + other.host + " since 01.12.2026 08:15.");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, LockTakeOver, ::testing::ValuesIn(kForeignLocks),
                         [](const auto& param) { return std::string(param.param.name); });

// Twenty rounds of eight threads give a race the chance to show; in each round exactly one Acquire
// may succeed.
TEST_F(DocumentTest, OfManyAcquirersAtOnceExactlyOneWins) {
    for (int round = 0; round < 20; ++round) {
        constexpr int kThreads = 8;
        std::vector<ClientFileLock> locks(kThreads);
        std::atomic<int> ready{0};
        std::atomic<int> won{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                // Each thread waits until all eight have started, so the Acquire calls overlap
                // instead of running one after another.
                ++ready;
                while (ready < kThreads) std::this_thread::yield();
                if (locks[i].Acquire(client).Acquired()) ++won;
            });
        for (auto& t : threads) t.join();
        ASSERT_EQ(won, 1) << "round " << round;
        // The losers release before or after the winner; the file must still be gone afterwards,
        // so Release by the winner removes it and Release by a loser leaves nothing behind.
        for (auto& l : locks) l.Release();
        ASSERT_FALSE(fs::exists(LockFilePath(client)));
    }
}

TEST_F(DocumentTest, ReleaseLeavesALockThatIsNoLongerOurs) {
    ClientFileLock lock;
    ASSERT_TRUE(lock.Acquire(client).Acquired());
    // A lock line with this host, another user and pid 1 stands for a lock rewritten by someone
    // else after this one was taken.
    const std::string other = LockLine({"bob", ThisHostName(), "01.12.2026 08:15", "1"});
    WriteAll(LockFilePath(client), other + "\n");  // replaced by a forced write, say
    lock.Release();
    EXPECT_EQ(ReadAll(LockFilePath(client)), other + "\n");
}

TEST_F(DocumentTest, AFolderThatTakesNoLockOpensTheClientReadOnly) {
    ClientFileLock lock;
    // The folder does not exist, so no lock can be written there; the attempt reports CannotWrite
    // with error text, not HeldByOther.
    const LockAttempt missing = lock.Acquire((dir / "no-such-folder" / "C.gd6").string());
    EXPECT_EQ(missing.outcome, LockOutcome::CannotWrite);
    EXPECT_FALSE(missing.error.empty());

    // A lock whose name the file system cannot take (it is 8 characters longer than the file's):
    // refused even for root.
    const std::string longName = (dir / "files" / (std::string(250, 'L') + ".gd6")).string();
    // The client file itself can be written, so only the lock fails, and Open still succeeds but
    // falls back to read-only with lockError set.
    fs::copy_file(kClient, longName);
    {
        ClientDocument doc(Settings());
        const OpenResult opened = doc.Open(longName);
        EXPECT_EQ(opened.status, OpenStatus::OpenedReadOnly);
        EXPECT_FALSE(opened.lockError.empty());
        EXPECT_TRUE(doc.ReadOnly());
        EXPECT_EQ(doc.FileName(), longName);
        doc.MarkModified();
        // A read-only document with changes is never written back to its own file; Save asks for a
        // name instead.
        EXPECT_EQ(doc.Save().status, SaveStatus::NeedsName);
    }
}

TEST_F(DocumentTest, AReadOnlyFolderOpensReadOnly) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    // Write permission is removed for owner, group and others, so the lock cannot be created in
    // the folder while the client file stays readable.
    fs::permissions(dir / "files", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ClientDocument doc(Settings());
    const OpenResult opened = doc.Open(client);
    EXPECT_EQ(opened.status, OpenStatus::OpenedReadOnly);
    EXPECT_FALSE(opened.lockError.empty());
    EXPECT_TRUE(doc.ReadOnly());
    EXPECT_EQ(doc.Save().status, SaveStatus::NeedsName);
}

// ---- The document with two windows on one file -------------------------------------------

TEST_F(DocumentTest, TheSecondDocumentSeesTheLockAndTheFirstReleasesItOnClose) {
    ClientDocument first(Settings());
    ASSERT_EQ(first.Open(client).status, OpenStatus::Opened);
    EXPECT_TRUE(first.HoldsLock());
    EXPECT_FALSE(first.Modified());
    EXPECT_EQ(first.FileName(), client);

    // The second window has unsaved work before it tries to open, which shows that a refused Open
    // leaves its answers and untitled state alone.
    ClientDocument second(Settings());
    second.Answers().Set(1, 0, 11, "unsaved work of the second window");
    second.MarkModified();
    const OpenResult refused = second.Open(client);
    ASSERT_EQ(refused.status, OpenStatus::LockedByOther);
    // The owner reported is this user and this process, since the first document holds the lock
    // within the same process.
    EXPECT_EQ(refused.owner.user, ThisUserName());
    EXPECT_EQ(refused.owner.fifth, std::to_string(::getpid()));
    // Nothing changed until the user chose.
    EXPECT_EQ(second.Answers().Get(1, 0, 11), "unsaved work of the second window");
    EXPECT_TRUE(second.IsUntitled());

    // ReadOnly mode opens despite the live lock and takes none of its own.
    ASSERT_EQ(second.Open(client, OpenMode::ReadOnly).status, OpenStatus::OpenedReadOnly);
    EXPECT_TRUE(second.ReadOnly());
    EXPECT_FALSE(second.HoldsLock());
    second.Answers().Set(1, 0, 11, "changed");
    second.MarkModified();
    EXPECT_EQ(second.Save().status, SaveStatus::NeedsName) << "a read-only client saves only under another name";

    ClientDocument third(Settings());
    // Copy mode gives an untitled, modified document, so its first save must name a new file.
    ASSERT_EQ(third.Open(client, OpenMode::Copy).status, OpenStatus::OpenedCopy);
    EXPECT_TRUE(third.IsUntitled());
    EXPECT_TRUE(third.Modified());

    // Close releases the lock and leaves the document untitled; only after that can the second
    // document take the lock.
    first.Close();
    EXPECT_FALSE(fs::exists(LockFilePath(client)));
    EXPECT_TRUE(first.IsUntitled());
    EXPECT_EQ(second.Open(client).status, OpenStatus::Opened);
}

// A client file cut short (a full disk, a copy stopped half-way) never opens as if it were
// whole: what could be read becomes an untitled client, and a plain Save cannot replace the
// file with the partial content.
TEST_F(DocumentTest, AFileThatEndsEarlyOpensAsAnUntitledRecoveredClient) {
    const std::string whole = ReadAll(client);
    // Half the file is kept, so the reader meets the end before its last line.
    WriteAll(client, whole.substr(0, whole.size() / 2));
    // All three open modes must end in the same recovered, untitled state.
    for (const OpenMode mode : {OpenMode::Normal, OpenMode::ReadOnly, OpenMode::Copy}) {
        ClientDocument doc(Settings());
        ErrorRecorder errors;
        const OpenResult opened = doc.Open(client, mode);
        ASSERT_EQ(opened.status, OpenStatus::OpenedRecovered);
        EXPECT_TRUE(opened.Ok());
        EXPECT_TRUE(opened.damage.endedEarly);
        // firstMissingLine above 1 shows that part of the file was read before it ended.
        EXPECT_GT(opened.damage.firstMissingLine, 1);
        EXPECT_TRUE(doc.IsUntitled());
        EXPECT_EQ(doc.RecoveredFrom(), client);
        // Unsaved work: New, Open and closing ask about it, and the recovery copies keep it.
        EXPECT_TRUE(doc.Modified());
        EXPECT_TRUE(doc.HasUncopiedChanges());
        EXPECT_FALSE(doc.HoldsLock());
        EXPECT_FALSE(fs::exists(LockFilePath(client)));
        // Being untitled, the recovered client cannot be saved over the damaged file without a
        // name.
        EXPECT_EQ(doc.Save().status, SaveStatus::NeedsName);

        // Saved under another name it is an ordinary client again.
        const std::string other = (dir / "files" / "Repaired.gd6").string();
        // SaveAs to a new name makes it an ordinary client, and RecoveredFrom is cleared.
        ASSERT_EQ(doc.SaveAs(other).status, SaveStatus::Saved);
        EXPECT_TRUE(doc.RecoveredFrom().empty());
        doc.Close();
        fs::remove(other);
    }
    EXPECT_EQ(ReadAll(client), whole.substr(0, whole.size() / 2)) << "the damaged file is left as it was";
}

// The template is not a client file, so New returns false and the store stays empty; Open still
// reads the client's own answers and reports templateRefused.
TEST_F(DocumentTest, ATemplateTheReaderRefusesIsSaidAndTheClientStartsEmpty) {
    DocumentSettings s = Settings();
    s.templateFile = (dir / "default.gd6").string();
    WriteAll(s.templateFile, "not a client file\r\n");
    ErrorRecorder errors;
    ClientDocument doc(s);
    EXPECT_FALSE(doc.New());
    EXPECT_EQ(doc.Answers().Get(1, 0, 0), "");
    const OpenResult opened = doc.Open(client);
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    EXPECT_TRUE(opened.templateRefused);
    EXPECT_FALSE(doc.Answers().Get(1, 0, 0).empty()) << "the client's own answers are read";
}

TEST_F(DocumentTest, SaveAsLocksTheNewFileAndReleasesTheOld) {
    ClientDocument doc(Settings());
    ASSERT_EQ(doc.Open(client).status, OpenStatus::Opened);
    const std::string other = (dir / "files" / "Other.gd6").string();
    // SaveAs moves the lock: the old file's lock is removed and the new file gets one.
    ASSERT_EQ(doc.SaveAs(other).status, SaveStatus::Saved);
    EXPECT_EQ(doc.FileName(), other);
    EXPECT_FALSE(fs::exists(LockFilePath(client)));
    EXPECT_TRUE(fs::exists(LockFilePath(other)));

    // A file another program holds is not replaced.
    const std::string held = (dir / "files" / "Held.gd6").string();
    WriteAll(held, "theirs");
    // The lock names another host, and such a lock always counts as live, so SaveAs must refuse to
    // replace Held.gd6.
    WriteAll(LockFilePath(held), LockLine({"bob", "far-away-pc", "01.12.2026 08:15", "7"}) + "\n");
    const SaveResult refused = doc.SaveAs(held);
    EXPECT_EQ(refused.status, SaveStatus::LockedByOther);
    EXPECT_EQ(refused.owner.user, "bob");
    EXPECT_EQ(ReadAll(held), "theirs");
    // A refused SaveAs keeps the document on its current file.
    EXPECT_EQ(doc.FileName(), other);
}

// ---- Changed on disk ---------------------------------------------------------------------

enum class External { Nothing, TouchOnly, SameSizeOtherBytes, Longer, Deleted };

struct DiskCase {
    const char* name;
    External change;
    SaveStatus expected;
};

// Only a difference in contents gives ChangedOnDisk: a newer write time with the same bytes, or a
// deleted file, still saves without asking.
const DiskCase kDiskCases[] = {
    {"Untouched", External::Nothing, SaveStatus::Saved},
    {"NewTimeSameContents", External::TouchOnly, SaveStatus::Saved},
    {"SameSizeOtherContents", External::SameSizeOtherBytes, SaveStatus::ChangedOnDisk},
    {"SavedLonger", External::Longer, SaveStatus::ChangedOnDisk},
    {"Deleted", External::Deleted, SaveStatus::Saved},
};

class ChangedOnDisk : public DocumentTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(ChangedOnDisk, ASaveNeverSilentlyReplacesSomebodyElsesSave) {
    const DiskCase& c = GetParam();
    ClientDocument doc(Settings());
    ASSERT_EQ(doc.Open(client).status, OpenStatus::Opened);
    doc.Answers().Set(1, 0, 11, "Typed here");
    doc.MarkModified();

    // theirs ends up holding the file as the outside change left it, for comparing after the save.
    std::string theirs = ReadAll(client);
    switch (c.change) {
    case External::Nothing: break;
    case External::TouchOnly:
        fs::last_write_time(client, fs::last_write_time(client) + std::chrono::seconds(5));
        break;
    case External::SameSizeOtherBytes:
        // One byte of the fixture's "Grace" is changed, so the size stays the same and only the
        // contents differ.
        theirs[theirs.find("Grace")] = 'X';
        WriteAll(client, theirs);
        // The write time is moved back a second, so it can match the time seen at open; the change
        // must still be caught from the bytes.
        fs::last_write_time(client, fs::last_write_time(client) - std::chrono::seconds(1));  // the clock's resolution
        break;
    case External::Longer:
        theirs += "more\r\n";
        WriteAll(client, theirs);
        break;
    case External::Deleted: fs::remove(client); break;
    }
    const SaveResult saved = doc.Save();
    EXPECT_EQ(saved.status, c.expected);
    if (c.expected == SaveStatus::ChangedOnDisk) {
        EXPECT_EQ(ReadAll(client), theirs) << "their save was replaced";
        EXPECT_TRUE(doc.Modified());
        // Overwrite mode replaces the file even though it changed, and clears Modified.
        ASSERT_EQ(doc.Save(SaveMode::Overwrite).status, SaveStatus::Saved);
    }
    EXPECT_FALSE(doc.Modified());
    EXPECT_NE(ReadAll(client).find("Typed here"), std::string::npos);
    // The file is now as this document wrote it: the next save does not ask.
    doc.MarkModified();
    EXPECT_EQ(doc.Save().status, SaveStatus::Saved);
}

INSTANTIATE_TEST_SUITE_P(Disk, ChangedOnDisk, ::testing::ValuesIn(kDiskCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ImportPrevious names the client after the old file with .gd6 in the given folder; a file
// appearing there before the first save counts as changed on disk.
TEST_F(DocumentTest, AnImportedClientDoesNotReplaceAFileOfTheSameNameWithoutAsking) {
    ClientDocument doc(Settings());
    const std::string gd5 = (dir / "Smith.gd5").string();
    fs::copy_file(kClient, gd5);
    const OpenResult imported = doc.ImportPrevious(gd5, (dir / "files").string());
    ASSERT_EQ(imported.status, OpenStatus::Opened);
    EXPECT_EQ(doc.FileName(), (dir / "files" / "Smith.gd6").string());
    EXPECT_TRUE(doc.Modified()) << "an imported client is not on disk yet";
    WriteAll(dir / "files" / "Smith.gd6", "somebody's own Smith");
    EXPECT_EQ(doc.Save().status, SaveStatus::ChangedOnDisk);
    EXPECT_EQ(ReadAll(dir / "files" / "Smith.gd6"), "somebody's own Smith");
}

// ---- Recovery ----------------------------------------------------------------------------

TEST_F(DocumentTest, ACopyIsDueOnlyAfterTheIntervalAndOnlyForNewChanges) {
    DocumentSettings s = Settings();
    // With a two-minute interval, a copy is due only once the document is modified and at least
    // that long has passed: 60 seconds is too soon and 121 seconds is due.
    s.recoveryInterval = std::chrono::minutes(2);
    ClientDocument doc(s);
    ASSERT_EQ(doc.Open(client).status, OpenStatus::Opened);
    const auto start = std::chrono::steady_clock::now();
    // The document is not yet modified, so no copy is due even an hour later.
    EXPECT_FALSE(doc.WriteRecoveryCopyIfDue(start + std::chrono::hours(1))) << "nothing to recover";
    doc.MarkModified();
    EXPECT_FALSE(doc.WriteRecoveryCopyIfDue(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    EXPECT_TRUE(doc.WriteRecoveryCopyIfDue(std::chrono::steady_clock::now() + std::chrono::seconds(121)));
    EXPECT_FALSE(doc.WriteRecoveryCopyIfDue(std::chrono::steady_clock::now() + std::chrono::hours(1)))
        << "no change since the last copy";
    // The copy is written by a separate writer, so its file is checked only after
    // WaitForRecoveryWriter.
    doc.WaitForRecoveryWriter();
    EXPECT_TRUE(fs::exists(doc.RecoveryCopyPath()));

    // A running program's copy is never offered, this one's included.
    EXPECT_EQ(FindRecoveryCopies(s.recoveryFolder).size(), 1u);
    EXPECT_TRUE(FindOrphanedRecoveryCopies(s.recoveryFolder).empty());

    // Saved: the copy goes.
    ASSERT_EQ(doc.Save().status, SaveStatus::Saved);
    EXPECT_FALSE(fs::exists(doc.RecoveryCopyPath()));
    EXPECT_FALSE(fs::exists(doc.RecoveryCopyPath() + ".info"));

    // Closed without keeping the changes: the copy goes too.
    doc.MarkModified();
    doc.WriteRecoveryCopyNow();
    doc.WaitForRecoveryWriter();
    ASSERT_TRUE(fs::exists(doc.RecoveryCopyPath()));
    // Closing without saving deletes the copy and the lock alike.
    doc.Close();
    EXPECT_FALSE(fs::exists(doc.RecoveryCopyPath()));
    EXPECT_FALSE(fs::exists(LockFilePath(client)));
}

TEST_F(DocumentTest, AProgramKilledWhileModifiedLeavesACopyThatRestoresItsAnswers) {
    const DocumentSettings s = Settings();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child holds the client, writes a recovery copy and then waits forever; SIGKILL ends it
    // with no cleanup, as a crash would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ClientDocument doc(s);
        if (doc.Open(client).status != OpenStatus::Opened) ::_exit(3);
        doc.Answers().Set(1, 0, 11, "Typed before the crash");
        doc.MarkModified();
        doc.WriteRecoveryCopyNow();
        doc.WaitForRecoveryWriter();
        // One byte on the pipe tells the parent the copy is on disk; the exit codes 3 and 4 mark
        // where the child failed.
        if (::write(ready[1], "x", 1) != 1) ::_exit(4);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not write its copy";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The killed program left its lock behind, and its copy.
    ASSERT_TRUE(fs::exists(LockFilePath(client)));

    // The child's process no longer runs, so its copy is orphaned; the entry records the original
    // file and the dead pid.
    const std::vector<RecoveryEntry> orphans = FindOrphanedRecoveryCopies(s.recoveryFolder);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].originalPath, client);
    EXPECT_EQ(orphans[0].pid, child);

    ClientDocument doc(s);
    // Restore opens the original file, takes over the stale lock left by the dead child and loads
    // the copy's answers, so the document is modified.
    const OpenResult restored = doc.Restore(orphans[0]);
    ASSERT_EQ(restored.status, OpenStatus::Opened);
    EXPECT_TRUE(restored.tookOverStaleLock);
    EXPECT_EQ(doc.Answers().Get(1, 0, 11), "Typed before the crash");
    EXPECT_EQ(doc.FileName(), client);
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.HoldsLock());
    // The old copy is gone and this document keeps its own.
    EXPECT_FALSE(fs::exists(orphans[0].copyPath));
    EXPECT_TRUE(FindOrphanedRecoveryCopies(s.recoveryFolder).empty());
    EXPECT_TRUE(doc.HasRecoveryCopy());
    // The file is as the killed program read it: saving does not ask.
    ASSERT_EQ(doc.Save().status, SaveStatus::Saved);
    ClientDocument check(s);
    // doc is closed before check opens, since doc's lock would make check's Open report
    // LockedByOther.
    doc.Close();
    ASSERT_EQ(check.Open(client).status, OpenStatus::Opened);
    EXPECT_EQ(check.Answers().Get(1, 0, 11), "Typed before the crash");
}

TEST_F(DocumentTest, ARestoredClientAsksBeforeReplacingAFileSavedAfterTheCopy) {
    const DocumentSettings s = Settings();
    RecoveryEntry entry;
    {
        ClientDocument doc(s);
        ASSERT_EQ(doc.Open(client).status, OpenStatus::Opened);
        doc.Answers().Set(1, 0, 11, "from the copy");
        doc.MarkModified();
        doc.WriteRecoveryCopyNow();
        doc.WaitForRecoveryWriter();
        auto all = FindRecoveryCopies(s.recoveryFolder);
        ASSERT_EQ(all.size(), 1u);
        // The document is destroyed without Close, which leaves the copy on disk as a crash would.
        entry = all[0];
    }  // gone without Close: the copy stays, as after a crash
    ASSERT_TRUE(fs::exists(entry.copyPath));
    // Appending to the file after the copy was made means Restore still opens, but the first save
    // reports ChangedOnDisk.
    WriteAll(client, ReadAll(client) + "saved later by somebody\r\n");
    ClientDocument doc(s);
    ASSERT_EQ(doc.Restore(entry).status, OpenStatus::Opened);
    EXPECT_EQ(doc.Save().status, SaveStatus::ChangedOnDisk);
}

TEST_F(DocumentTest, DiscardDeletesTheCopyAndItsSideFile) {
    const std::string folder = (dir / "Recovery").string();
    fs::create_directories(folder);
    const std::string copy = folder + "/1-1.gd6";
    fs::copy_file(kClient, copy);
    // The side file names a dead pid on this host, so 1-1.gd6 counts as orphaned; 2-1.gd6 has no
    // side file and is not listed.
    WriteAll(copy + ".info", RecoveryInfoText(client, DeadPid(), ThisHostName(), "01.12.2026 08:15", std::nullopt));
    WriteAll(folder + "/2-1.gd6", "a copy without its side file");
    auto orphans = FindOrphanedRecoveryCopies(folder);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].time, "01.12.2026 08:15");
    // Discard removes the copy together with its side file, so nothing is left to offer.
    EXPECT_TRUE(DiscardRecoveryCopy(orphans[0]));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(FindOrphanedRecoveryCopies(folder).empty());
}

} // namespace
} // namespace tlw

namespace tlw {
namespace {

// ---- A client made from the open one (the next account) ---------------------------------

TEST_F(DocumentTest, ADerivedClientIsUntitledModifiedAndLeavesTheOldFileAndItsLockAlone) {
    ClientDocument doc(Settings());
    ASSERT_EQ(doc.Open(client).status, OpenStatus::Opened);
    ASSERT_TRUE(fs::exists(LockFilePath(client)));
    std::ifstream before(client, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(before)), {});

    auto store = std::make_unique<TAnswer>();
    store->Set(12, 0, 4, "Second");
    const std::string proposed = (dir / "files" / "Ward Second Account.gd6").string();
    // StartDerived takes ownership of the new store, releases the old file's lock without touching
    // its bytes, and remembers the proposed path for the first save.
    doc.StartDerived(std::move(store), Worksheets{}, proposed);

    EXPECT_TRUE(doc.IsUntitled());
    EXPECT_TRUE(doc.Modified());
    EXPECT_FALSE(doc.HoldsLock());
    EXPECT_FALSE(fs::exists(LockFilePath(client))) << "the old file's lock is released";
    EXPECT_EQ(doc.Answers().Get(12, 0, 4), "Second");
    EXPECT_EQ(doc.ProposedPath(), proposed);
    std::ifstream after(client, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);

    // Saved under its name, it is an ordinary client: nothing more is proposed.
    ASSERT_EQ(doc.SaveAs(proposed).status, SaveStatus::Saved);
    // ProposedPath survives SaveAs and is cleared only when New starts another client.
    EXPECT_EQ(doc.ProposedPath(), proposed) << "kept until another client replaces it";
    doc.New();
    EXPECT_EQ(doc.ProposedPath(), "");
}

} // namespace
} // namespace tlw
