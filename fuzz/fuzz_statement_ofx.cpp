// Any bytes as an OFX statement, read through our interface to the OFX library: a statement
// or a refusal with a message naming the file, never a crash; what is read is sound.
#include "fuzz_support.h"
#include "statements/statement_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tlw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CountReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto st = ReadOfx(bytes, "fuzz.ofx", &error);
    if (!st) {
        TLW_FUZZ_CHECK(error.find("fuzz.ofx") != std::string::npos);
        return 0;
    }
    TLW_FUZZ_CHECK(!st->transactions.empty() || !st->balances.empty());
    for (const auto& t : st->transactions) TLW_FUZZ_CHECK(IsValidDate(t.date.year, t.date.month, t.date.day));
    return 0;
}
