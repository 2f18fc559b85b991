#pragma once
// The C allocator behind every tile buffer and tile record array. Allocation goes through one
// replaceable function so that out-of-memory paths can be exercised deterministically.
#include <cstddef>

namespace paint {

using tile_malloc_fn = void* (*)(std::size_t);

// Returns null when no memory is available (never throws).
void* tile_malloc(std::size_t bytes);
void tile_free(void* p);

// Installs another allocation function (null restores std::malloc); returns the previous one.
tile_malloc_fn set_tile_malloc(tile_malloc_fn fn);

// tile_malloc that throws kv_bad_alloc instead of returning null.
void* tile_malloc_or_throw(std::size_t bytes);

}  // namespace paint
