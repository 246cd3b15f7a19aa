#include "files/lock_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tlw {

namespace fs = std::filesystem;

namespace {

std::string ReadSmallFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A /proc file of NUL-separated strings (cmdline, environ).
std::vector<std::string> NulSeparated(const fs::path& p) {
    std::vector<std::string> items;
    const std::string text = ReadSmallFile(p);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

std::string LockFilePath(const std::string& file) {
    const fs::path p(file);
    return (p.parent_path() / (".~lock." + p.filename().string() + "#")).string();
}

std::optional<LockOwner> ReadLockFile(const std::string& lockPath) {
    std::error_code ec;
    if (!fs::is_regular_file(lockPath, ec)) return std::nullopt;
    std::string line = ReadSmallFile(lockPath);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line.front() != ',' || line.back() != ';') return std::nullopt;
    line = line.substr(1, line.size() - 2);
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (fields.size() < 4) return std::nullopt;
    LockOwner owner{fields[0], fields[1], fields[2], fields[3]};
    for (size_t i = 4; i < fields.size(); ++i) owner.fifth += "," + fields[i];  // an address with commas
    return owner;
}

std::string LockLine(const LockOwner& owner) {
    return "," + owner.user + "," + owner.host + "," + owner.time + "," + owner.fifth + ";";
}

std::string ThisHostName() {
    std::string name = ReadSmallFile("/proc/sys/kernel/hostname");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name;
}

bool ProcessIsRunning(long pid) {
    if (pid <= 0) return false;
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool WordProcessorLockIsLive(const LockOwner& owner) {
    if (owner.host != ThisHostName()) return true;
    const std::string wanted = WithoutTrailingSlash(owner.fifth);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm = ReadSmallFile(entry.path() / "comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != "soffice.bin") continue;
        if (!ProcessIsRunning(std::stol(pid))) continue;
        // The profile it runs with: the one named on its command line, else the default one
        // under its home folder.
        std::string profile;
        for (const std::string& arg : NulSeparated(entry.path() / "cmdline"))
            if (arg.rfind("-env:UserInstallation=", 0) == 0) profile = arg.substr(22);
        if (profile.empty()) {
            std::string home, config;
            for (const std::string& var : NulSeparated(entry.path() / "environ")) {
                if (var.rfind("HOME=", 0) == 0) home = var.substr(5);
                if (var.rfind("XDG_CONFIG_HOME=", 0) == 0) config = var.substr(16);
            }
            if (config.empty() && !home.empty()) config = home + "/.config";
            if (!config.empty()) profile = "file://" + config + "/libreoffice/4";
        }
        if (profile.empty() || WithoutTrailingSlash(profile) == wanted) return true;
    }
    return false;
}

} // namespace tlw
