#include "platform/win32_time.h"

#include "platform/event_times.h"
#include "platform/test_hooks.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<kvplatform::time_source> g_time_source{nullptr};
}  // namespace

namespace kvplatform {
// Offsets onto the clock being replaced mean nothing on the new one.
time_source set_time_source(time_source source) {
    kv_forget_event_clocks();
    return g_time_source.exchange(source);
}
}  // namespace kvplatform

DWORD timeGetTime() {
    if (kvplatform::time_source source = g_time_source.load()) return source();
    auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}
