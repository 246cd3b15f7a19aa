// tallowby-batch next-account (the sample client rolled into its next accounting year, the
// refusals, --out-dir, an existing output) and list (the caseload of a folder).
#include "answers/answer_store.h"
#include "caseload/due_dates.h"
#include "output/text_render.h"
#include "calc/recalc.h"
#include "files/client_file.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct BatchResult {
    int status = -1;
    std::string out, err;
};

// Each test runs in its own temporary folder, named from the process id and the test name; '/' is
// replaced so parameterized names make no subfolder. Only the sample client is copied in.
class NextAccountBatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tlw-nextaccount-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        fs::copy_file(std::string(TLW_BIN_DIR) + "/demo.gd6", dir / "demo.gd6");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool in the test folder with HOME set to dir/home, capturing stdout and stderr in
    // files. The status is the exit code, or -1 when the process did not exit normally.
    BatchResult Batch(const std::string& args) const {
        const std::string command = "cd '" + dir.string() + "' && HOME='" + (dir / "home").string() + "' " +
                                    TLW_BIN_DIR + "/tallowby-batch " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return BatchResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(dir / "out.txt"), ReadAll(dir / "err.txt")};
    }
    // Reads a client into a fresh store. It uses EXPECT rather than ASSERT, so a failed read is
    // recorded but the store is still returned and the test goes on with whatever was read.
    std::unique_ptr<TAnswer> Load(const fs::path& path, Worksheets& sheets) const {
        auto store = std::make_unique<TAnswer>();
        EXPECT_TRUE(ReadClientFileAt(path.string(), *store, sheets));
        return store;
    }
    // The sample client with one answer changed, saved as `name`.
    fs::path Variant(const std::string& name, int page, int field, const std::string& text) const {
        Worksheets sheets;
        auto store = Load(dir / "demo.gd6", sheets);
        store->Set(page, 0, field, text);
        std::string error;
        EXPECT_TRUE(SaveClientFile((dir / name).string(), *store, sheets, &error)) << error;
        return dir / name;
    }

    fs::path dir;
};

