// Saving without loss: the new contents go to a temporary file in the same folder, are
// flushed to disk and renamed over the old file, so a failure or a crash at any moment
// leaves either the old file or the new one whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tlw {

// Points where tests inject failures: a write that fails (disk full), or a stop between
// writing and renaming (the process killed).
struct AtomicWriteHooks {
    // Called instead of write(2); returns the bytes written or -1 with errno set.
    std::function<long(int fd, const char* data, std::size_t size)> write;
    // Called after the data are flushed and before the rename; may throw.
    std::function<void(const std::string& tempPath)> beforeRename;
    // Called instead of fsync(2) on the folder after the rename; returns 0 or -1 with errno.
    std::function<int(int dirFd)> syncFolder;
};

// Who may read a file written.
enum class FileAccess {
    Shared,   // a new file gets 0666 less the umask; a replaced file keeps its mode
    Private,  // 0600 always (recovery copies, scratch documents holding a ward's data)
};

// Writes `bytes` to `path` atomically. On failure returns false with a sentence in
// `error` and leaves any old file untouched (the temporary file is removed).
//  - A symbolic link at `path` is written through: its target is replaced, the link stays.
//  - A replaced file keeps its mode and, where the process may keep them, its owner and group.
//  - A file nobody may write (no write bit), or one this user may not write, is refused as
//    write-protected and left as it was.
//  - A failure to flush the folder after the rename is reported (the file is then in place
//    but may not survive a power cut).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const AtomicWriteHooks* hooks = nullptr);
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error, FileAccess access,
                         const AtomicWriteHooks* hooks = nullptr);

// For a file another program made, about to be renamed over `target` (a resolved path): the
// same rules as WriteFileAtomically. False, with a sentence in `error`, when the target is
// write-protected; else `made` gets the target's mode and (where the process may) owner, or
// for a new target 0666 less the umask.
bool MatchReplacedFile(const std::string& made, const std::string& target, std::string* error);

// A flag the process sets when it has been asked to stop (a signal): a write in progress is
// then abandoned before its rename, its temporary file removed. Null (the default) for none.
void SetAtomicWriteStopFlag(const std::atomic<bool>* stop);

// The file a path names once symbolic links at its last component are followed (the target
// need not exist). The path itself when it is no link; after 40 links, the path unchanged. A
// link planted in a shared folder (see OutputRefusal) is not followed: the path ends there.
std::string ResolvedPath(const std::string& path);

// Why `path` may not be written as an output, as the end of a sentence naming it; "" when it
// may. Two kinds of path are refused whatever the caller is told to force:
//  - one that exists and is no regular file (a device, a FIFO, a socket, a folder): writing
//    would replace the node by a file, or write the ward's data into a pipe or device;
//  - one reached through a symbolic link that lies in a shared folder (world-writable and
//    sticky, like /tmp) and belongs to neither this user nor the folder's owner: another user
//    may have planted it to make this program write over a file of theirs choosing.
std::string OutputRefusal(const std::string& path);

// Reads a whole file; empty when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Reads a whole regular file of at most `limit` bytes without ever blocking on it: a FIFO, a
// device, a folder or a file above the limit is refused before any byte is read. Nothing,
// with the reason in `why` ("permission denied", "is a directory", "is a FIFO, not a regular
// file", "is 70000000 bytes, more than the limit of 67108864"), when it cannot be read.
std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit, std::string* why);

// This process's umask (read without changing it).
unsigned CurrentUmask();

} // namespace tlw
