/*
 * Runs the print job for the print command and for filing. Each entry point builds a PrintJob with
 * the same hooks (recalculation, print-out counting and building, Arial text widths) and turns
 * what it assembles into a document, a page list or a form list. PrintFormsForFiling prints the
 * job twice, once as one document and once form by form. It writes both into the scratch folder
 * and pairs each form with its first page and sheet count in the whole. TooLongAnswers reads the
 * merge state a job left behind, so it only has something to report after a merge.
 */
#include "output/print_forms.h"

#include "output/blank_check.h"

#include "answers/page_tables.h"
#include "calc/recalc.h"
#include "output/text_render.h"
#include "worksheets/printouts.h"
#include "worksheets/text_measure.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace tlw {

namespace {

// The job of the print command: the recalculation pass, then the worksheet print-outs
// counted and built as their rows come.
PrintJob FullJob(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                 const std::string& clientFileName) {
    // The store and worksheets are captured by reference, so the returned job must not outlive
    // them; the file name is captured by copy and needs no outside string.
    PrintHooks hooks;
    hooks.recalculate = [&store, &sheets] { Calculate(store, sheets); };
    hooks.countPrintoutPages = [&store, &sheets](int page) { CountPrintoutPages(store, sheets, page); };
    hooks.buildPrintoutCopy = [&store, &sheets, clientFileName](int page, int copy) {
        BuildPrintoutCopy(store, sheets, page, copy, clientFileName);
    };
    return PrintJob(store, state, folders, hooks, [](std::string_view text, double points) {
        return TextWidthArial(text, points);
    });
}

} // namespace

bool PrintSelectedForms(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                        const std::set<int>& rows, const std::string& clientFileName, std::string& document,
                        std::vector<PrintedPage>* pages, std::vector<PrintedForm>* forms) {
    PrintJob job = FullJob(store, sheets, state, folders, clientFileName);
    const bool ok = job.Assemble(rows, document);
    // Both lists are filled even when Assemble fails, then with what the job recorded before it
    // stopped; `document` itself is changed only on success.
    if (pages) *pages = job.Pages();
    if (forms) {
        forms->clear();
        // RowsMerged counts page copies, so a form's sheets are its page copies; with the exhibit
        // attached, row 46's count includes the exhibit's copies.
        for (const auto& [row, sheetCount] : job.RowsMerged()) forms->push_back({FormCaption(row), sheetCount});
    }
    return ok;
}

bool PrintEachForm(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                   const std::set<int>& rows, const std::string& clientFileName, std::vector<FormPrintDocument>& forms) {
    PrintJob job = FullJob(store, sheets, state, folders, clientFileName);
    std::vector<PrintJob::FormDocument> each;
    // On failure `forms` is untouched; it is cleared only once the whole set is assembled.
    if (!job.AssembleEach(rows, each)) return false;
    forms.clear();
    for (PrintJob::FormDocument& f : each)
        forms.push_back({{FormCaption(f.row), static_cast<int>(f.pages.size())}, std::move(f.document)});
    return true;
}

