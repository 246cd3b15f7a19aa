// tallowby-batch import-statements: the proposed rows printed, --write adding them and the
// memory beside the client, the refusals that write nothing, and the check's reconciliation.
#include "account/statement_memory.h"
#include "answers/answer_store.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tlw {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// missing out.txt or err.txt shows up as empty output rather than an exception.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits on '\n'. A trailing newline adds no empty last element, so the count equals the number of
// printed rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Each test runs in its own temporary folder, named from the process id and the test name, so
// parallel runs and parameterized cases never share files. A '/' in a parameterized test name is
// replaced because it would otherwise make a subfolder.
class ImportStatementsBatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-importst-" + std::to_string(::getpid()) + "-" + name);
        // Clears any leftovers of an earlier run that stopped before TearDown, so copy_file below
        // never meets an existing target.
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        // TLW_BIN_DIR and TLW_FIXTURES come from the build. The sample client and every statement
        // fixture are copied in, so the tool finds them by bare name once it runs with this folder
        // as its working directory.
        fs::copy_file(std::string(TLW_BIN_DIR) + "/demo.gd6", dir / "demo.gd6");
        for (const auto& e : fs::directory_iterator(fs::path(TLW_FIXTURES) / "statements"))
            fs::copy_file(e.path(), dir / e.path().filename());
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Result {
        int status = -1;
        std::string out, err;
    };
    // Runs the tool through the shell inside the test folder, with HOME set to dir/home so saved
    // settings are read from there (see ASavedLayoutIsUsedForItsHeader). The status is the exit
    // code, or -1 when the process did not exit normally. The args are pasted in unquoted, so
    // callers quote any argument that holds a space.
    Result Batch(const std::string& args) const {
        const std::string command = "cd '" + dir.string() + "' && HOME='" + (dir / "home").string() + "' " +
                                    TLW_BIN_DIR + "/tallowby-batch " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(dir / "out.txt"), ReadAll(dir / "err.txt")};
    }

    // The sample client before its year was typed: the account's receipts and expenses gone.
    void SampleWithoutItsYear(const std::string& name) {
        // An asset row is dropped only when its Form15_8 cell is "X" and its Category15_8 cell is
        // "1"; an expense row is dropped whenever Form15_8 is "X". The ASSERTs return from this
        // void helper, so the calling test goes on and fails at its own first check.
        TAnswer store;
        Worksheets sheets;
        ASSERT_TRUE(ReadClientFileAt((dir / "demo.gd6").string(), store, sheets));
        WorksheetGrid assets(asset::kColumns), expenses(expense::kColumns);
        for (int r = 0; r < sheets.ASchedList.RowCount(); ++r)
            if (!(sheets.ASchedList.Cell(asset::Form15_8, r) == "X" && sheets.ASchedList.Cell(asset::Category15_8, r) == "1"))
                assets.AppendRow(sheets.ASchedList.Row(r));
        for (int r = 0; r < sheets.ESchedList.RowCount(); ++r)
            if (sheets.ESchedList.Cell(expense::Form15_8, r) != "X") expenses.AppendRow(sheets.ESchedList.Row(r));
        sheets.ASchedList = assets;
        sheets.ESchedList = expenses;
        std::string error;
        ASSERT_TRUE(SaveClientFile((dir / name).string(), store, sheets, &error)) << error;
    }

    fs::path dir;
};

// One run takes all four statements: three checking files in OFX and QFX and one savings file in
// QIF.
const char* const kYear = "year_1_checking.ofx year_2_checking.ofx year_3_checking.qfx year_savings.qif";

TEST_F(ImportStatementsBatch, PrintsEveryProposedRowAndWritesNothing) {
    SampleWithoutItsYear("year.gd6");
    const std::string before = ReadAll(dir / "year.gd6");
    const auto run = Batch(std::string("import-statements year.gd6 ") + kYear);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    // 43 import lines plus 4 transfer lines make 47, so no line of any other kind may appear.
    ASSERT_EQ(lines.size(), 47u) << run.out;
    // The tab-separated fields are kind, date as MM/DD/YY, row type, amount, description, two
    // empty fields, and the statement the row came from.
    EXPECT_EQ(lines[0], "import\t04/03/26\tReceipt\t1,890.00\tSSA TREAS 310 XXSOC SEC\t\t\tyear_1_checking.ofx");
    int transfers = 0, imports = 0;
    for (const auto& l : lines) {
        transfers += l.rfind("transfer\t", 0) == 0;
        imports += l.rfind("import\t", 0) == 0;
    }
    EXPECT_EQ(transfers, 4);
    EXPECT_EQ(imports, 43);
    // The reconciliation note goes to stderr, which keeps stdout to the proposed rows alone.
    EXPECT_NE(run.err.find("After import the account balances with the statements"), std::string::npos) << run.err;
    // Without --write, the client's bytes must be unchanged and no .statements memory may be
    // created.
    EXPECT_EQ(ReadAll(dir / "year.gd6"), before);
    EXPECT_FALSE(fs::exists(dir / "year.statements"));
}

TEST_F(ImportStatementsBatch, WriteAddsTheRowsAndTheCheckFindsTheAccountBalanced) {
    SampleWithoutItsYear("year.gd6");
    ::chmod((dir / "year.gd6").c_str(), 0640);
    auto run = Batch(std::string("import-statements year.gd6 ") + kYear + " --write");
    ASSERT_EQ(run.status, 0) << run.err;
    // The count written matches the 43 import lines of the dry run.
    EXPECT_NE(run.err.find("43 rows added"), std::string::npos) << run.err;
    ASSERT_TRUE(fs::exists(dir / "year.statements"));
    struct stat st {};
    ::stat((dir / "year.statements").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the memory is as private as the client";

    // The same statements again: every row is known now.
    run = Batch(std::string("import-statements year.gd6 ") + kYear);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& l : Lines(run.out)) EXPECT_NE(l.rfind("import\t", 0), 0u) << l;

    run = Batch("check year.gd6 --items 11");
    EXPECT_EQ(run.out.find("DOES NOT BALANCE"), std::string::npos) << run.out;
}

