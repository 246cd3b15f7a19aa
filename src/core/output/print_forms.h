// The print job as the print command runs it: the recalculation pass, the worksheet
// print-outs and the merge of every chosen page copy into one document.
#pragma once

#include "output/blank_check.h"
#include "output/pdf_export.h"
#include "output/pdf_filing.h"
#include "output/print_job.h"

#include <set>
#include <string>

namespace tlw {

// Assembles the chosen job-order rows (1..51) into `document`. False, reported, when the
// job cannot be assembled; `document` is then left as it was.
// `pages`, when given, receives the page copies merged, in order.
// `forms`, when given, receives the forms printed, in order, with their sheet counts.
bool PrintSelectedForms(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                        const std::set<int>& rows, const std::string& clientFileName, std::string& document,
                        std::vector<PrintedPage>* pages = nullptr, std::vector<PrintedForm>* forms = nullptr);

// A form of the job as a document of its own (the set saved one file per form).
struct FormPrintDocument {
    PrintedForm form;      // its caption and sheet count
    std::string document;  // the RTF print document of just this form
};

// As PrintSelectedForms, one document per chosen row, in job order (the rows that print no
// page left out). The pages are those of the one-document job. False, reported, as
// PrintSelectedForms; `forms` is then left as it was.
bool PrintEachForm(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                   const std::set<int>& rows, const std::string& clientFileName, std::vector<FormPrintDocument>& forms);

// One PDF per form, ready to convert: the job printed as one document ("forms.rtf") and form
// by form ("form1.rtf", ...), each given its properties and written into `scratch` (a private
// folder of the caller's), and the jobs that convert them into `folder`, named
// PerFormPdfName, each with its own outline and properties and its pages within the whole,
// so that the warm office makes the set from one read. False when the job cannot be assembled
// (reported, as PrintSelectedForms) or a document cannot be written (`error` names it and
// says why); `jobs` is then left as it was.
bool PrintFormsForFiling(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                         const std::set<int>& rows, const std::string& clientFileName, PdfAuthor author,
                         const std::string& scratch, const std::string& folder, std::vector<PdfJob>& jobs,
                         std::string* error);

// The caption of a job-order row as the print selection shows it ("15.8 Guardian's Account"),
// without the ellipsis some captions end with.
std::string FormCaption(int row);

// The answers the merge in `state` printed as "REDUCE TEXT" (too long for their blanks),
// each once, in print order, as problems of the check: the form (the first of `rows` that
// prints the page copy), the blank, and its label from `catalogue` when given. The source is
// the blank itself: the answer to shorten.
std::vector<Blank> TooLongAnswers(const TAnswer& store, const MergeState& state, const std::set<int>& rows,
                                  const BlankCatalogue* catalogue);

// Merges just the given page copies (one form as the window shows it) into `document`, the
// recalculation pass left to the caller. False, reported, when a template cannot be merged.
bool PrintPageCopies(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                     const std::vector<PrintedPage>& pages, const std::string& clientFileName, std::string& document);

// The folders of the installed templates and width files beside the program.
PrintFolders InstalledPrintFolders(const std::string& programFolder);

} // namespace tlw
