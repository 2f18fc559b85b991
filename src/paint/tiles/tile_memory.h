#pragma once
// The C allocator behind every tile buffer and tile record array. Allocation goes through one
// replaceable function so that out-of-memory paths can be exercised deterministically.
#include <cstddef>
#include <cstdint>

namespace paint {

using tile_malloc_fn = void* (*)(std::size_t);

// Returns null when no memory is available (never throws).
void* tile_malloc(std::size_t bytes);
void tile_free(void* p);

// Installs another allocation function (null restores std::malloc); returns the previous one.
tile_malloc_fn set_tile_malloc(tile_malloc_fn fn);

// tile_malloc that throws kv_bad_alloc instead of returning null.
void* tile_malloc_or_throw(std::size_t bytes);

// Has the system map the pages of fresh buffers at once, where it can: one call for each run of
// neighbouring buffers costs far less than a page fault for every page first written. The
// buffers' contents stay undefined.
void tile_prefault(uint8_t* const* buffers, int count, std::size_t bytes);

}  // namespace paint
