// Statements into the worksheets: what the review proposes for each transaction, what Import
// adds and learns, the memory beside the client file, and the account reconciled to the cent
// on the sample client.
#include "account/statement_import.h"
#include "calc/recalc.h"
#include "files/client_file.h"
#include "statements/statement_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tlw::Date;
using tlw::ProposalNote;
using tlw::Statement;
using tlw::StatementMemory;
using tlw::StatementTransaction;
using tlw::WorksheetKind;
using tlw::Worksheets;

// Builds one transaction; its file is derived from the account, so transactions of one account
// name the same file, and the account defaults to "111-0001".
StatementTransaction T(Date d, long long cents, std::string payee, std::string fitid = "", std::string check = "",
                       std::string account = "111-0001") {
    StatementTransaction t;
    t.date = d;
    t.cents = cents;
    t.payee = std::move(payee);
    t.fitid = std::move(fitid);
    t.checkNumber = std::move(check);
    t.account = std::move(account);
    t.file = "/statements/" + t.account + ".ofx";
    return t;
}

// The statement takes its file from the first transaction; an empty list leaves it unset.
Statement S(std::vector<StatementTransaction> ts) {
    Statement s;
    if (!ts.empty()) s.file = ts[0].file;
    s.transactions = std::move(ts);
    return s;
}

// The period for these tests is the calendar year 2026 with both ends included, as the case of
// dates before and after the period shows.
const tlw::AccountPeriod kYear{Date{2026, 1, 1}, Date{2026, 12, 31}};

// Worksheets whose asset and expense lists hold the given rows, in that order.
Worksheets WithRows(std::vector<std::vector<std::string>> assets, std::vector<std::vector<std::string>> expenses) {
    Worksheets w;
    for (auto& r : assets) w.ASchedList.AppendRow(r);
    for (auto& r : expenses) w.ESchedList.AppendRow(r);
    return w;
}

// ---- The proposal of each kind of transaction ----

TEST(Proposals, ADepositIsAReceiptAndACheckADisbursement) {
    // Positive cents are a deposit and negative cents a withdrawal; the second transaction also
    // carries check number 1043.
    auto p = tlw::ProposeImport({S({T({2026, 1, 3}, 189000, "SSA  TREAS 310 XXSOC SEC", "A1"),
                                    T({2026, 1, 5}, -490000, "CHECK 1043", "A2", "1043")})},
                                {}, {}, kYear);
    ASSERT_EQ(p.rows.size(), 2u);
    const auto& in = p.rows[0];
    // A deposit goes to the asset worksheet with category 1.
    EXPECT_EQ(in.sheet, WorksheetKind::Asset);
    EXPECT_EQ(in.category, 1);
    // The date is written month/day/two-digit year.
    EXPECT_EQ(in.date, "01/03/26");
    EXPECT_EQ(in.cents, 189000);
    // Runs of blanks in the payee collapse to one: the statement's double blank becomes single.
    EXPECT_EQ(in.description, "SSA TREAS 310 XXSOC SEC");
    EXPECT_TRUE(in.ticked);
    // The full asset row has 15 cells; the 189000 cents appear as "$1,890.00".
    EXPECT_EQ(tlw::WorksheetRowOf(in),
              (std::vector<std::string>{"01/03/26", "SSA TREAS 310 XXSOC SEC", "", "X", "", "", "", "15.8",
                                        "$1,890.00", "0", "1", "0", "0", "0", ""}));
    const auto& out = p.rows[1];
    EXPECT_EQ(out.sheet, WorksheetKind::Expense);
    EXPECT_EQ(out.voucher, "1043");
    // A withdrawal goes to the expense worksheet as a positive amount, -490000 cents becoming
    // "$4,900.00", with the check number as voucher.
    EXPECT_EQ(tlw::WorksheetRowOf(out), (std::vector<std::string>{"01/05/26", "CHECK 1043", "1043", "$4,900.00", "X"}));
}

// One case of the parametrized test: existing rows, memory and statements, and the note expected
// for each proposed row.
struct NoteCase {
    const char* name;
    Worksheets sheets;
    StatementMemory memory;
    std::vector<Statement> statements;
    std::vector<ProposalNote> notes;  // one a row, in order
};

// A memory that records one transaction as imported before, with the given account, reference,
// date, amount and sheet.
StatementMemory Imported(std::string account, std::string fitid, Date d, long long cents, WorksheetKind sheet) {
    StatementMemory m;
    m.imported.push_back({account, fitid, d, cents, "ANY", sheet});
    return m;
}

