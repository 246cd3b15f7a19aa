// The check before printing against the recalculation pass alone, on the same client in the
// same run: the sample client with every form, and a client with 1,000 asset rows, 1,000
// expense rows and 500 time rows. The check (pass and listing) runs on every field exit while
// its list is open: it should stay within 2 times the pass, and under one 60 Hz frame (16 ms)
// at the large size. Compare the "ratio" counters of BM_Check* with their BM_Pass* baseline.
#include "calc/recalc.h"
#include "files/atomic_file.h"
#include "files/client_file.h"
#include "output/blank_check.h"
#include "output/print_forms.h"

#include "large_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#ifndef TLW_BIN_DIR
#define TLW_BIN_DIR "build/bin"
#endif

namespace {

using namespace tlw;


struct Client {
    std::unique_ptr<TAnswer> store = std::make_unique<TAnswer>();
    Worksheets sheets;
};

Client Sample() {
    Client c;
    if (auto bytes = ReadWholeFile(TLW_BIN_DIR "/demo.gd6")) ReadClientFile(*bytes, *c.store, c.sheets);
    return c;
}
Client Large() {
    Client c;
    c.sheets = bench::LargeWorksheets();
    return c;
}

const BlankCatalogue& Catalogue() {
    static const BlankCatalogue catalogue = *BlankCatalogue::Load(InstalledPrintFolders(TLW_BIN_DIR), nullptr);
    return catalogue;
}

std::set<int> AllRows() {
    std::set<int> rows;
    for (int r = 1; r <= 51; ++r) rows.insert(r);
    return rows;
}

double SecondsOf(const std::function<void()>& run, int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

// The pass alone.
void Pass(benchmark::State& state, Client (*make)()) {
    Client c = make();
    for (auto _ : state) Calculate(*c.store, c.sheets);
}

// The check (pass and listing), with the pass alone timed in the same run for the ratio.
void Check(benchmark::State& state, Client (*make)()) {
    Client c = make();
    const BlankCatalogue& catalogue = Catalogue();
    const std::set<int> rows = AllRows();
    size_t blanks = 0;
    for (auto _ : state) {
        std::vector<Blank> found = CheckBeforePrinting(*c.store, c.sheets, catalogue, rows);
        blanks = found.size();
        benchmark::DoNotOptimize(found);
    }
    const double pass = SecondsOf([&] { Calculate(*c.store, c.sheets); }, 20);
    const double check = SecondsOf([&] { benchmark::DoNotOptimize(CheckBeforePrinting(*c.store, c.sheets, catalogue, rows)); }, 20);
    state.counters["blanks"] = static_cast<double>(blanks);
    state.counters["pass_ms"] = pass * 1000;
    state.counters["check_ms"] = check * 1000;
    state.counters["ratio"] = check / pass;
}

void BM_PassSample(benchmark::State& s) { Pass(s, Sample); }
void BM_CheckSample(benchmark::State& s) { Check(s, Sample); }
void BM_PassLarge(benchmark::State& s) { Pass(s, Large); }
void BM_CheckLarge(benchmark::State& s) { Check(s, Large); }

// Reading the installed forms' blanks once, as the window and the batch program do.
void BM_LoadCatalogue(benchmark::State& state) {
    const PrintFolders folders = InstalledPrintFolders(TLW_BIN_DIR);
    for (auto _ : state) benchmark::DoNotOptimize(BlankCatalogue::Load(folders, nullptr));
}

} // namespace

BENCHMARK(BM_PassSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
