// Saving without loss: the new contents go to a temporary file in the same folder, are
// flushed to disk and renamed over the old file, so a failure or a crash at any moment
// leaves either the old file or the new one whole.
#pragma once

#include <cstddef>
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
};

// Writes `bytes` to `path` atomically. On failure returns false with a sentence in
// `error` and leaves any old file untouched (the temporary file is removed).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const AtomicWriteHooks* hooks = nullptr);

// Reads a whole file; empty when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

} // namespace tlw
