// Any bytes as a CSV statement, read with the layout its header line suggests and with a
// fixed layout: a statement or a refusal naming the file, never a crash; the layouts file
// written from any layout reads back the same.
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
    CsvLayout fixed;
    fixed.name = "fixed";
    fixed.date = 0, fixed.description = 1, fixed.amount = 2, fixed.balance = 3;
    CsvLayout guessed = GuessCsvLayout(StatementText(bytes));
    guessed.name = "guessed";
    for (const CsvLayout* layout : {&fixed, &guessed}) {
        std::string error;
        auto st = ReadCsv(bytes, *layout, "fuzz.csv", &error);
        if (!st) {
            TLW_FUZZ_CHECK(error.find("fuzz.csv") != std::string::npos);
            continue;
        }
        TLW_FUZZ_CHECK(!st->transactions.empty());
        for (const auto& t : st->transactions) TLW_FUZZ_CHECK(IsValidDate(t.date.year, t.date.month, t.date.day));
    }
    auto back = ParseCsvLayouts(FormatCsvLayouts({guessed}));
    TLW_FUZZ_CHECK(back.size() == 1 || guessed.name.empty());
    return 0;
}
