#include "output/print_forms.h"

#include "answers/page_tables.h"
#include "calc/recalc.h"
#include "output/text_render.h"
#include "worksheets/printouts.h"
#include "worksheets/text_measure.h"

#include <algorithm>
#include <array>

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

std::vector<Blank> TooLongAnswers(const TAnswer& store, const MergeState& state, const std::set<int>& rows,
                                  const BlankCatalogue* catalogue) {
    std::vector<Blank> found;
    std::set<std::array<int, 3>> seen;
    for (const std::array<int, 3>& f : state.tooLong) {
        if (!seen.insert(f).second) continue;
        Blank b;
        b.where = {f[0], f[1], f[2]};
        b.source = b.where;
        for (int row : rows) {
            const std::vector<PrintedPage> pages = PrintJob::PagesOfRow(store, row);
            if (std::find(pages.begin(), pages.end(), PrintedPage{f[0], f[1]}) == pages.end()) continue;
            b.row = row;
            if (const JobRow* r = JobRowByNumber(row)) b.form = ShownCaption(r->caption);
            break;
        }
        if (catalogue) {
            b.label = catalogue->LabelOf(LayoutPageOf(f[0], f[1]), f[2]);
            b.sourceLabel = b.label;
        }
        found.push_back(std::move(b));
    }
    return found;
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
