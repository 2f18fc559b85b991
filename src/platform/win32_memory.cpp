#include "platform/win32_memory.h"

#include "platform/test_hooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::atomic<kvplatform::memory_status_source> g_memory_source{nullptr};

// A /proc file's text, empty when it cannot be read (the files read here are a few KB).
std::string proc_text(const char* path) {
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; text.size() < (1u << 16) && (n = read(fd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// The value of the "Name: value kB" line of that name, in bytes; absent lines have none.
bool kib_field(const std::string& text, const char* name, uint64_t* bytes) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        *bytes = std::strtoull(text.c_str() + at + std::strlen(name), nullptr, 10) * 1024;
        return true;
    }
    return false;
}

uint64_t kib_field_or_zero(const std::string& text, const char* name) {
    uint64_t bytes = 0;
    kib_field(text, name, &bytes);
    return bytes;
}

// The process's address space in use: the first figure of /proc/self/statm, in pages.
uint64_t address_space_used() {
    const std::string statm = proc_text("/proc/self/statm");
    return std::strtoull(statm.c_str(), nullptr, 10) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void system_memory_status(MEMORYSTATUS* s) {
    const std::string mem = proc_text("/proc/meminfo");
    const uint64_t total = kib_field_or_zero(mem, "MemTotal:");
    uint64_t avail = 0;
    if (!kib_field(mem, "MemAvailable:", &avail))
        avail = kib_field_or_zero(mem, "MemFree:") + kib_field_or_zero(mem, "Cached:");
    avail = avail > total ? total : avail;
    // The user address space of a 64-bit Windows process: 128 TB.
    constexpr uint64_t address_space = uint64_t(1) << 47;
    const uint64_t used_space = std::min(address_space_used(), address_space);
    s->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
    s->dwTotalPhys = total;
    s->dwAvailPhys = avail;
    s->dwTotalPageFile = total + kib_field_or_zero(mem, "SwapTotal:");
    s->dwAvailPageFile = avail + kib_field_or_zero(mem, "SwapFree:");
    s->dwTotalVirtual = address_space;
    s->dwAvailVirtual = address_space - used_space;
}

// The system's figures, read again at most once a second: the program asks on every idle step,
// and reading the two /proc files costs far more than the figures change in that time.
void recent_memory_status(MEMORYSTATUS* s) {
    using clock = std::chrono::steady_clock;
    static std::mutex lock;
    static MEMORYSTATUS kept{};
    static clock::time_point read_at{};
    static bool read = false;
    const std::lock_guard<std::mutex> hold(lock);
    const clock::time_point now = clock::now();
    if (!read || now - read_at >= std::chrono::seconds(1)) {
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
