// The single-layer view of an 8000 x 8000 picture fitted into a 1920 x 1080 window, nearest
// (navigating) and bilinear (smoothed), on one thread and on all workers: with the working sheet
// stale, so every sample reads the layer's tiles (raw, or run-length packed), beside the same
// view with every block loaded into the sheet, which reads the sheet alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/view/pic_view.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

// A 512 x 512 picture in a 320 x 180 window in the smoke run.
const int kSide = smoke_or(512, 8000), kWidth = smoke_or(320, 1920), kHeight = smoke_or(180, 1080);

enum class sheet { stale_raw, stale_packed, loaded };

// Every tile a pattern of its own; packed ones are bands of flat colour that compress.
void fill_tile(Tile& tile, int col, int row, bool packed) {
    auto* p = reinterpret_cast<uint32_t*>(tile.data);
    for (int i = 0; i < 64 * 64; ++i) {
        const uint32_t x = i % 64 + col * 64, y = i / 64 + row * 64;
        p[i] = packed ? 0xFF000000u | (col * 40503u + row * 9973u + i / 512 * 37u) : 0xFF000000u | (x * 7 + y * 13 + (x * y >> 5));
    }
    if (packed) tile.compress();
}

std::unique_ptr<Pic> picture(sheet kind) {
    auto pic = std::make_unique<Pic>(get_tile_mgr(), kSide, kSide);
    Layer* layer = pic->layers.insert_new_layer(0);
    pic->rebuild_tree();
    for (int r = 0; r < pic->rows; ++r)
        for (int c = 0; c < pic->cols; ++c) {
            layer->image->base->alloc_tile(c, r);
            fill_tile(*layer->image->base->tile(c, r), c, r, kind == sheet::stale_packed);
        }
    pic->set_current_layer(layer);
    if (kind != sheet::loaded) return pic;
    for (int r = 0; r < pic->rows; ++r)
        for (int c = 0; c < pic->cols; ++c) {
            pic->load_sheet_tile(c, r);
            pic->paper->tile_info(c, r).state = SHEET_TILE_WRITTEN;
        }
    return pic;
}

void BM_LayerView(benchmark::State& state, sheet kind, bool smooth, bool workers) {
    const std::unique_ptr<Pic> pic = picture(kind);
    PicView view(nullptr, pic.get());
    view.suspended = 1;
    view.resize_buffers(kWidth, kHeight);
    view.suspended = 0;
    view.layer_mode = 1;
    view.set_view(kSide / 2, kSide / 2, static_cast<double>(kHeight) / kSide, 0, false);
    view.navigating = !smooth;
    view.inline_render = !workers;
    const auto frame = [&] {
        view.mark_all_cells_dirty();
        view.update_rect(0, 0, kWidth, kHeight, 0);
    };
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void register_all() {
    const std::pair<sheet, const char*> kinds[] = {
        {sheet::loaded, "/loaded"}, {sheet::stale_raw, "/stale_raw"}, {sheet::stale_packed, "/stale_packed"}};
    for (const auto& [kind, name] : kinds)
        for (bool smooth : {false, true})
            for (bool workers : {false, true})
                benchmark::RegisterBenchmark((std::string("BM_LayerView") + name + (smooth ? "/bilinear" : "/nearest") +
                                              (workers ? "/workers" : "/one_thread"))
                                                 .c_str(),
                                             BM_LayerView, kind, smooth, workers)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
}

const int registered = (register_all(), 0);

}  // namespace
