// Any bytes as a recovery copy's side file (a crash or a full disk may cut one, another
// version may have written it): read without a crash; one that reads has its pid and the
// client file it belongs to, and the writer's text of what was read reads back the same.
#include "files/recovery.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tlw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<RecoveryEntry> entry = ParseRecoveryInfo(bytes, "/r/7-1.gd6.info");
    if (!entry) return 0;
    TLW_FUZZ_CHECK(!entry->originalPath.empty());
    TLW_FUZZ_CHECK(entry->copyPath == "/r/7-1.gd6");
    (void)RecoveryWriterIsGone(*entry);

    std::optional<FileFingerprint> original;
    if (entry->originalSize && entry->originalHash) original = FileFingerprint{*entry->originalSize, {}, *entry->originalHash};
    const std::string text = RecoveryInfoText(entry->originalPath, entry->pid, entry->host, entry->time, original,
                                              entry->startTime, entry->bootId);
    const std::optional<RecoveryEntry> again = ParseRecoveryInfo(text, "/r/7-1.gd6.info");
    TLW_FUZZ_CHECK(again);
    TLW_FUZZ_CHECK(again->originalPath == entry->originalPath && again->pid == entry->pid &&
                   again->host == entry->host && again->time == entry->time &&
                   again->startTime == entry->startTime && again->bootId == entry->bootId);
    if (original) TLW_FUZZ_CHECK(again->originalSize == entry->originalSize && again->originalHash == entry->originalHash);
    return 0;
}