class ProposalNotes : public ::testing::TestWithParam<NoteCase> {};

// A row is ticked, and has no note text, exactly when its note is None.
TEST_P(ProposalNotes, TellWhyARowIsLeftOut) {
    const auto& c = GetParam();
    auto p = tlw::ProposeImport(c.statements, c.sheets, c.memory, kYear);
    ASSERT_EQ(p.rows.size(), c.notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) {
        EXPECT_EQ(p.rows[i].note, c.notes[i]) << i << ": " << p.rows[i].noteText;
        EXPECT_EQ(p.rows[i].ticked, c.notes[i] == ProposalNote::None) << i;
        EXPECT_EQ(p.rows[i].noteText.empty(), c.notes[i] == ProposalNote::None) << i;
    }
}

// An expense row for 7 January 2026 of $212.35, the same day and amount as the -21235 cents used
// in most cases.
const std::vector<std::string> kPharmacyRow{"01/07/26", "Delaware Pharmacy, medication", "7", "$212.35", "X"};

// Against that row, the same day, or three days later under a like payee, counts as already in the
// worksheet, while one day later under another payee or two weeks later does not; one row covers
// only one of two like payments; a withdrawal and a matching deposit of two accounts two days
// apart are a transfer, but not a week apart or within one account; a reference imported before is
// left out only while its row remains, and a reference repeated in one import only its second
// time.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalNotes,
    ::testing::Values(
        NoteCase{"SameFitidImportedBeforeAndStillThere", WithRows({}, {kPharmacyRow}),
                 Imported("111-0001", "F7", {2026, 1, 7}, -21235, WorksheetKind::Expense),
                 {S({T({2026, 1, 7}, -21235, "DELAWARE PHARMACY #221", "F7")})}, {ProposalNote::ImportedBefore}},
        NoteCase{"SameFitidWhoseRowWasRemovedSinceIsOfferedAgain", {},
                 Imported("111-0001", "F7", {2026, 1, 7}, -21235, WorksheetKind::Expense),
                 {S({T({2026, 1, 7}, -21235, "DELAWARE PHARMACY #221", "F7")})}, {ProposalNote::None}},
        NoteCase{"SameFitidInTwoFilesOfOneImport", {}, {},
                 {S({T({2026, 1, 7}, -21235, "DELAWARE PHARMACY", "F7")}),
                  S({T({2026, 1, 7}, -21235, "DELAWARE PHARMACY", "F7")})},
                 {ProposalNote::None, ProposalNote::ImportedBefore}},
        NoteCase{"ARowOfTheSameDateAmountAndALikeDescription", WithRows({}, {kPharmacyRow}), {},
                 {S({T({2026, 1, 7}, -21235, "DELAWARE PHARMACY #221")})}, {ProposalNote::AlreadyInWorksheet}},
        NoteCase{"ARowTypedByHandOfTheSameDateAndAmountInOtherWords", WithRows({}, {kPharmacyRow}), {},
                 {S({T({2026, 1, 7}, -21235, "POS PURCHASE 0117 TERMINAL 22")})}, {ProposalNote::AlreadyInWorksheet}},
        NoteCase{"ACheckPaidDaysAfterItsRowUnderALikeName", WithRows({}, {kPharmacyRow}), {},
                 {S({T({2026, 1, 10}, -21235, "DELAWARE PHARMACY #221")})}, {ProposalNote::AlreadyInWorksheet}},
        NoteCase{"TheSameAmountDaysApartForSomethingElse", WithRows({}, {kPharmacyRow}), {},
                 {S({T({2026, 1, 8}, -21235, "GROCERY OUTLET")})}, {ProposalNote::None}},
        NoteCase{"TheSameAmountWeeksApart", WithRows({}, {kPharmacyRow}), {},
                 {S({T({2026, 1, 21}, -21235, "DELAWARE PHARMACY #221")})}, {ProposalNote::None}},
        NoteCase{"OneRowStandsForOneOfTwoLikePayments", WithRows({}, {kPharmacyRow}), {},
                 {S({T({2026, 1, 7}, -21235, "DELAWARE PHARMACY #221", "P1"), T({2026, 1, 7}, -21235, "DELAWARE PHARMACY #221", "P2")})},
                 {ProposalNote::AlreadyInWorksheet, ProposalNote::None}},
        NoteCase{"ATransferBetweenTwoAccounts", {}, {},
                 {S({T({2026, 6, 1}, -50000, "TRANSFER TO SAVINGS", "T1", "", "111-0001")}),
                  S({T({2026, 6, 3}, 50000, "TRANSFER FROM CHECKING", "T2", "", "222-0002")})},
                 {ProposalNote::Transfer, ProposalNote::Transfer}},
        NoteCase{"TheSameAmountAWeekLaterIsNoTransfer", {}, {},
                 {S({T({2026, 6, 1}, -50000, "TRANSFER TO SAVINGS", "T1", "", "111-0001")}),
                  S({T({2026, 6, 8}, 50000, "DEPOSIT", "T2", "", "222-0002")})},
                 {ProposalNote::None, ProposalNote::None}},
        NoteCase{"AWithdrawalAndADepositOfOneAccountAreNoTransfer", {}, {},
                 {S({T({2026, 6, 1}, -50000, "REFUND REVERSED", "T1"), T({2026, 6, 2}, 50000, "REFUND", "T2")})},
                 {ProposalNote::None, ProposalNote::None}},
        NoteCase{"BeforeAndAfterThePeriod", {}, {},
                 {S({T({2025, 12, 31}, 100, "A"), T({2026, 1, 1}, 100, "B"), T({2026, 12, 31}, 100, "C"),
                     T({2027, 1, 1}, 100, "D")})},
                 {ProposalNote::OutsidePeriod, ProposalNote::None, ProposalNote::None, ProposalNote::OutsidePeriod}}),
    [](const auto& p) { return std::string(p.param.name); });

