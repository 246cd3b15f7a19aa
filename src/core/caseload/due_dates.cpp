/*
 * Works out when a client's account is due. DueOf trims the typed facts and gives no date, with a
 * reason, when the account is signed or its period end is missing or not a date. Otherwise it adds
 * the due days with AddDays and ranks the result against today. DueStatusText, AccountTitle and
 * DueReminderText supply the words that the list, the calendar and the reminder show.
 */
#include "caseload/due_dates.h"

#include "output/text_render.h"

#include <cctype>

namespace tlw {

namespace {

// Strips whitespace at both ends; a string that is all blanks gives "".
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

} // namespace

Date AddDays(const Date& d, int days) {
    // Days from the civil date and back (proleptic Gregorian), exact over any span.
    auto toDays = [](int y, int m, int dd) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    // For example, 31 January plus 30 days gives 2 March in a year without 29 February. Negative
    // `days` go back in time.
    int z = toDays(d.year, d.month, d.day) + days;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int day = doy - (153 * mp + 2) / 5 + 1;
    const int month = mp + (mp < 10 ? 3 : -9);
    const int year = yoe + era * 400 + (month <= 2);
    return Date{year, month, day};
}

AccountDue DueOf(const AccountFacts& facts, int dueDays, const Date& today) {
    AccountDue out;
    const std::string end = Trim(facts.periodEnd);
    const std::string signedOn = Trim(facts.signedOn);
    // A signing date wins over everything else, even over a period end that is not a date.
    if (!signedOn.empty()) {
        out.why = "signed " + signedOn;
        return out;
    }
    if (end.empty()) {
        out.why = "no period end";
        return out;
    }
    const std::optional<Date> d = ParseShortDate(end);
    if (!d) {
        out.why = "the period end " + end + " is not a date";
        return out;
    }
    out.due = AddDays(*d, dueDays);
    // With 60 days, a period end of 31 March gives 30 May. On 1 May, left is 29, which is Soon; on
    // 30 May it is 0, still Soon; from 31 May the account is Overdue.
    const int left = out.due->Serial() - today.Serial();
    out.status = left < 0 ? DueStatus::Overdue : left < kDueSoonDays ? DueStatus::Soon : DueStatus::Later;
    return out;
}

std::string DueStatusText(DueStatus status) {
    switch (status) {
    case DueStatus::Overdue: return "Overdue";
    case DueStatus::Soon: return "Due within " + std::to_string(kDueSoonDays) + " days";
    case DueStatus::Later: return "Later";
    case DueStatus::None: return "None";
    }
    return "None";
}

std::string AccountTitle(const std::string& account) {
    // For example, " second " gives "Second Account": only the first letter is raised and the rest
    // is kept as typed.
    const std::string a = Trim(account);
    if (a.empty()) return "Account";
    std::string title = a;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title + " Account";
}

std::string DueReminderText(int overdue, int soon) {
    std::string text;
    if (overdue > 0) text = std::to_string(overdue) + (overdue == 1 ? " account" : " accounts") + " overdue";
    if (soon > 0) {
        if (!text.empty()) text += ", ";
        // The noun is left out after an overdue part: overdue 0 and soon 1 give "1 account due
        // within 30 days", while overdue 2 and soon 3 give "2 accounts overdue, 3 due within 30
        // days".
        text += std::to_string(soon) + (overdue > 0 ? "" : (soon == 1 ? " account" : " accounts")) + " due within " +
                std::to_string(kDueSoonDays) + " days";
    }
    return text;
}

} // namespace tlw
