/*
 * Turns a list of due accounts into iCalendar text. DueCalendar writes the calendar frame and, for
 * each account with a due date, one all-day event: DueEventUid gives its UID, IcsDate gives its
 * dates, and its text passes through IcsEscape and then IcsFold. A single stamp from IcsStamp is
 * shared by every event of one export. DueAccountOf copies a caseload line into the fields the
 * calendar reads.
 */
#include "caseload/calendar.h"

#include "output/text_render.h"

#include <cstdio>

namespace tlw {

namespace {

// Renders the date as eight digits (year, month, day), the form a DATE value takes; for example,
// year 2027, month 3, day 5 gives "20270305".
std::string IcsDate(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

// The time is converted to UTC, which is why the stamp ends in Z.
std::string IcsStamp(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// FNV-1a, 64 bits: enough to tell a caseload's clients apart, and the same on every machine.
std::string Hash(const std::string& text) {
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", h);
    return buf;
}

} // namespace

std::string DueEventUid(const DueAccount& a) {
    // The newlines keep the fields apart, so case "12" with ward "3" and case "1" with ward "23"
    // hash different texts. County and account name are not part of the hash, so changing them
    // keeps the same event.
    return "account-" + Hash(a.caseNumber + "\n" + a.ward + "\n" + a.periodEnd) + "@tallowby";
}

std::string IcsEscape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            // A CR LF pair becomes one escaped line break, not two: "a", CR, LF, "b" gives a,
            // backslash, n, b.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            out += ' ';  // other control characters have no place in a calendar's text
        } else {
            out += c;
        }
    }
    return out;
}

std::string IcsFold(const std::string& line) {
    std::string out;
    size_t start = 0;
    size_t limit = 75;  // the first line 75 octets; each further one a blank and 74
    // For example, a 200-octet ASCII line gives parts of 75, 74 and 51 octets, and the last two
    // parts each start with a blank.
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        // Never inside a UTF-8 character: back up over continuation bytes.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out += line.substr(start, cut - start) + "\r\n ";
        start = cut;
        limit = 74;
    }
    out += line.substr(start) + "\r\n";
    return out;
}

std::string DueCalendar(const std::vector<DueAccount>& accounts, int alarmDays, std::time_t now) {
    std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tallowby//Accounts due//EN\r\n"
                      "CALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\n";
    out += IcsFold("X-WR-CALNAME:Accounts due");
    const std::string stamp = IcsStamp(now);
    for (const DueAccount& a : accounts) {
        // Accounts with no due date get no event: signed ones, ones with no or a bad period end,
        // and ones with a problem.
        if (!a.due.due) continue;
        const Date& d = *a.due.due;
        const std::string title = (a.ward.empty() ? std::string("Client") : a.ward) + ": " + AccountTitle(a.account) + " due";
        std::string description = title + ".";
        if (!a.caseNumber.empty()) description += "\nCase " + a.caseNumber + (a.county.empty() ? "" : ", " + a.county + " County") + ".";
        if (!a.periodEnd.empty()) description += "\nThe period ended " + a.periodEnd + ".";
        description += "\nClient file: " + a.file;
        out += "BEGIN:VEVENT\r\n";
        out += IcsFold("UID:" + DueEventUid(a));
        out += "DTSTAMP:" + stamp + "\r\n";
        out += "DTSTART;VALUE=DATE:" + IcsDate(d) + "\r\n";
        // DTEND of an all-day event is exclusive, so the next day makes a one-day event; AddDays
        // carries over month and year ends.
        out += "DTEND;VALUE=DATE:" + IcsDate(AddDays(d, 1)) + "\r\n";
        out += IcsFold("SUMMARY:" + IcsEscape(title));
        out += IcsFold("DESCRIPTION:" + IcsEscape(description));
        out += "TRANSP:TRANSPARENT\r\n";
        // The trigger counts back from the event's start, so alarmDays 7 shows the reminder seven
        // days before the due date; 0 or less adds no alarm.
        if (alarmDays > 0) {
            out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
            out += "TRIGGER:-P" + std::to_string(alarmDays) + "D\r\n";
            out += IcsFold("DESCRIPTION:" + IcsEscape(title));
            out += "END:VALARM\r\n";
        }
        out += "END:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

DueAccount DueAccountOf(const CaseloadEntry& e) {
    return DueAccount{e.ward, e.caseNumber, e.county, e.account, e.periodEnd, e.path, e.due};
}

} // namespace tlw
