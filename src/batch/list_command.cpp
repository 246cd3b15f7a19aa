// tallowby-batch list DIR: the caseload of a client folder, as the window's Clients list shows
// it, tab-separated for a spreadsheet or a script: a line of headings, then one line a client
// file (the folder and every folder below it, links followed once). A file or folder that
// cannot be read, or a damaged file, is listed with its problem in the ward's column; control
// characters are shown as \xNN and a file name holding one is quoted.
#include "commands.h"

#include "caseload/caseload.h"

#include <cstdio>
#include <filesystem>

namespace tlw::batch {

int RunList(const Args& args, const Options&) {
    if (args.size() != 1 || args[0].empty()) {
        std::fputs("usage: tallowby-batch list DIR\n", stderr);
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(args[0], ec)) {
        std::fprintf(stderr, "tallowby-batch: %s is not a folder\n", args[0].c_str());
        return 1;
    }
    // Written as bytes: no cell holds a control character, and none can cut a line short.
    const auto put = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    put(CaseloadLine(CaseloadHeadings()));
    for (const CaseloadEntry& entry : ReadCaseload(args[0])) put(CaseloadLine(CaseloadListCells(entry)));
    if (std::fflush(stdout) != 0) {
        std::fputs("tallowby-batch: the list could not be written to standard output\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace tlw::batch
