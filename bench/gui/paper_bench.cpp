// Paper in a fraction of a second: the same conversions through a warm office and through a
// cold one-shot run of the office program, in one run, so that their ratios can be read.
//   BM_PreviewOneForm/0 and /1: one form (the Next of Kin form of the sample client) from the
//     command to its first page drawn, cold and warm (goal: warm at most 0.15 times cold);
//   BM_SampleToPdf/0 and /1: the sample client's whole job (81 pages), cold and warm (goal:
//     warm at most 0.7 times cold);
//   BM_PaperAfterFieldExit: the paper pane following a field exit on the inventory page of a
//     client with 1,000 asset rows, until the new paper is drawn (goal: 0.2 s), with the field
//     exit itself as a counter (goal: under 16 ms);
// the warm office's resident memory is the counter warm_rss_MiB. Run with
// QT_QPA_PLATFORM=offscreen.
#include "app/main_window.h"
#include "calc/recalc.h"
#include "files/client_file.h"
#include "output/paper_pane.h"
#include "output/pdf_export.h"
#include "output/print_forms.h"
#include "output/print_job.h"
#include "output/warm_office_service.h"
#include "run_process.h"
#include "warm_office.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace tlw;

std::string DemoDocument(const std::set<int>& rows) {
    auto store = std::make_unique<TAnswer>();
    Worksheets sheets;
    ReadClientFileAt(TLW_BIN_DIR "/demo.gd6", *store, sheets);
    MergeState merge;
    std::string document;
    PrintSelectedForms(*store, sheets, merge, InstalledPrintFolders(TLW_BIN_DIR "/"), rows, "demo.gd6", document);
    return document;
}

process::WarmOffice& WarmInstance() {
    static process::WarmOffice office;
    return office;
}

process::WarmOffice& Warm() {
    WarmInstance().WaitReady();
    return WarmInstance();
}

// The document converted (warm or cold) and its first page drawn.
void ConvertAndDraw(benchmark::State& state, const std::string& document, bool warm, bool draw) {
    QTemporaryDir dir;
    const std::string rtf = dir.filePath("form.rtf").toStdString();
    const std::string pdf = dir.filePath("form.pdf").toStdString();
    if (warm) Warm();
    for (auto _ : state) {
        std::string error;
        WritePrintDocument(rtf, document, &error);
        PdfOptions options;
        if (warm)
            options.warm = [](const std::string& d, const std::string& p, bool a) {
                return Warm().Convert(d, p, a, std::chrono::seconds(60));
            };
        if (!ConvertToPdf({{rtf, pdf}}, options, process::Runner())[0]) state.SkipWithError("no PDF");
        if (draw) {
            QPdfDocument paper;
            paper.load(QString::fromStdString(pdf));
            const QImage page = paper.render(0, QSize(850, 1100));
            if (page.isNull()) state.SkipWithError("nothing drawn");
        }
    }
    if (warm) state.counters["warm_rss_MiB"] = static_cast<double>(Warm().ResidentKiB()) / 1024.0;
}

void BM_PreviewOneForm(benchmark::State& state) {
    ConvertAndDraw(state, DemoDocument({2}), state.range(0) == 1, true);
}
BENCHMARK(BM_PreviewOneForm)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SampleToPdf(benchmark::State& state) {
    std::set<int> all;
    for (int r = 1; r <= 51; ++r) all.insert(r);
    ConvertAndDraw(state, DemoDocument(all), state.range(0) == 1, false);
}
BENCHMARK(BM_SampleToPdf)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaperAfterFieldExit(benchmark::State& state) {
    QTemporaryDir home;
    gui::MainWindowOptions o;
    o.home = home.path();
    o.programFolder = TLW_BIN_DIR "/";
    o.fadeIn = false;
    o.screenSize = [] { return QSizeF(1920, 1080); };
    o.recalc = [](TAnswer& s, const Worksheets& w) { Calculate(s, w); };
    auto win = std::make_unique<gui::TfrmMain>(o);
    win->resize(1800, 1000);
    win->show();
    QApplication::processEvents();
    auto& assets = win->Sheets().ASchedList;
    assets.Clear();
    for (int r = 0; r < 1000; ++r)
        assets.AppendRow({"1/2/2024", "Savings account number " + std::to_string(r) +
                          " at First National Bank of the county, held jointly with the ward's sister",
                          "X", "X", "X", "X", "X", "15.5, 15.8, 16.0, 17.0, 20.0", "$1,234.56", "1", "2", "1", "1", "1", ""});
    gui::WarmUpOffice();
    if (auto* office = gui::TheWarmOffice()) office->WaitReady();
    win->DisplayAPage(800);
    win->SetPaperPaneShown(true);
    auto settle = [&] {
        while (!win->PaperSettled()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle();
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : win->pnlMainForm()->findChildren<QLineEdit*>())
        if (!e->isReadOnly() && e->isEnabled() && e->property("tag").isValid()) edit = e;
    if (!edit) {
        state.SkipWithError("no field");
        return;
    }
    double exitMs = 0;
    int n = 0;
    std::vector<double> paperMs;  // each field exit until the paper is drawn
    for (auto _ : state) {
        edit->setText(QString("Ledger %1").arg(++n));
        QElapsedTimer exitTimer;
        exitTimer.start();
        win->CalcOnExit(edit);
        exitMs += static_cast<double>(exitTimer.nsecsElapsed()) / 1e6;
        settle();
        paperMs.push_back(static_cast<double>(exitTimer.nsecsElapsed()) / 1e6);
    }
    state.counters["field_exit_ms"] = exitMs / std::max(n, 1);
    // The median of the runs: one slow conversion (the office collecting garbage) does not
    // hide the usual time.
    std::sort(paperMs.begin(), paperMs.end());
    if (!paperMs.empty()) state.counters["median_ms"] = paperMs[paperMs.size() / 2];
    state.counters["drawn"] = win->paperPane()->Drawn();
    win->Document().Close();
    win->close();
}
BENCHMARK(BM_PaperAfterFieldExit)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gui::EndWarmOffice();
    WarmInstance().Stop();
    return 0;
}
