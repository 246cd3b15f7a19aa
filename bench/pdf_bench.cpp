// PDF of the sample client, every form: the window's Save as PDF path end to end (read the
// client, print the job, write the document, convert it through the office program, rename
// the PDF into place) beside the office program's bare conversion of the same document with a
// fresh profile, which is all the end-to-end path should cost (within 1.1 times). And ten
// clients through one batch call beside ten batch calls (within 0.7 times). And PDFs for
// filing through the warm office: the sample client one file per form beside the one-file PDF
// of the same forms (the counter "ratio" of BM_FilingPerFormWarm; goal: 1.3 times at most),
// for an account's filing (three forms) and for every form (49 files, where each file's own
// share of the office's PDF writer, some 10 ms, adds up).
#include "files/client_file.h"
#include "output/pdf_export.h"
#include "output/pdf_filing.h"
#include "output/print_forms.h"
#include "output/print_job.h"
#include "run_process.h"
#include "warm_office.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

#ifndef TLW_BIN_DIR
#define TLW_BIN_DIR "build/bin"
#endif

namespace {

using namespace tlw;
namespace fs = std::filesystem;

const fs::path kScratch = fs::temp_directory_path() / ("tlw-pdfbench-" + std::to_string(::getpid()));

std::set<int> AllRows() {
    std::set<int> rows;
    for (int r = 1; r <= 51; ++r) rows.insert(r);
    return rows;
}

// The sample client's whole job, as the window makes it.
std::string DemoDocument() {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets);
    MergeState merge;
    std::string document;
    PrintSelectedForms(*store, sheets, merge, InstalledPrintFolders(TLW_BIN_DIR "/"), AllRows(), "demo.gd6", document);
    return document;
}

