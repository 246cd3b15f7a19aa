// Printing every form of a client with 1,000 asset rows, 1,000 expense rows and 500 time
// rows (pass, print-outs, merge, assembly), beside a baseline that only reads every
// template and width file the job uses into memory. The job should stay within 5 times
// its baseline.
#include "files/atomic_file.h"
#include "output/print_forms.h"

#include "large_client.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#ifndef TLW_BIN_DIR
#define TLW_BIN_DIR "build/bin"
#endif

namespace {

using namespace tlw;


// Every row whose templates are installed.
std::set<int> InstalledRows(const PrintFolders& folders) {
    std::set<int> rows;
    for (int row = 1; row <= 51; ++row) {
        bool all = true;
        for (int p : JobRowByNumber(row)->pages)
            for (int layout : {p, LayoutPageOf(p, 1)})
                if (!std::filesystem::exists(TemplatePath(folders.rtfFolder, layout, "RTF"))) all = false;
        if (all) rows.insert(row);
    }
    return rows;
}

void BM_PrintAllForms(benchmark::State& state) {
    const PrintFolders folders = InstalledPrintFolders(TLW_BIN_DIR);
    const Worksheets sheets = bench::LargeWorksheets();
    const std::set<int> rows = InstalledRows(folders);
    TAnswer store;
    std::vector<PrintedPage> pages;
    for (auto _ : state) {
        MergeState merge;
        std::string document;
        benchmark::DoNotOptimize(PrintSelectedForms(store, sheets, merge, folders, rows, "client.gd6", document, &pages));
    }
    state.counters["pages"] = static_cast<double>(pages.size());
}
BENCHMARK(BM_PrintAllForms)->Unit(benchmark::kMillisecond);

void BM_ReadTemplatesOfTheJob(benchmark::State& state) {
    const PrintFolders folders = InstalledPrintFolders(TLW_BIN_DIR);
    const Worksheets sheets = bench::LargeWorksheets();
    const std::set<int> rows = InstalledRows(folders);
    TAnswer store;
    MergeState merge;
    std::string document;
    std::vector<PrintedPage> pages;
    PrintSelectedForms(store, sheets, merge, folders, rows, "client.gd6", document, &pages);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const PrintedPage& p : pages) {
            const int layout = LayoutPageOf(p.page, p.copy);
            bytes += ReadWholeFile(TemplatePath(folders.rtfFolder, layout, "RTF"))->size();
            bytes += ReadWholeFile(TemplatePath(folders.datFolder, layout, "DAT"))->size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadTemplatesOfTheJob)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
