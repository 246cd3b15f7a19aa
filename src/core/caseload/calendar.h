// The caseload's due accounts in the formats other programs read: an iCalendar file (RFC 5545)
// for the user's own calendar program, and a CSV list (UTF-8, a header row) for a spreadsheet.
#pragma once

#include "caseload/caseload.h"
#include "caseload/due_dates.h"

#include <ctime>
#include <string>
#include <vector>

namespace tlw {

// One client's due account, as the calendar and the list show it.
struct DueAccount {
    std::string ward;
    std::string caseNumber;
    std::string county;
    std::string account;     // "Second"
    std::string periodEnd;   // as typed
    std::string file;        // the client file's path
    AccountDue due;
};

DueAccount DueAccountOf(const CaseloadEntry& entry);

// The event's stable id: the same client (case number and ward) and period give the same UID
// in every export, so a calendar updates its event instead of adding a second one.
std::string DueEventUid(const DueAccount& a);

// A VCALENDAR with one all-day VEVENT per account that has a due date ("<ward>: <Second>
// Account due"), its case number, county and file in the description, and a reminder
// `alarmDays` before (none for 0). Lines end in CR LF and are folded at 75 octets; `now` is
// the export's time stamp.
std::string DueCalendar(const std::vector<DueAccount>& accounts, int alarmDays, std::time_t now);

// Text escaped for an iCalendar TEXT value: backslash, semicolon, comma, line breaks.
std::string IcsEscape(const std::string& text);
// A content line folded at 75 octets (never inside a UTF-8 character), CR LF after each part.
std::string IcsFold(const std::string& line);

} // namespace tlw
