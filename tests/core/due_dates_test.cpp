// When accounts are due: the days after the period's end (a setting), what has no due date and
// why, the status around today; and the calendar's and the list's text.
#include "caseload/calendar.h"
#include "caseload/due_dates.h"

#include <gtest/gtest.h>

namespace tlw {
namespace {

// One row of the table: the account kind, period end and signed date, the days allowed after the
// period end, and the expected due date, status and reason. The reason is empty whenever a due
// date exists.
struct DueCase {
    const char* name;
    AccountFacts facts;
    int days;
    std::optional<Date> due;
    DueStatus status;
    const char* why;
};

// A fixed today keeps the statuses independent of the clock.
const Date kToday{2026, 12, 13};

class DueDates : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueDates, FollowThePeriodEndAndTheSetting) {
    const auto& c = GetParam();
    const AccountDue d = DueOf(c.facts, c.days, kToday);
    EXPECT_EQ(d.due, c.due);
    EXPECT_EQ(d.status, c.status) << DueStatusText(d.status);
    EXPECT_EQ(d.why, c.why);
}

// Worked example: 3/12/2027 plus 60 days is 19 days to 3/31, 30 to 4/30, then 11 more, giving
// 5/11/2027. Against 12/13/2026 a due date before today is Overdue, today through 29 days ahead is
// Soon, and 30 days ahead (1/12/2027) is Later. A blank or impossible period end, or a signed
// date, gives no due date, and this holds for Final accounts too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DueDates,
    ::testing::Values(
        DueCase{"SixtyDaysAfterAnOrdinaryEnd", {"First", "3/12/2027", ""}, 60, Date{2027, 5, 11}, DueStatus::Later, ""},
        DueCase{"ALeapDayEnd", {"First", "2/29/2028", ""}, 60, Date{2028, 4, 29}, DueStatus::Later, ""},
        DueCase{"TheYearsLastDay", {"Second", "12/31/2026", ""}, 60, Date{2027, 3, 1}, DueStatus::Later, ""},
        DueCase{"ZeroDaysIsTheEndItself", {"First", "12/31/2026", ""}, 0, Date{2026, 12, 31}, DueStatus::Soon, ""},
        DueCase{"AYearAfter", {"First", "12/14/2025", ""}, 365, Date{2026, 12, 14}, DueStatus::Soon, ""},
        DueCase{"DueTodayIsNotOverdue", {"First", "10/14/2026", ""}, 60, Date{2026, 12, 13}, DueStatus::Soon, ""},
        DueCase{"YesterdayIsOverdue", {"First", "10/13/2026", ""}, 60, Date{2026, 12, 12}, DueStatus::Overdue, ""},
        DueCase{"ThirtyDaysAheadIsLater", {"First", "11/13/2026", ""}, 60, Date{2027, 1, 12}, DueStatus::Later, ""},
        DueCase{"TwentyNineDaysAheadIsSoon", {"First", "11/12/2026", ""}, 60, Date{2027, 1, 11}, DueStatus::Soon, ""},
        DueCase{"NoPeriodEnd", {"First", "  ", ""}, 60, std::nullopt, DueStatus::None, "no period end"},
        DueCase{"NotADate", {"First", "2/30/2027", ""}, 60, std::nullopt, DueStatus::None,
                "the period end 2/30/2027 is not a date"},
        DueCase{"AlreadySigned", {"Second", "3/12/2027", "3/30/2027"}, 60, std::nullopt, DueStatus::None,
                "signed 3/30/2027"},
        DueCase{"AFinalAccountIsDueLikeAnyOther", {"Final", "6/30/2026", ""}, 60, Date{2026, 8, 29},
                DueStatus::Overdue, ""},
        DueCase{"AFinalAccountSignedHasNoneAfterIt", {"Final", "6/30/2026", "8/1/2026"}, 60, std::nullopt,
                DueStatus::None, "signed 8/1/2026"}),
    [](const auto& p) { return std::string(p.param.name); });

// Covers a leap year, a non-leap year, the 400-year leap rule in 2000, a negative count and ten
// years of days at once.
TEST(DueDates, AddDaysCrossesMonthsYearsAndLeapDays) {
    EXPECT_EQ(AddDays({2024, 2, 28}, 1), (Date{2024, 2, 29}));
    EXPECT_EQ(AddDays({2023, 2, 28}, 1), (Date{2023, 3, 1}));
    EXPECT_EQ(AddDays({2026, 12, 31}, 1), (Date{2027, 1, 1}));
    EXPECT_EQ(AddDays({2000, 3, 1}, -1), (Date{2000, 2, 29}));
    EXPECT_EQ(AddDays({2026, 1, 1}, 3650), (Date{2035, 12, 30}));
}

// Each part is dropped when its count is zero, "account" is singular only for 1, and both zero
// gives empty text.
TEST(DueDates, TheReminderCountsInWords) {
    EXPECT_EQ(DueReminderText(2, 3), "2 accounts overdue, 3 due within 30 days");
    EXPECT_EQ(DueReminderText(1, 0), "1 account overdue");
    EXPECT_EQ(DueReminderText(0, 1), "1 account due within 30 days");
    EXPECT_EQ(DueReminderText(0, 0), "");
}

