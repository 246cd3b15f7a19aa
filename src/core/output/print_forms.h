// The print job as the print command runs it: the recalculation pass, the worksheet
// print-outs and the merge of every chosen page copy into one document.
#pragma once

#include "output/blank_check.h"
#include "output/print_job.h"

#include <set>
#include <string>

namespace tlw {

// Assembles the chosen job-order rows (1..51) into `document`. False, reported, when the
// job cannot be assembled; `document` is then left as it was.
// `pages`, when given, receives the page copies merged, in order.
bool PrintSelectedForms(TAnswer& store, const Worksheets& sheets, MergeState& state, const PrintFolders& folders,
                        const std::set<int>& rows, const std::string& clientFileName, std::string& document,
                        std::vector<PrintedPage>* pages = nullptr);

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