TEST_F(ImportStatementsBatch, TheCheckNamesTheDifferenceOfATransactionLeftOut) {
    SampleWithoutItsYear("year.gd6");
    // One pharmacy payment is missing from the bank's file.
    std::string ofx = ReadAll(dir / "year_2_checking.ofx");
    const size_t at = ofx.find("<TRNAMT>-212.35</TRNAMT>");
    ASSERT_NE(at, std::string::npos);
    // The 10 added to the position is the length of "</STMTTRN>". The erase therefore removes the
    // whole transaction block around the amount, from its opening tag through its closing tag.
    const size_t from = ofx.rfind("<STMTTRN>", at), to = ofx.find("</STMTTRN>", at) + 10;
    ofx.erase(from, to - from);
    std::ofstream(dir / "year_2_checking.ofx", std::ios::binary) << ofx;
    auto run = Batch(std::string("import-statements year.gd6 ") + kYear + " --write");
    ASSERT_EQ(run.status, 0) << run.err;
    run = Batch("check year.gd6 --items 11");
    // The check exits 3 when it reports a problem. The worked figures are 563,840.14 - 564,052.49
    // = -212.35, which is exactly the payment removed from the OFX.
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("15.8 Guardian's Account\t13.0.6\tThe funds and assets listed on the second sheet "
                           "($563,840.14) do not add up to the balance on hand ($564,052.49): a difference of $-212.35."),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("DOES NOT BALANCE"), std::string::npos);
}

// name becomes the test's suffix, args is the whole command line, and says is a piece of text that
// stderr must contain.
struct Refusal {
    const char* name;
    std::string args;
    const char* says;
};

class ImportStatementsRefusals : public ImportStatementsBatch, public ::testing::WithParamInterface<Refusal> {};

// Every input is made before every case, whichever one that case uses. Each refusal must exit 1,
// leave demo.gd6 byte-for-byte unchanged, and create no memory file for either client.
TEST_P(ImportStatementsRefusals, ExitOneWithNothingWritten) {
    // A FIFO has no end until a writer closes it, which is why the tool is expected to refuse it
    // by kind rather than read from it.
    ASSERT_EQ(::mkfifo((dir / "pipe.ofx").c_str(), 0600), 0);
    std::ofstream(dir / "page.ofx") << "<!DOCTYPE html><html><body>Sign in</body></html>";
    std::ofstream(dir / "odd.csv") << "When,What\n1/1/26,x\n";
    // The first 30000 bytes of the sample give a client file that is cut short.
    std::ofstream(dir / "cut.gd6") << ReadAll(dir / "demo.gd6").substr(0, 30000);
    const std::string before = ReadAll(dir / "demo.gd6");
    const auto run = Batch(GetParam().args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(dir / "demo.gd6"), before);
    EXPECT_FALSE(fs::exists(dir / "demo.statements"));
    EXPECT_FALSE(fs::exists(dir / "cut.statements"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ImportStatementsRefusals,
    ::testing::Values(Refusal{"AFifo", "import-statements demo.gd6 split.qif pipe.ofx --write", "FIFO"},
                      Refusal{"AWebPage", "import-statements demo.gd6 page.ofx --write", "web page"},
                      Refusal{"ACsvOfUnknownColumns", "import-statements demo.gd6 odd.csv --write", "map them once"},
                      Refusal{"AnUnknownLayout", "import-statements demo.gd6 odd.csv --layout Nope --write", "Nope"},
                      Refusal{"TheClientItself", "import-statements demo.gd6 demo.gd6 --write", "client file itself"},
                      Refusal{"ADamagedClient", "import-statements cut.gd6 split.qif --write", "cut.gd6"},
                      Refusal{"AFolder", "import-statements demo.gd6 home --write", "directory"}),
    [](const auto& p) { return std::string(p.param.name); });

// A layout saved under HOME is picked by its header alone, with no --layout. WHEN|WHAT|HOW MUCH
// matches the CSV's "When,What,How much" despite the differing case. date, description and amount
// name columns 0, 1 and 2.
TEST_F(ImportStatementsBatch, ASavedLayoutIsUsedForItsHeader) {
    fs::create_directories(dir / "home/Merrowdale/TLW6");
    std::ofstream(dir / "home/Merrowdale/TLW6/statement-layouts.txt")
        << "My bank\theader=WHEN|WHAT|HOW MUCH\tseparator=,\tdates=DMY\tdecimal=.\theaderline=1\tdebit=sign\tdate=0"
           "\tdescription=1\tmemo=-1\tamount=2\twithdrawal=-1\tdeposit=-1\tdebitflag=-1\tcheck=-1\tbalance=-1\n";
    std::ofstream(dir / "mine.csv") << "When,What,How much\n13/04/2026,Pharmacy,-12.00\n";
    auto run = Batch("import-statements demo.gd6 mine.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    // With dates=DMY, 13/04/2026 becomes 04/13/26, and -12.00 becomes a Disbursement of 12.00. The
    // source "mine.csv:2" names the file and its line.
    EXPECT_EQ(run.out, "import\t04/13/26\tDisbursement\t12.00\tPharmacy\t\t\tmine.csv:2\n");
    // The layout name is single-quoted because Batch passes the arguments through a shell.
    run = Batch("import-statements demo.gd6 mine.csv --layout 'My bank'");
    EXPECT_EQ(run.status, 0) << run.err;
}

} // namespace
} // namespace tlw
