// 256 MB through the buffered streams, side by side with stdio's fwrite / fread in the same run,
// in pieces of 4 bytes (typed values), 256 bytes (records) and 30000 bytes (image rows).
#include "paint/base/c_stream.h"
#include "platform/cp932.h"

#include <benchmark/benchmark.h>

#include "bench_smoke.h"
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// 4 MB in the smoke run.
const int64_t total_bytes = smoke_or<int64_t>(4, 256) << 20;

// The stdio benchmarks and the clean-up use this form; the stream benchmarks must pass it through
// program_path first.
std::string native_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

std::string program_path(const char* name) { return kvplatform::from_native_path(native_path(name)); }

// A 256 MB file for the read benchmarks, written once.
const std::string& read_source() {
    // The static's initialiser writes the file on the first call, and later calls only return the
    // path. Both read benchmarks call this before their loops, which keeps the writing out of
    // their times.
    static const std::string path = [] {
        std::string p = native_path("kovral-bench-read.bin");
        // The total is a whole number of these 1 MB blocks (4 or 256), so the file comes out at
        // exactly total_bytes.
        std::vector<char> block(1 << 20, 'r');
        FILE* f = std::fopen(p.c_str(), "wb");
        for (int64_t done = 0; done < total_bytes; done += int64_t(block.size())) std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

// The files go when the program ends: 256 MB each is too much to leave in the temp folder.
struct remove_at_exit {
    ~remove_at_exit() {
        // With an error code a failed removal is ignored instead of thrown; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove(native_path("kovral-bench-read.bin"), ignored);
        std::filesystem::remove(native_path("kovral-bench-write.bin"), ignored);
    }
} cleanup;

// Counts the nominal total for each iteration, whatever the piece size, so the stream and stdio
// rates share one basis.
void set_bytes(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * total_bytes); }

void BM_StreamWrite(benchmark::State& state) {
    const int64_t piece = state.range(0);
    std::vector<char> data(static_cast<size_t>(piece), 'w');
    const std::string path = program_path("kovral-bench-write.bin");
    for (auto _ : state) {
        c_write_stream s(new t_file_stream(path, t_file_stream::create_mode));
        // The last piece may run past the total: at 256 MB, 30000-byte pieces take 8948 writes,
        // 4544 bytes more than total_bytes. BM_StdioWrite does the same.
        for (int64_t done = 0; done < total_bytes; done += piece) s.write(data.data(), piece);
        s.flush();
    }
    set_bytes(state);
}

void BM_StdioWrite(benchmark::State& state) {
    const int64_t piece = state.range(0);
    std::vector<char> data(static_cast<size_t>(piece), 'w');
    const std::string path = native_path("kovral-bench-write.bin");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (int64_t done = 0; done < total_bytes; done += piece) std::fwrite(data.data(), 1, size_t(piece), f);
        // Closing writes out what stdio still buffers, so it belongs inside the timed loop, as the
        // flush does in BM_StreamWrite.
        std::fclose(f);
    }
    set_bytes(state);
}

void BM_StreamRead(benchmark::State& state) {
    const int64_t piece = state.range(0);
    std::vector<char> data(static_cast<size_t>(piece));
    const std::string path = kvplatform::from_native_path(read_source());
    for (auto _ : state) {
        c_read_stream s(new t_file_stream(path, 0));
        // Only whole pieces are read, so no read meets the end of the file: 30000-byte pieces stop
        // after 8947, leaving 25456 bytes of the 256 MB unread.
        for (int64_t done = 0; done + piece <= total_bytes; done += piece) s.read(data.data(), piece);
        benchmark::DoNotOptimize(data.data());
    }
    set_bytes(state);
}

void BM_StdioRead(benchmark::State& state) {
    const int64_t piece = state.range(0);
    std::vector<char> data(static_cast<size_t>(piece));
    const std::string& path = read_source();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        // Handing over the returned count keeps the compiler from dropping the call.
        for (int64_t done = 0; done + piece <= total_bytes; done += piece) benchmark::DoNotOptimize(std::fread(data.data(), 1, size_t(piece), f));
        std::fclose(f);
        benchmark::DoNotOptimize(data.data());
    }
    set_bytes(state);
}

}  // namespace

BENCHMARK(BM_StreamWrite)->Arg(4)->Arg(256)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWrite)->Arg(4)->Arg(256)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRead)->Arg(4)->Arg(256)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioRead)->Arg(4)->Arg(256)->Arg(30000)->Unit(benchmark::kMillisecond);
