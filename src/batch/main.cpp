// tallowby-batch: the main jobs of the forms assistant without a window.
#include "errors/report_error.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "usage: tallowby-batch COMMAND ...\n"
    "\n"
    "Commands:\n"
    "  --help                      show this text\n";

} // namespace

int main(int argc, char** argv) {
    tlw::SetErrorHandler([](const tlw::ErrorReport& r) { std::fprintf(stderr, "%s\n", r.OneLine().c_str()); });
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "tallowby-batch: unknown command '%s'\n%s", argv[1], kUsage);
    return 2;
}
