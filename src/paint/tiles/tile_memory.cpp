#include "paint/tiles/tile_memory.h"

#include <cstdlib>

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
    g_malloc = fn ? fn : c_malloc;
    return old;
}

void* tile_malloc_or_throw(std::size_t bytes) {
    void* p = tile_malloc(bytes);
    if (!p) throw kv_bad_alloc();
    return p;
}

}  // namespace paint
