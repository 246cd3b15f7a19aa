// tallowby-batch import of previous-version files, and every command refusing an output that
// another running program holds a lock on (--force writes it anyway).
#include "answers/answer_store.h"
#include "files/client_file.h"
#include "files/lock_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sstream>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// The fixtures folder from the TLW_FIXTURES macro; the sample client and the damaged files are
// read from under it.
const std::string kFixtures = TLW_FIXTURES;

// Read in binary, so the CR LF line ends of client files reach the tests unchanged.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream truncates the file and is closed at the end of the statement, so the bytes
// are on disk before the batch program runs.
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// status is the exit code, or -1 when the program did not exit normally; err is everything it
// wrote to stderr.
struct BatchRun {
    int status = -1;
    std::string err;
};

// Gives every test an empty folder of its own in the temporary folder, named by process and test,
// with a home folder inside; the folder is removed afterwards.
class BatchFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Parameterised tests have names of the form "Test/Case", and the slash would make a
        // subfolder, so it is replaced.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-batch17-" + std::to_string(::getpid()) + "-" + name);
        // Clears whatever an earlier run with the same process id and test name may have left.
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the batch program with a home folder of its own (no settings file of the user's).
    BatchRun Batch(const std::string& args, const std::string& out = "/dev/null") const {
        const fs::path errFile = dir / "stderr.txt";
        // The command goes through the shell unquoted. cd makes relative arguments name files in
        // the test folder, and HOME keeps the user's settings out. An argument written as ''
        // reaches the program as an empty one. stdout goes to out, /dev/null unless a case asks
        // otherwise, and stderr is kept in a file and read back.
        const std::string command = "cd " + dir.string() + " && HOME=" + (dir / "home").string() + " " +
                                    TLW_BIN_DIR + "/tallowby-batch " + args + " >" + out + " 2>" + errFile.string();
        const int raw = std::system(command.c_str());
        return BatchRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(errFile)};
    }

    // A previous-version file: the sample client with the old program and version lines.
    fs::path PreviousVersionFile(const std::string& name) const {
        // Every edit keeps the byte count: the four-byte program mark is overwritten, and the
        // version text is replaced by one of the same 23 characters, so each later line stays
        // where the reader expects it. The sample must hold this exact version text.
        std::string bytes = ReadAll(kFixtures + "/recalc/small_client.gd6");
        bytes.replace(0, 4, "TLW5");
        const size_t version = bytes.find(" 6.13000000000000E+0000");
        bytes.replace(version, 23, " 5.20000000000000E+0000");
        const fs::path p = dir / name;
        WriteAll(p, bytes);
        return p;
    }

    // True only when the file reads with no damage and some page 1 field holds the sample client's
    // guardian name, which shows that a converted or written client still holds its answers.
    static bool HoldsGrace(const fs::path& gd6) {
        auto store = std::make_unique<TAnswer>();
        Worksheets sheets;
        ClientFileDamage damage;
        if (!ReadClientFileAt(gd6.string(), *store, sheets, &damage) || damage.Any()) return false;
        for (int f = 0; f < TAnswer::FieldCount(1); ++f)
            if (store->Get(1, 0, f) == "Grace Guardian") return true;
        return false;
    }

    fs::path dir;
};

TEST_F(BatchFiles, ImportConvertsEveryGoodFileAndReportsTheDamagedOne) {
    fs::create_directories(dir / "old");
    PreviousVersionFile("old/Adams.gd5");
    PreviousVersionFile("old/Baker.gd5");
    // A damaged current-version fixture is copied under a .gd5 name and sits third in the list, so
    // the fourth file shows that conversion goes on past a failure.
    fs::copy_file(kFixtures + "/damaged/bad_flag.gd6", dir / "old" / "Cole.gd5");
    PreviousVersionFile("old/Dunn.gd5");

    const BatchRun run = Batch("import --out-dir new old/Adams.gd5 old/Baker.gd5 old/Cole.gd5 old/Dunn.gd5");
    // One failed file makes the whole run exit with 1 even though three were converted.
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* name : {"Adams.gd6", "Baker.gd6", "Dunn.gd6"}) {
        EXPECT_TRUE(HoldsGrace(dir / "new" / name)) << name;
        // The lock taken on each output while it is written must be gone afterwards.
        EXPECT_FALSE(fs::exists(LockFilePath((dir / "new" / name).string()))) << "lock left on " << name;
    }
    EXPECT_FALSE(fs::exists(dir / "new" / "Cole.gd6"));
    EXPECT_NE(run.err.find("old/Cole.gd5: not converted"), std::string::npos) << run.err;
    // A file converted without trouble gets no message of its own.
    EXPECT_EQ(run.err.find("Adams"), std::string::npos) << run.err;
    // The previous-version files are never written.
    EXPECT_EQ(ReadAll(dir / "old" / "Adams.gd5").substr(0, 4), "TLW5");
}

