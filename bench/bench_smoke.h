// scripts/bench-smoke sets KV_BENCH_SMOKE: it only shows that each benchmark program still runs, so
// a program whose setup is large (a 4096 x 4096 picture, hundreds of megabytes of input) uses a
// small one instead.
#pragma once

#include <cstdlib>

inline bool bench_smoke() { return std::getenv("KV_BENCH_SMOKE") != nullptr; }

// The size to use: `small` in the smoke run, `full` otherwise.
template <class T>
T smoke_or(T small, T full) {
    return bench_smoke() ? small : full;
}
