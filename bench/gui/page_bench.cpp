// The page display as a user feels it: showing a page of many controls, and leaving a field
// on the inventory page of a client with 1,000 asset rows (store the page, run the pass,
// refill the controls). Showing should stay under 50 ms and leaving a field under one
// 60 Hz frame (16 ms). Run with QT_QPA_PLATFORM=offscreen.
#include "app/main_window.h"
#include "calc/recalc.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<tlw::gui::TfrmMain> MakeWindow(QTemporaryDir& home) {
    tlw::gui::MainWindowOptions o;
    o.home = home.path();
    o.programFolder = TLW_BIN_DIR "/";
    o.fadeIn = false;
    o.screenSize = [] { return QSizeF(1920, 1080); };
    o.recalc = [](tlw::TAnswer& s, const tlw::Worksheets& w) { tlw::Calculate(s, w); };
    auto win = std::make_unique<tlw::gui::TfrmMain>(o);
    win->show();
    QApplication::processEvents();
    return win;
}

void BM_ShowPage(benchmark::State& state) {
    QTemporaryDir home;
    auto win = MakeWindow(home);
    const int page = static_cast<int>(state.range(0));
    int controls = 0;
    for (auto _ : state) {
        win->DisplayAPage(page * 100);
        QApplication::processEvents();
    }
    controls = win->pnlMainForm()->findChildren<QWidget*>().size();
    state.counters["controls"] = controls;
    win->Document().Close();
    win->close();
}
BENCHMARK(BM_ShowPage)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_LeaveFieldOnInventoryWith1000Assets(benchmark::State& state) {
    QTemporaryDir home;
    auto win = MakeWindow(home);
    auto& assets = win->Sheets().ASchedList;
    assets.Clear();
    for (int r = 0; r < 1000; ++r)
        assets.AppendRow({"1/2/2024", "Savings account number " + std::to_string(r) +
                          " at First National Bank of the county, held jointly with the ward's sister",
                          "X", "X", "X", "X", "X", "15.5, 15.8, 16.0, 17.0, 20.0", "$1,234.56", "1", "2", "1", "1", "1", ""});
    win->DisplayAPage(800);
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : win->pnlMainForm()->findChildren<QLineEdit*>())
        if (!e->isReadOnly() && e->property("tag").isValid()) edit = e;
    for (auto _ : state) win->CalcOnExit(edit ? static_cast<QWidget*>(edit) : win->pnlMainForm());
    win->Document().Close();
    win->close();
}
BENCHMARK(BM_LeaveFieldOnInventoryWith1000Assets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
