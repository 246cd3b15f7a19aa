// A print document (RTF) becomes a PDF through LibreOffice run headless, with a profile of its
// own per run, optionally as PDF/A-2b. The program is started through a runner the caller
// gives (the batch program and the window start processes the same way), so the rules here
// stay free of any platform.
#pragma once

#include "errors/report_error.h"
#include "output/pdf_filing.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tlw {

// How a helper program ended.
struct ProcessOutcome {
    enum class Status { Exited, NotStarted, TimedOut, Cancelled };
    Status status = Status::NotStarted;
    int exitCode = -1;    // when Exited (128 + signal when a signal ended it)
    std::string output;   // what it printed, standard output and error together
};

// Runs argv (argv[0] the program) within the time limit.
using ProcessRunner =
    std::function<ProcessOutcome(const std::vector<std::string>& argv, std::chrono::milliseconds limit)>;

// The office program that converts documents: $TLW_SOFFICE when set, else soffice or
// libreoffice on PATH, else its usual install folders. Empty when there is none.
std::string FindOfficeProgram();

// A page range of a document written as a PDF of its own: pages firstPage (1 = the first) to
// firstPage + pageCount - 1.
struct PdfPages {
    std::string pdf;
    int firstPage = 1;
    int pageCount = 1;
};

struct PdfOptions {
    bool pdfa = false;                               // PDF/A-2b
    std::chrono::milliseconds limit{std::chrono::seconds(120)};  // for the whole run
    std::string office;                              // empty: FindOfficeProgram()
    // Asked just before a PDF is renamed into place (a window may have opened the file while
    // the office program worked); false keeps the old file and the job counts as not written
    // (the caller has said why). Unset: always.
    std::function<bool(const std::string& pdf)> mayReplace;
    // An office already running, tried first for each document: writes the PDF of document
    // (PDF/A-2b when pdfa) at the given path and returns true, or returns false, and the
    // document is then converted by a one-shot run of the office program as usual.
    std::function<bool(const std::string& document, const std::string& pdf, bool pdfa)> warm;
    // The warm office for the parts of one document (a set saved one file per form): reads
    // `whole` once and writes each part's pages as its own PDF; true when every part was
    // written. Otherwise the parts go the way of single documents (warm, then one-shot).
    std::function<bool(const std::string& whole, const std::vector<PdfPages>& parts, bool pdfa)> warmParts;
    // Told of a PDF for filing written without its bookmarks, and why (an office program that
    // writes its PDFs in a form the outline cannot be added to).
    std::function<void(const std::string& pdf, const std::string& why)> unfinished;
};

// One document to convert and the PDF it becomes. Within one conversion the documents'
// file names (without extension) must differ: the office program names its output after them.
struct PdfJob {
    std::string document;
    std::string pdf;
    // A PDF for filing: the outline added and the program named as producer once the office
    // program has written it (a PDF where that fails is put in place as it is, and
    // PdfOptions::unfinished told).
    bool finish = false;
    std::vector<PdfBookmark> outline{};
    // A part of a larger document (a set saved one file per form): `document` is this part
    // as a document of its own, and `whole` the document of the whole set, of which this PDF
    // holds pageCount pages from firstPage (1 = the first). The warm office writes every part
    // of one whole from a single read of it; otherwise each part's own document is converted.
    std::string whole{};
    int firstPage = 0;
    int pageCount = 0;
    // The properties the PDF gives, written over those the office program took from the
    // document (a part read from the whole would otherwise give the whole's).
    std::optional<PdfProperties> properties{};
};

// The options of the office program's PDF export, as its command line takes them (JSON):
// a tagged PDF with bookmarks, identified as PDF/UA, and PDF/A-2b when pdfa. The warm
// office's converter sets the same.
std::string PdfFilterOptions(bool pdfa);

// The office program's command line for one run over the documents, writing into outDir.
std::vector<std::string> PdfConversionCommand(const std::string& office, const std::string& profileDir,
                                              const std::string& outDir, bool pdfa,
                                              const std::vector<std::string>& documents);

// Converts every job's document in one run of the office program (one run per output
// folder). Each PDF is written into a hidden scratch folder beside its final name and renamed
// into place only when it is whole, so a failed, stopped or cancelled conversion never leaves
// a partial file under the final name, and no scratch file stays behind. Every failure is
// reported (the office program missing 21500, failing 21510, too slow 21520, a PDF that cannot
// be put in place 21530; a cancel is not reported). With `failures` given, the reports are
// collected there instead (for a caller that converts off the user-interface thread and
// reports on it). The result holds, per job, whether its PDF was written.
std::vector<bool> ConvertToPdf(const std::vector<PdfJob>& jobs, const PdfOptions& options,
                               const ProcessRunner& run, std::vector<ErrorReport>* failures = nullptr);

// True when the file exists, begins like a PDF and ends with its trailer (%%EOF in the last
// kilobyte): a file cut short by a full disk or a killed converter is no PDF.
bool LooksLikePdf(const std::string& path);

} // namespace tlw
