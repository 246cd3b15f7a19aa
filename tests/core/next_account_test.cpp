// The next accounting year made from the last one: the account's name and period, the balance
// brought forward, the worksheet rows that leave or stay, the yearly forms, the overrides.
#include "account/next_account.h"

#include "calc/recalc.h"
#include "errors/report_error.h"

#include <gtest/gtest.h>

#include <memory>

namespace tlw {
namespace {

// Each test starts from a fresh answer store holding the account's name, its period and the
// balance brought forward on page 12, with empty worksheets, so a plan advances without a refusal
// unless the test changes those fields. Error reports are caught as codes in reports while the
// test runs.
class NextAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler in place before the test is returned here and kept, so TearDown can put it
        // back and reports from these tests never reach other suites.
        previous_ = SetErrorHandler([this](const ErrorReport& r) { reports.push_back(r.code); });
        store = std::make_unique<TAnswer>();
        store->Set(1, 0, 14, "Eleanor Margaret Whitcombe");
        // Field 4 of page 12 is the account's name, 7 and 8 the period from and to, and 10 the
        // balance brought forward, as the plan's changes to those fields show in the tests below.
        store->Set(12, 0, 4, "First");
        store->Set(12, 0, 7, "3/13/2026");
        store->Set(12, 0, 8, "3/12/2027");
        store->Set(12, 0, 10, "1000.00");
    }
    void TearDown() override { SetErrorHandler(std::move(previous_)); }

    // An asset row: sent to 15.8 (category 1 receipts, 2 funds and assets) and maybe 15.5.
    void Asset(const std::string& date, const std::string& what, double amount, int category15_8, bool to15_5 = false) {
        // Sized to asset::kColumns so every column not set below stays an empty string.
        std::vector<std::string> r(asset::kColumns);
        r[asset::Date] = date;
        r[asset::Description] = what;
        r[asset::Amount] = std::to_string(amount);
        // A category of 0 leaves both 15.8 cells empty, which is how a row not sent to 15.8 is
        // built.
        if (category15_8) {
            r[asset::Form15_8] = "X";
            r[asset::Category15_8] = std::to_string(category15_8);
        }
        if (to15_5) {
            r[asset::Form15_5] = "X";
            r[asset::Category15_5] = "1";
        }
        sheets.ASchedList.AppendRow(r);
    }
    void Expense(const std::string& date, const std::string& what, double amount, bool to15_8) {
        // The cells are positional: date, description, an empty third cell, the amount, then the
        // 15.8 mark that decides whether the row leaves in the next year.
        sheets.ESchedList.AppendRow({date, what, "", std::to_string(amount), to15_8 ? "X" : ""});
    }
    // Only the date and the description matter to the time tests; the other two cells are fixed.
    void Time(const std::string& date, const std::string& what) { sheets.TSchedList.AppendRow({date, what, "1", "100"}); }

    // Calculate runs first so the totals the plan reads, such as the balance on hand, are current;
    // by default the time rows of the closed period are asked to leave.
    NextAccountPlan Plan(bool removeTime = true) {
        Calculate(*store, sheets);
        return PlanNextAccount(*store, sheets, NextAccountOptions{removeTime});
    }
    // Returns nullptr when the plan has no change for that field, which the tests read as the
    // field being kept as it is.
    const AnswerChange* ChangeOf(const NextAccountPlan& plan, int page, int copy, int field) {
        for (const AnswerChange& a : plan.answers)
            if (a.page == page && a.copy == copy && a.field == field) return &a;
        return nullptr;
    }

    std::unique_ptr<TAnswer> store;
    Worksheets sheets;
    std::vector<int> reports;
    ErrorHandler previous_;
};

// ----- the account's name -------------------------------------------------------------------

struct NameCase {
    const char* label;
    const char* name;
    const char* next;     // "" when the name is kept
    bool refused;
};

class AccountNameTest : public NextAccountTest, public ::testing::WithParamInterface<NameCase> {};

