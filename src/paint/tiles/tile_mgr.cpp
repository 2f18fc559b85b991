/*
 * Recycles tile buffers through three free lists, one per kind of tile. attach takes the last
 * buffer of the matching list and calls the allocator only when that list is empty; detach puts a
 * buffer back, choosing the list by kind and size. reserve fills a list ahead of need, and the
 * destructor frees what the lists still hold.
 */
#include "paint/tiles/tile_mgr.h"

#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "paint/tiles/tile_memory.h"

namespace paint {

template <int N, int BPP>
t_tile_mgr<N, BPP>::~t_tile_mgr() {
    for (ptrvector<uint8_t>* p : {&full_, &bits_, &alpha_}) {
        for (int i = 0; i < p->size(); ++i) tile_free(p->at(i));
        p->resize(0);
    }
}

template <int N, int BPP>
int t_tile_mgr<N, BPP>::buffer_size(int kind) {
    if (kind == TILE_BITS) return tile_type::kBitsBytes;
    if (kind == TILE_ALPHA) return tile_type::kAlphaBytes;
    return tile_type::kFullBytes;
}

template <int N, int BPP>
ptrvector<uint8_t>& t_tile_mgr<N, BPP>::pool(int kind) {
    if (kind == TILE_BITS) return bits_;
    if (kind == TILE_ALPHA) return alpha_;
    return full_;
}

template <int N, int BPP>
const ptrvector<uint8_t>& t_tile_mgr<N, BPP>::pool(int kind) const {
    return const_cast<t_tile_mgr*>(this)->pool(kind);
}

template <int N, int BPP>
ptrvector<uint8_t>* t_tile_mgr<N, BPP>::pool_for_buffer(const tile_type* t) {
    // The size must match as well as the kind: a buffer pooled under the wrong size would be
    // handed out later as a larger one.
    const uint32_t size = t->size;
    if (t->kind == TILE_BITS && size == static_cast<uint32_t>(tile_type::kBitsBytes)) return &bits_;
    if (t->kind == TILE_ALPHA && size == static_cast<uint32_t>(tile_type::kAlphaBytes)) return &alpha_;
    // The kind is not tested here: a bits or alpha tile that reaches this line with a full-size
    // buffer returns it to the full list.
    if (size == static_cast<uint32_t>(tile_type::kFullBytes)) return &full_;
    return nullptr;
}

template <int N, int BPP>
void t_tile_mgr<N, BPP>::attach(tile_type* t) {
    if (t->data) return;
    before_tile_change(*t);
    const int bytes = buffer_size(t->kind);
    ptrvector<uint8_t>& free_list = pool(t->kind);
    if (free_list.empty()) {
        // A throw here leaves data and size as they were, because both are assigned only
        // afterwards. The extra BPP bytes match what reserve requests for the same lists.
        t->data = static_cast<uint8_t*>(tile_malloc_or_throw(static_cast<std::size_t>(bytes) + BPP));
        ++alloc_count_;
    } else {
        t->data = free_list.back();
        free_list.pop_back();
    }
    t->size = static_cast<uint32_t>(bytes);
}

template <int N, int BPP>
void t_tile_mgr<N, BPP>::reserve(int kind, int count) {
    ptrvector<uint8_t>& free_list = pool(kind);
    const int missing = count - free_list.size();
    if (missing <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(buffer_size(kind)) + BPP;
    // Given its capacity before the loop so that the push_back into fresh cannot throw. With count
    // 10 and 7 buffers waiting, missing is 3 and only those 3 are prefaulted.
    std::vector<uint8_t*> fresh;
    fresh.reserve(static_cast<std::size_t>(missing));
    for (int i = 0; i < missing; ++i) {
        auto* buffer = static_cast<uint8_t*>(tile_malloc_or_throw(bytes));
        try {
            free_list.push_back(buffer);
        } catch (...) {
            tile_free(buffer);
            throw kv_bad_alloc();
        }
        ++alloc_count_;
        fresh.push_back(buffer);
    }
    tile_prefault(fresh.data(), missing, bytes);
}

template <int N, int BPP>
void t_tile_mgr<N, BPP>::detach(tile_type* t) {
    if (!t || !t->data) return;
    before_tile_change(*t);
    // Chosen before the fields are cleared, because the lookup reads the tile's size.
    ptrvector<uint8_t>* free_list = pool_for_buffer(t);
    uint8_t* buffer = t->data;
    t->data = nullptr;
    t->size = 0;
    t->state = TILE_RAW;
    if (!free_list) {
        tile_free(buffer);
        return;
    }
    // Release cannot fail: if the list cannot grow, the buffer goes to the C allocator.
    try {
        free_list->push_back(buffer);
    } catch (...) {
        tile_free(buffer);
    }
}

template class t_tile_mgr<64, 4>;
template class t_tile_mgr<64, 1>;

}  // namespace paint

paint::TileMgr* get_tile_mgr()
{
    // Built on the first call and destroyed at program exit. Grids detach their tiles through this
    // pointer in their destructors, so they must be gone before then.
    static paint::TileMgr mgr;
    return &mgr;
}

paint::ScTileMgr* get_sc_tile_mgr()
{
    static paint::ScTileMgr mgr;
    return &mgr;
}
