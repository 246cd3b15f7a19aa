// The recovery copy: what the window thread pays for one (the snapshot: the client turned
// into its file bytes) beside what the background thread then does (the atomic write), for
// the sample client and for the largest client file the format allows (max_client). And the
// batch import of 100 previous-version files in one call beside 100 separate recalc runs.
//
// The largest client is made by running max_client (built beside this program) over the
// test fixture; run `cmake --build build --target benchmarks` first.
#include "answers/answer_store.h"
#include "files/atomic_file.h"
#include "files/client_document.h"
#include "files/client_file.h"
#include "worksheets/worksheet_grid.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kWork = fs::temp_directory_path() / ("tlw-recovery-bench-" + std::to_string(::getpid()));

fs::path BenchFolder() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// The client file the benchmark works on: 0 the sample client, 1 the largest client.
std::string ClientPath(int which) {
    if (which == 0) return std::string(TLW_BIN_DIR) + "/demo.gd6";
    const fs::path max = kWork / "max.gd6";
    if (!fs::exists(max)) {
        fs::create_directories(kWork);
        const std::string command = (BenchFolder() / "max_client").string() + " " + TLW_SOURCE_DIR +
                                    "/tests/fixtures/recalc/small_client.gd6 " + max.string() + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return "";
    }
    return max.string();
}

struct Loaded {
    std::unique_ptr<tlw::TAnswer> store = std::make_unique<tlw::TAnswer>();
    tlw::Worksheets sheets;
};

bool Load(benchmark::State& state, int which, Loaded& client) {
    const std::string path = ClientPath(which);
    if (path.empty() || !tlw::ReadClientFileAt(path, *client.store, client.sheets)) {
        state.SkipWithError("the client file cannot be read");
        return false;
    }
    return true;
}

// The window thread's part: the snapshot handed to the background writer.
void BM_RecoverySnapshot(benchmark::State& state, int which) {
    Loaded client;
    if (!Load(state, which, client)) return;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string snapshot = tlw::WriteClientFile(*client.store, client.sheets);
        bytes = snapshot.size();
        benchmark::DoNotOptimize(snapshot.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_RecoverySnapshot, sample, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecoverySnapshot, largest, 1)->Unit(benchmark::kMillisecond);

// The background thread's part: the atomic write of the copy.
void BM_RecoveryBackgroundWrite(benchmark::State& state, int which) {
    Loaded client;
    if (!Load(state, which, client)) return;
    const std::string snapshot = tlw::WriteClientFile(*client.store, client.sheets);
    fs::create_directories(kWork);
    const std::string copy = (kWork / "copy.gd6").string();
    for (auto _ : state) {
        std::string error;
        if (!tlw::WriteFileAtomically(copy, snapshot, &error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK_CAPTURE(BM_RecoveryBackgroundWrite, sample, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecoveryBackgroundWrite, largest, 1)->Unit(benchmark::kMillisecond);

// 100 previous-version files made from the sample client.
fs::path HundredPreviousVersionFiles() {
    const fs::path folder = kWork / "gd5";
    if (fs::exists(folder / "client99.gd5")) return folder;
    fs::create_directories(folder);
    std::ifstream in(std::string(TLW_BIN_DIR) + "/demo.gd6", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.replace(0, 4, "TLW5");
    const size_t version = bytes.find(" 6.13000000000000E+0000");
    if (version != std::string::npos) bytes.replace(version, 23, " 5.20000000000000E+0000");
    for (int i = 0; i < 100; ++i)
        std::ofstream(folder / ("client" + std::to_string(i) + ".gd5"), std::ios::binary) << bytes;
    return folder;
}

const std::string kBatch = std::string(TLW_BIN_DIR) + "/tallowby-batch";

void BM_Import100InOneCall(benchmark::State& state) {
    const fs::path folder = HundredPreviousVersionFiles();
    const std::string command = "cd " + folder.string() + " && " + kBatch +
                                " import --force --out-dir out client*.gd5 >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("import failed");
}
BENCHMARK(BM_Import100InOneCall)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Recalc100SeparateRuns(benchmark::State& state) {
    const fs::path folder = HundredPreviousVersionFiles();
    fs::create_directories(folder / "out");
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const std::string name = "client" + std::to_string(i);
            const std::string command = "cd " + folder.string() + " && " + kBatch + " recalc " + name + ".gd5 out/" +
                                        name + ".gd6 >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) state.SkipWithError("recalc failed");
        }
    }
}
BENCHMARK(BM_Recalc100SeparateRuns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct CleanUp {
    ~CleanUp() {
        std::error_code ec;
        fs::remove_all(kWork, ec);
    }
} cleanUp;

} // namespace

BENCHMARK_MAIN();