// A refused plan must say why and carry no answer changes; otherwise the name either advances to
// the next ordinal word or is kept and listed for the user.
TEST_P(AccountNameTest, AdvancesKeepsOrRefuses) {
    store->Set(12, 0, 4, GetParam().name);
    const NextAccountPlan plan = Plan();
    EXPECT_EQ(plan.Refused(), GetParam().refused) << plan.refusal;
    if (plan.Refused()) {
        EXPECT_NE(plan.refusal.find("final account has no next one"), std::string::npos) << plan.refusal;
        EXPECT_TRUE(plan.answers.empty());
        return;
    }
    const AnswerChange* name = ChangeOf(plan, 12, 0, 4);
    // An empty expected name means the name is kept.
    if (*GetParam().next) {
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->after, GetParam().next);
    } else {
        EXPECT_EQ(name, nullptr) << "a name with no next one is kept";
        bool marked = false;
        // Matches page and field on any copy.
        for (const LookAt& l : plan.lookAt) marked = marked || (l.page == 12 && l.field == 4);
        EXPECT_TRUE(marked) << "the kept name is marked for the user to change";
    }
}

// Ordinal names advance through the twentieth, which has no next one; a lower-case name stays
// lower case and a capitalised one stays capitals, with the blanks around it dropped. Free text
// and an empty name are kept, while both final cases refuse. Each label becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Names, AccountNameTest,
                         ::testing::Values(NameCase{"First", "First", "Second", false},
                                           NameCase{"SecondBecomesThird", "Second", "Third", false},
                                           NameCase{"LowerCaseKeepsItsCase", "third", "fourth", false},
                                           NameCase{"CapitalsKeepTheirCase", " NINETEENTH ", "TWENTIETH", false},
                                           NameCase{"TwentiethHasNoNextName", "Twentieth", "", false},
                                           NameCase{"FreeTextIsKept", "Annual account 2026", "", false},
                                           NameCase{"EmptyIsKept", "", "", false},
                                           NameCase{"Final", "Final", "", true},
                                           NameCase{"FirstAndFinal", "First and Final", "", true}),
                         [](const auto& p) { return std::string(p.param.label); });

// ----- the period ---------------------------------------------------------------------------

struct PeriodCase {
    const char* label;
    const char* oldTo;
    const char* from;  // "" for a refusal
    const char* to;
};

class AccountPeriodTest : public NextAccountTest, public ::testing::WithParamInterface<PeriodCase> {};

// The new period starts the day after the old end and ends a year later on the day before that
// same date; a refusal must name the Period to field and leave the plan with no answer or row
// changes.
TEST_P(AccountPeriodTest, StartsTheDayAfterAndRunsAYear) {
    store->Set(12, 0, 8, GetParam().oldTo);
    const NextAccountPlan plan = Plan();
    if (!*GetParam().from) {
        ASSERT_TRUE(plan.Refused());
        EXPECT_NE(plan.refusal.find("Period to"), std::string::npos) << "names the field: " << plan.refusal;
        EXPECT_TRUE(plan.answers.empty());
        EXPECT_TRUE(plan.rows.empty());
        return;
    }
    ASSERT_FALSE(plan.Refused()) << plan.refusal;
    ASSERT_NE(ChangeOf(plan, 12, 0, 7), nullptr);
    EXPECT_EQ(ChangeOf(plan, 12, 0, 7)->after, GetParam().from);
    ASSERT_NE(ChangeOf(plan, 12, 0, 8), nullptr);
    EXPECT_EQ(ChangeOf(plan, 12, 0, 8)->after, GetParam().to);
}

// A two-digit year such as 27 is read as 2027. After a leap day the next period runs from the
// first of March to the 28th of February, since the next year has no 29th. Blank, wordy and
// impossible dates such as the 30th of February are all refused.
INSTANTIATE_TEST_SUITE_P(Periods, AccountPeriodTest,
                         ::testing::Values(PeriodCase{"NormalDate", "3/12/2027", "3/13/2027", "3/12/2028"},
                                           PeriodCase{"TwoDigitYear", "3/12/27", "3/13/2027", "3/12/2028"},
                                           PeriodCase{"EndOfFebruaryInALeapYear", "2/29/2028", "3/1/2028", "2/28/2029"},
                                           PeriodCase{"EndOfTheYear", "12/31/2026", "1/1/2027", "12/31/2027"},
                                           PeriodCase{"EndOfAMonth", "4/30/2027", "5/1/2027", "4/30/2028"},
                                           PeriodCase{"Empty", "", "", ""},
                                           PeriodCase{"Blanks", "   ", "", ""},
                                           PeriodCase{"NotADate", "March twelfth", "", ""},
                                           PeriodCase{"ImpossibleDate", "2/30/2027", "", ""}),
                         [](const auto& p) { return std::string(p.param.label); });

