/*
 * Builds the default folder layout and settings, and reads and writes tlw6.ini as a fixed sequence
 * of lines with no keys. ParseIni pulls lines in order through IniSource and lays them over a
 * Settings already holding defaults. IniText writes the same fields in the same order, so the two
 * must change together. RecentFilesOnDisk and MergeRecentFiles let windows that share the file
 * combine their recent lists before a write.
 */
#include "config/settings.h"

#include "errors/report_error.h"
#include "files/atomic_file.h"
#include "files/line_reader.h"
#include "output/text_render.h"
#include "util/cp1252.h"
#include "util/decimal.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace tlw {

const char* const kDefaultStockQuotePrefix =
    "https://www.marketwatch.com/investments/stock-price?ocid=qbeb&Symbol=";
const char* const kDefaultFundQuotePrefix =
    "https://www.marketwatch.com/investments/mutual-fund-rates?ocid=qbeb&Symbol=";

// makerFolder and programFolder end in a delimiter while configFolder and datFolder do not, so
// later code joins names straight onto the first two.
Folders DefaultFolders(const std::string& home, const std::string& programFolder) {
    Folders f;
    f.makerFolder = AddPathDelimiter(home) + "Merrowdale/";
    f.configFolder = f.makerFolder + "TLW6";
    f.programFolder = AddPathDelimiter(programFolder);
    f.datFolder = f.programFolder + "DAT";
    return f;
}

// Client, old-version and temp folders sit below the maker folder, and the template folders sit
// below the program folder; fields left unset keep the struct's defaults, such as an hourlyRate of
// 0 and an empty recent list.
Settings DefaultSettings(const Folders& folders) {
    Settings s;
    s.clientFolder = folders.makerFolder + "TLW6/Files";
    s.rtfFolder = folders.programFolder + "RTF";
    s.ptfFolder = folders.programFolder + "PTF";
    s.psfFolder = folders.programFolder + "PSF";
    s.stockQuotePrefix = kDefaultStockQuotePrefix;
    s.fundQuotePrefix = kDefaultFundQuotePrefix;
    s.gd5Folder = folders.makerFolder + "TLW5/Files";
    s.tempFolder = folders.makerFolder + "TLW6/Temp";
    return s;
}

namespace {

// Thrown by IniSource::Next when the lines run out and caught only in ParseIni, so a short file
// ends parsing with false without a check after every read.
struct MissingLine {};

class IniSource {
public:
    explicit IniSource(std::string_view bytes) : lines_(bytes) {}
    std::string Next() {
        std::string_view line;
        if (!lines_.Next(line)) throw MissingLine{};
        return Cp1252ToUtf8(line);
    }

private:
    LineReader lines_;
};

// A blank line keeps the default; wordProgram is assigned directly, so a blank eighth line does
// clear it.
void ReplaceIfNotEmpty(std::string& setting, const std::string& line) {
    if (!line.empty()) setting = line;
}

void Append(std::string& out, const std::string& text) {
    out += Utf8ToCp1252(text);
    out += "\r\n";
}

} // namespace

namespace {

// The file's lines over `s`; false when a line is missing or a number does not parse.
bool ParseIni(std::string_view bytes, Settings& s) {
    IniSource in(bytes);
    try {
        ReplaceIfNotEmpty(s.clientFolder, in.Next());
        ReplaceIfNotEmpty(s.rtfFolder, in.Next());
        ReplaceIfNotEmpty(s.ptfFolder, in.Next());
        ReplaceIfNotEmpty(s.psfFolder, in.Next());
        ReplaceIfNotEmpty(s.stockQuotePrefix, in.Next());
        ReplaceIfNotEmpty(s.fundQuotePrefix, in.Next());
        std::optional<double> rate = ParseLeadingDecimal(in.Next());
        if (!rate) return false;
        s.hourlyRate = *rate;
        s.wordProgram = in.Next();
        // The count precedes the paths. A count of 2 reads the next two lines as paths and puts
        // gd5Folder twelfth. A count larger than the lines left ends in MissingLine, and paths
        // already pushed stay appended to s.recentFiles.
        std::optional<long long> n = ParseLeadingInteger(in.Next());
        if (!n || *n < 0) return false;
        for (long long i = 0; i < *n; ++i) s.recentFiles.push_back(in.Next());
        ReplaceIfNotEmpty(s.gd5Folder, in.Next());
        ReplaceIfNotEmpty(s.tempFolder, in.Next());
        // Only the exact text "X" turns an option on; anything else, blank included, turns it off.
        s.forceWord = in.Next() == "X";
        s.forceWordPad = in.Next() == "X";
        ReplaceIfNotEmpty(s.wordPathFound, in.Next());
    } catch (const MissingLine&) {
        return false;
    }
    return true;
}

// Lengths must match, then each byte goes through std::tolower; the cast to unsigned char keeps
// bytes above 127 a valid argument.
bool SameEntry(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool Holds(const std::vector<std::string>& list, const std::string& entry) {
    for (const std::string& e : list)
        if (SameEntry(e, entry)) return true;
    return false;
}

} // namespace

// Either failure reports 13010 (message 1301, no added instruction) and removes the file, so the
// next WriteINI writes a whole new one; a failed removal is ignored through ec. Fields parsed
// before the failure stay in s.
bool ReadINI(const std::string& path, Settings& s) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes || !ParseIni(*bytes, s)) {
        ReportError(13010);
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

// Parses into a fresh Settings so the caller's settings are untouched; unlike ReadINI it neither
// reports nor deletes.
std::vector<std::string> RecentFilesOnDisk(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    Settings s;
    if (!bytes || !ParseIni(*bytes, s)) return {};
    return s.recentFiles;
}

// Example: mine={A,B}, onDisk={b,C}, forgotten={c}. Here b matches B and C matches c, so the
// result is {A,B}. Entries repeated within mine are dropped too, and a limit of 0 gives an empty
// list.
std::vector<std::string> MergeRecentFiles(const std::vector<std::string>& mine, const std::vector<std::string>& onDisk,
                                          const std::vector<std::string>& forgotten, size_t limit) {
    std::vector<std::string> merged;
    for (const std::vector<std::string>* list : {&mine, &onDisk})
        for (const std::string& entry : *list)
            if (merged.size() < limit && !Holds(merged, entry) && !Holds(forgotten, entry)) merged.push_back(entry);
    return merged;
}

std::string IniText(const Settings& s) {
    std::string out;
    Append(out, s.clientFolder);
    Append(out, s.rtfFolder);
    Append(out, s.ptfFolder);
    Append(out, s.psfFolder);
    Append(out, s.stockQuotePrefix);
    Append(out, s.fundQuotePrefix);
    Append(out, FormatReal23(s.hourlyRate));
    Append(out, s.wordProgram);
    Append(out, std::to_string(s.recentFiles.size()));
    for (const std::string& file : s.recentFiles) Append(out, file);
    Append(out, s.gd5Folder);
    Append(out, s.tempFolder);
    Append(out, s.forceWord ? "X" : "");
    Append(out, s.forceWordPad ? "X" : "");
    Append(out, s.wordPathFound);
    return out;
}

// Parent folders are made first and a failure there is ignored, because WriteFileAtomically then
// fails and reports it. Message 1302 takes no detail, so the error text reaches the handler only
// in ErrorReport::detail.
bool WriteINI(const std::string& path, const Settings& s) {
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!WriteFileAtomically(path, IniText(s), &error)) {
        ReportError(13020, error);
        return false;
    }
    return true;
}

} // namespace tlw
