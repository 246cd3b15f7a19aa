// tallowby-batch pdf: the print job of one client or many, converted to PDF by the office
// program run headless (one run for all the clients).
//   pdf IN.gd6 OUT.pdf (--items LIST | --all) [--pdfa] [--timeout S]
//   pdf --out-dir DIR (--items LIST | --all) [--pdfa] [--timeout S] A.gd6 B.gd6 ...
//   pdf A.gd6 ... --per-form --out-dir DIR (--items LIST | --all) [...]: one PDF per form
// Every PDF carries the document's properties, an outline of its forms and sheets, and tags.
#include "commands.h"

#include "files/atomic_file.h"
#include "config/program_settings.h"
#include "config/settings.h"
#include "output/pdf_export.h"
#include "output/pdf_filing.h"
#include "output/print_forms.h"
#include "output/print_job.h"
#include "util/process_folders.h"
#include "run_process.h"
#include "warm_office.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <memory>
#include <optional>
#include <random>
#include <set>

namespace tlw::batch {

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: tallowby-batch pdf IN.gd6 OUT.pdf (--items LIST | --all) [OPTIONS]\n"
    "       tallowby-batch pdf --out-dir DIR [--per-form] (--items LIST | --all) [OPTIONS] A.gd6 B.gd6 ...\n"
    "  LIST: job-order rows 1 to 51, comma-separated; --per-form: one PDF per form, named\n"
    "  \"<case number> <form number> <form name>.pdf\"\n"
    "  OPTIONS: --pdfa (PDF/A-2b); --author guardian|attorney (whose name the PDF gives as its\n"
    "  author; default: the Preferences' choice); --timeout S (seconds the office program may\n"
    "  take; default 120, and 60 more for each further client)\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A scratch folder for the print documents, private to the user (they hold a ward's data),
// removed at the end, also after a stop signal.
// Named after this process, so that a later run removes what a killed one left.
struct Scratch {
    fs::path path;
    std::string why;  // with no path: why there is none
    Scratch() {
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        if (ec) {
            const char* named = std::getenv("TMPDIR");
            why = "the folder for temporary files (TMPDIR=" + std::string(named ? named : "") + ") does not exist";
            return;
        }
        path = MakeProcessFolder(tmp.string(), "tallowby-batch-");  // created 0700
        if (path.empty()) why = "no scratch folder can be made in " + tmp.string();
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Whose name the PDFs give as author, as the window's Preferences chose.
PdfAuthor PreferredAuthor() {
    const char* home = std::getenv("HOME");
    const Folders folders = DefaultFolders(home ? home : "", ProgramFolder());
    const ProgramSettings settings =
        ReadProgramSettings(folders.configFolder + "/" + std::string(kProgramSettingsFileName));
    return settings.pdfAuthorAttorney ? PdfAuthor::Attorney : PdfAuthor::Guardian;
}

// Reads a client and prints the rows for filing into the scratch folder: the jobs of one PDF
// (`pdf`), or of one PDF per form named after the case number and the form in perFormDir.
// False, with the reason on stderr.
bool PrintClientForFiling(const std::string& in, const std::set<int>& rows, const Options& options, PdfAuthor author,
                          const std::string& pdf, const std::string& perFormDir, const fs::path& scratch,
                          std::vector<PdfJob>& out) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    if (!ReadInput(in, *store, sheets, options)) return false;
    MergeState state;
    const std::string name = fs::path(in).filename().string();
    const PrintFolders folders = InstalledPrintFolders(ProgramFolder());
    try {
        std::string error;
        if (perFormDir.empty()) {
            PdfJob one{{}, pdf, true};
            std::string document;
            std::vector<PrintedForm> forms;
            if (!PrintSelectedForms(*store, sheets, state, folders, rows, name, document, nullptr, &forms)) {
                std::fprintf(stderr, "tallowby-batch: nothing printed\n");
                return false;
            }
            std::vector<std::string> captions;
            for (const PrintedForm& f : forms) captions.push_back(f.caption);
            InsertRtfInfo(document, PropertiesOfForms(*store, captions, author));
            one.outline = OutlineOfForms(forms);
            // The office program names its output after the document: one document name per PDF.
            one.document = (scratch / (fs::path(pdf).stem().string() + ".rtf")).string();
            if (!WritePrintDocument(one.document, document, &error, FileAccess::Private)) {
                std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", one.document.c_str(), error.c_str());
                return false;
            }
            out.push_back(std::move(one));
        } else if (!PrintFormsForFiling(*store, sheets, state, folders, rows, name, author, scratch.string(), perFormDir,
                                        out, &error)) {
            std::fprintf(stderr, "tallowby-batch: %s\n", error.empty() ? "nothing printed" : ("cannot write " + error).c_str());
            return false;
        }
        ReportTooLongAnswers(in, *store, state, rows);
    } catch (const AbortOperation& e) {
        std::fprintf(stderr, "tallowby-batch: printing stopped (%d)\n", e.Code());
        return false;
    }
    return true;
}

} // namespace

int RunPdf(const Args& args, const Options& readOptions) {
    std::string outDir;
    std::set<int> rows;
    bool haveRows = false;
    bool perForm = false;
    std::optional<PdfAuthor> author;
    PdfOptions options;
    int timeoutSeconds = 0;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--all") {
            if (haveRows) return Usage();
            for (int r = 1; r <= 51; ++r) rows.insert(r);
            haveRows = true;
        } else if (a == "--items" && hasValue) {
            if (haveRows || !ParseItemList(args[++i], rows)) return Usage();
            haveRows = true;
        } else if (a == "--pdfa") {
            options.pdfa = true;
        } else if (a == "--per-form") {
            perForm = true;
        } else if (a == "--author" && hasValue) {
            const std::string& who = args[++i];
            if (who != "guardian" && who != "attorney") return Usage();
            author = who == "attorney" ? PdfAuthor::Attorney : PdfAuthor::Guardian;
        } else if (a == "--out-dir" && hasValue) {
            outDir = args[++i];
        } else if (a == "--timeout" && hasValue) {
            const std::string& value = args[++i];
            size_t used = 0;
            try {
                timeoutSeconds = std::stoi(value, &used);
            } catch (...) {
                return Usage();
            }
            if (used != value.size() || timeoutSeconds <= 0) return Usage();
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    if (!haveRows || (perForm && outDir.empty())) return Usage();
    if (!author) author = PreferredAuthor();
    bool anyRefused = false;

    // The clients and the PDFs they become.
    std::vector<std::pair<std::string, std::string>> wanted;
    if (outDir.empty()) {
        if (positional.size() != 2) return Usage();
        wanted.emplace_back(positional[0], positional[1]);
    } else {
        if (positional.empty()) return Usage();
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (!fs::is_directory(outDir)) {
            std::fprintf(stderr, "tallowby-batch: %s is not a folder that can be written\n", outDir.c_str());
            return 1;
        }
        for (const std::string& in : positional)
            wanted.emplace_back(in, (fs::path(outDir) / (fs::path(in).stem().string() + ".pdf")).string());
    }
    // With many inputs, every output is checked against every input (a.gd6 and a.pdf, where
    // a.pdf is a link to b.gd6).
    std::vector<std::string> inputs;
    for (const auto& w : wanted) inputs.push_back(w.first);
    const auto mayWrite = [&inputs, &readOptions](const std::string& in, std::string& pdf) {
        bool ok = OutputMayReplace(in, pdf, true, readOptions);
        for (const std::string& other : inputs) {
            std::string resolved = pdf;
            if (ok && other != in) ok = OutputMayReplace(other, resolved, false, readOptions);
        }
        return ok;
    };
    // One file per form: the names are known once each client is read.
    for (auto it = wanted.begin(); !perForm && it != wanted.end();) {
        if (mayWrite(it->first, it->second)) {
            ++it;
            continue;
        }
        if (wanted.size() == 1) return 1;
        std::fprintf(stderr, "tallowby-batch: %s: no PDF written\n", it->first.c_str());
        it = wanted.erase(it);
        anyRefused = true;
    }
    if (wanted.empty()) return 1;
    options.limit = std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds
                                                            : 120 + 60 * static_cast<int>(wanted.size() - 1));

