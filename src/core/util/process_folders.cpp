/*
 * Makes a scratch folder for this process with mkdtemp, after removing folders with the same
 * prefix whose process id no longer runs.
 */
#include "util/process_folders.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tlw {

bool ProcessIsGone(const std::string& digits) {
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    // Signal 0 only tests whether the process exists; only ESRCH counts as gone, so a live process
    // of another user (EPERM) keeps its folder.
    return ::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH;
}

std::string MakeProcessFolder(const std::string& folder, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::error_code ignored;
        // The id is the text between the prefix and the next "-" after it.
        if (ProcessIsGone(name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size())))
            fs::remove_all(e.path(), ignored);
    }
    std::string pattern = (fs::path(folder) / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace tlw
