#include "caseload/caseload.h"

#include "answers/answer_store.h"
#include "files/line_reader.h"
#include "files/lock_file.h"
#include "util/cp1252.h"
#include "util/decimal.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace tlw {
namespace fs = std::filesystem;
namespace {

// A client file larger than this is no client file: the largest real one is under 3 MB.
constexpr std::uintmax_t kLargestClientFile = 64u << 20;

constexpr int kGeneralInformation = 1;
constexpr int kWard = 14, kCaseNumber = 4, kCounty = 0;
constexpr int kAccountPage = 12, kAccountName = 4, kPeriodTo = 8;

bool IsClientFileName(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gd6";
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What a quoted first line of a file that is no client file looks like: short and printable.
std::string Shown(std::string_view line) {
    std::string out;
    for (char c : line.substr(0, 40)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (line.size() > 40) out += "...";
    return Cp1252ToUtf8(out);
}

std::string Kind(const std::vector<std::string>& gi) {
    const auto ticked = [&](int f) { return f < static_cast<int>(gi.size()) && !gi[static_cast<size_t>(f)].empty(); };
    std::vector<std::string> parts;
    if (ticked(41)) parts.emplace_back("Minor");
    if (ticked(42)) parts.emplace_back("Incompetent adult");
    if (ticked(38)) parts.emplace_back("person and estate");
    if (ticked(39)) parts.emplace_back("estate only");
    if (ticked(40)) parts.emplace_back("person only");
    if (ticked(36)) parts.emplace_back("limited");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? p : ", " + p);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

} // namespace

std::vector<std::string> ListClientFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    const auto add = [&](const fs::path& dir, bool top) {
        std::error_code e;
        for (fs::directory_iterator it(dir, e), end; !e && it != end; it.increment(e)) {
            const fs::path& p = it->path();
            std::error_code te;
            if (!it->is_regular_file(te) || !IsClientFileName(p)) continue;
            if (top && Lower(p.filename().string()) == "default.gd6") continue;
            files.push_back(p.string());
        }
    };
    add(folder, true);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code de;
        if (it->is_directory(de) && !it->is_symlink(de)) add(it->path(), false);
    }
    std::sort(files.begin(), files.end());
    return files;
}

CaseloadEntry ReadCaseloadEntryFrom(std::string_view bytes) {
    CaseloadEntry entry;
    LineReader in(bytes);
    std::string_view line;
    long missing = 0;
    const auto next = [&]() -> std::string_view {
        if (in.Next(line)) return line;
        if (missing == 0) missing = in.LineNumber() + 1;
        return {};
    };
    const auto endedEarly = [&] {
        entry.problem = "damaged: ends early at line " + std::to_string(missing);
        return entry;
    };
    const std::string_view program = next();
    if (program.find("TLW6") == std::string_view::npos && program.find("TLW5") == std::string_view::npos) {
        entry.problem = "not a client file (its first line is \"" + Shown(program) + "\")";
        return entry;
    }
    next();  // the version
    next();  // "***** Page Counts"
    std::vector<long long> counts(kPageCount);
    for (int p = 0; p < kPageCount; ++p) {
        const std::string_view text = next();
        if (missing) return endedEarly();
        const std::optional<long long> count = ParseLeadingInteger(text);
        if (!count || *count > 100) {
            entry.problem = "damaged: line " + std::to_string(in.LineNumber()) + " is not a page count";
            return entry;
        }
        counts[static_cast<size_t>(p)] = *count;
    }
    next();  // "***** Page Data"
    std::vector<std::string> gi, account;
    for (int p = 0; p <= kAccountPage; ++p) {
        for (long long c = 0; c <= counts[static_cast<size_t>(p)]; ++c) {
            next();  // the block's header
            const bool wanted = c == 0 && (p == kGeneralInformation || p == kAccountPage);
            for (int f = 0; f < TAnswer::FieldCount(p); ++f) {
                const std::string_view text = next();
                const std::string_view flag = next();
                if (missing) return endedEarly();
                if (!ParseLeadingInteger(flag)) {
                    entry.problem = "damaged: line " + std::to_string(in.LineNumber()) + " is not an override flag";
                    return entry;
                }
                if (wanted) (p == kAccountPage ? account : gi).push_back(Cp1252ToUtf8(text));
            }
        }
    }
    const auto at = [](const std::vector<std::string>& v, int f) {
        return f < static_cast<int>(v.size()) ? v[static_cast<size_t>(f)] : std::string();
    };
    entry.ward = at(gi, kWard);
    entry.caseNumber = at(gi, kCaseNumber);
    entry.county = at(gi, kCounty);
    entry.kind = Kind(gi);
    entry.account = at(account, kAccountName);
    entry.periodEnd = at(account, kPeriodTo);
    return entry;
}

CaseloadEntry ReadCaseloadEntry(const std::string& path) {
    CaseloadEntry entry;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        entry.path = path;
        entry.problem = "cannot be read: " + std::error_code(errno, std::generic_category()).message();
        return entry;
    }
    std::string bytes;
    if (!S_ISREG(st.st_mode)) {
        entry.problem = "not a file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > kLargestClientFile) {
        entry.problem = "not a client file (larger than 64 MB)";
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            entry.problem = "cannot be read: " + std::error_code(errno, std::generic_category()).message();
        } else {
            bytes.resize(static_cast<size_t>(st.st_size));
            file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<size_t>(file.gcount()));
            entry = ReadCaseloadEntryFrom(bytes);
        }
    }
    entry.path = path;
    entry.saved = st.st_mtime;
    if (std::optional<LockOwner> owner = ReadLockFile(LockFilePath(path)); owner && LockIsLive(*owner))
        entry.openBy = "open by " + owner->user + " on " + owner->host;
    return entry;
}

std::vector<CaseloadEntry> ReadCaseload(const std::string& folder) {
    std::vector<CaseloadEntry> entries;
    for (const std::string& path : ListClientFiles(folder)) entries.push_back(ReadCaseloadEntry(path));
    return entries;
}

std::vector<std::string> CaseloadHeadings() {
    return {"Ward", "Case number", "County", "Kind of guardianship", "Account", "Period ends", "Last saved", "Open by",
            "File"};
}

std::string SavedText(std::time_t t) {
    if (t == 0) return {};
    std::tm tm{};
    localtime_r(&t, &tm);
    const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, hour,
                  tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

std::string CaseloadCell(const CaseloadEntry& e, CaseloadColumn column) {
    switch (column) {
    case CaseloadColumn::Ward: return e.problem.empty() ? e.ward : e.problem;
    case CaseloadColumn::CaseNumber: return e.caseNumber;
    case CaseloadColumn::County: return e.county;
    case CaseloadColumn::Kind: return e.kind;
    case CaseloadColumn::Account: return e.account;
    case CaseloadColumn::PeriodEnd: return e.periodEnd;
    case CaseloadColumn::Saved: return SavedText(e.saved);
    case CaseloadColumn::OpenBy: return e.openBy;
    case CaseloadColumn::File: return e.path;
    case CaseloadColumn::kCount: break;
    }
    return {};
}

std::string CaseloadLine(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out.push_back('\t');
        for (char c : cells[i]) out.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
    return out;
}

} // namespace tlw
