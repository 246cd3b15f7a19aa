// tallowby-batch import of previous-version files, and every command refusing an output that
// another running program holds a lock on (--force writes it anyway).
#include "answers/answer_store.h"
#include "files/client_file.h"
#include "files/lock_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = TLW_FIXTURES;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

struct BatchRun {
    int status = -1;
    std::string err;
};

class BatchFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-batch17-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the batch program with a home folder of its own (no settings file of the user's).
    BatchRun Batch(const std::string& args) const {
        const fs::path errFile = dir / "stderr.txt";
        const std::string command = "cd " + dir.string() + " && HOME=" + (dir / "home").string() + " " +
                                    TLW_BIN_DIR + "/tallowby-batch " + args + " >/dev/null 2>" + errFile.string();
        const int raw = std::system(command.c_str());
        return BatchRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(errFile)};
    }

    // A previous-version file: the sample client with the old program and version lines.
    fs::path PreviousVersionFile(const std::string& name) const {
        std::string bytes = ReadAll(kFixtures + "/recalc/small_client.gd6");
        bytes.replace(0, 4, "TLW5");
        const size_t version = bytes.find(" 6.13000000000000E+0000");
        bytes.replace(version, 23, " 5.20000000000000E+0000");
        const fs::path p = dir / name;
        WriteAll(p, bytes);
        return p;
    }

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
    fs::copy_file(kFixtures + "/damaged/bad_flag.gd6", dir / "old" / "Cole.gd5");
    PreviousVersionFile("old/Dunn.gd5");

    const BatchRun run = Batch("import --out-dir new old/Adams.gd5 old/Baker.gd5 old/Cole.gd5 old/Dunn.gd5");
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* name : {"Adams.gd6", "Baker.gd6", "Dunn.gd6"}) {
        EXPECT_TRUE(HoldsGrace(dir / "new" / name)) << name;
        EXPECT_FALSE(fs::exists(LockFilePath((dir / "new" / name).string()))) << "lock left on " << name;
    }
    EXPECT_FALSE(fs::exists(dir / "new" / "Cole.gd6"));
    EXPECT_NE(run.err.find("old/Cole.gd5: not converted"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Adams"), std::string::npos) << run.err;
    // The previous-version files are never written.
    EXPECT_EQ(ReadAll(dir / "old" / "Adams.gd5").substr(0, 4), "TLW5");
}

TEST_F(BatchFiles, ImportWritesBesideEachInputAndKeepsAnExistingClientFileWithoutForce) {
    PreviousVersionFile("Adams.gd5");
    PreviousVersionFile("Baker.gd5");
    WriteAll(dir / "Adams.gd6", "the client somebody kept working on");

    const BatchRun kept = Batch("import Adams.gd5 Baker.gd5");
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

const Writer kWriters[] = {
    {"Recalc", "recalc in.gd6 out.gd6", "out.gd6"},
    {"Print", "print in.gd6 out.rtf --items 1,2", "out.rtf"},
    {"Import", "import old.gd5", "old.gd6"},
};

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
    WriteAll(out, "their open file");
    // This test's process stands for the window that has the file open.
    const LockOwner window{"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(::getpid())};
    WriteAll(LockFilePath(out.string()), LockLine(window) + "\n");

    const BatchRun refused = Batch(w.args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ReadAll(out), "their open file");
    EXPECT_NE(refused.err.find("is open by ann on " + ThisHostName() + " since 12.12.2026 09:30"), std::string::npos)
        << refused.err;

    const BatchRun forced = Batch(std::string(w.args) + " --force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadAll(out), "their open file");
    EXPECT_TRUE(fs::exists(LockFilePath(out.string()))) << "the window's lock is not the batch program's to remove";
}

TEST_P(LockedOutput, ALockLeftByAProgramThatIsGoneDoesNotStopIt) {
    const Writer& w = GetParam();
    const fs::path out = dir / w.out;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    WriteAll(LockFilePath(out.string()),
             LockLine({"ann", ThisHostName(), "12.12.2026 09:30", std::to_string(gone)}) + "\n");
    const BatchRun run = Batch(w.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Commands, LockedOutput, ::testing::ValuesIn(kWriters),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tlw
