// Lifting a 2048 x 2048 selection (the whole of a 2048 x 2048 layer of full tiles, selected at
// weight 255) into a floating object, moving it by (37, 21) and dropping it; the undo that puts
// the layer back between rounds is not timed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

using namespace paint;

namespace {

constexpr int kSide = 2048;

void BM_LiftMoveDrop(benchmark::State& state)
{
    Pic pic(get_tile_mgr(), kSide, kSide);
    Layer* layer = pic.layers.insert_new_layer(0);
    pic.rebuild_tree();
    pic.set_current_layer(layer);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            layer->image->base->alloc_tile(col, row);
            c_tile_rgba_view view(layer->image->base->tile(col, row));
            std::memset(view.pixels(), (col * 7 + row) | 1, view.length());
        }
    for (int y = 0; y < kSide; ++y)
        std::memset(pic.selection_mask()->row(y), 255, kSide);
    pic.has_selection = 1;
    for (auto _ : state) {
        pic.begin_move_selection();
        pic.move_float(37, 21);
        pic.commit_float();
        state.PauseTiming();
        pic.undo();
        pic.clear_redo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

}  // namespace

BENCHMARK(BM_LiftMoveDrop)->Unit(benchmark::kMillisecond);
