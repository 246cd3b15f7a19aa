// The assembly of a print job: the checked rows of the job order, in job order, each page
// copy merged into its template and joined into one RTF document.
#pragma once

#include "answers/answer_store.h"
#include "files/atomic_file.h"
#include "output/rtf_merge.h"
#include "worksheets/worksheet_grid.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tlw {

struct PrintFolders {
    std::string rtfFolder;  // PAGE<n>.RTF
    std::string datFolder;  // PAGE<n>.DAT
};

// What the job needs beyond the templates: the recalculation pass and the worksheet
// print-outs (counted before rows 48 to 51, each copy built just before it is merged).
struct PrintHooks {
    std::function<void()> recalculate;
    std::function<void(int page)> countPrintoutPages;
    std::function<void(int page, int copy)> buildPrintoutCopy;
};

// One page copy of a job, in the order it is merged.
struct PrintedPage {
    int page;
    int copy;
    friend bool operator==(const PrintedPage&, const PrintedPage&) = default;
};

// The box "Exhibit for Application for Attorney Fees" in a set of rows: the time and
// services exhibit printed right after the Application for Attorney Fees.
constexpr int kExhibitForApplicationRow = 0;

class PrintJob {
public:
    PrintJob(TAnswer& store, MergeState& state, PrintFolders folders, PrintHooks hooks, TextMeasurer measure);

    // Runs the pass and assembles the checked rows (job-order numbers 1..51, and
    // kExhibitForApplicationRow) into
    // `document`. False, with the failure reported, when no row is checked, a template or
    // width file is missing or unreadable, or a template names a field its page lacks;
    // `document` is then left as it was.
    bool Assemble(const std::set<int>& rows, std::string& document);

    // As Assemble, but each checked row (with the exhibit it carries) becomes a document of
    // its own, in job order: the set saved one file per form. The pages are those Assemble
    // merges, in the same order. False, reported, as Assemble; `forms` is then left as it was.
    struct FormDocument {
        int row = 0;
        std::string document;
        std::vector<PrintedPage> pages;
    };
    bool AssembleEach(const std::set<int>& rows, std::vector<FormDocument>& forms);

    // The rows the last Assemble merged, in order, and how many page copies each gave.
    const std::vector<std::pair<int, int>>& RowsMerged() const { return rowsMerged_; }

    // Merges just these page copies, in order, without the recalculation pass (the caller
    // has just run it): one form as the window shows it. False, reported, as Assemble.
    bool AssemblePages(const std::vector<PrintedPage>& pages, std::string& document);

    // The page copies the last Assemble merged, in order.
    const std::vector<PrintedPage>& Pages() const { return pages_; }

    // The page copies a row yields with the store's present counts.
    static std::vector<PrintedPage> PagesOfRow(const TAnswer& store, int row);

private:
    struct LoadedTemplate {
        std::string text;
        WidthTable widths;
        std::vector<size_t> stops;
        std::string wingdings;
    };
    const LoadedTemplate* Load(int layoutPage);
    bool MergePage(int page, int copy, std::string& document, bool first);
    bool AssembleRows(const std::set<int>& rows, bool eachRow, std::vector<FormDocument>& forms);
    std::vector<std::pair<int, int>> rowsMerged_;
    std::map<int, LoadedTemplate> loaded_;
    std::string scratch_;

    TAnswer& store_;
    MergeState& state_;
    PrintFolders folders_;
    PrintHooks hooks_;
    TextMeasurer measure_;
    std::vector<PrintedPage> pages_;
};

// The file name of a template or width file of a page copy: PAGE<n>.RTF / PAGE<n>.DAT,
// found without regard to letter case.
std::string TemplatePath(const std::string& folder, int layoutPage, const char* extension);

// Writes the document as the word processor gets it: lines ended by CR LF, 7-bit ASCII
// (any byte beyond it written as \'xx), atomically. False with a sentence in `error`.
// FileAccess::Private for a scratch copy only this user may read.
bool WritePrintDocument(const std::string& path, const std::string& document, std::string* error,
                        FileAccess access = FileAccess::Shared);

// The temporary document's name in a folder: send_temp.RTF, or send_temp<0..998>.rtf when
// the old one cannot be removed.
std::string ChooseSendTempName(const std::string& folder);

} // namespace tlw
