// Any bytes as the settings file: read without a crash; a failure is reported (13010) and
// deletes the file; settings that were read write out and read back the same.
#include "config/settings.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tlw;

namespace {

std::string& IniPath() {
    static std::string path;
    return path;
}

Settings Defaults() {
    return DefaultSettings(DefaultFolders("/home/fuzz", "/opt/tallowby"));
}

bool SameApartFromRate(Settings a, Settings b) {
    a.hourlyRate = b.hourlyRate = 0;
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CountReports();
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tlw-fuzz-ini-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    IniPath() = dir + "/tlw6.ini";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(IniPath()).parent_path(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = IniPath();
    // Plain writes: the atomic save's flushes to disk would slow the run a hundredfold.
    auto put = [&path](std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) fuzz::Fail("cannot write the settings file");
    };
    put(std::string_view(reinterpret_cast<const char*>(data), size));
    Settings settings = Defaults();
    fuzz::ReportCount() = 0;
    const bool read = ReadINI(path, settings);
    const bool exists = std::filesystem::exists(path);
    if (!read) {
        TLW_FUZZ_CHECK(fuzz::ReportCount() == 1);
        TLW_FUZZ_CHECK(!exists);
        return 0;
    }
    TLW_FUZZ_CHECK(fuzz::ReportCount() == 0);
    TLW_FUZZ_CHECK(exists);
    TLW_FUZZ_CHECK(std::isfinite(settings.hourlyRate));

    // Written out and read back over the defaults, the settings come back.
    put(IniText(settings));
    Settings again = Defaults();
    TLW_FUZZ_CHECK(ReadINI(path, again));
    TLW_FUZZ_CHECK(fuzz::ReportCount() == 0);
    TLW_FUZZ_CHECK(SameApartFromRate(settings, again));
    TLW_FUZZ_CHECK(std::fabs(settings.hourlyRate - again.hourlyRate) <=
                   1e-13 * std::fabs(settings.hourlyRate));
    return 0;
}
