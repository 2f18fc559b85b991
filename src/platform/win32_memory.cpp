#include "platform/win32_memory.h"

#include "platform/test_hooks.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace {

std::atomic<kvplatform::memory_status_source> g_memory_source{nullptr};

// "Name: value kB" lines of a /proc file, in bytes.
std::map<std::string, uint64_t> read_kib_fields(const char* path) {
    std::map<std::string, uint64_t> fields;
    std::ifstream in(path);
    std::string name;
    uint64_t value;
    while (in >> name >> value) {
        fields[name] = value * 1024;
        in.ignore(1 << 10, '\n');
    }
    return fields;
}

void system_memory_status(MEMORYSTATUS* s) {
    auto mem = read_kib_fields("/proc/meminfo");
    auto self = read_kib_fields("/proc/self/status");
    uint64_t total = mem["MemTotal:"];
    uint64_t avail = mem.count("MemAvailable:") ? mem["MemAvailable:"] : mem["MemFree:"] + mem["Cached:"];
    avail = avail > total ? total : avail;
    // The user address space of a 64-bit Windows process: 128 TB.
    constexpr uint64_t address_space = uint64_t(1) << 47;
    uint64_t used_space = self["VmSize:"] < address_space ? self["VmSize:"] : address_space;
    s->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
    s->dwTotalPhys = total;
    s->dwAvailPhys = avail;
    s->dwTotalPageFile = total + mem["SwapTotal:"];
    s->dwAvailPageFile = avail + mem["SwapFree:"];
    s->dwTotalVirtual = address_space;
    s->dwAvailVirtual = address_space - used_space;
}

// The system's figures, read again at most every 100 ms: the program asks on every idle step,
// and reading the two /proc files costs far more than the figures change in that time.
void recent_memory_status(MEMORYSTATUS* s) {
    using clock = std::chrono::steady_clock;
    static std::mutex lock;
    static MEMORYSTATUS kept{};
    static clock::time_point read_at{};
    static bool read = false;
    const std::lock_guard<std::mutex> hold(lock);
    const clock::time_point now = clock::now();
    if (!read || now - read_at >= std::chrono::milliseconds(100)) {
        system_memory_status(&kept);
        kept.dwLength = sizeof(kept);
        read_at = now;
        read = true;
    }
    *s = kept;
}

// Every block starts with this header; the handle is the address right after it.
struct alignas(std::max_align_t) block_header {
    SIZE_T size;
    UINT locks;
};

block_header* header_of(HGLOBAL memory) {
    return memory ? reinterpret_cast<block_header*>(static_cast<char*>(memory) - sizeof(block_header)) : nullptr;
}

}  // namespace

namespace kvplatform {
memory_status_source set_memory_status_source(memory_status_source source) {
    return g_memory_source.exchange(source);
}
}  // namespace kvplatform

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (!status) return;
    std::memset(status, 0, sizeof(*status));
    status->dwLength = sizeof(*status);
    if (kvplatform::memory_status_source source = g_memory_source.load())
        source(status);
    else
        recent_memory_status(status);
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > SIZE_MAX - sizeof(block_header)) return nullptr;
    void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(block_header) + bytes)
                                        : std::malloc(sizeof(block_header) + bytes);
    if (!raw) return nullptr;
    auto* header = static_cast<block_header*>(raw);
    header->size = bytes;
    header->locks = 0;
    return header + 1;
}

LPVOID GlobalLock(HGLOBAL memory) {
    block_header* header = header_of(memory);
    if (!header) return nullptr;
    ++header->locks;
    return memory;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    block_header* header = header_of(memory);
    if (!header || header->locks == 0) return FALSE;
    return --header->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    block_header* header = header_of(memory);
    return header ? header->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    std::free(header_of(memory));
    return nullptr;
}
