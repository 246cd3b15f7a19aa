#include "files/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tlw {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const AtomicWriteHooks* hooks) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string tempPath = path + ".tmp-XXXXXX";
    std::vector<char> name(tempPath.begin(), tempPath.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(ErrnoText("Cannot create a file beside", path));
    tempPath.assign(name.data());

    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return fail(why);
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const long n = hooks && hooks->write ? hooks->write(fd, data, left)
                                             : static_cast<long>(::write(fd, data, left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(ErrnoText("Cannot write", tempPath));
        }
        if (n == 0) {
            errno = ENOSPC;
            return abandon(ErrnoText("Cannot write", tempPath));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon(ErrnoText("Cannot flush", tempPath));
    if (::close(fd) != 0) {
        ::unlink(tempPath.c_str());
        return fail(ErrnoText("Cannot close", tempPath));
    }
    try {
        if (hooks && hooks->beforeRename) hooks->beforeRename(tempPath);
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        const std::string why = ErrnoText("Cannot replace", path);
        ::unlink(tempPath.c_str());
        return fail(why);
    }
    // Make the rename itself durable.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // A folder opens as a stream on this platform and then claims an impossible size.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    if (size > 0 && !in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

} // namespace tlw
