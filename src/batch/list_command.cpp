// tallowby-batch list DIR: the caseload of a client folder, as the window's Clients list shows
// it, tab-separated for a spreadsheet or a script: a line of headings, then one line a client
// file (the folder and its subfolders one level down). A file that cannot be read is listed
// with its problem in the ward's column.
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
    std::printf("%s\n", CaseloadLine(CaseloadHeadings()).c_str());
    for (const CaseloadEntry& entry : ReadCaseload(args[0])) {
        std::vector<std::string> cells;
        for (int c = 0; c < static_cast<int>(CaseloadColumn::kCount); ++c)
            cells.push_back(CaseloadCell(entry, static_cast<CaseloadColumn>(c)));
        std::printf("%s\n", CaseloadLine(cells).c_str());
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("tallowby-batch: the list could not be written to standard output\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace tlw::batch
