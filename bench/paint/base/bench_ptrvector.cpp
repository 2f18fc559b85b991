// Growth and linear lookups of the pointer list against a plain std::vector<void*>.
#include "paint/base/ptrvector.h"

#include <benchmark/benchmark.h>
#include <vector>

static void BM_PtrVectorPushIndexOf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Sized once before the timing, so the n addresses pushed below are distinct and stay valid
    // throughout.
    std::vector<int> objs(static_cast<size_t>(n));
    for (auto _ : state) {
        // A fresh list each iteration, so growing from empty is part of the measured time.
        ptrvector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(&objs[static_cast<size_t>(i)]);
        // The last pointer pushed is the worst case: with n = 1024 a front-to-back search passes
        // 1023 others first.
        benchmark::DoNotOptimize(v.index_of(&objs.back()));
    }
}
BENCHMARK(BM_PtrVectorPushIndexOf)->Arg(1024);

static void BM_StdVectorPushFind(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> objs(static_cast<size_t>(n));
    for (auto _ : state) {
        std::vector<void*> v;
        for (int i = 0; i < n; ++i) v.push_back(&objs[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(std::find(v.begin(), v.end(), &objs.back()));
    }
}
BENCHMARK(BM_StdVectorPushFind)->Arg(1024);
