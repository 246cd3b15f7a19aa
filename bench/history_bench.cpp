// One step of the undo history on the window thread, on the sample client and on a large
// client (1,000 asset rows, 1,000 expense rows, 500 time rows), against the pass that runs
// with every step anyway:
//   BM_Pass            the recalculation pass alone (the baseline)
//   BM_RecordTyping    a field typed: the pass, then the step recorded (the client compared
//                      with the history's picture of it)
//   BM_UndoRedo        Undo with its pass, then Redo with its pass (two steps)
//   BM_RecordRowAdded  a worksheet row added: the pass, then the step recorded
// Recording should cost a small fraction of the pass; undo must stay under one 60 Hz frame
// (16 ms) plus one pass. Compare each with BM_Pass of the same client.
#include "calc/recalc.h"
#include "errors/report_error.h"
#include "files/client_file.h"
#include "files/client_history.h"

#include "large_client.h"

#include <benchmark/benchmark.h>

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

Client Make(int which) {
    SetErrorHandler([](const ErrorReport&) {});
    Client c;
    ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *c.store, c.sheets);
    if (which == 1) c.sheets = bench::LargeWorksheets();
    Calculate(*c.store, c.sheets);
    return c;
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "sample" : "large"); }

void BM_Pass(benchmark::State& state) {
    Client c = Make(static_cast<int>(state.range(0)));
    for (auto _ : state) Calculate(*c.store, c.sheets);
    Label(state);
}

void BM_RecordTyping(benchmark::State& state) {
    Client c = Make(static_cast<int>(state.range(0)));
    ClientHistory history;
    history.Reset(*c.store, c.sheets);
    long i = 0;
    for (auto _ : state) {
        c.store->Set(1, 0, 0, (++i % 2) ? "Franklin" : "Delaware");
        Calculate(*c.store, c.sheets);
        history.Record("Typing in County", {1, 0, 0}, *c.store, c.sheets);
    }
    Label(state);
    state.counters["bytes"] = static_cast<double>(history.Bytes()) / static_cast<double>(history.StepCount());
    state.counters["shadow"] = static_cast<double>(history.ShadowBytes());
}

void BM_UndoRedo(benchmark::State& state) {
    Client c = Make(static_cast<int>(state.range(0)));
    ClientHistory history;
    history.Reset(*c.store, c.sheets);
    c.store->Set(1, 0, 0, "Franklin");
    Calculate(*c.store, c.sheets);
    history.Record("Typing in County", {1, 0, 0}, *c.store, c.sheets);
    for (auto _ : state) {
        history.Undo(*c.store, c.sheets);
        Calculate(*c.store, c.sheets);
        history.Redo(*c.store, c.sheets);
        Calculate(*c.store, c.sheets);
    }
    Label(state);
}

void BM_RecordRowAdded(benchmark::State& state) {
    Client c = Make(static_cast<int>(state.range(0)));
    ClientHistory history;
    history.Reset(*c.store, c.sheets);
    for (auto _ : state) {
        c.sheets.ESchedList.AppendRow({"3/1/27", "Pharmacy", "", "$12.00", "X"});
        Calculate(*c.store, c.sheets);
        history.Record("Add Row", {}, *c.store, c.sheets);
        history.Undo(*c.store, c.sheets);
    }
    Label(state);
}

BENCHMARK(BM_Pass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordRowAdded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
