#pragma once
// Makes the tile allocator fail after a number of successful allocations, for the scope of
// the object, and records the size of the last request.
#include <cstdlib>

#include "paint/tiles/tile_memory.h"

class FailingAllocator {
public:
    explicit FailingAllocator(int succeed_first) {
        left_ = succeed_first;
        old_ = paint::set_tile_malloc(&FailingAllocator::alloc);
    }
    ~FailingAllocator() { paint::set_tile_malloc(old_); }
    static std::size_t last_request() { return last_; }
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

private:
    static void* alloc(std::size_t n) {
        last_ = n;
        return left_-- > 0 ? std::malloc(n) : nullptr;
    }
    static inline int left_ = 0;
    static inline std::size_t last_ = 0;
    paint::tile_malloc_fn old_;
};
