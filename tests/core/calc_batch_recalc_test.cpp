// tallowby-batch recalc end to end: a small client file in, the recalculated file out, the
// reports of the pass on stderr.
#include "answers/answer_store.h"
#include "files/client_file.h"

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

// Exit status of one run of the tool, and everything that run wrote to stderr.
struct BatchRun {
    int status = -1;
    std::string err;
};

// Runs tallowby-batch from TLW_BIN_DIR through the shell, sends stderr to a file in dir, then
// reads that file back. The status is the exit code, or -1 when the process did not exit normally,
// so a crash never looks like success or a usage error.
BatchRun Batch(const std::string& args, const fs::path& dir) {
    const fs::path errFile = dir / "stderr.txt";
    const std::string command = std::string(TLW_BIN_DIR) + "/tallowby-batch " + args + " 2>" + errFile.string();
    const int raw = std::system(command.c_str());
    BatchRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

class BatchRecalc : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the directory name keeps test processes that run at the same time from
        // sharing files.
        dir = fs::temp_directory_path() / ("tlw_batch_recalc_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    const std::string fixture = std::string(TLW_FIXTURES) + "/recalc/small_client.gd6";
};

TEST_F(BatchRecalc, WritesTheRecalculatedClientAndPrintsEachReport) {
    const fs::path out = dir / "out.gd6";
    const BatchRun r = Batch("recalc " + fixture + " " + out.string(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // The worksheet's odd category (step 1) before the two scope boxes (step 2).
    EXPECT_EQ(r.err.rfind("21212 2121-Str2Int.", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\n29020 2902-General Information Worksheet Error. You should only check one of the "
                         "Person/Estate checkboxes."),
              std::string::npos)
        << r.err;

    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    // The output is read back through the client file reader, so the recalculated fields, the
    // count of page 8 and the time worksheet row are checked as they were stored.
    ASSERT_TRUE(ReadClientFileAt(out.string(), *store, sheets));
    EXPECT_EQ(store->Get(3, 0, 0), "FRANKLIN COUNTY");
    EXPECT_EQ(store->Get(3, 0, 6), "person");
    EXPECT_EQ(store->Get(3, 0, 13), "typed by hand");
    // The non-ASCII bytes in the ward's name come through the pass unchanged.
    EXPECT_EQ(store->Get(4, 0, 18), "the person and estate of Jos\xC3\xA9 Ward");
    EXPECT_EQ(store->Get(46, 0, 7), "One Hundred Fifty Dollars and No Cents");
    EXPECT_EQ(store->Get(47, 0, 10), "150.00");
    EXPECT_EQ(store->Get(8, 0, 7), "PERSONAL PROPERTY *****");
    EXPECT_EQ(store->Get(8, 0, 11), "Savings account");
    EXPECT_EQ(store->Get(8, 0, 47), "1,234.50");
    EXPECT_EQ(store->PgCt(8), 1);
    EXPECT_EQ(sheets.TSchedList.Cell(1, 0), "Hearing | preparation");
}

TEST_F(BatchRecalc, RefusedInputWritesNothingAndExitsOne) {
    const fs::path out = dir / "out.gd6";
    const fs::path bad = dir / "bad.gd6";
    std::ofstream(bad) << "not a client file\r\n";
    // A missing input must start stderr with code 33020, while the unreadable one need only start
    // with some 330 code. Both runs exit with 1, and neither may create the output file.
    const BatchRun missing = Batch("recalc " + (dir / "missing.gd6").string() + " " + out.string(), dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("33020 ", 0), 0u) << missing.err;
    const BatchRun refused = Batch("recalc " + bad.string() + " " + out.string(), dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("330", 0), 0u) << refused.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(BatchRecalc, WrongUsageExitsTwoWithAUsageLine) {
    // A single argument after recalc is not enough: the run exits with status 2 and prints the
    // usage line, which tells it apart from the status 1 of refused input.
    const BatchRun r = Batch("recalc only-one-argument", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: tallowby-batch recalc IN.gd6 OUT.gd6"), std::string::npos);
}

} // namespace
} // namespace tlw
