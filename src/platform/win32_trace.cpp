#include "platform/win32_trace.h"

#include "platform/cp932.h"
#include "platform/test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// The buffer keeps the newest text only, so a long session cannot grow it without end.
constexpr size_t trace_limit = 1 << 20;

struct trace_state {
    std::mutex mutex;
    std::string buffer;
};

trace_state& trace_store() {
    static trace_state* s = new trace_state;  // usable from static destructors
    return *s;
}

}  // namespace

namespace kvplatform {

std::string trace_buffer() {
    std::lock_guard<std::mutex> lock(trace_store().mutex);
    return trace_store().buffer;
}

void clear_trace_buffer() {
    std::lock_guard<std::mutex> lock(trace_store().mutex);
    trace_store().buffer.clear();
}

}  // namespace kvplatform

void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    trace_state& s = trace_store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.buffer += text;
    if (s.buffer.size() > trace_limit) s.buffer.erase(0, s.buffer.size() - trace_limit / 2);
    if (std::getenv("KOVRAL_DEBUG")) std::fputs(kvplatform::cp932_to_utf8(text).c_str(), stderr);
}
