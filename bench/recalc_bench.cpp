// The recalculation pass, run as it is on every field exit: on a fresh client, and on a
// client whose worksheets hold 1,000 asset rows, 1,000 expense rows and 500 time rows
// (descriptions of about 120 characters, every row sent to its forms), then twice that.
// The pass must stay under one 60 Hz frame (16 ms) at the first size, and doubling the
// rows must cost at most 2.2 times as much. Text fitting is measured on its own as well.
#include "answers/answer_store.h"
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "worksheets/text_fit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// About 120 characters of ordinary words, varied by row.
std::string Description(int row) {
    static const char* kWords[] = {"savings", "account", "at", "First", "National", "Bank", "of", "the", "county",
                                   "held", "jointly", "with", "ward's", "sister", "interest", "paid", "monthly",
                                   "certificate", "number", "deposit", "checking", "statement", "dated", "March"};
    std::string s;
    int i = row * 7;
    while (s.size() < 115) {
        s += kWords[i++ % 24];
        s += ' ';
    }
    s += std::to_string(row);
    return s;
}

tlw::Worksheets MakeWorksheets(int scale) {
    using namespace tlw;
    Worksheets w;
    for (int r = 0; r < 1000 * scale; ++r) {
        std::vector<std::string> row(asset::kColumns);
        row[asset::Date] = "1/2/2024";
        row[asset::Description] = Description(r);
        for (int c : {asset::Form15_5, asset::Form15_8, asset::Form16_0, asset::Form17_0, asset::Form20_0}) row[c] = "X";
        row[asset::SendTo] = "15.5, 15.8, 16.0, 17.0, 20.0";
        row[asset::Amount] = "$1,234.56";
        const std::string cat = std::to_string(1 + r % 4);
        row[asset::Category15_5] = cat;
        row[asset::Category15_8] = std::to_string(1 + r % 2);
        row[asset::Category16_0] = cat;
        row[asset::Category17_0] = cat;
        row[asset::Category20_0] = cat;
        w.ASchedList.AppendRow(row);
    }
    for (int r = 0; r < 1000 * scale; ++r)
        w.ESchedList.AppendRow({"2/3/2024", Description(r + 5), "V" + std::to_string(r), "$45.10", "X"});
    for (int r = 0; r < 500 * scale; ++r) w.TSchedList.AppendRow({"3/4/2024", Description(r + 11), "1.25", "$150.00"});
    return w;
}

void FillGeneralInformation(tlw::TAnswer& store) {
    for (int f = 0; f <= 47; ++f) store.Set(1, 0, f, "General information text " + std::to_string(f));
    for (int f : {36, 38, 41, 43}) store.Set(1, 0, f, "X");
    for (int f : {37, 39, 40, 42, 44}) store.Set(1, 0, f, "");
    store.Set(1, 0, 22, "1/5/2010");
    store.Set(1, 0, 45, "6/30/2025");
}

void BM_PassFreshStore(benchmark::State& state) {
    auto store = std::make_unique<tlw::TAnswer>();
    const tlw::Worksheets sheets;
    for (auto _ : state) tlw::Calculate(*store, sheets);
}
BENCHMARK(BM_PassFreshStore)->Unit(benchmark::kMillisecond);

// Arg: 1 = 1,000 / 1,000 / 500 rows; 2 = twice that. The store keeps its copies from one
// pass to the next, as it does while the user works.
void BM_PassWithWorksheets(benchmark::State& state) {
    auto quiet = tlw::SetErrorHandler([](const tlw::ErrorReport&) {});  // the overflow reports
    const tlw::Worksheets sheets = MakeWorksheets(static_cast<int>(state.range(0)));
    auto store = std::make_unique<tlw::TAnswer>();
    FillGeneralInformation(*store);
    for (int p : {4, 10, 11, 15, 21, 23, 33}) store->PgCt(p) = 3;
    tlw::Calculate(*store, sheets);
    for (auto _ : state) tlw::Calculate(*store, sheets);
    state.counters["pages8"] = store->PgCt(8);
    state.counters["pages12"] = store->PgCt(12);
    state.counters["pages13"] = store->PgCt(13);
    tlw::SetErrorHandler(quiet);
}
BENCHMARK(BM_PassWithWorksheets)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Text fitting alone: every description of the larger size at the three form widths.
void BM_FitDescriptions(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int r = 0; r < 1000 * state.range(0); ++r) texts.push_back(Description(r));
    for (auto _ : state) {
        int lines = 0;
        for (const std::string& t : texts)
            for (double w : {5.6, 2.73, 5.33}) lines += static_cast<int>(tlw::FitTextToWidth(t, 12, w).size());
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_FitDescriptions)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