TEST_F(NextAccountBatch, TheSampleRollsIntoItsSecondAccountAndTheOldFileIsUntouched) {
    const std::string before = ReadAll(dir / "demo.gd6");
    // next-account takes the input file first and the output file second.
    const BatchResult run = Batch("next-account demo.gd6 next.gd6");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(dir / "demo.gd6"), before) << "the last account's file is never changed";
    // No .~lock file may remain beside either file once the run ends.
    EXPECT_FALSE(fs::exists(dir / ".~lock.demo.gd6#"));
    EXPECT_FALSE(fs::exists(dir / ".~lock.next.gd6#")) << "the output's lock is released";

    Worksheets oldSheets, sheets;
    auto old = Load(dir / "demo.gd6", oldSheets);
    // The old client is recalculated so its computed balance on hand (13.0.6) holds a value to
    // compare with what was brought forward.
    Calculate(*old, oldSheets);
    auto next = Load(dir / "next.gd6", sheets);
    EXPECT_EQ(next->Get(12, 0, 4), "Second");
    // The sample's period ends on 3/12/2027 (see the list test), so the next period starts the day
    // after, 3/13/2027, and ends a year later, 3/12/2028.
    EXPECT_EQ(next->Get(12, 0, 7), "3/13/2027");
    EXPECT_EQ(next->Get(12, 0, 8), "3/12/2028");
    EXPECT_EQ(next->Get(12, 0, 10), old->Get(13, 0, 6)) << "the old balance on hand is brought forward";
    // No receipts and no disbursements yet: the balance is what was brought forward.
    EXPECT_EQ(next->Get(13, 0, 4), old->Get(13, 0, 6));
    EXPECT_EQ(next->Get(13, 0, 5), "0.00");
    // The new account has a single page 12.
    EXPECT_EQ(next->PgCt(12), 1);
    // None of the rows that SampleWithoutItsYear would treat as the account's receipts may remain,
    // and every expense row is gone.
    for (int r = 0; r < sheets.ASchedList.RowCount(); ++r)
        EXPECT_FALSE(sheets.ASchedList.Cell(asset::Form15_8, r) == "X" && sheets.ASchedList.Cell(asset::Category15_8, r) == "1")
            << "row " << r << " is still a receipt of the account";
    EXPECT_EQ(sheets.ESchedList.RowCount(), 0);

    // The summary: a line for the input and output, then the changes.
    EXPECT_EQ(run.out.rfind("client\tdemo.gd6\tnext.gd6\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("answer\t12.0.4\t15.8 Guardian's Account, page 1\tAccount\tFirst\tSecond\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("rows\tExpenses\t24 removed\t0 kept\n"), std::string::npos) << run.out;
}

TEST_F(NextAccountBatch, TheCheckOfTheNewAccountAsksOnlyForTheNewYearsEntries) {
    ASSERT_EQ(Batch("next-account demo.gd6 next.gd6").status, 0);
    const BatchResult check = Batch("check next.gd6 --items 11");
    EXPECT_EQ(check.status, 3);
    // The only item the check reports for the new account is the hearing date at 13.0.54, with
    // exit status 3.
    EXPECT_EQ(check.out, "15.8 Guardian's Account\t13.0.54\tDate of hearing on the account\t13.54\n");
}

TEST_F(NextAccountBatch, KeepTimeKeepsTheClosedPeriodsTimeAndServices) {
    // --keep-time keeps the time and services sheet whole. The stores returned by Load are
    // discarded; only the sheets are compared.
    ASSERT_EQ(Batch("next-account demo.gd6 all-time.gd6 --keep-time").status, 0);
    Worksheets oldSheets, sheets;
    Load(dir / "demo.gd6", oldSheets);
    Load(dir / "all-time.gd6", sheets);
    EXPECT_EQ(sheets.TSchedList, oldSheets.TSchedList);
}

// page, field and text are passed to Variant to build in.gd6; says is text that stderr must
// contain.
struct RefusalCase {
    const char* label;
    int page, field;
    const char* text;
    const char* says;
};
class NextAccountRefusal : public NextAccountBatch, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NextAccountRefusal, ExitsOneAndWritesNothing) {
    Variant("in.gd6", GetParam().page, GetParam().field, GetParam().text);
    // On a refusal the run must exit 1, write no output file, and print nothing to stdout.
    const BatchResult run = Batch("next-account in.gd6 out.gd6");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.gd6"));
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NextAccountRefusal,
    ::testing::Values(RefusalCase{"FinalAccount", 12, 4, "Final", "a final account has no next one"},
                      RefusalCase{"NoPeriodEnd", 12, 8, "", "\"Period to\" on 15.8 Guardian's Account, page 1 is empty"},
                      RefusalCase{"PeriodEndNotADate", 12, 8, "next March", "holds \"next March\", which is not a date"},
                      RefusalCase{"PeriodEndInTheLastYear", 12, 8, "12/31/9999",
                                  "holds \"12/31/9999\": the next account would end after the year 9999"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(NextAccountBatch, AnExistingOutputOrTheInputItselfIsNotReplaced) {
    std::ofstream(dir / "taken.gd6") << "someone's file";
    // An existing output is refused unless --force is given. With --force it is replaced.
    BatchResult run = Batch("next-account demo.gd6 taken.gd6");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("exists; not replaced (--force replaces it)"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(dir / "taken.gd6"), "someone's file");
    EXPECT_EQ(Batch("next-account demo.gd6 taken.gd6 --force").status, 0);

    const std::string before = ReadAll(dir / "demo.gd6");
    fs::create_symlink("demo.gd6", dir / "link.gd6");
    // Naming the input by its own name, through ./, or through a symlink is refused even with
    // --force, so the comparison goes by the file reached, not by the spelling of the path.
    for (const char* out : {"demo.gd6", "./demo.gd6", "link.gd6"}) {
        run = Batch(std::string("next-account demo.gd6 ") + out + " --force");
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_NE(run.err.find("is the input itself"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadAll(dir / "demo.gd6"), before);
}

// Output names are built from the ward's name and the next account's ordinal. third.gd6 already
// holds "Second", so it rolls into a Third Account. final.gd6 is refused, the other two are still
// written, and the run exits 1.
TEST_F(NextAccountBatch, OutDirDoesManyClientsAndGoesOnPastARefusedOne) {
    Variant("final.gd6", 12, 4, "Final");
    Variant("third.gd6", 12, 4, "Second");
    fs::create_directories(dir / "new");
    const BatchResult run = Batch("next-account --out-dir new demo.gd6 final.gd6 third.gd6");
    EXPECT_EQ(run.status, 1) << "one client was refused";
    EXPECT_TRUE(fs::exists(dir / "new" / "Eleanor Margaret Whitcombe Second Account.gd6")) << run.err;
    EXPECT_TRUE(fs::exists(dir / "new" / "Eleanor Margaret Whitcombe Third Account.gd6")) << run.err;
    EXPECT_NE(run.err.find("final.gd6"), std::string::npos);
    // Exactly the two accepted clients reach the folder; the refused one leaves no file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "new"), fs::directory_iterator()), 2);
}

TEST_F(NextAccountBatch, AClientWithoutAWardsNameIsNamedAfterItsFile) {
    // Answer 1.0.14 holds the ward's name (see the calendar test). With it empty, the output is
    // named after the input's stem.
    Variant("smith.gd6", 1, 14, "");
    Variant("jones.gd6", 1, 14, "");
    // The new folder is not made beforehand here, so the run itself creates it.
    const BatchResult run = Batch("next-account --out-dir new smith.gd6 jones.gd6");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "new" / "smith Second Account.gd6")) << run.err;
    EXPECT_TRUE(fs::exists(dir / "new" / "jones Second Account.gd6")) << run.err;
}

TEST_F(NextAccountBatch, UsageErrors) {
    // Each case must exit 2: missing arguments, an empty output name, --out-dir with no folder,
    // and an unknown option.
    for (const char* args : {"next-account", "next-account demo.gd6", "next-account demo.gd6 \"\"",
                             "next-account --out-dir", "next-account demo.gd6 a.gd6 --bogus"})
        EXPECT_EQ(Batch(args).status, 2) << args;
}

TEST_F(NextAccountBatch, ListShowsEveryClientOfTheFolderWithADamagedOneAndItsProblem) {
    ASSERT_EQ(Batch("next-account demo.gd6 next.gd6").status, 0);
    fs::create_directories(dir / "clients" / "closed");
    fs::rename(dir / "next.gd6", dir / "clients" / "next.gd6");
    fs::copy_file(dir / "demo.gd6", dir / "clients" / "closed" / "demo.gd6");
    std::ofstream(dir / "clients" / "broken.gd6") << "TLW6\r\n 6.13000000000000E+0000\r\n***** Page Counts\r\n0\r\n";
    const BatchResult run = Batch("list clients");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    // One heading line and three clients, including the one in the closed/ subfolder.
    ASSERT_EQ(all.size(), 4u) << run.out;
    EXPECT_EQ(all[0], "Ward\tCase number\tCounty\tKind of guardianship\tAccount\tPeriod ends\tAccount due\tStatus\tLast saved\tOpen by\tFile");
    // In this output the damaged row comes first, and its Ward cell carries the problem.
    EXPECT_EQ(all[1].rfind("damaged: ends early at line 5\t", 0), 0u) << all[1];
    EXPECT_EQ(all[2].rfind("Eleanor Margaret Whitcombe\t2026 GA 0147\tDelaware\tIncompetent adult, person and estate\tFirst\t3/12/2027\t", 0), 0u)
        << all[2];
    EXPECT_NE(all[3].find("\tSecond\t3/12/2028\t"), std::string::npos) << all[3];
    // A folder that does not exist makes list exit 1.
    EXPECT_EQ(Batch("list nowhere").status, 1);
}

// The office's calendar: list --format ics and csv read back with the libraries calendar
// programs and spreadsheets use; --due-within keeps the accounts due soon and overdue.
TEST_F(NextAccountBatch, TheAccountsDueLeaveAsACalendarAndAList) {
    // Period ends are set relative to today, so the due and overdue states this test expects hold
    // on any run date.
    fs::create_directories(dir / "clients");
    const Date today = Today();
    auto end = [&](int days) { return FormatShortDate(AddDays(today, days)); };
    // The sample is signed for filing (15.8, second sheet, field 52): variants without it.
    struct Client {
        const char* file;
        const char* ward;
        std::string periodEnd;
    };
    // The second ward's name holds a semicolon, a comma and double quotes, all of which must
    // survive both the ICS and the CSV output as one field.
    const Client clients[] = {{"overdue.gd6", "Ann Overdue", end(-90)},
                              {"soon.gd6", "Ben Soon; Jr., \"B\"", end(-50)},
                              {"later.gd6", "Cy Later", end(100)},
                              {"none.gd6", "Di None", ""}};
    for (const Client& c : clients) {
        Worksheets sheets;
        auto store = Load(dir / "demo.gd6", sheets);
        store->Set(1, 0, 14, c.ward);
        store->Set(12, 0, 8, c.periodEnd);
        // Clears 13.0.52, the filing signature, so these variants are unsigned. signed.gd6 keeps
        // the sample's signature.
        store->Set(13, 0, 52, "");
        std::string error;
        ASSERT_TRUE(SaveClientFile((dir / "clients" / c.file).string(), *store, sheets, &error)) << error;
    }
    fs::copy_file(dir / "demo.gd6", dir / "clients" / "signed.gd6");

    BatchResult run = Batch("list clients --format ics");
    ASSERT_EQ(run.status, 0) << run.err;
    // out.txt is copied away after each export because the next Batch overwrites it.
    fs::copy_file(dir / "out.txt", dir / "second.ics");
    run = Batch("list clients --format ics");
    ASSERT_EQ(run.status, 0) << run.err;
    fs::copy_file(dir / "out.txt", dir / "third.ics");
    // Two exports, read by the calendar library: the same events under the same UIDs.
    const std::string reader = std::string("/usr/bin/python3 ") + TLW_FIXTURES + "/../caseload/read_back.py";
    const std::string readIcs = "cd '" + dir.string() + "' && " + reader + " ics second.ics third.ics >read.txt 2>&1";
    ASSERT_EQ(std::system(readIcs.c_str()), 0) << ReadAll(dir / "read.txt");
    const std::string events = ReadAll(dir / "read.txt");
    // The expected -14 days follows from a period end 90 days back.
    EXPECT_NE(events.find("Ann Overdue: First Account due\t-14 days, 0:00:00"), std::string::npos) << events;
    EXPECT_NE(events.find("Ben Soon; Jr., \"B\": First Account due"), std::string::npos) << events;
    EXPECT_NE(events.find("Cy Later: First Account due"), std::string::npos) << events;
    EXPECT_EQ(events.find("Di None"), std::string::npos) << "no period end: no event";
    EXPECT_EQ(events.find("Eleanor"), std::string::npos) << "a signed account: no event";
    EXPECT_NE(events.find("Client file: "), std::string::npos);
    // There are exactly three lines: one each for overdue, soon and later. The client with no
    // period end and the signed one produce none.
    EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 3) << events;

    // --due-within 30 keeps the overdue and soon clients, drops the later one, and orders the rows
    // by due date.
    run = Batch("list clients --due-within 30");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\tOverdue\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\tDue within 30 days\t"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Cy Later"), std::string::npos);
    EXPECT_LT(run.out.find("Ann Overdue"), run.out.find("Ben Soon")) << "sorted by due date";

