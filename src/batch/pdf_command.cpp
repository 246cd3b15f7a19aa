// tallowby-batch pdf: the print job of one client or many, converted to PDF by the office
// program run headless (one run for all the clients).
//   pdf IN.gd6 OUT.pdf (--items LIST | --all) [--pdfa] [--timeout S]
//   pdf --out-dir DIR (--items LIST | --all) [--pdfa] [--timeout S] A.gd6 B.gd6 ...
#include "commands.h"

#include "output/pdf_export.h"
#include "output/print_job.h"
#include "run_process.h"
#include "warm_office.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

namespace tlw::batch {

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: tallowby-batch pdf IN.gd6 OUT.pdf (--items LIST | --all) [--pdfa] [--timeout S]\n"
    "       tallowby-batch pdf --out-dir DIR (--items LIST | --all) [--pdfa] [--timeout S] A.gd6 B.gd6 ...\n"
    "  LIST: job-order rows 1 to 51, comma-separated; --pdfa: PDF/A-2b; S: seconds the office\n"
    "  program may take (default 120, and 60 more for each further client)\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A scratch folder for the print documents, removed at the end.
struct Scratch {
    fs::path path;
    Scratch() {
        std::mt19937_64 random{std::random_device{}()};
        for (int i = 0; i < 100 && path.empty(); ++i) {
            fs::path candidate = fs::temp_directory_path() / ("tallowby-batch-" + std::to_string(random() % 1000000000ULL));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) path = candidate;
        }
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

} // namespace

int RunPdf(const Args& args, const Options& readOptions) {
    std::string outDir;
    std::set<int> rows;
    bool haveRows = false;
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
        } else if (a == "--out-dir" && hasValue) {
            outDir = args[++i];
        } else if (a == "--timeout" && hasValue) {
            try {
                timeoutSeconds = std::stoi(args[++i]);
            } catch (...) {
                return Usage();
            }
            if (timeoutSeconds <= 0) return Usage();
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    if (!haveRows) return Usage();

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
    options.limit = std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds
                                                            : 120 + 60 * static_cast<int>(wanted.size() - 1));

    Scratch scratch;
    if (scratch.path.empty()) {
        std::fprintf(stderr, "tallowby-batch: no scratch folder can be made in %s\n",
                     fs::temp_directory_path().c_str());
        return 1;
    }
    // Several clients into a folder: a warm office starts now, while the clients are read and
    // merged, and converts them one by one; whatever it cannot convert goes to the one-shot run.
    // TLW_WARM_OFFICE=0 leaves it out.
    std::unique_ptr<process::WarmOffice> warm;
    const char* warmSetting = std::getenv("TLW_WARM_OFFICE");
    if (!outDir.empty() && !(warmSetting && std::string(warmSetting) == "0")) {
        warm = std::make_unique<process::WarmOffice>();
        warm->Start();
        const auto limit = std::min<std::chrono::milliseconds>(options.limit, std::chrono::seconds(60));
        options.warm = [&warm, limit](const std::string& document, const std::string& pdf, bool pdfa) {
            return warm->Convert(document, pdf, pdfa, limit);
        };
    }
    bool allWritten = true;
    std::vector<PdfJob> jobs;
    std::set<std::string> targets;
    for (const auto& [in, pdf] : wanted) {
        // The office program names its output after the document: one document name per PDF.
        const std::string stem = fs::path(pdf).stem().string();
        if (!targets.insert(fs::absolute(pdf).lexically_normal().string()).second) {
            std::fprintf(stderr, "tallowby-batch: %s: another input already gives %s; skipped\n", in.c_str(), pdf.c_str());
            allWritten = false;
            continue;
        }
        if (!OutputIsFree(pdf, readOptions)) {
            allWritten = false;
            continue;
        }
        std::string document;
        if (!PrintClientToDocument(in, rows, readOptions, document)) {
            std::fprintf(stderr, "tallowby-batch: %s: no PDF written\n", in.c_str());
            allWritten = false;
            continue;
        }
        const fs::path folder = scratch.path / std::to_string(jobs.size());
        fs::create_directory(folder);
        const fs::path rtf = folder / (stem + ".rtf");
        std::string error;
        if (!WritePrintDocument(rtf.string(), document, &error)) {
            std::fprintf(stderr, "tallowby-batch: cannot write %s: %s\n", rtf.c_str(), error.c_str());
            allWritten = false;
            continue;
        }
        jobs.push_back({rtf.string(), pdf});
    }
    if (jobs.empty()) return 1;

    const std::vector<bool> written = ConvertToPdf(jobs, options, process::Runner());
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!written[i]) {
            allWritten = false;
            std::fprintf(stderr, "tallowby-batch: %s not written\n", jobs[i].pdf.c_str());
        }
    }
    return allWritten ? 0 : 1;
}

} // namespace tlw::batch
