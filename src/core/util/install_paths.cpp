/*
 * Chooses the data folder by testing for a PSF or RTF folder, first beside the program and then in
 * ../share/tallowby.
 */
#include "util/install_paths.h"

#include <filesystem>

namespace tlw {

namespace fs = std::filesystem;

std::string InstalledDataFolder(const std::string& executableFolder) {
    const fs::path exe = executableFolder.empty() ? fs::path(".") : fs::path(executableFolder);
    std::error_code ec;
    auto holdsData = [&ec](const fs::path& dir) { return fs::is_directory(dir / "PSF", ec) || fs::is_directory(dir / "RTF", ec); };
    fs::path chosen = exe;
    if (!holdsData(exe)) {
        // lexically_normal folds away the "..", so a program in /opt/x/bin looks in
        // /opt/x/share/tallowby.
        const fs::path shared = (exe / ".." / "share" / "tallowby").lexically_normal();
        if (holdsData(shared)) chosen = shared;
    }
    std::string folder = chosen.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

} // namespace tlw