// Each side of a transfer names the other account and its date as month/day/four-digit year
// without leading zeros.
TEST(Proposals, TheTransferRowsSayWhereTheMoneyWent) {
    auto p = tlw::ProposeImport({S({T({2026, 6, 1}, -50000, "TO SAVINGS", "", "", "111-0001")}),
                                 S({T({2026, 6, 3}, 50000, "FROM CHECKING", "", "", "222-0002")})},
                                {}, {}, kYear);
    EXPECT_EQ(p.rows[0].noteText, "transfer to account 222-0002 on 6/3/2026");
    EXPECT_EQ(p.rows[1].noteText, "transfer from account 111-0001 on 6/1/2026");
}

// Each split becomes its own row with the split's amount as positive cents.
TEST(Proposals, ASplitTransactionIsARowASplit) {
    StatementTransaction t = T({2026, 1, 5}, -490000, "Willow Creek", "", "1043");
    t.splits = {{-410000, "Care:Room", "Monthly room"}, {-80000, "Care:Meals", ""}};
    auto p = tlw::ProposeImport({S({t})}, {}, {}, kYear);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].cents, 410000);
    // Payee and split memo are joined with ": "; when the memo is empty the split's category takes
    // its place, and the check number goes with every split row.
    EXPECT_EQ(p.rows[0].description, "Willow Creek: Monthly room");
    EXPECT_EQ(p.rows[1].description, "Willow Creek: Care:Meals");
    EXPECT_EQ(p.rows[1].voucher, "1043");
}

// ---- Learning ----

TEST(Learning, WhatTheUserChoseIsProposedForTheNextStatement) {
    Worksheets sheets;
    StatementMemory memory;
    auto first = tlw::ProposeImport({S({T({2026, 1, 3}, 189000, "SSA TREAS 310 XXSOC SEC", "J1")})}, sheets, memory, kYear);
    // Nothing has been learned before the first import.
    ASSERT_FALSE(first.rows[0].learned);
    first.rows[0].description = "Social Security benefit";
    // ApplyImport adds the row and remembers the edited description under the payee.
    tlw::ApplyImport(first, sheets, memory, kYear);

    // February's deposit has another reference number; the payee is the same.
    auto second = tlw::ProposeImport({S({T({2026, 2, 3}, 189000, "SSA TREAS 310 XXSOC SEC 0203", "F1")})}, sheets,
                                     memory, kYear);
    // The February payee has a suffix the January one lacks, yet it is matched and the remembered
    // description proposed.
    EXPECT_TRUE(second.rows[0].learned);
    EXPECT_EQ(second.rows[0].description, "Social Security benefit");

    // The user then renames the row in the worksheet: the worksheet's word wins.
    sheets.ASchedList.Cell(tlw::asset::Description, 0) = "Social Security, monthly";
    // The March proposal follows the description now in the worksheet rather than the one
    // remembered at import.
    auto third = tlw::ProposeImport({S({T({2026, 3, 3}, 189000, "SSA TREAS 310 XXSOC SEC", "M1")})}, sheets, memory, kYear);
    EXPECT_EQ(third.rows[0].description, "Social Security, monthly");
}