// Worked: 1000 brought forward plus the 500 receipt minus the 200 expense gives 1,300.00 on hand.
// The change keeps the stored text as its before value and the formatted total as its after value.
TEST_F(NextAccountTest, BringsTheOldBalanceOnHandForward) {
    Asset("4/1/26", "Pension", 500, 1);
    Expense("5/1/26", "Rent", 200, true);
    const NextAccountPlan plan = Plan();
    // 1000 brought forward + 500 received - 200 paid.
    EXPECT_EQ(store->Get(13, 0, 6), "1,300.00");
    const AnswerChange* brought = ChangeOf(plan, 12, 0, 10);
    ASSERT_NE(brought, nullptr);
    EXPECT_EQ(brought->before, "1000.00");
    EXPECT_EQ(brought->after, "1,300.00");

    // Both rows leave when the plan is applied, so after recalculating, the new year's receipts
    // and balance on hand are the brought-forward 1,300.00 alone.
    ApplyNextAccount(plan, *store, sheets);
    Calculate(*store, sheets);
    EXPECT_EQ(store->Get(13, 0, 4), "1,300.00") << "the new year's receipts are the balance brought forward";
    EXPECT_EQ(store->Get(13, 0, 6), "1,300.00");
}

// ----- the worksheets -----------------------------------------------------------------------

TEST_F(NextAccountTest, ReceiptsLeaveFundsAndAssetsStayRowsSentElsewhereLoseTheirMark) {
    Asset("4/1/26", "Pension, April", 500, 1);                      // receipt only: removed
    Asset("3/13/26", "Savings account", 9000, 1, true);             // receipt and 15.5: kept, unmarked
    Asset("3/12/27", "Checking account on hand", 1300, 2);          // funds and assets: kept as it is
    Asset("3/13/26", "House", 150000, 0, true);                     // 15.5 only: kept
    const NextAccountPlan plan = Plan();
    // The plan lists each worksheet row in its old order with its fate; only the four asset rows
    // exist here.
    ASSERT_EQ(plan.rows.size(), 4u);
    EXPECT_EQ(plan.rows[0].fate, RowFate::Removed);
    EXPECT_EQ(plan.rows[1].fate, RowFate::MarkCleared);
    EXPECT_EQ(plan.rows[2].fate, RowFate::Kept);
    EXPECT_EQ(plan.rows[3].fate, RowFate::Kept);

    // plan.sheets is the worksheets as they will be; the removed receipt shifts the rows up, so
    // the savings account is now row 0.
    const WorksheetGrid& a = plan.sheets.ASchedList;
    ASSERT_EQ(a.RowCount(), 3);
    EXPECT_EQ(a.Cell(asset::Description, 0), "Savings account");
    // Only the 15.8 mark and its category are cleared.
    EXPECT_EQ(a.Cell(asset::Form15_8, 0), "");
    EXPECT_EQ(a.Cell(asset::Category15_8, 0), "");
    EXPECT_EQ(a.Cell(asset::Form15_5, 0), "X") << "the other form's mark stays";
    EXPECT_EQ(a.Cell(asset::Description, 1), "Checking account on hand");
    EXPECT_EQ(a.Cell(asset::Form15_8, 1), "X");
    EXPECT_EQ(a.Cell(asset::Category15_8, 1), "2");
    // Compares the whole planned row with the original third row, cell for cell.
    EXPECT_EQ(a.Row(1), sheets.ASchedList.Row(2)) << "funds and assets keep their values";
}