TEST_F(BatchFiles, ImportWritesBesideEachInputAndKeepsAnExistingClientFileWithoutForce) {
    PreviousVersionFile("Adams.gd5");
    PreviousVersionFile("Baker.gd5");
    // An existing client with the output's name beside the input must survive a run without
    // --force.
    WriteAll(dir / "Adams.gd6", "the client somebody kept working on");

    const BatchRun kept = Batch("import Adams.gd5 Baker.gd5");
    // The run ends with status 1 for the kept file, yet the other input is still converted.
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(ReadAll(dir / "Adams.gd6"), "the client somebody kept working on");
    EXPECT_NE(kept.err.find("Adams.gd6 exists; not replaced"), std::string::npos) << kept.err;
    EXPECT_TRUE(HoldsGrace(dir / "Baker.gd6")) << "the other file is still converted";

    const BatchRun forced = Batch("import --force Adams.gd5");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(HoldsGrace(dir / "Adams.gd6"));
}

// Every command that writes a file, with the output it writes.
struct Writer {
    const char* name;
    const char* args;  // run in the test's folder
    const char* out;
};

// Each command paired with the file it writes; import writes its .gd6 beside the .gd5 it reads.
const Writer kWriters[] = {
    {"Recalc", "recalc in.gd6 out.gd6", "out.gd6"},
    {"Print", "print in.gd6 out.rtf --items 1,2", "out.rtf"},
    {"Import", "import old.gd5", "old.gd6"},
};

// Every writer finds its input ready: the sample client as in.gd6 and its previous-version copy as
// old.gd5.
class LockedOutput : public BatchFiles, public ::testing::WithParamInterface<Writer> {
protected:
    void SetUp() override {
        BatchFiles::SetUp();
        fs::copy_file(kFixtures + "/recalc/small_client.gd6", dir / "in.gd6");
        PreviousVersionFile("old.gd5");
    }
};