TEST(Learning, ADepositListedAsFundsStaysFunds) {
    Worksheets sheets;
    StatementMemory memory;
    auto p = tlw::ProposeImport({S({T({2026, 1, 9}, 50000, "CD MATURITY", "C1")})}, sheets, memory, kYear);
    // The deposit is moved to category 2 before import, and the next deposit of that payee is
    // proposed there too.
    p.rows[0].category = 2;
    tlw::ApplyImport(p, sheets, memory, kYear);
    auto again = tlw::ProposeImport({S({T({2026, 7, 9}, 50000, "CD MATURITY", "C2")})}, sheets, memory, kYear);
    EXPECT_EQ(again.rows[0].category, 2);
}

TEST(Import, AddsTheTickedRowsInDateOrderInPlaceOfTheEmptyRow) {
    Worksheets sheets;
    sheets.ASchedList.AppendRow();  // a new client's one empty row
    sheets.ESchedList.AppendRow({"12/1/25", "Earlier bill", "", "$5.00", "X"});
    StatementMemory memory;
    // The transactions are out of date order, and the fourth is unticked before import.
    auto p = tlw::ProposeImport({S({T({2026, 3, 1}, -300, "C"), T({2026, 1, 1}, -100, "A"), T({2026, 2, 1}, 200, "B"),
                                    T({2026, 1, 15}, -999, "LEFT OUT")})},
                                sheets, memory, kYear);
    p.rows[3].ticked = false;
    // ApplyImport returns how many rows it added: the three ticked ones.
    EXPECT_EQ(tlw::ApplyImport(p, sheets, memory, kYear), 3);
    // The one deposit, B, takes the place of the empty asset row instead of being added after it.
    ASSERT_EQ(sheets.ASchedList.RowCount(), 1);
    EXPECT_EQ(sheets.ASchedList.Cell(tlw::asset::Description, 0), "B");
    ASSERT_EQ(sheets.ESchedList.RowCount(), 3);
    // The expense row already there stays first; the imported withdrawals follow by date, A on 1
    // January before C on 1 March.
    EXPECT_EQ(sheets.ESchedList.Cell(tlw::expense::Description, 0), "Earlier bill");
    EXPECT_EQ(sheets.ESchedList.Cell(tlw::expense::Description, 1), "A");
    EXPECT_EQ(sheets.ESchedList.Cell(tlw::expense::Description, 2), "C");
    // The unticked transaction is remembered as left out, with the reason "unticked".
    ASSERT_EQ(memory.leftOut.size(), 1u);
    EXPECT_EQ(memory.leftOut[0].cents, -999);
    EXPECT_EQ(memory.leftOut[0].reason, "unticked");
    EXPECT_EQ(memory.imported.size(), 3u);
}

// ---- The memory beside the client file ----

TEST(Memory, SurvivesItsFileWordForWord) {
    StatementMemory m;
    m.payees["SSA TREAS XXSOC SEC"] = {"Social Security\tbenefit", WorksheetKind::Asset, 1};
    m.payees["WILLOW CREEK"] = {"Willow Creek, monthly care", WorksheetKind::Expense, 1};
    m.imported.push_back({"0004471", "4471-00001", {2026, 4, 3}, 189000, "SSA TREAS XXSOC SEC", WorksheetKind::Asset});
    m.accounts["0004471"].closing = tlw::StatementBalance{"0004471", 5749937, Date{2027, 3, 12}};
    m.accounts["savings"].row = "Delaware County Savings Bank, savings xxxx-4480";
    m.leftOut.push_back({"0004471", {2026, 5, 5}, -21235, "Pharmacy", "unticked"});
    std::string error;
    // Writing the memory as text and reading it back must give an equal memory, apart from the tab
    // noted below.
    auto back = tlw::ParseStatementMemory(tlw::FormatStatementMemory(m), &error);
    ASSERT_TRUE(back) << error;
    m.payees["SSA TREAS XXSOC SEC"].description = "Social Security benefit";  // a tab is no field separator
    EXPECT_EQ(*back, m);
}