// Unfolding strips each CRLF plus its leading space, which must give back the line exactly. Every
// physical line, counting that space, stays within 75 octets.
TEST(Calendar, LinesAreFoldedAt75OctetsNeverInsideACharacter) {
    // The 8-octet prefix and 60 letters fill 68 octets, and each two-byte character follows. The
    // fourth would take octets 75 and 76, so the first line has to stop at 74.
    const std::string line = "SUMMARY:" + std::string(60, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(100, 'b');
    const std::string folded = IcsFold(line);
    size_t start = 0;
    std::string joined;
    bool first = true;
    while (start < folded.size()) {
        const size_t end = folded.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string part = folded.substr(start, end - start);
        EXPECT_LE(part.size(), 75u);
        if (!first) {
            ASSERT_EQ(part[0], ' ');
            part.erase(0, 1);
        }
        // A UTF-8 byte whose top two bits are 10 continues a character, so no part may begin with
        // one.
        EXPECT_NE(static_cast<unsigned char>(part[0]) & 0xC0, 0x80u) << "a part begins inside a character";
        joined += part;
        first = false;
        start = end + 2;
    }
    EXPECT_EQ(joined, line);
}

TEST(Calendar, TextIsEscaped) {
    // Commas, semicolons and backslashes gain a backslash, and the CRLF pair becomes a single \n.
    EXPECT_EQ(IcsEscape("Smith, John; Jr.\\\r\nline"), "Smith\\, John\\; Jr.\\\\\\nline");
}

// The account signed on 2/1/2026 has no due date and so yields no event. The one left is due 60
// days after 3/12/2027, on 5/11/2027.
TEST(Calendar, OnlyAccountsWithADueDateBecomeEventsWithStableUids) {
    DueAccount a{"Eleanor Whitcombe", "2026 GA 0147", "Delaware", "Second", "3/12/2027", "/c/w.gd6",
                 DueOf({"Second", "3/12/2027", ""}, 60, kToday)};
    DueAccount filed{"B", "", "", "First", "1/1/2026", "/c/b.gd6", DueOf({"First", "1/1/2026", "2/1/2026"}, 60, kToday)};
    // The 14 becomes the alarm trigger 14 days before the date.
    const std::string ics = DueCalendar({a, filed}, 14, 0);
    EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20270511\r\n"), std::string::npos) << ics;
    EXPECT_NE(ics.find("SUMMARY:Eleanor Whitcombe: Second Account due\r\n"), std::string::npos);
    EXPECT_NE(ics.find("TRIGGER:-P14D"), std::string::npos);
    EXPECT_EQ(ics.find("BEGIN:VEVENT"), ics.rfind("BEGIN:VEVENT")) << "one event: the filed account has none";
    // The UID stays the same when the county, the account kind, the due date and the file path
    // change. It stays keyed to the ward, case number and period end.
    EXPECT_EQ(DueEventUid(a), DueEventUid(DueAccount{a.ward, a.caseNumber, "", "", a.periodEnd, "/moved/w.gd6", {}}));
    DueAccount next = a;
    next.periodEnd = "3/12/2028";
    EXPECT_NE(DueEventUid(a), DueEventUid(next)) << "the next period is another event";
    // Zero days of warning leaves the event with no alarm.
    EXPECT_EQ(DueCalendar({a}, 0, 0).find("VALARM"), std::string::npos);
}

// A field holding a comma or a quote is wrapped in quotes with its own quotes doubled, and rows
// end in CRLF. With no period end, the status cell names the reason in brackets.
TEST(DueList, IsCsvWithAHeaderAndQuotedFields) {
    CaseloadEntry e;
    e.ward = "Smith, \"Jack\"";
    e.caseNumber = "1";
    e.account = "First";
    e.path = "/c/s.gd6";
    std::vector<CaseloadEntry> list{e};
    SetDueDates(list, 60, kToday);
    EXPECT_EQ(CaseloadCsv(list),
              "Ward,Case number,County,Kind of guardianship,Account,Period ends,Account due,Status,Last saved,Open by,File\r\n"
              "\"Smith, \"\"Jack\"\"\",1,,,First,,,None (no period end),,,/c/s.gd6\r\n");
}

// late is due 11/30/2026 (Overdue), soon 12/31/2026 (18 days, Soon) and zed 4/30/2027. Entries
// with no due date follow, and damaged ones come last.
TEST(DueList, SortsByDueDateThenNoneThenDamaged) {
    auto entry = [](std::string ward, std::string end, std::string problem = "") {
        CaseloadEntry e;
        e.ward = std::move(ward);
        e.periodEnd = std::move(end);
        e.problem = std::move(problem);
        e.path = "/c/" + e.ward + ".gd6";
        return e;
    };
    std::vector<CaseloadEntry> list{entry("zed", "3/1/2027"), entry("bad", "", "damaged: ends early at line 9"),
                                    entry("none", ""), entry("soon", "11/1/2026"), entry("late", "10/1/2026")};
    SetDueDates(list, 60, kToday);
    SortByDueDate(list);
    std::vector<std::string> order;
    for (const auto& e : list) order.push_back(e.ward);
    EXPECT_EQ(order, (std::vector<std::string>{"late", "soon", "zed", "none", "bad"}));
    EXPECT_EQ(CaseloadCell(list[0], CaseloadColumn::Status), "Overdue");
    EXPECT_EQ(CaseloadCell(list[0], CaseloadColumn::AccountDue), "11/30/2026");
    EXPECT_EQ(CaseloadCell(list[1], CaseloadColumn::Status), "Due within 30 days");
    // The damaged entry's status cell is empty.
    EXPECT_EQ(CaseloadCell(list[4], CaseloadColumn::Status), "") << "a damaged file says its problem in the ward's place";
}

} // namespace
} // namespace tlw