void BM_BareConversion(benchmark::State& state) {
    fs::create_directories(kScratch / "bare");
    const fs::path rtf = kScratch / "bare/demo.rtf";
    std::string error;
    WritePrintDocument(rtf.string(), DemoDocument(), &error);
    const std::string office = FindOfficeProgram();
    int run = 0;
    for (auto _ : state) {
        const fs::path profile = kScratch / ("profile-" + std::to_string(run++));
        const auto outcome = process::Run(
            {office, "-env:UserInstallation=file://" + profile.string(), "--headless", "--convert-to", "pdf",
             "--outdir", (kScratch / "bare").string(), rtf.string()},
            std::chrono::seconds(300));
        if (outcome.exitCode != 0) state.SkipWithError("the office program failed");
        fs::remove_all(profile);
    }
}
BENCHMARK(BM_BareConversion)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_SaveAsPdfEndToEnd(benchmark::State& state) {
    fs::create_directories(kScratch / "save");
    for (auto _ : state) {
        const std::string document = DemoDocument();
        const fs::path rtf = kScratch / "save/demo.rtf";
        std::string error;
        WritePrintDocument(rtf.string(), document, &error);
        const auto written = ConvertToPdf({{rtf.string(), (kScratch / "save/Demo.pdf").string()}}, PdfOptions{},
                                          process::Runner());
        if (!written[0]) state.SkipWithError("no PDF");
    }
}
BENCHMARK(BM_SaveAsPdfEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// ----- PDFs for filing through one warm office ------------------------------------------------

process::WarmOffice& Warm() {
    static process::WarmOffice office;
    office.Start();
    office.WaitReady();
    return office;
}

PdfOptions WarmOptions() {
    PdfOptions options;
    options.warm = [](const std::string& document, const std::string& pdf, bool pdfa) {
        return Warm().Convert(document, pdf, pdfa, std::chrono::seconds(120));
    };
    options.warmParts = [](const std::string& whole, const std::vector<PdfPages>& parts, bool pdfa) {
        std::vector<process::WarmOffice::PdfPart> asked;
        for (const PdfPages& p : parts) asked.push_back({p.pdf, p.firstPage, p.pageCount});
        return Warm().ConvertParts(whole, asked, pdfa, std::chrono::seconds(120));
    };
    return options;
}

// The forms of a filing: every form of the sample client (49 forms, 81 pages), or what an
// account is filed with (15.8, 15.81 and 27.5).
std::set<int> FilingRows(int64_t which) { return which == 0 ? AllRows() : std::set<int>{11, 12, 37}; }
const char* const kFilingNames[] = {"every form", "an account's filing"};

std::map<int64_t, double> oneFileSeconds;  // the mean of BM_FilingOneFileWarm per selection, for the ratio

// The whole job as one PDF for filing: properties, outline, tags.
void BM_FilingOneFileWarm(benchmark::State& state) {
    fs::create_directories(kScratch / "filing-one");
    if (!Warm().Running()) state.SkipWithError("no warm office (is office_converter.py beside the benchmark?)");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto store = std::make_unique<TAnswer>();
        Worksheets sheets;
        ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets);
        MergeState merge;
        std::string document;
        std::vector<PrintedForm> forms;
        PrintSelectedForms(*store, sheets, merge, InstalledPrintFolders(TLW_BIN_DIR "/"), FilingRows(state.range(0)),
                           "demo.gd6", document, nullptr, &forms);
        std::vector<std::string> captions;
        for (const PrintedForm& f : forms) captions.push_back(f.caption);
        InsertRtfInfo(document, PropertiesOfForms(*store, captions, PdfAuthor::Guardian));
        const fs::path rtf = kScratch / "filing-one/demo.rtf";
        std::string error;
        WritePrintDocument(rtf.string(), document, &error);
        const auto written = ConvertToPdf(
            {{rtf.string(), (kScratch / "filing-one/Demo.pdf").string(), true, OutlineOfForms(forms)}}, WarmOptions(),
            process::Runner());
        if (!written[0]) state.SkipWithError("no PDF");
    }
    oneFileSeconds[state.range(0)] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                     static_cast<double>(state.iterations());
    state.SetLabel(kFilingNames[state.range(0)]);
}
BENCHMARK(BM_FilingOneFileWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// The same forms, one PDF per form.
void BM_FilingPerFormWarm(benchmark::State& state) {
    fs::create_directories(kScratch / "filing-each");
    if (!Warm().Running()) state.SkipWithError("no warm office (is office_converter.py beside the benchmark?)");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto store = std::make_unique<TAnswer>();
        Worksheets sheets;
        ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets);
        MergeState merge;
        std::vector<PdfJob> jobs;
        std::string error;
        PrintFormsForFiling(*store, sheets, merge, InstalledPrintFolders(TLW_BIN_DIR "/"), FilingRows(state.range(0)),
                            "demo.gd6",
                            PdfAuthor::Guardian, (kScratch / "filing-each").string(), (kScratch / "filing-each").string(),
                            jobs, &error);
        if (jobs.empty()) state.SkipWithError(("nothing printed: " + error).c_str());
        const auto written = ConvertToPdf(jobs, WarmOptions(), process::Runner());
        if (std::find(written.begin(), written.end(), false) != written.end()) state.SkipWithError("a PDF is missing");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    if (oneFileSeconds[state.range(0)] > 0) state.counters["ratio"] = seconds / oneFileSeconds[state.range(0)];
    state.SetLabel(kFilingNames[state.range(0)]);
}
BENCHMARK(BM_FilingPerFormWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

std::vector<std::string> TenClients() {
    std::vector<std::string> clients;
    fs::create_directories(kScratch / "clients");
    for (int i = 0; i < 10; ++i) {
        const fs::path p = kScratch / "clients" / ("Client" + std::to_string(i) + ".gd6");
        fs::copy_file(TLW_BIN_DIR "/demo.gd6", p, fs::copy_options::overwrite_existing);
        clients.push_back(p.string());
    }
    return clients;
}

void BM_TenClientsOneCall(benchmark::State& state) {
    std::string command = TLW_BIN_DIR "/tallowby-batch pdf --out-dir '" + (kScratch / "out1").string() + "' --all";
    for (const std::string& c : TenClients()) command += " '" + c + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("the batch call failed");
}
BENCHMARK(BM_TenClientsOneCall)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_TenClientsTenCalls(benchmark::State& state) {
    const auto clients = TenClients();
    fs::create_directories(kScratch / "out10");
    for (auto _ : state) {
        for (const std::string& c : clients) {
            const std::string command = TLW_BIN_DIR "/tallowby-batch pdf '" + c + "' '" +
                                        (kScratch / "out10" / (fs::path(c).stem().string() + ".pdf")).string() +
                                        "' --all";
            if (std::system(command.c_str()) != 0) state.SkipWithError("a batch call failed");
        }
    }
}
BENCHMARK(BM_TenClientsTenCalls)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(kScratch, ec);
    return 0;
}
