#pragma once
// The picture's tile bookkeeping: one entry per tile that tells the views whether the composite
// of the tile changed (its version) and whether it must be re-composited (its dirty flags).
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/tiles/tiles.h"

namespace paint {

class Layer;
class c_dib24;

enum : uint32_t {
    TILE_DIRTY_VIEW = 1,    // the composite is stale; a view re-composites the tile when it shows it
    TILE_DIRTY_SHEET = 2,   // written from the working sheet; the eager update re-composites it
};

// A tile of the picture's grid.
struct tile_pos {
    int32_t col, row;
};

struct c_pic_tile_info {
    uint32_t version = 0;        // raised whenever the tile's composite may have changed
    uint32_t change_count = 0;   // raised by every change that needs a re-composite
    Layer* channel_layer = nullptr;   // the layer whose alpha the sheet's channel plane holds
    int32_t channel_revision = 0;     // that layer tile's revision at the time
    uint32_t dirty = 0;
};

class PicTilesInfo : public t_tile_info<c_pic_tile_info> {
public:
    using t_tile_info<c_pic_tile_info>::t_tile_info;

    // What a refresh during a stroke looks at instead of every tile: the tiles opened for
    // painting in the sheet since it was last written back, and the tiles written back from the
    // sheet since they were last re-composited. An entry may repeat or be out of date: the
    // sheet's state and the dirty flags decide.
    std::vector<tile_pos> sheet_edits;
    std::vector<tile_pos> sheet_writes;
};

// A share of the calling thread's processor time (kv_thread_cpu_us) from its making on, which
// work done in groups spends: the work asks after each group whether the share is spent, and
// stops there. Processor time, not the clock: on a starved machine the clock runs on while the
// thread waits for a processor, and a share of the clock would leave it little work to do. A
// share of 0 is never spent: all the work at once.
class cpu_share {
public:
    explicit cpu_share(uint64_t us);
    bool whole() const { return us_ == 0; }
    bool spent() const;
    // The microseconds of the share not spent yet (0 once it is spent; a whole share has all).
    uint64_t left_us() const;
    // The share's microseconds, and those spent since its making (0 for a whole share, which
    // reads no clock).
    uint64_t size_us() const { return us_; }
    uint64_t used_us() const;

private:
    uint64_t start_;
    uint64_t us_;
};

// The composite of a width x height picture: (width + 3) x (height + 3) pixels, picture pixel
// (x, y) at (x + 1, y + 1), white inside a grey (117) border of one column and row on the left
// and top and two on the right and bottom. Throws kv_bad_alloc when it cannot be made.
std::unique_ptr<c_dib24> make_composite_dib(int width, int height);

}  // namespace paint