TEST_F(NextAccountTest, ExpensesSentToTheAccountLeaveOthersStay) {
    Expense("4/1/26", "Rent", 900, true);
    Expense("4/2/26", "Not yet sent", 20, false);
    const NextAccountPlan plan = Plan();
    // The rent row, marked for 15.8, leaves; the unmarked one stays for the next year.
    ASSERT_EQ(plan.sheets.ESchedList.RowCount(), 1);
    EXPECT_EQ(plan.sheets.ESchedList.Cell(expense::Description, 0), "Not yet sent");
    EXPECT_EQ(plan.Count(WorksheetKind::Expense, RowFate::Removed), 1);
}

TEST_F(NextAccountTest, TimeOfTheClosedPeriodLeavesWhenAskedUnreadableDatesStayAndAreListed) {
    // The closed period from SetUp counts both its first and its last day as inside.
    Time("3/12/26", "Before the period");   // outside: kept
    Time("3/13/26", "First day");           // inside: removed
    Time("3/12/2027", "Last day");          // inside: removed
    Time("3/13/27", "After the period");    // outside: kept
    Time("sometime", "Unreadable date");    // kept and listed
    sheets.TSchedList.AppendRow({});        // an empty row: kept quietly
    NextAccountPlan plan = Plan(true);
    std::vector<std::string> left;
    for (int r = 0; r < plan.sheets.TSchedList.RowCount(); ++r)
        left.push_back(plan.sheets.TSchedList.Cell(timesheet::Description, r));
    EXPECT_EQ(left, (std::vector<std::string>{"Before the period", "After the period", "Unreadable date", ""}));
    // Only the unreadable date is counted; the empty row is not.
    EXPECT_EQ(plan.Count(WorksheetKind::Time, RowFate::KeptUnreadable), 1);
    bool listed = false;
    // Summary lines are tab-separated: the word row, the worksheet's caption, the row's 1-based
    // number, its fate, then its date and description.
    for (const std::string& line : NextAccountSummaryLines(plan))
        listed = listed || line == "row\tTime and services\t5\tkept, its date cannot be read\tsometime\tUnreadable date";
    EXPECT_TRUE(listed);

    // With removal unticked the six rows all stay, the empty one among them.
    plan = Plan(false);
    EXPECT_EQ(plan.sheets.TSchedList.RowCount(), 6) << "unticked, every time row stays";
}

// ----- the yearly forms and the overrides ---------------------------------------------------

TEST_F(NextAccountTest, YearlyFormsMoveOnAYearAndLoseLastYearsSignaturesAndEntries) {
    // The year on both copies of page 61 and the period text on page 65 move on a year, while the
    // entries set on pages 61, 64, 65 and 13 below must come out empty.
    store->Set(61, 0, 4, "2026");
    store->Set(61, 1, 4, "2026");
    store->Set(61, 0, 7, "X");
    store->Set(61, 0, 8, "3/1/2027");
    store->Set(65, 0, 4, "3/13/2027 to 3/12/2028");
    store->Set(65, 0, 9, "3/1/2027");
    store->Set(64, 0, 6, "3/1/2027");
    store->Set(13, 0, 52, "3/20/2027");
    store->Set(13, 0, 53, "X");
    store->Set(13, 0, 54, "4/15/2027");
    store->Set(13, 0, 55, "4/16/2027");
    store->Set(63, 0, 4, "At home with her son");  // memos stay
    NextAccountPlan plan = Plan();
    ApplyNextAccount(plan, *store, sheets);
    EXPECT_EQ(store->Get(61, 0, 4), "2027");
    EXPECT_EQ(store->Get(61, 1, 4), "2027");
    // Both dates in a range move on a year.
    EXPECT_EQ(store->Get(65, 0, 4), "3/13/2028 to 3/12/2029");
    // Only the first copy is checked for these cleared fields.
    for (auto [page, field] : {std::pair{61, 7}, {61, 8}, {65, 9}, {64, 6}, {13, 52}, {13, 53}, {13, 54}, {13, 55}})
        EXPECT_EQ(store->Get(page, 0, field), "") << page << "." << field;
    EXPECT_EQ(store->Get(63, 0, 4), "At home with her son");
}

