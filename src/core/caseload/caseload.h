// The office's caseload: one line for each client file in the client folder and its
// subfolders (one level down), read from the first pages of each file only, so that a
// thousand clients are listed in a moment. A file that cannot be read is listed with its
// problem; the list never fails because of one file.
#pragma once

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
    std::time_t saved = 0;   // the file's last change
    std::string openBy;      // "open by <user> on <host>" while another program holds its lock
    std::string problem;     // not empty: the file cannot be listed, and why

    friend bool operator==(const CaseloadEntry&, const CaseloadEntry&) = default;
};

// The client files (*.gd6, any case) of the folder and of its subfolders one level down,
// sorted by path; the template client file default.gd6 of the folder itself is not a client.
std::vector<std::string> ListClientFiles(const std::string& folder);

// One file's line: its first pages are read (up to the account's first sheet), not the whole.
CaseloadEntry ReadCaseloadEntry(const std::string& path);
// The lines of the first pages of a client file's bytes (the file name and time are the
// caller's): what ReadCaseloadEntry reads, for files already in memory.
CaseloadEntry ReadCaseloadEntryFrom(std::string_view bytes);

// Every client file of the folder, listed.
std::vector<CaseloadEntry> ReadCaseload(const std::string& folder);

// The columns, the same in the window and in the batch program's tab-separated list.
enum class CaseloadColumn { Ward, CaseNumber, County, Kind, Account, PeriodEnd, Saved, OpenBy, File, kCount };
std::vector<std::string> CaseloadHeadings();
std::string CaseloadCell(const CaseloadEntry& entry, CaseloadColumn column);
// The cells joined by tabs (tabs inside a cell become blanks).
std::string CaseloadLine(const std::vector<std::string>& cells);
// "3/12/2027 4:05 PM", local time, as the program writes dates; "" for none.
std::string SavedText(std::time_t t);

} // namespace tlw
