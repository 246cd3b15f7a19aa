// What a save promises beyond atomicity: the modes a new or replaced file gets, a
// write-protected file left alone, the owner kept, links written through, a folder that
// cannot be flushed reported, a stop request honoured before the rename, and inputs that are
// not regular files or are too large refused before they are read.
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes so results can be compared exactly; a missing file gives an
// empty string.
std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps only the permission, setuid, setgid and sticky bits and drops the file type; if stat
// fails, the zeroed struct gives 0.
unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Gives each test its own fresh folder, named after the process id and the test, and a fixed umask
// of 022, so the expected modes below do not depend on the shell that runs the tests.
class FileSafety : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name contains a '/', such as "FollowsTheUmask.../Usual", which
        // would otherwise make the folder name a nested path.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-filesafety-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The old mask is kept so TearDown can restore it for the rest of the test binary.
        savedMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(savedMask);
        // Gives the owner full access to the folder before remove_all, which must list and unlink
        // entries in it.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // Only the named file: no temporary file stays beside it.
    void ExpectOnly(const std::vector<std::string>& names) const {
        // The names are sorted, so callers must pass their expected list in sorted order.
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names);
    }
    fs::path dir;
    mode_t savedMask = 022;
};

// `shared` is 0666 with the umask bits cleared: 0666 & ~022 gives 0644, and 0666 & ~077 gives
// 0600.
struct UmaskCase {
    const char* name;
    mode_t umask;
    unsigned shared;   // the mode a new shared file gets
};

class NewFileMode : public FileSafety, public ::testing::WithParamInterface<UmaskCase> {};

// A file written with FileAccess::Private gets 0600 under every mask, including a mask of 0, where
// a shared file gets 0666.
TEST_P(NewFileMode, FollowsTheUmaskAndAPrivateFileIsAlways0600) {
    ::umask(GetParam().umask);
    // CurrentUmask must report the mask just set, without leaving it changed.
    EXPECT_EQ(CurrentUmask(), GetParam().umask);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "new.gd6").string(), "x", &error)) << error;
    EXPECT_EQ(ModeOf(dir / "new.gd6"), GetParam().shared);
    ASSERT_TRUE(WriteFileAtomically((dir / "copy.gd6").string(), "x", &error, FileAccess::Private)) << error;
    EXPECT_EQ(ModeOf(dir / "copy.gd6"), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileMode,
                         ::testing::Values(UmaskCase{"Usual", 022, 0644}, UmaskCase{"Private", 077, 0600},
                                           UmaskCase{"Group", 002, 0664}, UmaskCase{"None", 0, 0666}),
                         [](const auto& p) { return std::string(p.param.name); });

// Under the fixture's 022 mask a new file would get 0644, so a result of 0640 shows that the
// replaced file's mode was carried over. The owner is checked only when running as root, because
// only root can chown a file to other ids.
TEST_F(FileSafety, AReplacedFileKeepsItsModeAndOwner) {
    const fs::path p = dir / "client.gd6";
    std::ofstream(p) << "old";
    ::chmod(p.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(p.c_str(), 4321, 4322), 0);
    }
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(p.string(), "new", &error)) << error;
    EXPECT_EQ(Contents(p), "new");
    EXPECT_EQ(ModeOf(p), 0640u);
    if (root) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}

// Although the folder is writable and a rename could replace the file, a 0444 file is refused, and
// its contents, its mode and the absence of any temporary file are all checked.
TEST_F(FileSafety, AWriteProtectedFileIsRefusedAndLeftAsItWas) {
    const fs::path p = dir / "client.gd6";
    std::ofstream(p) << "kept";
    ::chmod(p.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(p.string(), "new", &error));
    EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
    EXPECT_EQ(Contents(p), "kept");
    EXPECT_EQ(ModeOf(p), 0444u);
    ExpectOnly({"client.gd6"});
}

// The link is relative, so its target must be resolved from the link's own folder, not from the
// working directory; ResolvedPath must give the real file's path.
TEST_F(FileSafety, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
    fs::create_directories(dir / "shared");
    std::ofstream(dir / "shared" / "real.gd6") << "old";
    fs::create_symlink("shared/real.gd6", dir / "link.gd6");  // relative, as users make them
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "link.gd6").string(), "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.gd6"));
    EXPECT_EQ(Contents(dir / "shared" / "real.gd6"), "new");
    EXPECT_EQ(ResolvedPath((dir / "link.gd6").string()), (dir / "shared/real.gd6").string());
    // A dangling link names the file to create.
    fs::create_symlink(dir / "shared" / "later.gd6", dir / "dangling.gd6");
    ASSERT_TRUE(WriteFileAtomically((dir / "dangling.gd6").string(), "made", &error)) << error;
    EXPECT_EQ(Contents(dir / "shared" / "later.gd6"), "made");
}

