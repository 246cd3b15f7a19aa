// The caseload of a client folder of 1,000 client files (copies of the sample client): the
// list as the Clients window and `tallowby-batch list` read it (the first pages of each file,
// its lock and its time), against reading the same files' bytes once and against reading
// each whole client. Compare BM_ListCaseload with BM_ReadBytesOnce: the list costs a small
// multiple of the reading it cannot avoid, and stays far under 2 s.
#include "caseload/calendar.h"
#include "caseload/caseload.h"
#include "files/client_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#ifndef TLW_BIN_DIR
#define TLW_BIN_DIR "build/bin"
#endif

namespace {

namespace fs = std::filesystem;
constexpr int kClients = 1000;

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / ("tlw-caseload-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "closed");
        for (int i = 0; i < kClients; ++i)
            fs::copy_file(TLW_BIN_DIR "/demo.gd6",
                          dir / (i % 10 == 0 ? "closed" : ".") / ("client" + std::to_string(i) + ".gd6"));
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("tlw-caseload-bench-" + std::to_string(::getpid()))); });
        return dir;
    }();
    return folder;
}

void BM_ListCaseload(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<tlw::CaseloadEntry> list = tlw::ReadCaseload(Folder().string());
        if (list.size() != kClients || !list.front().problem.empty()) state.SkipWithError("the list is not whole");
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["files"] = kClients;
}

void BM_ReadBytesOnce(benchmark::State& state) {
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& path : tlw::ListClientFiles(Folder().string())) {
            std::ifstream in(path, std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(in)), {});
            bytes += all.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_OpenEachWholeClient(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& path : tlw::ListClientFiles(Folder().string())) {
            auto store = std::make_unique<tlw::TAnswer>();
            tlw::Worksheets sheets;
            tlw::ReadClientFileAt(path, *store, sheets);
        }
    }
}

// The same files read without the due dates (no date worked out, no sort): BM_ListCaseload
// against this is what the due dates cost.
void BM_ListCaseloadWithoutDueDates(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<tlw::CaseloadEntry> list;
        for (const std::string& path : tlw::ListClientFiles(Folder().string())) list.push_back(tlw::ReadCaseloadEntry(path));
        benchmark::DoNotOptimize(list.data());
    }
}

// The list sorted by due date, as the Clients window opens it.
void BM_ListCaseloadByDueDate(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<tlw::CaseloadEntry> list = tlw::ReadCaseload(Folder().string(), 60, tlw::Date{2027, 4, 1});
        tlw::SortByDueDate(list);
        benchmark::DoNotOptimize(list.data());
    }
}

// The calendar of 1,000 clients' accounts due, from the list already read.
void BM_ExportCalendar(benchmark::State& state) {
    std::vector<tlw::CaseloadEntry> list = tlw::ReadCaseload(Folder().string(), 60, tlw::Date{2027, 4, 1});
    std::vector<tlw::DueAccount> due;
    for (auto& e : list) {
        // The sample is signed for filing: here every account counts as not yet filed.
        e.due = tlw::DueOf({e.account, e.periodEnd, ""}, 60, tlw::Date{2027, 4, 1});
        due.push_back(tlw::DueAccountOf(e));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string ics = tlw::DueCalendar(due, 14, 0);
        bytes = ics.size();
        benchmark::DoNotOptimize(ics.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ListCaseload)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListCaseloadWithoutDueDates)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListCaseloadByDueDate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportCalendar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesOnce)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenEachWholeClient)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
