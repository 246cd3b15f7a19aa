// Any bytes as a QIF statement: a statement whose splits add up, or a refusal naming the
// file, never a crash.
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
    auto st = ReadQif(bytes, "fuzz.qif", &error);
    if (!st) {
        TLW_FUZZ_CHECK(error.find("fuzz.qif") != std::string::npos);
        return 0;
    }
    TLW_FUZZ_CHECK(!st->transactions.empty());
    for (const auto& t : st->transactions) {
        TLW_FUZZ_CHECK(IsValidDate(t.date.year, t.date.month, t.date.day));
        if (t.splits.empty()) continue;
        long long sum = 0;
        for (const auto& s : t.splits) sum += s.cents;
        TLW_FUZZ_CHECK(sum == t.cents);
    }
    for (const auto& p : st->problems) TLW_FUZZ_CHECK(p.line > 0);
    return 0;
}
