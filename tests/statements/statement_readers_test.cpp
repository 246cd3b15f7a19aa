// The statement readers: OFX 1.02 (SGML), OFX 2 (XML) and QFX through the OFX library, QIF
// with a split, and three CSV layouts; and the files they refuse, each with the file named.
#include "statements/statement_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tlw::CsvDateOrder;
using tlw::CsvDebit;
using tlw::CsvLayout;
using tlw::Date;
using tlw::Statement;

// Fixture files live under the directory given by the TLW_FIXTURES build definition; every reader
// test below resolves names against this subfolder.
const fs::path kDir = fs::path(TLW_FIXTURES) / "statements";

// Reads the whole file in binary so CR/LF and byte-order marks reach the code under test
// unchanged; a file that cannot be opened yields an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed read is reported with the reader's own error text but does not stop the test; an empty
// Statement comes back so the following assertions fail instead of dereferencing nothing.
Statement Read(const std::string& name, const CsvLayout* layout = nullptr) {
    std::string error;
    auto st = tlw::ReadStatementFile((kDir / name).string(), layout, &error);
    EXPECT_TRUE(st) << error;
    return st ? *st : Statement{};
}

// Adds signed cents over every transaction, so deposits and withdrawals net out to the statement's
// movement.
long long Sum(const Statement& st) {
    long long s = 0;
    for (const auto& t : st.transactions) s += t.cents;
    return s;
}

// Each test gets its own directory named by process id and test name, so concurrent runs and
// consecutive tests never share files; remove_all first clears anything a crashed earlier run left
// behind.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tlw-statements-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes in binary so the bytes given reach disk exactly, then returns the full path the
    // reader is handed and that error messages are expected to contain.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

// ---- OFX, through the library ----

TEST(OfxStatements, EveryVersionGivesItsTransactionsBalanceAndAccount) {
    // A zero count or closing means that value is not checked for this file; only the QFX file's
    // closing balance is pinned.
    struct File {
        const char* name;
        size_t count;
        long long closing;
    };
    // Running total of all three files' transactions, compared after the loop with closing minus
    // opening.
    long long year = 0;
    for (const File& f : {File{"year_1_checking.ofx", 21, 0}, File{"year_2_checking.ofx", 0, 0},
                          File{"year_3_checking.qfx", 0, 5749937}}) {
        SCOPED_TRACE(f.name);
        const Statement st = Read(f.name);
        ASSERT_FALSE(st.transactions.empty());
        if (f.count) {
            EXPECT_EQ(st.transactions.size(), f.count);
        }
        for (const auto& t : st.transactions) {
            EXPECT_EQ(t.account, "0004471");
            EXPECT_FALSE(t.fitid.empty());
            EXPECT_EQ(t.file, (kDir / f.name).string());
        }
        ASSERT_EQ(st.balances.size(), 1u);
        EXPECT_EQ(st.balances[0].account, "0004471");
        if (f.closing) {
            EXPECT_EQ(st.balances[0].cents, f.closing);
        }
        year += Sum(st);
    }
    // The year's movement: the opening balance 86,512.40 comes to 57,499.37.
    EXPECT_EQ(year, 5749937 - 8651240);
}

TEST(OfxStatements, KeepsWhatATransactionSays) {
    const Statement st = Read("year_1_checking.ofx");
    const auto& first = st.transactions.front();
    EXPECT_EQ(first.date, (Date{2026, 4, 3}));
    EXPECT_EQ(first.cents, 189000);
    EXPECT_EQ(first.payee, "SSA TREAS 310 XXSOC SEC");
    EXPECT_EQ(first.memo, "SOC SEC BENEFIT");
    bool sawCheck = false;
    for (const auto& t : st.transactions)
        if (t.checkNumber == "101") {
            sawCheck = true;
            EXPECT_EQ(t.cents, -490000);
            EXPECT_EQ(t.date, (Date{2026, 4, 5}));
        }
    EXPECT_TRUE(sawCheck);
    EXPECT_EQ(st.balances[0].date, (Date{2026, 7, 31}));
}

