#include "output/print_forms.h"

#include "calc/recalc.h"
#include "output/text_render.h"
#include "worksheets/printouts.h"
#include "worksheets/text_measure.h"

namespace tlw {

bool PrintSelectedForms(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                        const std::set<int>& rows, const std::string& clientFileName, std::string& document,
                        std::vector<PrintedPage>* pages) {
    PrintHooks hooks;
    hooks.recalculate = [&] { Calculate(store, sheets); };
    hooks.countPrintoutPages = [&](int page) { CountPrintoutPages(store, sheets, page); };
    hooks.buildPrintoutCopy = [&](int page, int copy) { BuildPrintoutCopy(store, sheets, page, copy, clientFileName); };
    PrintJob job(store, state, folders, hooks, [](std::string_view text, double points) {
        return TextWidthArial(text, points);
    });
    const bool ok = job.Assemble(rows, document);
    if (pages) *pages = job.Pages();
    return ok;
}

bool PrintPageCopies(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                     const std::vector<PrintedPage>& pages, const std::string& clientFileName, std::string& document) {
    PrintHooks hooks;
    hooks.countPrintoutPages = [&](int page) { CountPrintoutPages(store, sheets, page); };
    hooks.buildPrintoutCopy = [&](int page, int copy) { BuildPrintoutCopy(store, sheets, page, copy, clientFileName); };
    PrintJob job(store, state, folders, hooks, [](std::string_view text, double points) {
        return TextWidthArial(text, points);
    });
    return job.AssemblePages(pages, document);
}

PrintFolders InstalledPrintFolders(const std::string& programFolder) {
    const std::string base = AddPathDelimiter(programFolder);
    return {base + "RTF", base + "DAT"};
}

} // namespace tlw