// A field typed over on page 13 keeps its value and its override after the plan is applied and
// recalculated, and is listed once to look at; the override on page 2 must not be listed.
TEST_F(NextAccountTest, OverridesStayAndAreListedToLookAtAgain) {
    store->Set(13, 0, 56, "Judge typed over");
    store->SetOvRide(13, 0, 56, true);
    store->Set(1, 0, 0, "not a yearly form");
    store->SetOvRide(2, 0, 0, true);
    NextAccountPlan plan = Plan();
    int listed = 0;
    for (const LookAt& l : plan.lookAt) {
        if (l.page == 13 && l.field == 56) ++listed;
        EXPECT_NE(l.page, 2) << "only the yearly forms are listed";
    }
    EXPECT_EQ(listed, 1);
    ApplyNextAccount(plan, *store, sheets);
    // Recalculating here shows the override and its typed value survive a full calculation of the
    // new year.
    Calculate(*store, sheets);
    EXPECT_TRUE(store->OvRide(13, 0, 56));
    EXPECT_EQ(store->Get(13, 0, 56), "Judge typed over");
}

TEST_F(NextAccountTest, PlanningChangesNothing) {
    Asset("4/1/26", "Pension", 500, 1);
    // Calculate runs before the copy is taken, so only changes made by planning itself would show
    // up as a difference.
    Calculate(*store, sheets);
    const Worksheets before = sheets;
    const std::string period = store->Get(12, 0, 8);
    (void)PlanNextAccount(*store, sheets, NextAccountOptions{});
    EXPECT_EQ(sheets, before);
    EXPECT_EQ(store->Get(12, 0, 8), period);
}

// ----- texts --------------------------------------------------------------------------------

struct YearTextCase {
    const char* label;
    const char* in;
    const char* out;
};
class AdvanceYearsTest : public ::testing::TestWithParam<YearTextCase> {};
// Each four-digit year gains one, a leap day becomes the 28th of February of the next year, a
// two-digit year in a date stays two digits, and both years of a span like 2026-2027 advance. A
// run of digits longer than four, as in 120261, is not read as a year.
TEST_P(AdvanceYearsTest, EveryYearAndDateMovesOnAYear) { EXPECT_EQ(AdvanceYearsInText(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(
    Texts, AdvanceYearsTest,
    ::testing::Values(YearTextCase{"Year", "2026", "2027"}, YearTextCase{"Range", "3/13/2027 to 3/12/2028", "3/13/2028 to 3/12/2029"},
                      YearTextCase{"LeapDay", "2/29/2028", "2/28/2029"}, YearTextCase{"TwoDigitYear", "3/13/27", "3/13/28"},
                      YearTextCase{"Words", "Plan for 2026-2027", "Plan for 2027-2028"},
                      YearTextCase{"NoYear", "the coming year", "the coming year"},
                      YearTextCase{"LongNumberIsNoYear", "account 120261", "account 120261"},
                      YearTextCase{"Empty", "", ""}),
    [](const auto& p) { return std::string(p.param.label); });

// The new file sits in the old file's directory, keeps its extension and is named for the ward,
// the account's name, then Account. Worked: in A/B: "C" each slash, colon and double quote becomes
// a hyphen while the blank stays.
TEST(NextAccountFileNameTest, BesideTheOldFileNamedForTheWardAndTheAccount) {
    EXPECT_EQ(NextAccountFileName("/clients/whitcombe.gd6", "Eleanor M. Whitcombe", "Second"),
              "/clients/Eleanor M. Whitcombe Second Account.gd6");
    EXPECT_EQ(NextAccountFileName("/clients/a.gd6", "A/B: \"C\"", "Third"), "/clients/A-B- -C- Third Account.gd6");
    // Without a ward's name, the old file's name stands for it: two such clients never meet.
    EXPECT_EQ(NextAccountFileName("Untitled.gd6", "", "Second"), "Untitled Second Account.gd6");
    // A ward's name of blanks alone counts as none.
    EXPECT_EQ(NextAccountFileName("/clients/smith.gd6", "  ", "Third"), "/clients/smith Third Account.gd6");
}

} // namespace
} // namespace tlw