bool PrintFormsForFiling(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                         const std::set<int>& rows, const std::string& clientFileName, PdfAuthor author,
                         const std::string& scratch, const std::string& folder, std::vector<PdfJob>& jobs,
                         std::string* error) {
    std::string whole;
    std::vector<PrintedForm> printed;
    // Each call builds its own job and runs the recalculation pass again; a failure here has
    // already been reported by the job.
    if (!PrintSelectedForms(store, sheets, state, folders, rows, clientFileName, whole, nullptr, &printed)) return false;
    std::vector<FormPrintDocument> each;
    if (!PrintEachForm(store, sheets, state, folders, rows, clientFileName, each)) return false;
    const auto write = [error](const std::string& path, const std::string& document) {
        std::string why;
        // Scratch documents are written for this user only; the first failure ends the function,
        // and files already written stay in `scratch`.
        if (WritePrintDocument(path, document, &why, FileAccess::Private)) return true;
        if (error) *error = path + ": " + why;
        return false;
    };
    std::erase_if(printed, [](const PrintedForm& f) { return f.sheets <= 0; });  // as the forms' own documents
    std::vector<std::string> captions;
    for (const PrintedForm& f : printed) captions.push_back(f.caption);
    // The whole document is titled after every printed form, the list joined by PropertiesOfForms.
    InsertRtfInfo(whole, PropertiesOfForms(store, captions, author));
    const std::string wholePath = (std::filesystem::path(scratch) / "forms.rtf").string();
    if (!write(wholePath, whole)) return false;

    const std::string caseNumber = store.Get(1, 0, 4);  // General Information: the case number
    std::vector<PdfJob> made;
    // The 1-based position in the whole document of the current form's first sheet: for forms of 3
    // and 2 sheets the jobs get firstPage 1 and then 4.
    int page = 1;
    for (size_t i = 0; i < each.size(); ++i) {
        PdfJob job;
        const PrintedForm& form = each[i].form;
        job.properties = PropertiesOfForms(store, {form.caption}, author);
        InsertRtfInfo(each[i].document, *job.properties);
        // The office program names its output after the document: one name per form.
        job.document = (std::filesystem::path(scratch) / ("form" + std::to_string(i + 1) + ".rtf")).string();
        if (!write(job.document, each[i].document)) return false;
        job.pdf = (std::filesystem::path(folder) / PerFormPdfName(caseNumber, form.caption)).string();
        job.finish = true;
        job.outline = OutlineOfForms({form});
        // The form's sheets within the whole, when the two prints agree form by form.
        if (printed.size() == each.size() && printed[i].sheets == form.sheets && form.sheets > 0) {
            job.whole = wholePath;
            job.firstPage = page;
            job.pageCount = form.sheets;
        }
        // The position advances even for a form left without `whole`, so a later form whose sheets
        // match still points at its own pages.
        page += form.sheets;
        made.push_back(std::move(job));
    }
    // `jobs` is replaced only here, after every document has been written.
    jobs = std::move(made);
    return true;
}

std::string FormCaption(int row) {
    const JobRow* r = JobRowByNumber(row);
    // An unknown row yields an empty caption.
    if (!r) return {};
    // "15.01 Judgment Entry Setting Hearing ..." names the form without its ellipsis.
    std::string caption = ShownCaption(r->caption);
    while (!caption.empty() && (caption.back() == '.' || caption.back() == ' ')) caption.pop_back();
    return caption;
}

std::vector<Blank> TooLongAnswers(const TAnswer& store, const MergeState& state, const std::set<int>& rows,
                                  const BlankCatalogue* catalogue) {
    std::vector<Blank> found;
    // The merge records a blank each time it prints REDUCE TEXT there; `seen` keeps only the first
    // record, so the list follows print order without repeats.
    std::set<std::array<int, 3>> seen;
    for (const std::array<int, 3>& f : state.tooLong) {
        if (!seen.insert(f).second) continue;
        Blank b;
        b.where = {f[0], f[1], f[2]};
        b.source = b.where;
        // `rows` is ordered, so the form is the lowest-numbered row whose page copies include this
        // one, with PagesOfRow recomputed from the store's present counts. When no row matches,
        // `row` and `form` keep Blank's defaults.
        for (int row : rows) {
            const std::vector<PrintedPage> pages = PrintJob::PagesOfRow(store, row);
            if (std::find(pages.begin(), pages.end(), PrintedPage{f[0], f[1]}) == pages.end()) continue;
            b.row = row;
            if (const JobRow* r = JobRowByNumber(row)) b.form = ShownCaption(r->caption);
            break;
        }
        if (catalogue) {
            // The catalogue is keyed by layout page and field, so the label is found through the
            // copy's layout page.
            b.label = catalogue->LabelOf(LayoutPageOf(f[0], f[1]), f[2]);
            b.sourceLabel = b.label;
        }
        found.push_back(std::move(b));
    }
    return found;
}

bool PrintPageCopies(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                     const std::vector<PrintedPage>& pages, const std::string& clientFileName, std::string& document) {
    // There is no recalculate hook, because the caller runs the pass itself. Capturing everything
    // by reference holds, since the job ends with this call.
    PrintHooks hooks;
    hooks.countPrintoutPages = [&](int page) { CountPrintoutPages(store, sheets, page); };
    hooks.buildPrintoutCopy = [&](int page, int copy) { BuildPrintoutCopy(store, sheets, page, copy, clientFileName); };
    PrintJob job(store, state, folders, hooks, [](std::string_view text, double points) {
        return TextWidthArial(text, points);
    });
    return job.AssemblePages(pages, document);
}

PrintFolders InstalledPrintFolders(const std::string& programFolder) {
    // The template and width folders are "RTF" and "DAT" directly under the program folder.
    const std::string base = AddPathDelimiter(programFolder);
    return {base + "RTF", base + "DAT"};
}

} // namespace tlw
