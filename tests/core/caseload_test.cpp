// The caseload: which files of a client folder are listed, what each line shows, and that a
// damaged or locked file is listed with its problem or its holder instead of failing the list.
#include "caseload/caseload.h"

#include "answers/answer_store.h"
#include "files/client_file.h"
#include "files/lock_file.h"
#include "worksheets/worksheet_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST_F(CaseloadTest, ListsClientFilesOfTheFolderAndEveryFolderBelowButNotTheTemplate) {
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
    EXPECT_EQ(names, (std::vector<std::string>{"A.GD6", "b.gd6", "closed/c.gd6", "closed/default.gd6",
                                               "closed/too deep/d.gd6"}));
}

// Links to files and folders are followed; a loop of links, or two links to one folder, lists
// each client once; a link to nothing and a folder that cannot be read are listed with their
// problem instead of being left out.
TEST_F(CaseloadTest, LinksAreFollowedOnceAndWhatCannotBeReadIsListedWithItsProblem) {
    const fs::path outside = dir.string() + "-elsewhere";
    fs::remove_all(outside);
    fs::create_directories(outside / "deeper");
    Client(outside / "deeper" / "far.gd6", "Far");
    Client(dir / "closed" / "c.gd6", "C");
    fs::create_directory_symlink(outside, dir / "linked");
    fs::create_directory_symlink(outside, dir / "closed" / "linked again");
    fs::create_directory_symlink("..", dir / "closed" / "up");  // a loop
    fs::create_symlink(dir / "closed" / "c.gd6", dir / "alias.gd6");
    fs::create_symlink(dir / "gone.gd6", dir / "dangling.gd6");
    std::vector<std::string> names;
    std::vector<CaseloadEntry> list = ReadCaseload(dir.string());
    for (const CaseloadEntry& e : list) names.push_back(fs::path(e.path).lexically_relative(dir).string());
    EXPECT_EQ(names, (std::vector<std::string>{"alias.gd6", "closed/c.gd6", "closed/linked again/deeper/far.gd6",
                                               "dangling.gd6"}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].ward, "C");
    EXPECT_EQ(list[2].ward, "Far");
    EXPECT_EQ(list[3].problem, "cannot be read: No such file or directory");

    if (::geteuid() != 0) {
        fs::create_directories(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::none);
        list = ReadCaseload(dir.string());
        fs::permissions(dir / "locked", fs::perms::owner_all);
        bool listed = false;
        for (const CaseloadEntry& e : list)
            if (e.path == (dir / "locked").string()) listed = e.problem.rfind("folder cannot be read: ", 0) == 0;
        EXPECT_TRUE(listed) << "a folder that cannot be read is listed with its problem";
    }
    fs::remove_all(outside);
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
    int keepBytes;        // the file cut after this many bytes (-1: use `bytes`; below -1: that
                          // many bytes cut from its end)
    const char* bytes;
    const char* problem;  // the start of the problem listed
};
class CaseloadDamageTest : public CaseloadTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CaseloadDamageTest, ADamagedFileIsListedWithItsProblem) {
    const std::string good = Client(dir / "good.gd6", "Good");
    const int keep = GetParam().keepBytes;
    std::string bytes = keep >= 0 ? Read(good).substr(0, static_cast<size_t>(keep)) : std::string(GetParam().bytes);
    if (keep < -1) bytes = Read(good).substr(0, Read(good).size() - static_cast<size_t>(-keep));
    if (std::string(GetParam().label) == "AnAnswerLongerThanAnyBlank") {
        // 70,000 characters in the ward's name: every command refuses the file.
        bytes = Read(good);
        bytes.replace(bytes.find("Good"), 4, std::string(70000, 'W'));
    }
    if (std::string(GetParam().label) == "AFlagThatIsNoNumberAfterTheFirstPages") {
        bytes = Read(good);
        const size_t worksheets = bytes.find("Asset Worksheet");
        bytes.replace(bytes.rfind("0\r\n", worksheets), 1, "x");
    }
    Write(dir / "bad.gd6", bytes);
    const std::vector<CaseloadEntry> list = ReadCaseload(dir.string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].problem.rfind(GetParam().problem, 0), 0u) << list[0].problem;
    if (std::string(GetParam().label) == "AnAnswerLongerThanAnyBlank") {
        EXPECT_NE(list[0].problem.find(" holds an answer of 70000 characters, more than the limit of 65536"),
                  std::string::npos)
            << list[0].problem;
    }
    // Opening the file finds the same: the list says what opening it would say.
    std::string what;
    if (const ClientFileDamage damage = CheckClientFile(bytes, &what); damage.Any() && !damage.notAClientFile) {
        EXPECT_NE(list[0].problem.find(what), std::string::npos) << list[0].problem;
    }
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
                      DamageCase{"BadCount", -1, "TLW6\r\n 6.13\r\n***** Page Counts\r\nabc\r\n", "damaged: line 4 is not a page count"},
                      // Cut after the pages the list shows: only the whole file tells.
                      DamageCase{"CutInTheLastPages", -2000, "", "damaged: ends early at line"},
                      DamageCase{"CutInTheWorksheets", -20, "", "damaged: ends early at line"},
                      DamageCase{"AnAnswerLongerThanAnyBlank", 0, "",
                                 "damaged: line "},
                      DamageCase{"AFlagThatIsNoNumberAfterTheFirstPages", 0, "", "damaged: line "}),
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

// The list is read by scripts: no character of a cell may cut, split or hide a line, and the
// File column must name exactly one file.
TEST(CaseloadLineTest, ControlCharactersAreShownAsEscapesAndOddFileNamesAreQuoted) {
    EXPECT_EQ(CaseloadLine({"a\tb", "c\nd", ""}), "a\\x09b\tc\\x0Ad\t");
    EXPECT_EQ(CaseloadHeadings().size(), static_cast<size_t>(CaseloadColumn::kCount));
    CaseloadEntry e;
    e.ward = std::string("Ann\0Beth", 8);
    e.caseNumber = "2026\r\x1b[2J";
    e.path = "/clients/two\nlines\t\"x\".gd6";
    EXPECT_EQ(CaseloadCell(e, CaseloadColumn::Ward), "Ann\\x00Beth");
    EXPECT_EQ(CaseloadCell(e, CaseloadColumn::CaseNumber), "2026\\x0D\\x1B[2J");
    const std::vector<std::string> cells = CaseloadListCells(e);
    EXPECT_EQ(cells.back(), "\"/clients/two\\x0Alines\\x09\\\"x\\\".gd6\"");
    const std::string line = CaseloadLine(cells);
    EXPECT_EQ(line.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), static_cast<long>(CaseloadColumn::kCount) - 1);
    // Plain names stay as they are, a backslash among them; one that begins with a quote is quoted.
    EXPECT_EQ(CaseloadFileCell("/clients/a\\b.gd6"), "/clients/a\\b.gd6");
    EXPECT_EQ(CaseloadFileCell("\"odd.gd6"), "\"\\\"odd.gd6\"");
}

} // namespace
} // namespace tlw
