// The caseload: which files of a client folder are listed, what each line shows, and that a
// damaged or locked file is listed with its problem or its holder instead of failing the list.
#include "caseload/caseload.h"

#include "answers/answer_store.h"
#include "files/client_file.h"
#include "files/lock_file.h"
#include "worksheets/worksheet_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace tlw {
namespace {
namespace fs = std::filesystem;

class CaseloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tlw-caseload-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "closed");
        fs::create_directories(dir / "closed" / "too deep");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Client(const fs::path& path, const std::string& ward, const std::string& account = "First",
                       const std::string& periodEnd = "3/12/2027") {
        TAnswer store;
        Worksheets sheets;
        store.Set(1, 0, 14, ward);
        store.Set(1, 0, 4, "2026 GA 0147");
        store.Set(1, 0, 0, "Delaware");
        store.Set(1, 0, 42, "X");
        store.Set(1, 0, 38, "X");
        store.Set(12, 0, 4, account);
        store.Set(12, 0, 8, periodEnd);
        std::string error;
        EXPECT_TRUE(SaveClientFile(path.string(), store, sheets, &error)) << error;
        return path.string();
    }
    static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

TEST_F(CaseloadTest, ListsClientFilesOfTheFolderAndOneLevelDownButNotTheTemplate) {
    Client(dir / "b.gd6", "B");
    Client(dir / "A.GD6", "A");
    Client(dir / "default.gd6", "template");
    Client(dir / "closed" / "c.gd6", "C");
    Client(dir / "closed" / "default.gd6", "a client named default in a subfolder");
    Client(dir / "closed" / "too deep" / "d.gd6", "D");
    Write(dir / "notes.txt", "not listed");
    const std::vector<std::string> files = ListClientFiles(dir.string());
    std::vector<std::string> names;
    for (const std::string& f : files) names.push_back(fs::relative(f, dir).string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.GD6", "b.gd6", "closed/c.gd6", "closed/default.gd6"}));
}

TEST_F(CaseloadTest, ALineShowsTheCaseAndTheAccount) {
    const std::string path = Client(dir / "w.gd6", "Eleanor Margaret Whitcombe", "Second", "3/12/2028");
    const CaseloadEntry e = ReadCaseloadEntry(path);
    EXPECT_EQ(e.problem, "");
    EXPECT_EQ(e.ward, "Eleanor Margaret Whitcombe");
    EXPECT_EQ(e.caseNumber, "2026 GA 0147");
    EXPECT_EQ(e.county, "Delaware");
    EXPECT_EQ(e.kind, "Incompetent adult, person and estate");
    EXPECT_EQ(e.account, "Second");
    EXPECT_EQ(e.periodEnd, "3/12/2028");
    EXPECT_NE(e.saved, 0);
    EXPECT_EQ(e.openBy, "");
}

TEST_F(CaseloadTest, ReadsTheSameAsTheWholeFileReader) {
    // Copies of continued pages before the account shift where its answers are.
    TAnswer store;
    Worksheets sheets;
    store.PgCt(4) = 3;
    store.PgCt(10) = 2;
    for (int c = 0; c < 3; ++c) store.Set(4, c, 4, "copy " + std::to_string(c));
    store.Set(1, 0, 14, "Zoë Ärger");  // outside ASCII: the file holds cp1252
    store.Set(12, 0, 4, "Third");
    std::string error;
    ASSERT_TRUE(SaveClientFile((dir / "x.gd6").string(), store, sheets, &error));
    const CaseloadEntry e = ReadCaseloadEntry((dir / "x.gd6").string());
    EXPECT_EQ(e.ward, "Zoë Ärger");
    EXPECT_EQ(e.account, "Third");
}

struct DamageCase {
    const char* label;
    int keepBytes;        // the file cut after this many bytes (-1: use `bytes`)
    const char* bytes;
    const char* problem;  // the start of the problem listed
};
class CaseloadDamageTest : public CaseloadTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CaseloadDamageTest, ADamagedFileIsListedWithItsProblem) {
    const std::string good = Client(dir / "good.gd6", "Good");
    std::string bytes = GetParam().keepBytes >= 0 ? Read(good).substr(0, static_cast<size_t>(GetParam().keepBytes))
                                                  : std::string(GetParam().bytes);
    Write(dir / "bad.gd6", bytes);
    const std::vector<CaseloadEntry> list = ReadCaseload(dir.string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].problem.rfind(GetParam().problem, 0), 0u) << list[0].problem;
    EXPECT_EQ(list[1].ward, "Good") << "the next file is listed as usual";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, CaseloadDamageTest,
    ::testing::Values(DamageCase{"EndsInTheCounts", 60, "", "damaged: ends early at line"},
                      DamageCase{"EndsInThePages", 3000, "", "damaged: ends early at line"},
                      DamageCase{"Empty", -1, "", "not a client file"},
                      DamageCase{"Text", -1, "Dear Sir,\r\nplease find enclosed\r\n",
                                 "not a client file (its first line is \"Dear Sir,\")"},
                      DamageCase{"ControlCharactersAreNotShown", -1, "\x1b[2J\x07junk", "not a client file (its first line is \"?[2J?junk\")"},
                      DamageCase{"BadCount", -1, "TLW6\r\n 6.13\r\n***** Page Counts\r\nabc\r\n", "damaged: line 4 is not a page count"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(CaseloadTest, AFileHeldByAnotherProgramSaysWhoHasItOpen) {
    const std::string path = Client(dir / "held.gd6", "Held");
    // A lock from another machine always counts as live.
    Write(LockFilePath(path), LockLine(LockOwner{"pat", "front-desk", "13.12.2026 09:00", "/home/pat/.office"}));
    EXPECT_EQ(ReadCaseloadEntry(path).openBy, "open by pat on front-desk");
    // A lock left by a process of this machine that no longer runs is no holder.
    Write(LockFilePath(path), LockLine(LockOwner{"pat", ThisHostName(), "13.12.2026 09:00", "999999999"}));
    EXPECT_EQ(ReadCaseloadEntry(path).openBy, "");
}

TEST(CaseloadLineTest, TabsInsideACellCannotSplitTheLine) {
    EXPECT_EQ(CaseloadLine({"a\tb", "c\nd", ""}), "a b\tc d\t");
    EXPECT_EQ(CaseloadHeadings().size(), static_cast<size_t>(CaseloadColumn::kCount));
}

} // namespace
} // namespace tlw
