// tallowby-batch list DIR [--due-within DAYS] [--format tsv|csv|ics]: the caseload of a client
// folder, as the window's Clients list shows it (with each account's due date and status):
//  - tsv (the default): a line of headings, then one line a client file (the folder and every
//    folder below it, links followed once), tab-separated for a spreadsheet or a script. A file
//    or folder that cannot be read, or a damaged file, is listed with its problem in the ward's
//    column; control characters are shown as \xNN and a file name holding one is quoted;
//  - csv: the same columns as CSV (UTF-8, a header row);
//  - ics: an iCalendar file of the accounts due, for the user's calendar program.
// --due-within DAYS keeps the accounts due within DAYS days (the overdue ones included).
// Accounts are due the number of days after their period's end that the program's settings
// file says (AccountDueDays, 60 by default); the calendar's reminder comes CalendarAlarmDays
// before (14 by default).
#include "commands.h"

#include "caseload/calendar.h"
#include "caseload/caseload.h"
#include "config/program_settings.h"
#include "config/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace tlw::batch {

namespace {

const char* const kUsage = "usage: tallowby-batch list DIR [--due-within DAYS] [--format tsv|csv|ics]\n";

ProgramSettings TheProgramSettings() {
    const char* home = std::getenv("HOME");
    const Folders folders = DefaultFolders(home ? home : "", ProgramFolder());
    return ReadProgramSettings(folders.configFolder + "/" + std::string(kProgramSettingsFileName));
}

} // namespace

int RunList(const Args& args, const Options&) {
    std::string folder, format = "tsv";
    int within = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--due-within" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            auto r = std::from_chars(v.data(), v.data() + v.size(), within);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || within < 0 || within > 36500) {
                std::fprintf(stderr, "tallowby-batch: --due-within wants a number of days, not '%s'\n%s", v.c_str(), kUsage);
                return 2;
            }
        } else if (args[i] == "--format" && i + 1 < args.size()) {
            format = args[++i];
            if (format != "tsv" && format != "csv" && format != "ics") {
                std::fprintf(stderr, "tallowby-batch: unknown format '%s'\n%s", format.c_str(), kUsage);
                return 2;
            }
        } else if (folder.empty() && !args[i].empty() && args[i].rfind("--", 0) != 0) {
            folder = args[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (folder.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "tallowby-batch: %s is not a folder\n", folder.c_str());
        return 1;
    }
    const ProgramSettings settings = TheProgramSettings();
    const Date today = Today();
    std::vector<CaseloadEntry> entries = ReadCaseload(folder, settings.accountDueDays, today);
    if (within >= 0) {
        std::erase_if(entries, [&](const CaseloadEntry& e) {
            return !e.due.due || e.due.due->Serial() - today.Serial() > within;
        });
        SortByDueDate(entries);
    }
    // Written as bytes: no cell holds a control character, and none can cut a line short.
    const auto write = [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); };
    if (format == "ics") {
        std::vector<DueAccount> due;
        for (const CaseloadEntry& e : entries) due.push_back(DueAccountOf(e));
        write(DueCalendar(due, settings.calendarAlarmDays, std::time(nullptr)));
    } else if (format == "csv") {
        write(CaseloadCsv(entries));
    } else {
        write(CaseloadLine(CaseloadHeadings()) + "\n");
        for (const CaseloadEntry& entry : entries) write(CaseloadLine(CaseloadListCells(entry)) + "\n");
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("tallowby-batch: the list could not be written to standard output\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace tlw::batch
