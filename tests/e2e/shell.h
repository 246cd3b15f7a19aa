// The end-to-end tests run the programs and the PDF tools through the shell: its output
// (standard output and error together) and exit status, and a path quoted for it.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace tlw::e2e {

struct Result {
    int status = -1;  // the exit status; -1 when the command did not end by itself
    std::string output;
};

inline Result RunShell(const std::string& command) {
    Result r;
    std::array<char, 4096> buf{};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// A path in single quotes, its own single quotes written as '\''.
inline std::string Quote(const std::filesystem::path& p) {
    std::string out = "'";
    for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace tlw::e2e
