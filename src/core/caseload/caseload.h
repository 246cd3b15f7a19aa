// The office's caseload: one line for each client file in the client folder and in every
// folder below it. The columns come from each file's first pages; the rest of the file is
// only checked as opening it would check it (its line count, its end, its answers' lengths),
// so a cut file is never listed as a healthy client. A file or folder that cannot be read is
// listed with its problem; the list never fails because of one file. The window and the
// batch program list by the same rule.
#pragma once

#include "caseload/due_dates.h"

#include <ctime>
#include <string>
#include <vector>

namespace tlw {

struct CaseloadEntry {
    std::string path;
    std::string ward;        // General Information: the ward's full name
    std::string caseNumber;
    std::string county;
    std::string kind;        // "Incompetent adult, person and estate, limited"
    std::string account;     // 15.8: the account's name and its period's end
    std::string periodEnd;
    std::string signedOn;    // 15.8, second sheet: the date the account was signed for filing
    AccountDue due;          // when the account is due (DueDates sets it for the office's setting)
    std::time_t saved = 0;   // the file's last change
    std::string openBy;      // "open by <user> on <host>" while another program holds its lock
    std::string problem;     // not empty: the file cannot be listed, and why

    friend bool operator==(const CaseloadEntry&, const CaseloadEntry&) = default;
};

// The client files (*.gd6, any case) of the folder and of every folder below it, sorted by
// path; the template client file default.gd6 of the folder itself is not a client. Symbolic
// links to files and folders are followed; a folder reached twice (a loop of links, two links
// to one folder) is walked once. A folder below that cannot be read is in the list too (its
// line then says so), as is a *.gd6 that is a link to nothing.
std::vector<std::string> ListClientFiles(const std::string& folder);
// The folders ListClientFiles walks (the folder first), for a window that watches them.
std::vector<std::string> ListCaseloadFolders(const std::string& folder);

// One file's line (or a folder's that cannot be read): its columns from its first pages
// (up to the account's first sheet), its problem from the whole file.
CaseloadEntry ReadCaseloadEntry(const std::string& path);
// The lines of the first pages of a client file's bytes (the file name and time are the
// caller's): what ReadCaseloadEntry reads, for files already in memory.
CaseloadEntry ReadCaseloadEntryFrom(std::string_view bytes);

// Every client file of the folder, listed, with its account's due date (`dueDays` after the
// period's end, as of `today`).
std::vector<CaseloadEntry> ReadCaseload(const std::string& folder, int dueDays = 60, const Date& today = Today());
// The due dates of entries already read, for another setting or another day.
void SetDueDates(std::vector<CaseloadEntry>& entries, int dueDays, const Date& today);
// Sorts by due date: overdue and soon first, then later, then the clients with none (by ward),
// then the files that cannot be read (by file name).
void SortByDueDate(std::vector<CaseloadEntry>& entries);
// The list as CSV (UTF-8, a header row of the same columns as the window's), for a spreadsheet.
std::string CaseloadCsv(const std::vector<CaseloadEntry>& entries);

// The columns, the same in the window and in the batch program's tab-separated list.
enum class CaseloadColumn {
    Ward, CaseNumber, County, Kind, Account, PeriodEnd, AccountDue, Status, Saved, OpenBy, File, kCount
};
std::vector<std::string> CaseloadHeadings();
// A cell's text; control characters (a NUL, a tab, a line break) as \xNN.
std::string CaseloadCell(const CaseloadEntry& entry, CaseloadColumn column);
// The File column of the tab-separated list: the path as it is, or, when it holds a control
// character (or begins with a quote), in double quotes with \" and \\ and control characters
// as \xNN, so that a script can tell every file from every other.
std::string CaseloadFileCell(const std::string& path);
// The cells of one line of the tab-separated list.
std::vector<std::string> CaseloadListCells(const CaseloadEntry& entry);
// The cells joined by tabs (control characters inside a cell, tabs among them, as \xNN).
std::string CaseloadLine(const std::vector<std::string>& cells);
// "3/12/2027 4:05 PM", local time, as the program writes dates; "" for none.
std::string SavedText(std::time_t t);

} // namespace tlw
