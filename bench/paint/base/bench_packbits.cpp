// PackBits-encodes 4096 rows of 30000 bytes (runs of varying length between stretches of noise)
// into a file through the write stream; beside it the same rows written unencoded and the
// encoder's size count alone, and packed into memory by the encoder and by its plain twin, in the
// same run.
#include "paint/base/c_stream.h"
#include "platform/cp932.h"
#include "platform/crt_rand.h"

#include "bench_smoke.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <vector>

namespace {

// 64 rows in the smoke run.
const int rows = smoke_or(64, 4096);
constexpr int row_bytes = 30000;

const std::vector<unsigned char>& picture() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b;
        b.reserve(size_t(rows) * row_bytes);
        kvplatform::crt_srand(7);
        while (b.size() < size_t(rows) * row_bytes) {
            int run = 3 + kvplatform::crt_rand() % 300, noise = 1 + kvplatform::crt_rand() % 200;
            b.insert(b.end(), size_t(run), static_cast<unsigned char>(kvplatform::crt_rand()));
            for (int i = 0; i < noise; ++i) b.push_back(static_cast<unsigned char>(kvplatform::crt_rand()));
        }
        b.resize(size_t(rows) * row_bytes);
        return b;
    }();
    return bytes;
}

std::string native_path() { return (std::filesystem::temp_directory_path() / "kovral-bench-packbits.bin").string(); }

std::string path() { return kvplatform::from_native_path(native_path()); }

struct remove_at_exit {
    ~remove_at_exit() {
        std::error_code ignored;
        std::filesystem::remove(native_path(), ignored);
    }
} cleanup;

template <class Row>
void run_rows(benchmark::State& state, Row row) {
    const unsigned char* data = picture().data();
    for (auto _ : state) {
        c_write_stream s(new t_file_stream(path(), t_file_stream::create_mode));
        int64_t total = 0;
        for (int r = 0; r < rows; ++r) total += row(s, data + size_t(r) * row_bytes);
        s.flush();
        state.counters["output_MB"] = double(total) / (1 << 20);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(rows) * row_bytes);
}

void BM_PackBitsWrite(benchmark::State& state) {
    run_rows(state, [](c_write_stream& s, const unsigned char* row) { return s.write_packbits(row, row_bytes); });
}

void BM_RawRowsWrite(benchmark::State& state) {
    run_rows(state, [](c_write_stream& s, const unsigned char* row) { return s.write(row, row_bytes); });
}

void BM_PackBitsSize(benchmark::State& state) {
    const unsigned char* data = picture().data();
    for (auto _ : state) {
        int64_t total = 0;
        for (int r = 0; r < rows; ++r) total += packbits_size(data + size_t(r) * row_bytes, row_bytes);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(rows) * row_bytes);
}

// Packing into memory, as the document writer does: the encoder (argument 1: its 64-byte scans
// where the processor has AVX-512, 0: its eight-byte scans) beside the plain walk it must equal.
template <class Encode>
void encode_rows(benchmark::State& state, Encode encode) {
    const unsigned char* data = picture().data();
    std::vector<unsigned char> out(size_t(packbits_bound(row_bytes)));
    for (auto _ : state) {
        int64_t total = 0;
        for (int r = 0; r < rows; ++r) total += encode(data + size_t(r) * row_bytes, row_bytes, out.data());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(rows) * row_bytes);
}

void BM_PackBitsEncode(benchmark::State& state) {
    const bool before = use_wide_packbits(state.range(0) != 0);
    encode_rows(state, packbits_encode);
    use_wide_packbits(before);
}

void BM_PackBitsEncodeReference(benchmark::State& state) { encode_rows(state, packbits_encode_reference); }

}  // namespace

BENCHMARK(BM_PackBitsEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackBitsEncodeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackBitsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRowsWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackBitsSize)->Unit(benchmark::kMillisecond);