    Scratch scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "tallowby-batch: %s; nothing written\n", scratch.why.c_str());
        return 1;
    }
    // The office's profile and its own temporary files go into the scratch folder too, so that
    // whatever a killed run leaves in TMPDIR is one folder a later run removes.
    ::setenv("TMPDIR", scratch.path.c_str(), 1);
    // Several clients into a folder: a warm office starts now, while the clients are read and
    // merged, and converts them one by one; whatever it cannot convert goes to the one-shot run.
    // TLW_WARM_OFFICE=0 leaves it out.
    std::unique_ptr<process::WarmOffice> warm;
    const char* warmSetting = std::getenv("TLW_WARM_OFFICE");
    if (!outDir.empty() && !(warmSetting && std::string(warmSetting) == "0")) {
        warm = std::make_unique<process::WarmOffice>();
        warm->Start();
        const auto limit = std::min<std::chrono::milliseconds>(options.limit, std::chrono::seconds(60));
        // A stop signal ends the conversion in progress at once; the clients after it are not
        // given to the office at all.
        options.warm = [&warm, limit](const std::string& document, const std::string& pdf, bool pdfa) {
            return !StopFlag().load() && warm->Convert(document, pdf, pdfa, limit, nullptr, &StopFlag());
        };
        options.warmParts = [&warm, limit](const std::string& whole, const std::vector<PdfPages>& parts, bool pdfa) {
            std::vector<process::WarmOffice::PdfPart> asked;
            for (const PdfPages& p : parts) asked.push_back({p.pdf, p.firstPage, p.pageCount});
            return !StopFlag().load() && warm->ConvertParts(whole, asked, pdfa, limit, nullptr, &StopFlag());
        };
    }
    bool allWritten = !anyRefused;
    std::vector<PdfJob> jobs;
    std::set<std::string> targets;
    // A PDF no other input gives, that may be written.
    const auto claim = [&](const std::string& in, std::string& pdf) {
        if (!targets.insert(fs::absolute(pdf).lexically_normal().string()).second) {
            std::fprintf(stderr, "tallowby-batch: %s: another input already gives %s; skipped\n", in.c_str(), pdf.c_str());
            return false;
        }
        return (!perForm || mayWrite(in, pdf)) && OutputIsFree(pdf, readOptions);
    };
    for (size_t w = 0; w < wanted.size(); ++w) {
        const std::string& in = wanted[w].first;
        std::string pdf = wanted[w].second;
        if (StopSignal() != 0) return 1;  // stopped while the clients were read: nothing converted
        if (!perForm && !claim(in, pdf)) {
            allWritten = false;
            continue;
        }
        // A folder of its own for each client, so that no two messages name one scratch file.
        const fs::path folder = scratch.path / std::to_string(w + 1);
        std::error_code ec;
        fs::create_directory(folder, ec);
        fs::permissions(folder, fs::perms::owner_all, ec);
        std::vector<PdfJob> documents;
        if (!PrintClientForFiling(in, rows, readOptions, *author, pdf, perForm ? outDir : std::string(), folder,
                                  documents)) {
            std::fprintf(stderr, "tallowby-batch: %s: no PDF written\n", in.c_str());
            allWritten = false;
            continue;
        }
        for (PdfJob& one : documents) {
            if (perForm && !claim(in, one.pdf)) {
                allWritten = false;
                continue;
            }
            jobs.push_back(std::move(one));
        }
    }
    if (jobs.empty()) return 1;

    // A window may have opened a PDF while the office program worked: each is checked again
    // just before it is renamed into place.
    options.mayReplace = [&readOptions](const std::string& pdf) { return OutputIsFree(pdf, readOptions); };
    options.unfinished = [](const std::string& pdf, const std::string& why) {
        std::fprintf(stderr, "tallowby-batch: %s is written without its bookmarks (%s)\n", pdf.c_str(), why.c_str());
    };
    const std::vector<bool> written = ConvertToPdf(jobs, options, process::Runner(&StopFlag()));
    if (StopSignal() != 0) {
        // Stopped: the PDFs finished before the signal are whole and stay; main then ends with
        // the signal's status.
        std::string done, notDone;
        for (size_t i = 0; i < jobs.size(); ++i) {
            std::string& list = written[i] ? done : notDone;
            list += (list.empty() ? "" : ", ") + jobs[i].pdf;
        }
        if (jobs.size() == 1 && written[0])
            std::fprintf(stderr, "tallowby-batch: stopped; %s is complete (it was written before the stop)\n",
                         done.c_str());
        else
            std::fprintf(stderr, "tallowby-batch: stopped; written whole: %s; not written: %s\n",
                         done.empty() ? "none" : done.c_str(), notDone.empty() ? "none" : notDone.c_str());
        return 1;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!written[i]) {
            allWritten = false;
            std::fprintf(stderr, "tallowby-batch: %s not written\n", jobs[i].pdf.c_str());
        }
    }
    return allWritten ? 0 : 1;
}

} // namespace tlw::batch
