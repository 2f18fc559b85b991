// Fills and gradients of the brush engine on a 4096 x 4096 picture, into the working sheet of
// one open stroke (its tiles are loaded by the first pass; the write-back at the stroke's end is
// the stroke benchmark's): the whole layer with and without a grey selection, a sparse mask (a
// 32 x 32 square in every eighth tile), and linear and radial gradients.
#include <benchmark/benchmark.h>

#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"

#include "bench_smoke.h"

namespace {

using namespace paint;

// 512 x 512 in the smoke run; the gradients are drawn to scale.
const int kSide = smoke_or(512, 4096);
const double kScale = kSide / 4096.0;

struct Filler {
    Filler() : pic(get_tile_mgr(), kSide, kSide), mask(kSide, kSide) {
        Layer* layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        c_bitmap<unsigned char> selection(pic.cols * 64, pic.rows * 64);
        selection.fill_rect(0, 0, selection.width, selection.height, 0);
        selection.fill_rect(0, 0, kSide, kSide / 2, 255);
        selection.fill_rect(0, kSide / 2, kSide, kSide / 2, 128);
        pic.set_selection_mask(selection);
        mask.fill_rect(0, 0, kSide, kSide, 0);
        for (int row = 0; row < kSide / 64; ++row)
            for (int col = row % 8; col < kSide / 64; col += 8) mask.fill_rect(col * 64 + 16, row * 64 + 16, 32, 32, 255);
        engine.begin_stroke(&pic, nullptr, PAINT_LAYER_PIXELS);
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    Pic pic;
    BrushEngine engine;
    c_bitmap<unsigned char> mask;
};

Filler& filler() {
    static Filler f;
    return f;
}

// Without a selection (the flag off) and through the grey selection.
void BM_fill_layer_4096(benchmark::State& state) {
    Filler& f = filler();
    const unsigned char had = f.pic.has_selection;
    f.pic.has_selection = static_cast<unsigned char>(state.range(0));
    for (auto _ : state) f.engine.fill_layer();
    f.pic.has_selection = had;
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_fill_layer_4096)->ArgName("selection")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_fill_with_mask_sparse(benchmark::State& state) {
    Filler& f = filler();
    const unsigned char had = f.pic.has_selection;
    f.pic.has_selection = 0;
    for (auto _ : state) f.engine.fill_mask_bitmap(f.mask, 0, 0, kSide, kSide, 256, brush_px_normal);
    f.pic.has_selection = had;
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_fill_with_mask_sparse)->Unit(benchmark::kMillisecond);

void BM_linear_gradient_4096(benchmark::State& state) {
    Filler& f = filler();
    for (auto _ : state) f.engine.fill_linear_gradient({100 * kScale, 200 * kScale}, {3900 * kScale, 3000 * kScale});
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_linear_gradient_4096)->Unit(benchmark::kMillisecond);

void BM_radial_gradient_4096(benchmark::State& state) {
    Filler& f = filler();
    for (auto _ : state) f.engine.fill_radial_gradient({2048 * kScale, 2048 * kScale}, {3500 * kScale, 2048 * kScale});
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_radial_gradient_4096)->Unit(benchmark::kMillisecond);

}  // namespace
