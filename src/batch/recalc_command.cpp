#include "commands.h"

#include <cstdio>

namespace tlw::batch {

int RunRecalc(const Args&) {
    std::fputs("tallowby-batch: recalc is not built yet\n", stderr);
    return 1;
}

} // namespace tlw::batch
