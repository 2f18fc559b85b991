// resize_canvas of a 4096 x 4096 picture with 10 layers (one tile in 32 holding pixels, so
// that the setup stays small) by (37, 21, 0, 0), an offset that is not a multiple of 64: every
// tile is pasted across four new tiles and the size-dependent buffers are made again. The undo
// that brings the picture back between rounds is not timed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

#include "bench_smoke.h"

using namespace paint;

namespace {

// 1024 x 1024 in the smoke run.
const int kSide = smoke_or(1024, 4096);
constexpr int kLayers = 10;

void BM_ResizeCanvas(benchmark::State& state)
{
    Pic pic(get_tile_mgr(), kSide, kSide);
    for (int i = 0; i < kLayers; ++i) {
        Layer* layer = pic.layers.insert_new_layer(0);
        for (int row = 0; row < pic.rows; ++row)
            for (int col = 0; col < pic.cols; ++col) {
                if ((col + row + i) % 32 != 0)
                    continue;
                layer->image->base->alloc_tile(col, row);
                c_tile_rgba_view view(layer->image->base->tile(col, row));
                std::memset(view.pixels(), (col + row + i) | 1, view.length());
            }
    }
    pic.rebuild_tree();
    pic.set_current_layer(pic.layer_at(0));
    for (auto _ : state) {
        pic.resize_canvas(37, 21, 0, 0);
        state.PauseTiming();
        pic.undo();
        pic.clear_redo();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ResizeCanvas)->Unit(benchmark::kMillisecond);
