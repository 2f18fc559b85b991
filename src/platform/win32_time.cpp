/*
 * Supplies the platform layer's two clocks, wall milliseconds and thread processor time. Each one
 * first asks a replaceable source function and falls back to the system clock while that source is
 * null. The setters hand back the former source, so a caller can put it back afterwards.
 */
#include "platform/win32_time.h"

#include "platform/event_times.h"
#include "platform/test_hooks.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
std::atomic<kvplatform::time_source> g_time_source{nullptr};
std::atomic<kvplatform::thread_cpu_source> g_thread_cpu_source{nullptr};
}  // namespace

namespace kvplatform {
// Offsets onto the clock being replaced mean nothing on the new one.
time_source set_time_source(time_source source) {
    kv_forget_event_clocks();
    return g_time_source.exchange(source);
}

thread_cpu_source set_thread_cpu_source(thread_cpu_source source) { return g_thread_cpu_source.exchange(source); }
}  // namespace kvplatform

DWORD timeGetTime() {
    if (kvplatform::time_source source = g_time_source.load()) return source();
    auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so a count of 4294967301 ms reads as 5.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

uint64_t kv_thread_cpu_us() {
    if (kvplatform::thread_cpu_source source = g_thread_cpu_source.load()) return source();
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // 2 s and 5999 ns give 2000005, as the division drops the fraction.
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}
