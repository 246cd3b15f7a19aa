#include "files/file_fingerprint.h"

#include "files/atomic_file.h"

namespace tlw {

namespace fs = std::filesystem;

std::uint64_t ContentHash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::optional<FileFingerprint> FingerprintOfWritten(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return FileFingerprint{bytes.size(), time, ContentHash(bytes)};
}

std::optional<FileFingerprint> FingerprintOfFile(const std::string& path) {
    std::error_code ec;
    const fs::file_time_type before = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return FileFingerprint{bytes->size(), before, ContentHash(*bytes)};
}

DiskChange CompareWithDisk(const std::string& path, const FileFingerprint& known) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return DiskChange::Missing;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return DiskChange::Changed;  // there but unreadable: not ours to replace blindly
    if (size != known.size) return DiskChange::Changed;
    // Same size: the contents decide (a save of the same size within the clock's resolution
    // leaves the time alone; a copy with the same contents changes only the time).
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return DiskChange::Changed;
    return ContentHash(*bytes) == known.hash && bytes->size() == known.size ? DiskChange::Unchanged
                                                                             : DiskChange::Changed;
}

} // namespace tlw
