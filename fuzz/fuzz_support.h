// Shared by the fuzz targets: reports are counted, never printed, and a failed property
// stops the run with a message libFuzzer keeps beside the crashing input.
#pragma once

#include "errors/report_error.h"

#include <cstdio>
#include <cstdlib>

namespace tlw::fuzz {

inline int& ReportCount() {
    static int count = 0;
    return count;
}

inline void CountReports() {
    SetErrorHandler([](const ErrorReport&) { ++ReportCount(); });
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

#define TLW_FUZZ_CHECK(cond)                    \
    do {                                        \
        if (!(cond)) ::tlw::fuzz::Fail(#cond);  \
    } while (0)

} // namespace tlw::fuzz
