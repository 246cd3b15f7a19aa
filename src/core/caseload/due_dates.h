// When each client's next account is due: a number of days (a setting; courts differ) after
// the end of its period (15.8, page 1, "Period to"). An account already signed for filing
// (15.8, page 2, "Date signed") or without a period end has no due date, and the list says why.
// The office's calendar, its list and the start-up reminder all read it from here.
#pragma once

#include "util/clock.h"

#include <optional>
#include <string>
#include <vector>

namespace tlw {

// What the caseload knows of a client's account.
struct AccountFacts {
    std::string account;    // 15.8 "Account": First, Second, ..., Final
    std::string periodEnd;  // 15.8 "Period to", as typed
    std::string signedOn;   // 15.8 page 2 "Date signed", as typed
};

enum class DueStatus {
    Overdue,  // the due date has passed
    Soon,     // due within kDueSoonDays days (today included)
    Later,
    None,     // no due date (filed, no period end): `why` says
};

inline constexpr int kDueSoonDays = 30;

struct AccountDue {
    DueStatus status = DueStatus::None;
    std::optional<Date> due;
    std::string why;  // for None: "no period end", "the period end 2/30/2027 is not a date", "signed 3/30/2027"
    friend bool operator==(const AccountDue&, const AccountDue&) = default;
};

// The day `days` days after `d`.
Date AddDays(const Date& d, int days);

AccountDue DueOf(const AccountFacts& facts, int dueDays, const Date& today);

// The status in words, the same in the window, the batch list and the calendar:
// "Overdue", "Due within 30 days", "Later", "None".
std::string DueStatusText(DueStatus status);
// The account's name for a title: "Second Account", "Account" when unnamed.
std::string AccountTitle(const std::string& account);

// "2 accounts overdue, 3 due within 30 days"; "" when none is either.
std::string DueReminderText(int overdue, int soon);

} // namespace tlw
