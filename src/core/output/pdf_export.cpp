#include "output/pdf_export.h"

#include "util/process_folders.h"

#include "errors/report_error.h"
#include "files/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace tlw {

namespace fs = std::filesystem;

namespace {

bool IsExecutableFile(const fs::path& p) {
    std::error_code ec;
    const auto st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    return (st.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

// A new folder with a name no one else has, under parent, that only this user may enter
// (0700 from the start: the documents and the office profile in it hold a ward's data);
// empty path when it cannot be made.
// Flushes a file's contents to disk; false when they cannot be.
bool FlushFile(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Flushes a folder (after a rename into it); a file system that cannot says EINVAL.
bool FlushFolder(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // not readable by this user: nothing can be done
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// Removes a folder and what is in it when it goes out of scope.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::string FileUrl(const fs::path& p) {
    std::string url = "file://";
    for (unsigned char c : fs::absolute(p).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string LastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

} // namespace

std::string FindOfficeProgram() {
    if (const char* forced = std::getenv("TLW_SOFFICE"); forced && *forced) return forced;
    if (const char* path = std::getenv("PATH")) {
        for (const char* name : {"soffice", "libreoffice"}) {
            std::string dirs = path;
            size_t start = 0;
            while (start <= dirs.size()) {
                size_t end = dirs.find(':', start);
                if (end == std::string::npos) end = dirs.size();
                const std::string dir = dirs.substr(start, end - start);
                if (!dir.empty() && IsExecutableFile(fs::path(dir) / name)) return (fs::path(dir) / name).string();
                start = end + 1;
            }
        }
    }
    for (const char* candidate : {"/usr/lib/libreoffice/program/soffice", "/usr/local/bin/soffice"})
        if (IsExecutableFile(candidate)) return candidate;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/opt", ec)) {
        const fs::path p = entry.path() / "program" / "soffice";
        if (entry.path().filename().string().rfind("libreoffice", 0) == 0 && IsExecutableFile(p)) return p.string();
    }
    return {};
}

std::string PdfFilterOptions(bool pdfa) {
    // Tagged for a screen reader, with the outline of the document's headings, identified as
    // PDF/UA; as PDF/A-2b on request (the two combine).
    std::string options = R"({"UseTaggedPDF":{"type":"boolean","value":"true"},)"
                          R"("ExportBookmarks":{"type":"boolean","value":"true"},)"
                          R"("PDFUACompliance":{"type":"boolean","value":"true"})";
    if (pdfa) options += R"(,"SelectPdfVersion":{"type":"long","value":"2"})";
    return options + "}";
}

std::vector<std::string> PdfConversionCommand(const std::string& office, const std::string& profileDir,
                                              const std::string& outDir, bool pdfa,
                                              const std::vector<std::string>& documents) {
    std::vector<std::string> argv = {office,
                                     "-env:UserInstallation=" + FileUrl(profileDir),
                                     "--headless",
                                     "--norestore",
                                     "--convert-to",
                                     "pdf:writer_pdf_Export:" + PdfFilterOptions(pdfa),
                                     "--outdir",
                                     outDir};
    argv.insert(argv.end(), documents.begin(), documents.end());
    return argv;
}

bool LooksLikePdf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    if (!in.read(head, 5) || std::string(head, 5) != "%PDF-") return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff tailSize = std::min<std::streamoff>(size, 1024);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    in.seekg(size - tailSize);
    if (!in.read(tail.data(), tailSize)) return false;
    return tail.find("%%EOF") != std::string::npos;
}

std::vector<bool> ConvertToPdf(const std::vector<PdfJob>& jobs, const PdfOptions& options,
                               const ProcessRunner& run, std::vector<ErrorReport>* failures) {
    auto ReportError = [failures](int code, const std::string& detail) {
        if (failures) failures->push_back({code, detail});
        else tlw::ReportError(code, detail);
    };
    std::vector<bool> written(jobs.size(), false);
    if (jobs.empty()) return written;
    const std::string office = options.office.empty() ? FindOfficeProgram() : options.office;
    if (office.empty()) {
        ReportError(21500, "soffice or libreoffice, to convert " + jobs.front().document);
        return written;
    }

    // One run per folder the PDFs go to, so that every rename stays within one file system.
    std::map<fs::path, std::vector<size_t>> byFolder;
    for (size_t i = 0; i < jobs.size(); ++i) {
        fs::path folder = fs::absolute(fs::path(ResolvedPath(jobs[i].pdf))).parent_path();
        byFolder[folder].push_back(i);
    }

    for (const auto& [folder, indices] : byFolder) {
        // Named after this process: what a run killed outright leaves, a later run removes.
        ScratchFolder scratch{MakeProcessFolder(folder.string(), ".tallowby-pdf-")};
        ScratchFolder profile{MakeProcessFolder(fs::temp_directory_path().string(), "tallowby-office-")};
        if (scratch.path.empty() || profile.path.empty()) {
            for (size_t i : indices)
                ReportError(21530, jobs[i].pdf + " (no scratch folder can be made in " + folder.string() + ")");
            continue;
        }
        // A PDF made in the scratch folder put in place as any file is written: through a link
        // to its target, keeping the mode and owner of the PDF it replaces, never over a
        // write-protected file, a device, a FIFO or a file another program has open.
        const auto putInPlace = [&](size_t i, const fs::path& made) {
            const std::string target = ResolvedPath(jobs[i].pdf);
            if (jobs[i].finish) {
                // A PDF the office program wrote in a way the outline cannot be added to is
                // still the document: it is kept, and the caller told.
                std::string why;
                const PdfProperties* properties = jobs[i].properties ? &*jobs[i].properties : nullptr;
                if (!FinishPdf(made.string(), jobs[i].outline, properties, &why) && options.unfinished)
                    options.unfinished(jobs[i].pdf, why);
            }
            if (!FlushFile(made)) {
                ReportError(21530, jobs[i].pdf + " (it cannot be flushed to disk)");
                return;
            }
            if (options.mayReplace && !options.mayReplace(target)) return;
            std::string why;
            if (!MatchReplacedFile(made.string(), target, &why)) {
                ReportError(21530, jobs[i].pdf + " (" + why + ")");
                return;
            }
            std::error_code ec;
            fs::rename(made, target, ec);
            if (ec) {
                ReportError(21530, jobs[i].pdf + " (" + ec.message() + ")");
                return;
            }
            if (!FlushFolder(fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path())) {
                ReportError(21530, jobs[i].pdf + " (its folder cannot be flushed to disk)");
                return;
            }
            written[i] = true;
        };
        const auto madeOf = [&](size_t i) { return scratch.path / (fs::path(jobs[i].document).stem().string() + ".pdf"); };
        // The parts of one whole, through the warm office from one read of the whole.
        std::set<size_t> done;
        if (options.warmParts) {
            std::map<std::string, std::vector<size_t>> byWhole;
            for (size_t i : indices)
                if (!jobs[i].whole.empty() && jobs[i].firstPage > 0 && jobs[i].pageCount > 0)
                    byWhole[jobs[i].whole].push_back(i);
            for (const auto& [whole, parts] : byWhole) {
                std::vector<PdfPages> pages;
                for (size_t i : parts) pages.push_back({madeOf(i).string(), jobs[i].firstPage, jobs[i].pageCount});
                const bool made = options.warmParts(fs::absolute(whole).string(), pages, options.pdfa) &&
                                  std::all_of(parts.begin(), parts.end(),
                                              [&](size_t i) { return LooksLikePdf(madeOf(i).string()); });
                for (size_t i : parts) {
                    std::error_code ec;
                    if (!made) fs::remove(madeOf(i), ec);  // a partial set: each part again on its own
                }
                if (!made) continue;
                for (size_t i : parts) {
                    putInPlace(i, madeOf(i));
                    done.insert(i);
                }
            }
        }
        // The warm office first; whatever it does not make goes to the one-shot run.
        std::vector<size_t> cold;
        for (size_t i : indices) {
            if (done.count(i)) continue;
            const fs::path made = madeOf(i);
            if (options.warm && options.warm(fs::absolute(jobs[i].document).string(), made.string(), options.pdfa) &&
                LooksLikePdf(made.string())) {
                putInPlace(i, made);
                continue;
            }
            std::error_code ec;
            fs::remove(made, ec);  // a partial file the warm office left
            cold.push_back(i);
        }
        if (cold.empty()) continue;
        std::vector<std::string> documents;
        for (size_t i : cold) documents.push_back(fs::absolute(jobs[i].document).string());
        const ProcessOutcome outcome =
            run(PdfConversionCommand(office, profile.path.string(), scratch.path.string(), options.pdfa, documents),
                options.limit);

        switch (outcome.status) {
        case ProcessOutcome::Status::Cancelled:
            return written;  // the user stopped it: nothing to report, nothing more written
        case ProcessOutcome::Status::NotStarted:
            ReportError(21500, office + ", to convert " + documents.front() +
                                   (outcome.output.empty() ? "" : " (" + LastLine(outcome.output) + ")"));
            continue;
        case ProcessOutcome::Status::TimedOut: {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.limit).count();
            for (size_t i : cold)
                ReportError(21520, std::to_string(seconds) + " s: " + jobs[i].document + " (" + office + ")");
            continue;
        }
        case ProcessOutcome::Status::Exited:
            break;
        }

        for (size_t i : cold) {
            const fs::path made = scratch.path / (fs::path(jobs[i].document).stem().string() + ".pdf");
            if (outcome.exitCode != 0 || !LooksLikePdf(made.string())) {
                std::string why = outcome.exitCode != 0 ? "exit status " + std::to_string(outcome.exitCode)
                                                        : "no PDF was made";
                const std::string said = LastLine(outcome.output);
                if (!said.empty()) why += ": " + said;
                ReportError(21510, jobs[i].document + " (" + office + ", " + why + ")");
                continue;
            }
            putInPlace(i, made);
        }
    }
    return written;
}

} // namespace tlw
