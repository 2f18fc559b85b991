// Replacing the whole selection of a 4096 x 4096 picture with set_selection_mask, every block
// changing (a full picture's compare, save and write, with the record pushed), and expanding
// that selection by radius 10 through the picture.
#include <benchmark/benchmark.h>

#include <memory>

#include "paint/bitmap/bitmap.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_selection.h"
#include "paint/tiles/tile_mgr.h"

using namespace paint;

namespace {

constexpr int kSide = 4096;

struct Selection {
    Selection()
    {
        full->fill_rect(0, 0, full->width, full->height, 255);
        none->fill_rect(0, 0, none->width, none->height, 0);
        // A soft band in every block, so that the two selections differ in each.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if ((x & 63) < 8)
                    none->row(y)[x] = static_cast<unsigned char>(x * 3 + y);
    }

    Pic pic{get_tile_mgr(), kSide, kSide};
    std::unique_ptr<c_bitmap<unsigned char>> full = whole_picture_bitmap(pic);
    std::unique_ptr<c_bitmap<unsigned char>> none = whole_picture_bitmap(pic);
};

void BM_SetSelectionMaskFullPicture(benchmark::State& state)
{
    Selection s;
    bool flip = false;
    for (auto _ : state) {
        s.pic.set_selection_mask(flip ? *s.none : *s.full);
        flip = !flip;
        state.PauseTiming();
        s.pic.clear_undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void BM_ExpandSelectionInPicture(benchmark::State& state)
{
    Selection s;
    for (auto _ : state) {
        state.PauseTiming();
        s.pic.set_selection_mask(*s.none);
        s.pic.clear_undo();
        state.ResumeTiming();
        s.pic.expand_selection(10);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

}  // namespace

BENCHMARK(BM_SetSelectionMaskFullPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandSelectionInPicture)->Unit(benchmark::kMillisecond);