TEST_P(LockedOutput, IsNotWrittenWhileAnotherProgramHoldsItUnlessForced) {
    const Writer& w = GetParam();
    const fs::path out = dir / w.out;
    // The output already exists, with content the test can recognise afterwards.
    WriteAll(out, "their open file");
    // This test's process stands for the window that has the file open.
    const LockOwner window{"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(::getpid())};
    // The lock names this test's own process on this host, which stays alive while the batch
    // program runs, so the lock counts as held.
    WriteAll(LockFilePath(out.string()), LockLine(window) + "\n");

    const BatchRun refused = Batch(w.args);
    EXPECT_EQ(refused.status, 1);
    // A refused run leaves the output as it was and names the lock's owner, host and time as
    // written in the lock line.
    EXPECT_EQ(ReadAll(out), "their open file");
    EXPECT_NE(refused.err.find("is open by ann on " + ThisHostName() + " since 12.12.2026 09:30"), std::string::npos)
        << refused.err;

    const BatchRun forced = Batch(std::string(w.args) + " --force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadAll(out), "their open file");
    // --force writes through the lock, but the lock file must stay in place for the program that
    // owns it.
    EXPECT_TRUE(fs::exists(LockFilePath(out.string()))) << "the window's lock is not the batch program's to remove";
}

TEST_P(LockedOutput, ALockLeftByAProgramThatIsGoneDoesNotStopIt) {
    const Writer& w = GetParam();
    const fs::path out = dir / w.out;
    // The child exits at once and waitpid reaps it, leaving a process id that names no running
    // process, so the lock line written with it is stale.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    WriteAll(LockFilePath(out.string()),
             LockLine({"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(gone)}) + "\n");
    const BatchRun run = Batch(w.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(out));
}

TEST_P(LockedOutput, ALockFileWithoutALineStopsItOnlyWhileItIsBeingWritten) {
    const Writer& w = GetParam();
    const fs::path out = dir / w.out;
    const std::string lock = LockFilePath(out.string());
    // Just created by a program that has not written its line yet.
    WriteAll(lock, "");
    // An empty lock file counts as a lock still being written: the run is refused and the output
    // is not created.
    const BatchRun fresh = Batch(w.args);
    EXPECT_EQ(fresh.status, 1);
    EXPECT_NE(fresh.err.find("is being opened by another program right now; not written"), std::string::npos)
        << fresh.err;
    EXPECT_FALSE(fs::exists(out));
    // What a crash between creating the lock and writing it leaves: stale after a few seconds.
    WriteAll(lock, "\x01garbage");
    // The access time is left alone (UTIME_OMIT) and the modification time is set a minute back,
    // old enough for the unreadable lock to count as stale.
    const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), old, 0), 0);
    const BatchRun stale = Batch(w.args);
    EXPECT_EQ(stale.status, 0) << stale.err;
    EXPECT_TRUE(fs::exists(out));
    // A stale lock whose owner cannot be read is passed over without reporting an unknown owner.
    EXPECT_EQ(stale.err.find("unknown"), std::string::npos) << stale.err;
}

// Each test is named by its command.
INSTANTIATE_TEST_SUITE_P(Commands, LockedOutput, ::testing::ValuesIn(kWriters),
                         [](const auto& param) { return std::string(param.param.name); });

// Outputs that would destroy a client, go astray or be accepted from wrong arguments.
struct OutputCase {
    const char* name;
    const char* setup;   // what the folder holds besides in.gd6 and old.gd5 (see MakeSetup)
    const char* args;
    // The exit status the run must end with; the table uses 0, 1, 2 and 3.
    int status;
    const char* errHas;  // a text stderr holds, or ""
    const char* kept;    // a file that must still hold what it held, or ""
    const char* rtf;     // a file that must now hold an RTF document, or ""
    const char* absent;  // a file that must not exist afterwards, or ""
    // stdout goes to the named file: /dev/full makes every write fail and /dev/null throws the
    // output away.
    const char* out;     // where stdout goes ("" for the test's stdout.txt)
};

// Each case runs in a fresh folder. setup names a preparation made by UnsafeOutput::SetUp, and the
// other fields say what the run must leave behind.
const OutputCase kOutputCases[] = {
    {"PrintOntoItsInput", "", "print in.gd6 in.gd6 --all", 1, "is the input in.gd6 itself", "in.gd6", "", "", ""},
    {"PrintOntoItsInputEvenForced", "", "print in.gd6 in.gd6 --all --force", 1, "itself", "in.gd6", "", "", ""},
    {"PdfOntoItsInput", "", "pdf in.gd6 in.gd6 --all", 1, "itself; nothing written", "in.gd6", "", "", ""},
    {"PrintOntoALinkToItsInput", "link", "print in.gd6 link.rtf --all", 1, "itself", "in.gd6", "", "", ""},
    {"PrintOntoAHardLinkOfItsInput", "hard", "print in.gd6 hard.rtf --all --force", 1, "itself", "in.gd6", "", "",
     ""},
    {"PrintOverAnotherClient", "other", "print in.gd6 other.gd6 --all", 1,
     "other.gd6 is a client file; not replaced (--force replaces it)", "other.gd6", "", "", ""},
    {"PrintOverAPreviousVersionClient", "", "print in.gd6 old.gd5 --all", 1, "is a client file", "old.gd5", "", "",
     ""},
    {"PdfOverAnotherClient", "other", "pdf in.gd6 other.gd6 --all", 1, "is a client file", "other.gd6", "", "", ""},
    {"PdfOutDirOverAnotherClient", "otherpdf", "pdf --out-dir . --all in.gd6", 1, "in.pdf is a client file",
     "in.pdf", "", "", ""},
    {"PrintOverAnotherClientForced", "other", "print in.gd6 other.gd6 --all --force", 0, "", "", "other.gd6", "",
     ""},
    {"PrintThroughALink", "shared", "print in.gd6 out.rtf --all", 0, "", "", "shared/target.rtf", "", ""},
    {"PrintThroughALinkToALockedFile", "sharedlocked", "print in.gd6 out.rtf --all", 1, "is open by ann",
     "shared/target.rtf", "", "", ""},
    {"RecalcThroughALinkToALockedFile", "sharedlocked", "recalc in.gd6 out.rtf", 1, "is open by ann",
     "shared/target.rtf", "", "", ""},
    {"RecalcOverAWriteProtectedFile", "readonly", "recalc in.gd6 ro.gd6", 1, "is write-protected", "ro.gd6", "", "",
     ""},
    {"RecalcToAnEmptyName", "", "recalc in.gd6 ''", 2, "argument 3 is empty", "", "", ".~lock.#", ""},
    {"PdfTimeoutWithLetters", "", "pdf in.gd6 out.pdf --all --timeout 5abc", 2, "usage", "", "", "out.pdf", ""},
    {"ImportWithADamagedTemplate", "damagedtemplate", "import --template damaged.gd6 old.gd5", 1,
     "damaged.gd6 is damaged; nothing converted", "", "", "old.gd6", ""},
    // An output that exists and is no regular file is never replaced by one, --force or not:
    // a device would become a world-readable file of the ward's data.
    {"PrintOntoADevice", "device", "print in.gd6 node --all", 1,
     "node is a device, not a regular file; nothing written (not even with --force)", "", "", "", ""},
    {"PrintToStandardOutputThatIsADevice", "", "print in.gd6 /dev/stdout --all --force", 1,
     "/dev/stdout is a device, not a regular file", "", "", "", "/dev/null"},
    {"RecalcOntoAFifoForced", "fifo", "recalc in.gd6 node --force", 1, "node is a FIFO, not a regular file", "", "",
     "", ""},
    {"PdfOntoASocketForced", "socket", "pdf in.gd6 node --all --force", 1, "node is a socket, not a regular file", "",
     "", "", ""},
    {"PdfOutDirOntoADevice", "pdfdevice", "pdf --out-dir . --all in.gd6 --force", 1,
     "in.pdf is a device, not a regular file", "", "", "", ""},
    {"NextAccountOntoAFifoForced", "fifo", "next-account demo.gd6 node --force", 1,
     "node is a FIFO, not a regular file", "demo.gd6", "", "", ""},
    {"ImportOntoADeviceForced", "importdevice", "import old.gd5 --force", 1, "old.gd6 is a device, not a regular file",
     "", "", "", ""},
    {"PrintOntoAFolder", "folder", "print in.gd6 node --all --force", 1, "node is a directory", "", "", "", ""},
    // recalc keeps the rule of every other command: another client is replaced only with --force.
    {"RecalcOverAnotherClient", "other", "recalc in.gd6 other.gd6", 1,
     "other.gd6 is a client file; not replaced (--force replaces it)", "other.gd6", "", "", ""},
    {"RecalcOverAPreviousVersionClient", "", "recalc in.gd6 old.gd5", 1, "is a client file", "old.gd5", "", "", ""},
    {"RecalcOverAnotherClientForced", "other", "recalc in.gd6 other.gd6 --force", 0, "", "", "", "", ""},
    {"RecalcInPlace", "", "recalc in.gd6 ./in.gd6", 0, "", "", "", "", ""},
    {"ImportOntoItsOwnInputEvenForced", "", "import --force in.gd6", 1, "is the input in.gd6 itself", "in.gd6", "",
     "", ""},
    // In a shared sticky folder (like /tmp) a link another user planted is not followed.
    {"PrintThroughALinkPlantedInASharedFolder", "planted", "print in.gd6 pub/evil.rtf --all --force", 1,
     "which another user owns in the shared folder", "secret.txt", "", "", ""},
    {"PrintThroughOwnLinkInASharedFolder", "ownlink", "print in.gd6 pub/mine.rtf --all", 0, "", "", "secret.txt", "",
     ""},
    // "--" ends the options: a file whose name begins with "-" is a file.
    {"PrintAfterTheEndOfOptions", "dash", "print --all -- -in.gd6 -out.rtf", 0, "", "-in.gd6", "-out.rtf", "", ""},
    {"CheckAfterTheEndOfOptions", "dash", "check --items 1 -- -in.gd6", 0, "", "-in.gd6", "", "", ""},
    {"ADashedNameWithoutTheEndOfOptionsIsAnOption", "dash", "print -in.gd6 out.rtf --all", 2, "usage", "", "",
     "out.rtf", ""},
    // Every --out-dir makes the folder it names.
    {"NextAccountOutDirMakesItsFolder", "fifo", "next-account --out-dir made/new demo.gd6", 0, "", "demo.gd6", "",
     "", ""},
    {"CheckIntoAFullDisk", "", "check in.gd6 --all", 1, "the output could not be written", "", "", "", "/dev/full"},
    {"CheckListsAnAnswerTooLong", "long", "check long.gd6 --items 1", 3, "", "", "", "", ""},
    {"PrintReportsAnAnswerTooLongOnce", "long", "print long.gd6 out.rtf --items 1,2", 0,
     "long.gd6: General Information Worksheet, 1.0.23 Guardian's name: the answer is too long for its blank and "
     "prints as REDUCE TEXT",
     "", "out.rtf", "", ""},
};

class UnsafeOutput : public BatchFiles, public ::testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override {
        BatchFiles::SetUp();
        fs::copy_file(kFixtures + "/recalc/small_client.gd6", dir / "in.gd6");
        PreviousVersionFile("old.gd5");
        // setup picks one preparation; an empty one leaves just the two inputs.
        const std::string what = GetParam().setup;
        if (what == "link") fs::create_symlink("in.gd6", dir / "link.rtf");
        // A hard link is a second name for the very same file, so the output is the input even
        // though the names differ, and --force must not override that.
        if (what == "hard") fs::create_hard_link(dir / "in.gd6", dir / "hard.rtf");
        if (what == "other") fs::copy_file(dir / "in.gd6", dir / "other.gd6");
        if (what == "otherpdf") fs::copy_file(dir / "in.gd6", dir / "in.pdf");
        if (what == "shared" || what == "sharedlocked") {
            fs::create_directories(dir / "shared");
            WriteAll(dir / "shared" / "target.rtf", "the shared document");
            // out.rtf is a relative link into shared/, so writing out.rtf reaches the target while
            // the link itself must remain a link.
            fs::create_symlink("shared/target.rtf", dir / "out.rtf");
        }
        // The lock sits on the link's target, not on out.rtf, so only a program that follows the
        // link finds it.
        if (what == "sharedlocked")
            WriteAll(LockFilePath((dir / "shared" / "target.rtf").string()),
                     LockLine({"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(::getpid())}) + "\n");
        if (what == "readonly") {
            WriteAll(dir / "ro.gd6", "a write-protected client");
            // Read permission only, for every class of user; the batch program must refuse the
            // file rather than replace it.
            fs::permissions(dir / "ro.gd6", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        // The special node takes the name the command would write: in.pdf for pdf --out-dir,
        // old.gd6 for import, and node otherwise.
        const fs::path node = dir / (what == "pdfdevice" ? "in.pdf" : what == "importdevice" ? "old.gd6" : "node");
        if (what == "device" || what == "pdfdevice" || what == "importdevice") {
            // A world-writable character device like /dev/null (1, 3).
            if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node";
            ::chmod(node.c_str(), 0666);
        }
        if (what == "fifo") {
            ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
            // The FIFO setup also copies demo.gd6 from the build folder, the input of the
            // next-account cases.
            fs::copy_file(std::string(TLW_BIN_DIR) + "/demo.gd6", dir / "demo.gd6");
        }
        if (what == "socket") {
            // Binding a Unix socket to the path creates the socket file; the descriptor stays open
            // until TearDown.
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Checked first because strcpy into the fixed-size sun_path needs the path and its
            // terminating zero to fit.
            ASSERT_LT(node.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, node.c_str());
            ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        if (what == "folder") fs::create_directory(node);
        if (what == "dash") fs::copy_file(dir / "in.gd6", dir / "-in.gd6");
        if (what == "planted" || what == "ownlink") {
            fs::create_directories(dir / "pub");
            // pub is world-writable with the sticky bit, like /tmp, and holds a link to
            // secret.txt; the cases check whether the program follows such a link depending on who
            // owns it.
            fs::permissions(dir / "pub", fs::perms::all | fs::perms::sticky_bit);
            WriteAll(dir / "secret.txt", "a file only its owner may read");
            const fs::path link = dir / "pub" / (what == "planted" ? "evil.rtf" : "mine.rtf");
            fs::create_symlink(dir / "secret.txt", link);
            // Another user's link: only root may give a link away.
            if (what == "planted" && ::lchown(link.c_str(), 4242, 4242) != 0)
                GTEST_SKIP() << "only root can make a link of another user";
        }
        if (what == "damagedtemplate") fs::copy_file(kFixtures + "/damaged/bad_flag.gd6", dir / "damaged.gd6");
        if (what == "long") {
            std::string bytes = ReadAll(dir / "in.gd6");
            std::string name = "Grace Guardian";
            for (int i = 0; i < 200; ++i) name += " a very long name";
            // The guardian's name is lengthened by 200 repeats, far beyond its blank, while the
            // rest of the client stays as it was.
            bytes.replace(bytes.find("Grace Guardian"), 14, name);
            WriteAll(dir / "long.gd6", bytes);
        }
        // Snapshot of every regular file's content after setup, for the kept check;
        // is_regular_file follows links, so a link to a file is recorded under the link's own
        // path.
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) before[e.path()] = ReadAll(e.path());
    }
    void TearDown() override {
        // The socket is closed before its folder, socket file included, is removed.
        if (socketFd >= 0) ::close(socketFd);
        BatchFiles::TearDown();
    }
    std::map<fs::path, std::string> before;
    int socketFd = -1;
};

TEST_P(UnsafeOutput, IsRefusedOrWrittenWhereItBelongs) {
    const OutputCase& c = GetParam();
    // stdout goes to the case's out, or to stdout.txt in the folder so that check's listing can be
    // read back.
    const std::string out = *c.out ? std::string(c.out) : (dir / "stdout.txt").string();
    const BatchRun run = Batch(c.args, out);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (*c.errHas) {
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    }
    if (*c.kept) {
        // before.at throws when the file was not there at setup, which fails the test instead of
        // comparing with nothing.
        EXPECT_EQ(ReadAll(dir / c.kept), before.at(dir / c.kept)) << c.kept << " was changed";
    }
    if (*c.rtf) {
        EXPECT_EQ(ReadAll(dir / c.rtf).rfind("{\\rtf1", 0), 0u) << c.rtf;
    }
    if (*c.absent) {
        EXPECT_FALSE(fs::exists(dir / c.absent)) << c.absent;
    }
    const std::string what = c.setup;
    if (what == "shared" || what == "sharedlocked") {
        EXPECT_TRUE(fs::is_symlink(dir / "out.rtf")) << "the link stays a link";
    }
    // For each kind of special node, the node must still exist and still not be a regular file;
    // symlink_status examines the entry itself without following links.
    for (const char* kind : {"device", "pdfdevice", "importdevice", "fifo", "socket", "folder"}) {
        if (what != kind) continue;
        const fs::path node = dir / (what == "pdfdevice" ? "in.pdf" : what == "importdevice" ? "old.gd6" : "node");
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(node))) << "the node was replaced by a file";
        EXPECT_TRUE(fs::exists(fs::symlink_status(node)));
    }
    // check lists the blank in its output and print reports it on stderr; either way 1.0.23 may
    // appear only once, which the second find, starting after the first match, proves.
    if (what == "long") {
        // Listed by check (a fifth column) and reported by print, once per blank.
        const std::string said = std::string(c.args).rfind("check", 0) == 0 ? ReadAll(out) : run.err;
        const size_t first = said.find("REDUCE TEXT");
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find("1.0.23", said.find("1.0.23") + 1), std::string::npos) << said;
        if (std::string(c.args).rfind("check", 0) == 0) {
            EXPECT_NE(said.find("\t1.0.23\tGuardian's name\t1.23\tREDUCE TEXT\n"), std::string::npos) << said;
        }
    }
    // Nothing was left behind: no temporary file, no lock of this program.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tallowby-pdf-"), std::string::npos) << name;
    }
}

// A TMPDIR that names no folder is named in the message, not a library's error text.
TEST_F(BatchFiles, AMissingFolderForTemporaryFilesIsNamed) {
    fs::copy_file(kFixtures + "/recalc/small_client.gd6", dir / "in.gd6");
    const fs::path errFile = dir / "stderr.txt";
    // TMPDIR names a folder that does not exist; this test builds its own command line because
    // Batch sets no TMPDIR.
    const std::string command = "cd " + dir.string() + " && HOME=" + (dir / "home").string() + " TMPDIR=" +
                                (dir / "gone").string() + " " + TLW_BIN_DIR + "/tallowby-batch pdf in.gd6 out.pdf --all 2>" +
                                errFile.string();
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    const std::string err = ReadAll(errFile);
    EXPECT_NE(err.find("the folder for temporary files (TMPDIR=" + (dir / "gone").string() + ") does not exist"),
              std::string::npos)
        << err;
    // The text of a std::filesystem exception must not reach the user.
    EXPECT_EQ(err.find("filesystem error"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(Cases, UnsafeOutput, ::testing::ValuesIn(kOutputCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tlw