    run = Batch("list clients --format csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string readCsv = "cd '" + dir.string() + "' && " + reader + " csv out.txt >rows.txt 2>&1";
    ASSERT_EQ(std::system(readCsv.c_str()), 0) << ReadAll(dir / "rows.txt");
    const std::string rows = ReadAll(dir / "rows.txt");
    EXPECT_EQ(rows.rfind("Ward | Case number | County | Kind of guardianship | Account | Period ends | Account due | Status |", 0), 0u)
        << rows;
    EXPECT_NE(rows.find("Ben Soon; Jr., \"B\" | "), std::string::npos) << rows;
    EXPECT_NE(rows.find("None (no period end)"), std::string::npos) << rows;
    // Clients left out of the calendar still appear in the CSV, with the reason given in the cell.
    EXPECT_NE(rows.find("None (signed 3/30/2027)"), std::string::npos) << rows;

    // An unknown format and a non-numeric --due-within are usage errors, so both exit 2.
    EXPECT_EQ(Batch("list clients --format pdf").status, 2);
    EXPECT_EQ(Batch("list clients --due-within soon").status, 2);
}

// What list says of a file, as opening the file would say it; a line a script can split.
struct ListCase {
    const char* name;
    // The name is also a path, so it can hold a folder, a newline or a tab.
    const char* file;     // the file made in clients/ from the sample (see the test)
    const char* ward;     // what the Ward column begins with
    // A name holding a control character is quoted, with the character escaped, so the line still
    // splits into 11 tab-separated cells.
    const char* fileCell; // the File column exactly
};

const ListCase kListCases[] = {
    {"CutInTheMiddle", "cut.gd6", "damaged: ends early at line ", "clients/cut.gd6"},
    {"CutNearTheEnd", "end.gd6", "damaged: ends early at line ", "clients/end.gd6"},
    {"AnAnswerOf70000Characters", "long.gd6", "damaged: line ", "clients/long.gd6"},
    {"ANulInTheWardsName", "nul.gd6", "Eleanor\\x00Margaret Whitcombe", "clients/nul.gd6"},
    {"ANewlineInTheFileName", "two\nlines.gd6", "Eleanor Margaret Whitcombe", "\"clients/two\\x0Alines.gd6\""},
    {"ATabInTheFileName", "tab\there.gd6", "Eleanor Margaret Whitcombe", "\"clients/tab\\x09here.gd6\""},
    {"ALinkToAClientElsewhere", "linked.gd6", "Eleanor Margaret Whitcombe", "clients/linked.gd6"},
    {"TwoFoldersDown", "a/b/deep.gd6", "Eleanor Margaret Whitcombe", "clients/a/b/deep.gd6"},
    {"AFolderReachedThroughALinkLoop", "loop/up/in.gd6", "Eleanor Margaret Whitcombe", "clients/loop/in.gd6"},
};

class ListFile : public NextAccountBatch, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListFile, IsListedAsOpeningItWouldSayAndTheLineCanBeSplit) {
    const ListCase& c = GetParam();
    const std::string demo = ReadAll(dir / "demo.gd6");
    fs::create_directories(dir / "clients");
    const std::string name = c.file;
    auto write = [&](const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    };
    std::string bytes = demo;
    // cut keeps the first 45% of the sample's bytes; end drops only the last 40.
    if (name == "cut.gd6") bytes = demo.substr(0, demo.size() * 45 / 100);
    if (name == "end.gd6") bytes = demo.substr(0, demo.size() - 40);
    // The ward's 26-character name has its 7-character first word replaced by 70000 letters: 26 -
    // 7 + 70000 = 70019, the length the Ward cell must report.
    if (name == "long.gd6") bytes.replace(bytes.find("Eleanor"), 7, std::string(70000, 'E'));
    if (name == "nul.gd6")
        for (size_t at = bytes.find("Eleanor "); at != std::string::npos; at = bytes.find("Eleanor ", at))
            bytes[at + 7] = '\0';
    if (name == "linked.gd6") {
        write(dir / "elsewhere" / "real.gd6", demo);
        // The link points outside clients/, and the row must still name the link's own path.
        fs::create_symlink(dir / "elsewhere" / "real.gd6", dir / "clients" / "linked.gd6");
    } else if (name == "loop/up/in.gd6") {
        write(dir / "clients" / "loop" / "in.gd6", demo);
        // loop/up leads back to clients/, so the walk could reach in.gd6 again. The single row
        // expected shows the file is listed once, under its direct path.
        fs::create_directory_symlink("..", dir / "clients" / "loop" / "up");
    } else {
        write(dir / "clients" / name, bytes);
    }
    const BatchResult run = Batch("list clients");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 2u) << "one heading and one client: " << run.out;
    std::vector<std::string> cells;
    std::istringstream split(all[1]);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    // A heading and one row of 11 cells are required, so neither a name nor an escaped answer may
    // break the line.
    ASSERT_EQ(cells.size(), 11u) << all[1];
    EXPECT_EQ(cells[0].rfind(c.ward, 0), 0u) << cells[0];
    EXPECT_EQ(cells[10], c.fileCell);
    if (name == "long.gd6") {
        // The answer itself is not copied into the line, which stays short.
        EXPECT_LT(all[1].size(), 400u) << "the answer itself is not listed";
        EXPECT_NE(cells[0].find("holds an answer of 70019 characters"), std::string::npos) << cells[0];
    }
    // recalc says the same of the damaged ones.
    if (cells[0].rfind("damaged: ", 0) == 0 && name != "nul.gd6") {
        const BatchResult recalc = Batch("recalc clients/" + name + " x.gd6");
        EXPECT_NE(recalc.err.find(cells[0].substr(9)), std::string::npos) << recalc.err << "\n" << cells[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListFile, ::testing::ValuesIn(kListCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace tlw
