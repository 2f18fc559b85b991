/*
 * Allocation goes through one swappable function pointer, which the throwing variant also uses,
 * while release goes straight to std::free. Prefaulting keeps no state and only touches page
 * mappings, never buffer contents.
 */
#include "paint/tiles/tile_memory.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "paint/base/kv_bad_alloc.h"

namespace paint {

namespace {
void* c_malloc(std::size_t bytes) { return std::malloc(bytes); }
tile_malloc_fn g_malloc = c_malloc;
}  // namespace

void* tile_malloc(std::size_t bytes) { return g_malloc(bytes); }

void tile_free(void* p) { std::free(p); }

tile_malloc_fn set_tile_malloc(tile_malloc_fn fn) {
    const tile_malloc_fn old = g_malloc;
    // Since tile_free is not swapped along with it, fn must return null or memory that std::free
    // accepts.
    g_malloc = fn ? fn : c_malloc;
    return old;
}

void* tile_malloc_or_throw(std::size_t bytes) {
    void* p = tile_malloc(bytes);
    if (!p) throw kv_bad_alloc();
    return p;
}

void tile_prefault(uint8_t* const* buffers, int count, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    std::vector<uintptr_t> starts;
    for (int i = 0; i < count; ++i) starts.push_back(reinterpret_cast<uintptr_t>(buffers[i]));
    std::sort(starts.begin(), starts.end());
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Runs of buffers at most a page apart; the pages between them belong to the heap already.
    for (size_t i = 0; i < starts.size();) {
        // madvise rejects a start that is not page-aligned, so round down.
        const uintptr_t begin = starts[i] & ~(page - 1);
        uintptr_t end = starts[i] + bytes;
        // With 4096-byte pages and 0x4004 bytes each, buffers at 0x10010 and 0x14020 merge, as
        // 0x14020 <= 0x14014 + 0x1000, giving one call over 0x10000 to 0x18024.
        for (++i; i < starts.size() && starts[i] <= end + page; ++i) end = starts[i] + bytes;
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);   // a failure only costs the faults
    }
#else
    (void)buffers;
    (void)count;
    (void)bytes;
#endif
}

}  // namespace paint
