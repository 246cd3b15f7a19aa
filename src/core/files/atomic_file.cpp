#include "files/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tlw {
namespace {

std::atomic<const std::atomic<bool>*> stopFlag{nullptr};

bool StopRequested() {
    const std::atomic<bool>* flag = stopFlag.load();
    return flag && flag->load();
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The reason a file cannot be opened, as the end of a sentence naming it.
std::string OpenFailure(int error) {
    switch (error) {
    case ENOENT: return "does not exist";
    case EACCES: return "permission denied";
    case EISDIR: return "is a directory";
    case ELOOP: return "is a loop of symbolic links";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

std::string KindFailure(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

} // namespace

void SetAtomicWriteStopFlag(const std::atomic<bool>* stop) { stopFlag.store(stop); }

unsigned CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
            } catch (...) {
                break;
            }
        }
    }
    // Without /proc: set and restore, one thread at a time.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

namespace {

// A link in a shared folder (world-writable and sticky, like /tmp) that belongs to neither
// this user nor the folder's owner: the kernel's rule for protected links, which a path
// resolved by hand must keep too.
bool Planted(const std::string& link, const struct stat& st) {
    struct stat dir {};
    return ::stat(FolderOf(link).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
           st.st_uid != ::geteuid() && st.st_uid != dir.st_uid;
}

} // namespace

std::string OutputRefusal(const std::string& path) {
    // The kind as the kernel sees it, every link followed (/dev/stdout is the pipe it names).
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return KindFailure(st.st_mode);
    std::string p = path;
    for (int i = 0; i < 40; ++i) {
        struct stat link {};
        if (::lstat(p.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
        const std::string folder = FolderOf(p);
        if (Planted(p, link))
            return "is reached through the symbolic link " + p + ", which another user owns in the shared folder " +
                   folder + "; it is not followed";
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size() - 1);
        if (n <= 0) return {};
        const std::string to(target.data(), static_cast<size_t>(n));
        p = to[0] == '/' ? to : folder + "/" + to;
    }
    return {};
}

std::string ResolvedPath(const std::string& path) {
    std::string p = path;
    for (int i = 0; i < 40; ++i) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || Planted(p, st)) return p;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size() - 1);
        if (n <= 0) return p;
        const std::string to(target.data(), static_cast<size_t>(n));
        p = to[0] == '/' ? to : FolderOf(p) + "/" + to;
    }
    return path;
}

namespace {

// True when an existing regular file may not be replaced: nobody may write it, or this user
// may not.
bool WriteProtected(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return false;
    errno = 0;
    return (st.st_mode & 0222) == 0 ||
           (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
}

std::string WriteProtectedText(const std::string& path) { return path + " is write-protected; it was left as it was"; }

} // namespace

bool MatchReplacedFile(const std::string& made, const std::string& target, std::string* error) {
    if (const std::string refused = OutputRefusal(target); !refused.empty()) {
        if (error) *error = target + " " + refused + "; it was left as it was";
        return false;
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        ::chmod(made.c_str(), 0666 & ~CurrentUmask());
        return true;
    }
    if (WriteProtected(target, old)) {
        if (error) *error = WriteProtectedText(target);
        return false;
    }
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::chown(made.c_str(), old.st_uid, old.st_gid) != 0)
            (void)::chown(made.c_str(), static_cast<uid_t>(-1), old.st_gid);
    }
    ::chmod(made.c_str(), old.st_mode & 07777);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const AtomicWriteHooks* hooks) {
    return WriteFileAtomically(path, bytes, error, FileAccess::Shared, hooks);
}

bool WriteFileAtomically(const std::string& givenPath, std::string_view bytes, std::string* error, FileAccess access,
                         const AtomicWriteHooks* hooks) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (const std::string refused = OutputRefusal(givenPath); !refused.empty())
        return fail(givenPath + " " + refused + "; nothing was written");
    // Through a symbolic link to the file it names: replacing the link would leave its
    // target stale.
    const std::string path = ResolvedPath(givenPath);
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && WriteProtected(path, old)) return fail(WriteProtectedText(path));

    std::string tempPath = path + ".tmp-XXXXXX";
    std::vector<char> name(tempPath.begin(), tempPath.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(ErrnoText("Cannot create a file beside", path));
    tempPath.assign(name.data());

    // The owner and group of the file replaced where the process may keep them (a file of
    // somebody else's in a shared folder), then its mode; a new file gets what the umask lets.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    mode_t mode = 0600;
    if (access == FileAccess::Shared) mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, mode);

    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return fail(why);
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        if (StopRequested()) return abandon(path + " was not written: the program was asked to stop");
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
    if (StopRequested()) {
        ::unlink(tempPath.c_str());
        return fail(path + " was not written: the program was asked to stop");
    }
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        const std::string why = ErrnoText("Cannot replace", path);
        ::unlink(tempPath.c_str());
        return fail(why);
    }
    // Make the rename itself durable. A folder this user may not read cannot be opened to be
    // flushed; a file system that cannot flush folders says EINVAL. Any other failure means
    // the new name may not survive a power cut, and is reported.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const int synced = hooks && hooks->syncFolder ? hooks->syncFolder(dir) : ::fsync(dir);
        const int why = errno;
        ::close(dir);
        if (synced != 0 && why != EINVAL) {
            errno = why;
            return fail(ErrnoText("The new contents are in place, but the folder could not be flushed to disk for",
                                  path));
        }
    }
    return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit, std::string* why) {
    auto refuse = [&](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO nobody writes to does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(OpenFailure(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(OpenFailure(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(KindFailure(st.st_mode));
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > limit) {
        ::close(fd);
        return refuse("is " + std::to_string(size) + " bytes, more than the limit of " + std::to_string(limit));
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(size));
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            // The file may have grown since it was measured.
            if (bytes.size() >= limit) {
                char probe;
                const ssize_t n = ::read(fd, &probe, 1);
                if (n > 0) {
                    ::close(fd);
                    return refuse("grew beyond the limit of " + std::to_string(limit) + " bytes while it was read");
                }
                if (n == 0) break;
                if (errno == EINTR) continue;
                const int e = errno;
                ::close(fd);
                return refuse(OpenFailure(e));
            }
            bytes.resize(std::min<std::uint64_t>(limit, bytes.size() + 65536));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return refuse(OpenFailure(e));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    return ReadRegularFile(path, UINT64_MAX, nullptr);
}

} // namespace tlw