TEST(Memory, ADamagedFileIsRefusedByLine) {
    std::string error;
    EXPECT_FALSE(tlw::ParseStatementMemory("Tallowby statements 1\nimported\tA\tF\t2026-02-30\t5\tK\tasset\n", &error));
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    // A text without the expected header line is refused.
    EXPECT_FALSE(tlw::ParseStatementMemory("Something else\n", &error));
    // A record of an unknown kind is skipped rather than refused.
    EXPECT_TRUE(tlw::ParseStatementMemory("Tallowby statements 1\nlater\tkind\n", &error)) << "later kinds are skipped";
}

TEST(Memory, LivesBesideTheClientFileWithItsMode) {
    const fs::path dir = fs::temp_directory_path() / ("tlw-memory-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string client = (dir / "Smith.gd6").string();
    std::ofstream(client) << "x";
    ::chmod(client.c_str(), 0640);
    // The memory file sits beside the client file with the extension replaced by ".statements",
    // whether the client's extension is upper or lower case.
    EXPECT_EQ(tlw::StatementMemoryPath(client), (dir / "Smith.statements").string());
    EXPECT_EQ(tlw::StatementMemoryPath("/a/b/Untitled.GD6"), "/a/b/Untitled.statements");
    std::string error;
    // With no memory file yet, reading succeeds with an empty memory.
    auto none = tlw::ReadStatementMemory(client, &error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Empty());
    StatementMemory m;
    m.payees["A"] = {"a", WorksheetKind::Expense, 1};
    ASSERT_TRUE(tlw::WriteStatementMemory(client, m, &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "Smith.statements").c_str(), &st), 0);
    // The written file takes the client file's mode, 0640 here.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    auto back = tlw::ReadStatementMemory(client, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, m);
    // Writing an empty memory removes the file.
    ASSERT_TRUE(tlw::WriteStatementMemory(client, {}, &error));
    EXPECT_FALSE(fs::exists(dir / "Smith.statements")) << "an empty memory leaves no file";
    fs::remove_all(dir);
}

// ---- Reconciled to the cent, on the sample client ----

class SampleYear : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample client is read from the build's binary folder; an empty read means it is
        // missing.
        std::ifstream in(fs::path(TLW_BIN_DIR) / "demo.gd6", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "demo.gd6 is not beside the program";
        ASSERT_TRUE(tlw::ReadClientFile(bytes, store_, sheets_));
        // Calculating after reading fills the answers that reconciliation compares.
        tlw::Calculate(store_, sheets_);
    }

    // The sample client before its year was typed: the account's receipts and expenses gone.
    void RemoveTheYearsRows() {
        tlw::WorksheetGrid assets(tlw::asset::kColumns), expenses(tlw::expense::kColumns);
        // An asset row is dropped only when its Form15_8 cell is "X" and its Category15_8 cell is
        // "1"; an expense row whenever its Form15_8 cell is "X".
        for (int r = 0; r < sheets_.ASchedList.RowCount(); ++r)
            if (!(sheets_.ASchedList.Cell(tlw::asset::Form15_8, r) == "X" &&
                  sheets_.ASchedList.Cell(tlw::asset::Category15_8, r) == "1"))
                assets.AppendRow(sheets_.ASchedList.Row(r));
        for (int r = 0; r < sheets_.ESchedList.RowCount(); ++r)
            if (sheets_.ESchedList.Cell(tlw::expense::Form15_8, r) != "X") expenses.AppendRow(sheets_.ESchedList.Row(r));
        sheets_.ASchedList = assets;
        sheets_.ESchedList = expenses;
    }

    std::vector<Statement> TheYearsStatements() {
        std::vector<Statement> out;
        // Three checking statements and one savings statement, the last in QIF.
        for (const char* f : {"year_1_checking.ofx", "year_2_checking.ofx", "year_3_checking.qfx", "year_savings.qif"}) {
            std::string error;
            auto st = tlw::ReadStatementFile((fs::path(TLW_FIXTURES) / "statements" / f).string(), nullptr, &error);
            EXPECT_TRUE(st) << error;
            if (st) out.push_back(*st);
        }
        // The savings statement is QIF: the user names its account and types its closing balance.
        for (auto& t : out.back().transactions) t.account = "xxxx-4480";
        // A closing balance of 2134077 cents, $21,340.77, on the day the period ends.
        out.back().balances.push_back({"xxxx-4480", 2134077, Date{2027, 3, 12}});
        return out;
    }

    // untick names a proposed row by index to leave out; -1 keeps every row as proposed.
    std::vector<std::string> ImportAndReconcile(const std::vector<Statement>& statements, int untick = -1) {
        auto p = tlw::ProposeImport(statements, sheets_, memory_, tlw::PeriodOfAccount(store_));
        if (untick >= 0) p.rows[static_cast<size_t>(untick)].ticked = false;
        // The proposal is kept so tests can inspect its rows after import.
        proposal_ = p;
        tlw::ApplyImport(p, sheets_, memory_, tlw::PeriodOfAccount(store_));
        // Recalculation comes before reconciling, which reads the computed totals.
        tlw::Calculate(store_, sheets_);
        return tlw::ReconcileAccount(store_, sheets_, memory_);
    }

    tlw::TAnswer store_;
    Worksheets sheets_;
    StatementMemory memory_;
    tlw::ImportProposal proposal_;
};

