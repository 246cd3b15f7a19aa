// The answer store's creation and destruction, and the client file written and read,
// each beside a baseline that moves the same bytes without interpreting them.
#include "answers/answer_store.h"
#include "files/client_file.h"
#include "files/atomic_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// No separator comes after the process id: with pid 4321 and "write.gd6" the name is
// "tlw-bench-4321write.gd6".
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tlw-bench-") + std::to_string(::getpid()) + name)).string();
}

void BM_StoreCreateDestroy(benchmark::State& state) {
    for (auto _ : state) {
        auto store = std::make_unique<tlw::TAnswer>();
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_StoreCreateDestroy)->Unit(benchmark::kMillisecond);

// Plain stdio write with no atomic replace, used by both the writer and its baseline, so the two
// differ only in building the bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void BM_WriteClientFile(benchmark::State& state) {
    tlw::TAnswer store;
    tlw::Worksheets sheets;
    const std::string path = TempPath("write.gd6");
    // Each iteration turns an empty store and empty worksheets into file bytes, then writes them.
    for (auto _ : state) WriteBytes(path, tlw::WriteClientFile(store, sheets));
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteClientFile)->Unit(benchmark::kMillisecond);

void BM_WriteBaseline(benchmark::State& state) {
    tlw::TAnswer store;
    tlw::Worksheets sheets;
    // The bytes are made once, before timing, so the loop measures only the write.
    const std::string bytes = tlw::WriteClientFile(store, sheets);
    const std::string path = TempPath("base.gd6");
    for (auto _ : state) WriteBytes(path, bytes);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteBaseline)->Unit(benchmark::kMillisecond);

void BM_ReadClientFile(benchmark::State& state) {
    tlw::TAnswer source;
    tlw::Worksheets sheets;
    const std::string path = TempPath("read.gd6");
    WriteBytes(path, tlw::WriteClientFile(source, sheets));
    tlw::TAnswer store;  // reading goes into a store the caller has just created
    for (auto _ : state) {
        // The worksheets are new in each iteration, while the store is reused from one iteration
        // to the next.
        tlw::Worksheets read;
        auto bytes = tlw::ReadWholeFile(path);
        bool ok = tlw::ReadClientFile(*bytes, store, read);
        benchmark::DoNotOptimize(ok);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadClientFile)->Unit(benchmark::kMillisecond);

void BM_ReadBaseline(benchmark::State& state) {
    tlw::TAnswer source;
    tlw::Worksheets sheets;
    const std::string path = TempPath("readbase.gd6");
    WriteBytes(path, tlw::WriteClientFile(source, sheets));
    for (auto _ : state) {
        auto bytes = tlw::ReadWholeFile(path);
        std::vector<std::string_view> lines;
        // Space is reserved before the split, so growing the vector is not part of the timing.
        lines.reserve(21000);
        std::string_view rest(*bytes);
        while (!rest.empty()) {
            // The bytes are split at CRLF, and a last line with no CRLF is taken whole. min keeps
            // the cut in range: for "a\r\nb", 3 bytes are cut first, then end is 1 and only 1 byte
            // is cut.
            size_t end = rest.find("\r\n");
            if (end == std::string_view::npos) end = rest.size();
            lines.push_back(rest.substr(0, end));
            rest.remove_prefix(std::min(rest.size(), end + 2));
        }
        benchmark::DoNotOptimize(lines.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
