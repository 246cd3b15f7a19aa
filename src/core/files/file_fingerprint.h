// What a client file looked like when this program last read or wrote it, so that a save
// never silently replaces a file somebody else has saved in the meantime.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tlw {

struct FileFingerprint {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    std::uint64_t hash = 0;  // of the whole contents (64-bit FNV-1a)

    friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

std::uint64_t ContentHash(std::string_view bytes);

// The file as it is on disk now; nothing when it does not exist or cannot be read.
std::optional<FileFingerprint> FingerprintOfFile(const std::string& path);
// The fingerprint of bytes just written to `path` (its size and hash from the bytes, the
// time from the file); nothing when the file cannot be examined.
std::optional<FileFingerprint> FingerprintOfWritten(const std::string& path, std::string_view bytes);

enum class DiskChange {
    Unchanged,  // the same contents as read or last written (a changed time alone does not count)
    Changed,    // other contents: somebody else saved it
    Missing,    // the file is gone (moved or deleted); saving creates it again
};

// Compares the file now with what was known of it.
DiskChange CompareWithDisk(const std::string& path, const FileFingerprint& known);

} // namespace tlw