TEST_F(SampleYear, AsTypedItBalances) {
    // The sample as shipped reconciles with no problem lines.
    EXPECT_EQ(tlw::ReconcileAccount(store_, sheets_, memory_), std::vector<std::string>{});
}

TEST_F(SampleYear, ImportedFromItsStatementsItBalancesWithThem) {
    RemoveTheYearsRows();
    const auto problems = ImportAndReconcile(TheYearsStatements());
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(tlw::ReconciliationLine(problems), "After import the account balances with the statements");
    // Receipts include the balance brought forward.
    EXPECT_EQ(store_.Get(13, 0, 4), "630,663.17") << "receipts, with the balance brought forward";
    EXPECT_EQ(store_.Get(13, 0, 5), "66,823.03") << "disbursements";
    int transfers = 0;
    for (const auto& r : proposal_.rows) transfers += r.note == ProposalNote::Transfer;
    EXPECT_EQ(transfers, 4) << "June's and September's transfers, each seen from both accounts";
}

TEST_F(SampleYear, ARemovedTransactionIsTheDifference) {
    RemoveTheYearsRows();
    auto statements = TheYearsStatements();
    size_t pharmacy = 0;
    // Finds the first transaction of the first statement of -21235 cents.
    for (; pharmacy < statements[0].transactions.size(); ++pharmacy)
        if (statements[0].transactions[pharmacy].cents == -21235) break;
    ASSERT_LT(pharmacy, statements[0].transactions.size());
    const auto problems = ImportAndReconcile(statements, static_cast<int>(pharmacy));
    ASSERT_EQ(problems.size(), 1u);
    // Leaving that transaction out makes the account differ by exactly its amount, $-212.35, and
    // the problem names it.
    EXPECT_NE(problems[0].find("a difference of $-212.35"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("DELAWARE PHARMACY"), std::string::npos) << "the transaction left unticked is named";
}

TEST_F(SampleYear, ImportedOverTheTypedYearNothingIsCountedTwice) {
    const auto problems = ImportAndReconcile(TheYearsStatements());
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Every proposed row matches a typed one, so none is ticked and reconciliation still balances.
    for (const auto& r : proposal_.rows)
        EXPECT_FALSE(r.ticked) << r.date << " " << r.description << " is already typed in the sample";
}

TEST_F(SampleYear, StatementsEndingBeforeThePeriodsEndCannotReconcileIt) {
    RemoveTheYearsRows();
    auto statements = TheYearsStatements();
    statements.erase(statements.begin() + 1, statements.begin() + 3);  // only April to July
    const auto problems = ImportAndReconcile(statements);
    ASSERT_FALSE(problems.empty());
    // Without the second and third statements the last checking statement closes on 7/31/2026,
    // before the period ends on 3/12/2027, and this is reported as the last problem.
    EXPECT_NE(problems.back().find("closes at $61,679.56 on 7/31/2026, before the period ends on 3/12/2027"),
              std::string::npos)
        << problems.back();
}

TEST_F(SampleYear, AClosingBalanceThatDiffersFromItsRowIsReported) {
    RemoveTheYearsRows();
    auto statements = TheYearsStatements();
    // 1000 cents is $10.00; the single problem names the account by its last four digits and that
    // difference.
    statements[2].balances[0].cents -= 1000;  // the bank says ten dollars less
    const auto problems = ImportAndReconcile(statements);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("...4471"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("a difference of $10.00"), std::string::npos) << problems[0];
}

} // namespace
