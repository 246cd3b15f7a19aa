// Any bytes as a lock file beside a client (other office programs write them, and a crash
// can leave one half-written): the line is read without a crash; a line that reads writes
// back the same; taking the lock over, or finding it held, never leaves a file put aside,
// and a lock taken is this process's line and is removed on release.
#include "files/lock_file.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace tlw;

namespace {

std::string& Folder() {
    static std::string path;
    return path;
}

bool SameOwner(const LockOwner& a, const LockOwner& b) {
    return a.user == b.user && a.host == b.host && a.time == b.time && a.fifth == b.fifth;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    Folder() = std::string(tmp && *tmp ? tmp : "/tmp") + "/tlw-fuzz-lock-" + std::to_string(::getpid());
    std::filesystem::create_directories(Folder());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<LockOwner> owner = ParseLockLine(bytes);
    if (owner) {
        const std::optional<LockOwner> again = ParseLockLine(LockLine(*owner));
        TLW_FUZZ_CHECK(again && SameOwner(*owner, *again));
    }

    // The same bytes as the lock file of a client: fresh, or left long ago (first byte odd).
    const std::string file = Folder() + "/Client.gd6";
    const std::string lockPath = LockFilePath(file);
    {
        std::ofstream out(lockPath, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) fuzz::Fail("cannot write the lock file");
    }
    if (size > 0 && (data[0] & 1)) {
        const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        ::utimensat(AT_FDCWD, lockPath.c_str(), old, 0);
    }
    (void)LiveLockOn(file);
    {
        ClientFileLock lock;
        const LockAttempt attempt = lock.Acquire(file);
        TLW_FUZZ_CHECK(attempt.outcome != LockOutcome::CannotWrite);
        if (attempt.Acquired()) {
            const std::optional<LockOwner> mine = ReadLockFile(lockPath);
            TLW_FUZZ_CHECK(mine && mine->fifth == std::to_string(ThisProcessId()));
        }
        lock.Release();
        if (attempt.Acquired()) TLW_FUZZ_CHECK(!std::filesystem::exists(lockPath));
    }
    // Nothing but the lock itself is ever left beside the client.
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        TLW_FUZZ_CHECK(e.path() == std::filesystem::path(lockPath));
    std::error_code ec;
    std::filesystem::remove(lockPath, ec);
    return 0;
}