TEST_F(FileSafety, AHardLinkedFileIsReplacedByANewFileAndTheOtherNameKeepsTheOldContents) {
    // Writing through a rename is what keeps the old file whole when a save fails; the price
    // is that another hard link goes on naming the old contents (said in the manual).
    std::ofstream(dir / "a.gd6") << "old";
    // b.gd6 shares a's inode, so it shows which contents the old inode still holds once a.gd6 has
    // been replaced.
    fs::create_hard_link(dir / "a.gd6", dir / "b.gd6");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "a.gd6").string(), "new", &error)) << error;
    EXPECT_EQ(Contents(dir / "a.gd6"), "new");
    EXPECT_EQ(Contents(dir / "b.gd6"), "old");
}

TEST_F(FileSafety, AFolderThatCannotBeFlushedIsReported) {
    AtomicWriteHooks hooks;
    // The hook receives the folder's descriptor after the rename. EIO is reported as a failure,
    // while EINVAL, which comes from file systems that cannot flush folders, is accepted below.
    hooks.syncFolder = [](int) {
        errno = EIO;
        return -1;
    };
    std::string error;
    EXPECT_FALSE(WriteFileAtomically((dir / "a.gd6").string(), "new", &error, &hooks));
    EXPECT_NE(error.find("could not be flushed"), std::string::npos) << error;
    // A file system that cannot flush folders at all is no failure.
    hooks.syncFolder = [](int) {
        errno = EINVAL;
        return -1;
    };
    EXPECT_TRUE(WriteFileAtomically((dir / "b.gd6").string(), "new", &error, &hooks)) << error;
}

TEST_F(FileSafety, AStopRequestAbandonsTheWriteBeforeItsRenameAndLeavesNoTemporaryFile) {
    std::ofstream(dir / "out.gd6") << "old";
    std::atomic<bool> stop{false};
    // The flag is global to the writer and points at this test's local atomic.
    SetAtomicWriteStopFlag(&stop);
    AtomicWriteHooks hooks;
    // The signal arrives while the data are being written.
    hooks.write = [&](int fd, const char* data, std::size_t size) {
        // The flag is raised during the first write, so the check that comes before the rename
        // must see it even though every byte was written.
        stop = true;
        return static_cast<long>(::write(fd, data, size));
    };
    std::string error;
    const bool written = WriteFileAtomically((dir / "out.gd6").string(), std::string(100000, 'x'), &error, &hooks);
    // Cleared at once, before any expectation, because `stop` goes out of scope at the end of the
    // test and a pointer left behind would dangle for later writes.
    SetAtomicWriteStopFlag(nullptr);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("asked to stop"), std::string::npos) << error;
    EXPECT_EQ(Contents(dir / "out.gd6"), "old");
    ExpectOnly({"out.gd6"});
}

// `name` selects how the test node is made, and `why` is text the returned reason must contain.
struct ReadCase {
    const char* name;
    const char* why;
};

