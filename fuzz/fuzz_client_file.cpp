// Any bytes as a client file: the reader never crashes, hangs or allocates without bound;
// a refused file is reported; a file that was read saves and reads back the same.
#include "files/client_file.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tlw;

namespace {

// A store of a million answers costs far more to create than a small file costs to read,
// so two stores live for the whole run and are emptied where a read can have written:
// the copies 0..count of each page with a count of 0 or more.
int LastCopy(const TAnswer& store, int page) {
    const int count = store.PgCt(page);
    return count < kCopyCount - 1 ? count : kCopyCount - 1;
}

void Empty(TAnswer& store) {
    for (int p = 0; p < kPageCount; ++p)
        for (int c = 0; c <= LastCopy(store, p); ++c) store.ClearPageCopy(p, c);
    store.PgCts().fill(0);
    store.PgCt(4) = 1;
    store.ErrFlag = false;
    store.VersionNo = 6.13;
}

bool SameAnswers(const TAnswer& a, const TAnswer& b) {
    if (a.PAnsw().PgCt != b.PAnsw().PgCt) return false;
    for (int p = 0; p < kPageCount; ++p)
        for (int c = 0; c <= LastCopy(a, p); ++c)
            for (int f = 0; f < TAnswer::FieldCount(p); ++f)
                if (a.Get(p, c, f) != b.Get(p, c, f) || a.OvRide(p, c, f) != b.OvRide(p, c, f)) return false;
    return true;
}

TAnswer& First() {
    static TAnswer store;
    return store;
}
TAnswer& Second() {
    static TAnswer store;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CountReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TAnswer& store = First();
    TAnswer& again = Second();
    Empty(store);
    Empty(again);
    Worksheets sheets;
    fuzz::ReportCount() = 0;
    const bool read = ReadClientFile(bytes, store, sheets);
    if (!read) {
        // Refused files are reported; a block that cannot be read sets ErrFlag instead.
        TLW_FUZZ_CHECK(store.ErrFlag || fuzz::ReportCount() > 0);
        return 0;
    }
    TLW_FUZZ_CHECK(!store.ErrFlag);
    for (int p = 0; p < kPageCount; ++p) TLW_FUZZ_CHECK(store.PgCt(p) <= 100);

    // What was read saves and reads back unchanged (the writer copies three counts first).
    const std::string saved = WriteClientFile(store, sheets);
    Worksheets againSheets;
    fuzz::ReportCount() = 0;
    TLW_FUZZ_CHECK(ReadClientFile(saved, again, againSheets));
    TLW_FUZZ_CHECK(fuzz::ReportCount() == 0);
    TLW_FUZZ_CHECK(SameAnswers(store, again));
    TLW_FUZZ_CHECK(sheets == againSheets);
    return 0;
}
