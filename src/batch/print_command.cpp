#include "commands.h"

#include <cstdio>

namespace tlw::batch {

int RunPrint(const Args&) {
    std::fputs("tallowby-batch: print is not built yet\n", stderr);
    return 1;
}

} // namespace tlw::batch