class RefusedInput : public FileSafety, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RefusedInput, IsRefusedBeforeAnythingIsReadWithTheReasonNamed) {
    const std::string name = GetParam().name;
    const fs::path p = dir / "in.gd6";
    // The limit is inclusive: the AboveTheLimit case writes 1001 bytes to go one past it, while
    // AFileAtTheLimitIsReadWhole reads exactly 1000.
    std::uint64_t limit = 1000;
    if (name == "Fifo") {
        ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    }
    if (name == "Folder") fs::create_directory(p);
    if (name == "AboveTheLimit") std::ofstream(p) << std::string(1001, 'x');
    if (name == "NoPermission") {
        std::ofstream(p) << "x";
        ::chmod(p.c_str(), 0);
        // The skip comes after the file is made, because root ignores permission bits and the read
        // would succeed.
        if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    }
    std::string why;
    EXPECT_FALSE(ReadRegularFile(p.string(), limit, &why));  // returns at once: a FIFO never blocks it
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    // ReadWholeFile takes no limit, so for AboveTheLimit the expression is always false and
    // nothing is checked; for every other case ReadWholeFile must also return nothing.
    EXPECT_FALSE(ReadWholeFile(p.string()).has_value() && name != "AboveTheLimit");
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedInput,
                         ::testing::Values(ReadCase{"Missing", "does not exist"},
                                           ReadCase{"Fifo", "is a FIFO, not a regular file"},
                                           ReadCase{"Folder", "is a directory"},
                                           ReadCase{"AboveTheLimit", "is 1001 bytes, more than the limit of 1000"},
                                           ReadCase{"NoPermission", "permission denied"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Outputs that are no regular file, or are reached through a link another user planted in a
// shared sticky folder: neither the writer nor the rename of another program's file replaces
// them, and the node stays what it was.
class RefusedOutput : public FileSafety, public ::testing::WithParamInterface<ReadCase> {};

// For each refused output, OutputRefusal, WriteFileAtomically and MatchReplacedFile must all
// refuse, and lstat before and after shows that the node itself was not replaced.
TEST_P(RefusedOutput, IsNeitherWrittenNorRenamedOverWithTheReasonNamed) {
    const std::string name = GetParam().name;
    fs::path p = dir / "out.pdf";
    if (name == "Fifo") {
        ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0);
    }
    if (name == "Folder") fs::create_directory(p);
    // Making a character device needs privilege, so the case is skipped where mknod fails.
    if (name == "Device" && ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod";
    if (name == "LinkToAFifo") {
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);
        fs::create_symlink("pipe", p);
    }
    if (name == "PlantedLink") {
        fs::create_directory(dir / "pub");
        // A world-writable folder with the sticky bit, the kind of shared folder in which a
        // planted link matters.
        fs::permissions(dir / "pub", fs::perms::all | fs::perms::sticky_bit);
        std::ofstream(dir / "secret") << "kept";
        p = dir / "pub" / "out.pdf";
        fs::create_symlink(dir / "secret", p);
        // Only root can give the link another user's ids, and without them the link would be the
        // test user's own, which is accepted.
        if (::lchown(p.c_str(), 4242, 4242) != 0) GTEST_SKIP() << "only root can make a link of another user";
    }
    struct stat before {};
    // lstat, not stat, so a link is compared as the link itself and not as its target.
    ASSERT_EQ(::lstat(p.c_str(), &before), 0);
    EXPECT_NE(OutputRefusal(p.string()).find(GetParam().why), std::string::npos) << OutputRefusal(p.string());
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(p.string(), "the ward's data", &error));
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
    std::ofstream(dir / "made") << "%PDF-";
    // A freshly made file matched against the resolved output path must fail, so no rename can put
    // it over the refused node.
    EXPECT_FALSE(MatchReplacedFile((dir / "made").string(), ResolvedPath(p.string()), &error));
    struct stat after {};
    ASSERT_EQ(::lstat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (name == "PlantedLink") {
        EXPECT_EQ(Contents(dir / "secret"), "kept");
    }
    // Only the top level of the test folder is listed, so entries inside `pub` are not checked
    // here.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Outputs, RefusedOutput,
                         ::testing::Values(ReadCase{"Device", "is a device, not a regular file"},
                                           ReadCase{"Fifo", "is a FIFO, not a regular file"},
                                           ReadCase{"LinkToAFifo", "is a FIFO, not a regular file"},
                                           ReadCase{"Folder", "is a directory"},
                                           ReadCase{"PlantedLink", "which another user owns in the shared folder"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A link the test user owns in a sticky folder, an existing regular file and a path that does not
// exist are all accepted, and OutputRefusal returns an empty reason for each.
TEST_F(FileSafety, AnOwnLinkInASharedFolderAndAFileOrNothingAreFineOutputs) {
    fs::create_directory(dir / "pub");
    fs::permissions(dir / "pub", fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(dir / "target", dir / "pub" / "mine");
    std::ofstream(dir / "file") << "x";
    for (const char* name : {"pub/mine", "file", "nothing"})
        EXPECT_EQ(OutputRefusal((dir / name).string()), "") << name;
}

// At exactly the limit the file is read, and all 1000 bytes come back.
TEST_F(FileSafety, AFileAtTheLimitIsReadWhole) {
    std::ofstream(dir / "in.gd6") << std::string(1000, 'x');
    std::string why;
    const auto bytes = ReadRegularFile((dir / "in.gd6").string(), 1000, &why);
    ASSERT_TRUE(bytes) << why;
    EXPECT_EQ(bytes->size(), 1000u);
}

} // namespace
} // namespace tlw
