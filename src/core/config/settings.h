// The settings kept between runs in tlw6.ini: a fixed sequence of lines, no keys.
#pragma once

#include <string>
#include <vector>

namespace tlw {

struct Settings {
    std::string clientFolder;       // line 1: where gd6 files are opened and saved
    std::string rtfFolder;          // line 2
    std::string ptfFolder;          // line 3 (kept; nothing reads it)
    std::string psfFolder;          // line 4: page layouts
    std::string stockQuotePrefix;   // line 5
    std::string fundQuotePrefix;    // line 6
    double hourlyRate = 0.0;        // line 7
    std::string wordProgram = "WINWORD.EXE";  // line 8
    std::vector<std::string> recentFiles;     // line 9: N, then N lines
    std::string gd5Folder;          // line 10+N
    std::string tempFolder;         // line 11+N
    bool forceWord = false;         // line 12+N: "X" when on
    bool forceWordPad = false;      // line 13+N
    std::string wordPathFound;      // line 14+N
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The maker folder is ~/Merrowdale/ on this platform; everything keeps its place below it.
struct Folders {
    std::string makerFolder;    // "<home>/Merrowdale/"
    std::string configFolder;   // maker + "TLW6"
    std::string programFolder;  // the executable's folder with a trailing "/"
    std::string datFolder;      // program + "DAT" (not stored)
};

Folders DefaultFolders(const std::string& home, const std::string& programFolder);
Settings DefaultSettings(const Folders& folders);

// Built-in quote address prefixes; the symbol is appended.
extern const char* const kDefaultStockQuotePrefix;
extern const char* const kDefaultFundQuotePrefix;

// Reads the file over the settings. Any failure (unreadable, a line missing, a number
// that does not parse) reports 13010 and deletes the file; settings already read stay.
bool ReadINI(const std::string& path, Settings& settings);
// The recent files of the file on disk; none when it is missing or cannot be read (nothing
// is reported and the file is left as it is).
std::vector<std::string> RecentFilesOnDisk(const std::string& path);
// The list to write when several windows share the file: this window's entries first, then
// those another window wrote that this one does not hold (names compared without case),
// without the ones this window removed, at most `limit`.
std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& mine, const std::vector<std::string>& onDisk,
                                          const std::vector<std::string>& forgotten, size_t limit = 9);
// Writes every line atomically; a failure reports 13020.
bool WriteINI(const std::string& path, const Settings& settings);
std::string IniText(const Settings& settings);  // the file's bytes (cp1252, CR LF)

} // namespace tlw
