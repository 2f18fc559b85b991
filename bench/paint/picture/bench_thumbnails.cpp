// A full thumbnail refresh of a 4096 x 4096 picture (64 x 64 tiles, thumbnails of 128 x 128)
// with 20 layers, each painted on a block of 16 x 16 tiles in its own place; the other tiles
// are empty, as most of a layer usually is.
#include <benchmark/benchmark.h>

#include <memory>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/layer/layer_tiles_info.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_thumbnails.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

constexpr int kSide = 4096;
constexpr int kLayers = 20;
constexpr int kBlock = 16;

void paint_block(Layer* layer, int first_col, int first_row)
{
    Tiles& base = *layer->image->base;
    for (int row = first_row; row < first_row + kBlock; ++row)
        for (int col = first_col; col < first_col + kBlock; ++col) {
            base.alloc_tile(col, row);
            c_tile_rgba_view view(base.tile(col, row));
            uint8_t* p = view.pixels();
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x, p += 4) {
                    p[0] = uint8_t(x * 4);
                    p[1] = uint8_t(y * 4);
                    p[2] = uint8_t(col + row);
                    p[3] = uint8_t(std::abs(x - y) < 20 ? 255 : 96);
                }
        }
}

void BM_ThumbnailFullRefresh(benchmark::State& state)
{
    Pic pic(get_tile_mgr(), kSide, kSide);
    for (int i = 0; i < kLayers; ++i) {
        Layer* layer = pic.layers.insert_new_layer(i);
        paint_block(layer, (i * 13) % (pic.cols - kBlock), (i * 7) % (pic.rows - kBlock));
    }
    pic.rebuild_tree();
    for (auto _ : state) {
        // Every cell of every layer is out of date.
        for (int i = 0; i < kLayers; ++i) {
            Layer* layer = pic.layer_at(i);
            layer->thumbnail_level = 0;
            for (int64_t t = 0; t < layer->tiles_info->count(); ++t)
                layer->tiles_info->items()[t].thumb_level = 0;
        }
        int32_t budget = 1 << 30;
        uint8_t done = 1;
        update_thumbnails(&pic, &budget, &done, 2);
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(state.iterations() * kLayers * pic.cols * pic.rows);
}

BENCHMARK(BM_ThumbnailFullRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
