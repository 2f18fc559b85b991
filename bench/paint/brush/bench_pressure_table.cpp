// Pressure-table loads: a miss samples the curve 4097 times, a hit copies the cached table.
#include "paint/brush/pressure_table.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The 37-point opacity curve of a built-in pencil preset, the longest curve the presets carry.
const std::string long_curve =
    "0 0 192 768 544 512 736 819 928 1843 1184 921 1408 2457 1664 1433 1824 1075 1952 1792 "
    "2225 2150 2400 2355 2624 1433 2801 2304 2883 1740 3264 2508 3520 1792 3808 2560 4096 4096";

// 21 distinct curves cycled through a cache of 20: every load is a miss.
std::vector<std::string> distinct_curves() {
    std::vector<std::string> texts;
    for (int i = 0; i < paint::c_prs_table_cache_list::entries + 1; ++i)
        texts.push_back(long_curve + " " + std::to_string(4097 + i) + " 4096");
    return texts;
}

void BM_LoadPressureTableMiss(benchmark::State& state) {
    paint::c_prs_table_cache_list list;
    const std::vector<std::string> texts = distinct_curves();
    std::vector<uint16_t> table(paint::pressure_table_size);
    size_t i = 0;
    for (auto _ : state) {
        load_pressure_table(table.data(), texts[i], list);
        i = (i + 1) % texts.size();
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_LoadPressureTableMiss);

void BM_LoadPressureTableHit(benchmark::State& state) {
    paint::c_prs_table_cache_list list;
    const std::vector<std::string> texts = distinct_curves();
    std::vector<uint16_t> table(paint::pressure_table_size);
    // A full cache, the wanted curve the least recently used: the search walks all 20 keys.
    for (size_t i = 1; i < texts.size(); ++i) load_pressure_table(table.data(), texts[i], list);
    size_t i = 1;
    for (auto _ : state) {
        load_pressure_table(table.data(), texts[i], list);
        i = i % (texts.size() - 1) + 1;
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_LoadPressureTableHit);

}  // namespace
