// Any bytes as a file of the client folder's list: the caseload reader never crashes, hangs or
// reports; it lists a file as a healthy client exactly when opening it finds nothing wrong,
// and no cell of its line holds a character that could cut or split the line.
#include "caseload/caseload.h"
#include "files/client_file.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tlw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CountReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::ReportCount() = 0;
    CaseloadEntry entry = ReadCaseloadEntryFrom(bytes);
    TLW_FUZZ_CHECK(fuzz::ReportCount() == 0);  // the list says what is wrong; it reports nothing

    std::string what;
    const ClientFileDamage damage = CheckClientFile(bytes, &what);
    TLW_FUZZ_CHECK(fuzz::ReportCount() == 0);
    // Healthy in the list exactly when whole for the reader; a damaged file says what opening says.
    TLW_FUZZ_CHECK(entry.problem.empty() == !damage.Any());
    if (damage.Any() && !damage.notAClientFile && !what.empty())
        TLW_FUZZ_CHECK(entry.problem == "damaged: " + what);

    entry.path = "clients/x\n\t.gd6";
    const std::string line = CaseloadLine(CaseloadListCells(entry));
    TLW_FUZZ_CHECK(std::none_of(line.begin(), line.end(), [](char c) {
        return c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
    }));
    TLW_FUZZ_CHECK(std::count(line.begin(), line.end(), '\t') == static_cast<long>(CaseloadColumn::kCount) - 1);
    return 0;
}