// A date without a time is the bank's calendar day whatever the machine's time zone.
TEST_F(TempDir, OfxDatesAreCalendarDaysInEveryTimeZone) {
    std::string text = Bytes(kDir / "year_1_checking.ofx");
    // Strips every "120000" so timestamps become bare dates; erasing shifts the text left, so the
    // search resumes at the same position rather than past it.
    for (size_t p = text.find("120000"); p != std::string::npos; p = text.find("120000", p)) text.erase(p, 6);
    const std::string path = Write("dates.ofx", text);
    // The old value is copied at once because setenv may invalidate the pointer getenv returned;
    // it is restored after the loop so later tests see the original zone.
    const char* old = std::getenv("TZ");
    const std::string keep = old ? old : "";
    // The zones run from UTC−11 to UTC+14, so a reader that turned the date into an instant and
    // back in local time would land on April 2 or 4 in at least one of them.
    for (const char* tz : {"UTC", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        SCOPED_TRACE(tz);
        ::setenv("TZ", tz, 1);
        ::tzset();
        std::string error;
        auto st = tlw::ReadStatementFile(path, nullptr, &error);
        ASSERT_TRUE(st) << error;
        EXPECT_EQ(st->transactions.front().date, (Date{2026, 4, 3}));
    }
    if (old) ::setenv("TZ", keep.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

// ---- QIF ----

TEST(QifStatements, ReadsDatesAmountsChecksAndSplits) {
    const Statement st = Read("split.qif");
    ASSERT_EQ(st.transactions.size(), 3u);
    EXPECT_TRUE(st.problems.empty());
    const auto& pension = st.transactions[0];
    EXPECT_EQ(pension.date, (Date{2026, 1, 3}));
    EXPECT_EQ(pension.cents, 160000);
    EXPECT_EQ(pension.memo, "January annuity");
    const auto& care = st.transactions[1];
    EXPECT_EQ(care.checkNumber, "1043");
    EXPECT_EQ(care.cents, -490000);
    ASSERT_EQ(care.splits.size(), 2u);
    // The two splits sum to −410,000 + −80,000 = −490,000, the transaction's own amount.
    EXPECT_EQ(care.splits[0], (tlw::StatementSplit{-410000, "Care:Room", "Monthly room"}));
    EXPECT_EQ(care.splits[1], (tlw::StatementSplit{-80000, "Care:Meals", "Meals"}));
    EXPECT_EQ(st.transactions[2].date, (Date{2026, 1, 7})) << "the apostrophe year";
    EXPECT_EQ(st.transactions[2].cents, -21235);
}

// ---- CSV ----

struct CsvCase {
    const char* name;
    const char* file;
    CsvLayout layout;
    std::vector<long long> cents;
    std::vector<std::string> payees;
    size_t problems;
    // A negative closing means the layout has no balance column, and the test then requires that
    // no balance is reported at all.
    long long closing;  // -1: none
};

CsvLayout OneAmount() {
    CsvLayout l;
    l.name = "One amount";
    // The comma operator chains the assignments; each value is a zero-based column index in the
    // row.
    l.date = 0, l.description = 1, l.amount = 2, l.check = 3, l.balance = 4;
    return l;
}
CsvLayout TwoColumns() {
    CsvLayout l;
    l.name = "Two columns";
    l.separator = ';';
    l.dateOrder = CsvDateOrder::YMD;
    l.date = 0, l.description = 1, l.withdrawal = 2, l.deposit = 3, l.balance = 4;
    return l;
}
CsvLayout CrDr() {
    CsvLayout l;
    l.name = "CR/DR";
    l.separator = ';';
    l.dateOrder = CsvDateOrder::DMY;
    l.decimalMark = ',';
    l.debit = CsvDebit::Column;
    // With the debit taken from a column, the amount column is unsigned and the flag in column 3
    // decides the sign.
    l.date = 0, l.description = 1, l.amount = 2, l.debitFlag = 3;
    return l;
}

class CsvStatements : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvStatements, ReadWithTheirLayout) {
    const auto& c = GetParam();
    // The layout is passed by pointer into the parameter, which outlives the call.
    const Statement st = Read(c.file, &c.layout);
    ASSERT_EQ(st.transactions.size(), c.cents.size());
    for (size_t i = 0; i < c.cents.size(); ++i) {
        EXPECT_EQ(st.transactions[i].cents, c.cents[i]) << i;
        EXPECT_EQ(st.transactions[i].payee, c.payees[i]) << i;
    }
    EXPECT_EQ(st.problems.size(), c.problems);
    if (c.closing >= 0) {
        ASSERT_EQ(st.balances.size(), 1u);
        EXPECT_EQ(st.balances[0].cents, c.closing);
    } else {
        EXPECT_TRUE(st.balances.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CsvStatements,
    ::testing::Values(
        CsvCase{"OneAmountColumnQuotedFields", "one_amount.csv", OneAmount(), {189000, -490000, -21235, -1000},
                {"SSA TREAS 310 XXSOC SEC", "CHECK 1043", "DELAWARE PHARMACY, #221", "Memo with \"quotes\" and\na line break"},
                0, 676765},
        CsvCase{"WithdrawalsAndDepositsUtf8WithBom", "two_columns.csv", TwoColumns(), {189000, -490000, -1250},
                {"SSA TREAS 310 XXSOC SEC", "Willow Creek Assisted Living", "Caf\u00e9 Rosa"}, 0, 697750},
        CsvCase{"CrDrColumnDayFirstDecimalCommaCp1252", "crdr_dmy.csv", CrDr(), {189000, -490000, -1250},
                {"SSA TREAS 310 XXSOC SEC", "Willow Creek Assisted Living", "Caf\u00e9 M\u00fcller"}, 2, -1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CsvStatements, TheBadRowsAreNamedByLineAndTheRestOffered) {
    const CsvLayout layout = CrDr();
    const Statement st = Read("crdr_dmy.csv", &layout);
    ASSERT_EQ(st.problems.size(), 2u);
    EXPECT_EQ(st.problems[0].line, 5);
    EXPECT_NE(st.problems[0].message.find("31.02.2026"), std::string::npos);
    EXPECT_EQ(st.problems[1].line, 6);
    EXPECT_NE(st.problems[1].message.find("amount"), std::string::npos);
}

TEST(CsvLayouts, AreGuessedFromTheHeaderAndValues) {
    // The first file is guessed from raw bytes; the second goes through StatementText first so its
    // BOM and encoding are handled before guessing. An empty Missing() means every column the
    // layout needs was found.
    const auto one = tlw::GuessCsvLayout(Bytes(kDir / "one_amount.csv"));
    EXPECT_EQ(one.date, 0);
    EXPECT_EQ(one.description, 1);
    EXPECT_EQ(one.amount, 2);
    EXPECT_EQ(one.check, 3);
    EXPECT_EQ(one.balance, 4);
    EXPECT_EQ(one.Missing(), "");
    const auto two = tlw::GuessCsvLayout(tlw::StatementText(Bytes(kDir / "two_columns.csv")));
    EXPECT_EQ(two.separator, ';');
    EXPECT_EQ(two.dateOrder, CsvDateOrder::YMD);
    EXPECT_EQ(two.withdrawal, 2);
    EXPECT_EQ(two.deposit, 3);
    EXPECT_EQ(two.Missing(), "");
}

TEST(CsvLayouts, SurviveBeingSavedAndFoundByTheirHeader) {
    std::vector<CsvLayout> saved{OneAmount(), TwoColumns(), CrDr()};
    saved[0].header = "DATE|DESCRIPTION|AMOUNT|CHECK NUMBER|BALANCE";
    // The name carries quotes and a tab to exercise escaping; the round trip keeps the quotes but
    // turns the tab into a space, so that entry is compared by name only.
    saved[2].name = "\"Quoted\" bank\twith a tab";
    const auto back = tlw::ParseCsvLayouts(tlw::FormatCsvLayouts(saved));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], saved[0]);
    EXPECT_EQ(back[1], saved[1]);
    EXPECT_EQ(back[2].name, "\"Quoted\" bank with a tab");
    // The header saved on the first layout is the key that finds it again after parsing.
    const auto* found = tlw::FindCsvLayoutByHeader(back, "DATE|DESCRIPTION|AMOUNT|CHECK NUMBER|BALANCE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "One amount");
}

struct AmountCase {
    const char* text;
    char mark;
    // nullopt marks text the parser must refuse.
    std::optional<long long> cents;
};
class CsvAmounts : public ::testing::TestWithParam<AmountCase> {};
TEST_P(CsvAmounts, AreReadToTheCent) {
    EXPECT_EQ(tlw::ParseCsvAmount(GetParam().text, GetParam().mark), GetParam().cents) << GetParam().text;
}
// Examples traced through the cases: "(12.00)" and "12.00-" both give −1200, "0,1" with a comma
// mark gives 10 cents, and "2.345" gives 235, so a third decimal is rounded at half a cent rather
// than rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvAmounts,
    ::testing::Values(AmountCase{"1,234.56", '.', 123456}, AmountCase{"-12.5", '.', -1250},
                      AmountCase{"(12.00)", '.', -1200}, AmountCase{"12.00-", '.', -1200},
                      AmountCase{"$ 7", '.', 700}, AmountCase{"1.234,56", ',', 123456},
                      AmountCase{"0,1", ',', 10}, AmountCase{"2.345", '.', 235}, AmountCase{"", '.', std::nullopt},
                      AmountCase{"12a", '.', std::nullopt}, AmountCase{"1.2.3", '.', std::nullopt},
                      AmountCase{"--5", '.', std::nullopt}, AmountCase{"5-5", '.', std::nullopt},
                      AmountCase{"99999999999999", '.', std::nullopt}));

// ---- What is refused ----

struct BadCase {
    const char* name;
    std::string bytes;
    const char* says;  // a part of the message
};

// Combines the temporary-directory fixture with a parameter, so each bad input is written to a
// fresh file.
class BadStatements : public TempDir, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadStatements, AreRefusedWithTheFileNamed) {
    const auto& c = GetParam();
    // Cases whose names contain "Csv" are written with a .csv extension, so the two QIF inputs
    // among them must be recognised by their content, not by the extension.
    const std::string path = Write(std::string(c.name) + (std::string(c.name).find("Csv") != std::string::npos ? ".csv" : ".ofx"), c.bytes);
    // A layout is always supplied so CSV inputs reach row parsing rather than stopping to ask for
    // one.
    CsvLayout layout = OneAmount();
    std::string error;
    auto st = tlw::ReadStatementFile(path, &layout, &error);
    EXPECT_FALSE(st);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// Truncates a fixture to the given fraction of its bytes, e.g. 0.5 of a 10,000-byte file keeps
// 5,000.
std::string Cut(const char* file, double part) {
    std::string b = Bytes(kDir / file);
    return b.substr(0, static_cast<size_t>(static_cast<double>(b.size()) * part));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadStatements,
    ::testing::Values(
        BadCase{"Empty", "", "empty"}, BadCase{"Blanks", "  \r\n\r\n", "empty"},
        BadCase{"SignInPage", "<!DOCTYPE html><html><head><title>Sign in</title></head><body>x</body></html>",
                "web page"},
        BadCase{"OfxCutInHalf", Cut("year_1_checking.ofx", 0.5), "ends early"},
        BadCase{"OfxCutBeforeItsEnd", Cut("year_2_checking.ofx", 0.97), "ends early"},
        BadCase{"OfxWithoutStatement",
                "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n</SIGNONMSGSRSV1>\r\n</OFX>\r\n",
                "no bank or card statement"},
        BadCase{"OfxListNotClosed",
                "OFXHEADER:100\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN><TRNAMT>1.00</STMTTRN></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
                "banktranlist"},
        BadCase{"Pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", "PDF"},
        BadCase{"QifOfAnotherKindCsv", "!Type:Invst\nD1/1/26\nT1.00\n^\n", "Invst"},
        BadCase{"QifCutInsideItsOnlyTransactionCsv", "!Type:Bank\nD1/1/26\nT1.00\nPSom", "cut short"},
        BadCase{"CsvWithTooFewColumns", "Date,Amount\n1/1/2026,5.00\n", "columns"},
        BadCase{"CsvWithNoRowToRead", "Date,Description,Amount,Check,Balance\nyesterday,x,1.00,,\n", "no row can be read"},
        BadCase{"CsvOfOnlyAHeader", "Date,Description,Amount,Check,Balance\n", "no transactions"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each call reuses the same error string, so each message check relies on the reader replacing its
// contents.
TEST_F(TempDir, FoldersFifosSocketsAndHugeFilesAreRefusedUnread) {
    std::string error;
    EXPECT_FALSE(tlw::ReadStatementFile(dir_.string(), nullptr, &error));
    EXPECT_NE(error.find("directory"), std::string::npos) << error;

    const std::string fifo = (dir_ / "pipe.ofx").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(tlw::ReadStatementFile(fifo, nullptr, &error));  // would block if it were opened
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;

    const std::string big = (dir_ / "big.csv").string();
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking past the limit and writing one byte makes a file of limit + 2 bytes without
        // writing them all; the reader must refuse it by its size.
        out.seekp(static_cast<std::streamoff>(tlw::kStatementFileLimit) + 1);
        out.put('x');
    }
    EXPECT_FALSE(tlw::ReadStatementFile(big, nullptr, &error));
    EXPECT_NE(error.find("limit"), std::string::npos) << error;

    // A path that does not exist must still be named in the message.
    EXPECT_FALSE(tlw::ReadStatementFile((dir_ / "missing.qif").string(), nullptr, &error));
    EXPECT_NE(error.find("missing.qif"), std::string::npos) << error;
}

TEST_F(TempDir, ACsvWithoutALayoutAsksForOne) {
    const std::string path = Write("plain.csv", Bytes(kDir / "one_amount.csv"));
    std::string error;
    bool needsLayout = false;
    // The fourth argument reports that the read failed only because a CSV file came with no
    // layout.
    EXPECT_FALSE(tlw::ReadStatementFile(path, nullptr, &error, &needsLayout));
    EXPECT_TRUE(needsLayout);
}

TEST(QifStatements, ATransactionCutAtTheEndIsAProblemNotARow) {
    std::string error;
    auto st = tlw::ReadQif("!Type:Bank\nD1/2/26\nT5.00\nPA\n^\nD1/3/26\nT-7.00\nPB", "cut.qif", &error);
    ASSERT_TRUE(st) << error;
    EXPECT_EQ(st->transactions.size(), 1u);
    ASSERT_EQ(st->problems.size(), 1u);
    EXPECT_EQ(st->problems[0].line, 6);
}

TEST(QifStatements, SplitsThatDoNotAddUpAreAProblem) {
    std::string error;
    // The single split of −6.00 does not match the −7.00 total, so that transaction is dropped
    // with a problem while the first is kept.
    auto st = tlw::ReadQif("!Type:Bank\nD1/2/26\nT5.00\nPA\n^\nD1/3/26\nT-7.00\nSX\n$-6.00\n^\n", "s.qif", &error);
    ASSERT_TRUE(st) << error;
    EXPECT_EQ(st->transactions.size(), 1u);
    ASSERT_EQ(st->problems.size(), 1u);
    EXPECT_NE(st->problems[0].message.find("splits add up"), std::string::npos);
}

} // namespace
