// Building the compositing tree of a picture with 500 layers in 50 folders of 10, every
// third layer clipped, with ordinary and with pass-through folders side by side.
#include <benchmark/benchmark.h>

#include "paint/layer/layer.h"
#include "paint/layer/layer_node.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

namespace {

constexpr int kFolders = 50;
constexpr int kLayersPerFolder = 10;

// Appends from the bottom up, so each folder goes in as its end marker, then its layers, then its
// header; another order would break the nesting.
void fill(paint::Pic& pic, bool pass_through)
{
    for (int f = 0; f < kFolders; ++f) {
        paint::Layer* end = pic.layers.insert_new_layer(pic.layer_count());
        end->section_type = paint::SECTION_FOLDER_END;
        // Indices 1, 4 and 7 are clipped; index 0 never is, so each clipped layer has an unclipped
        // one below it in its own folder.
        for (int i = 0; i < kLayersPerFolder; ++i)
            pic.layers.insert_new_layer(pic.layer_count())->clipping = i % 3 == 1;
        paint::Layer* header = pic.layers.insert_new_layer(pic.layer_count());
        header->section_type = paint::SECTION_OPEN_FOLDER;
        header->pass_through = pass_through;
        header->opacity = 200;
    }
}

void build_tree(benchmark::State& state, bool pass_through)
{
    paint::Pic pic(get_tile_mgr(), 256, 256);
    fill(pic, pass_through);
    for (auto _ : state) {
        paint::LayerNode* root = pic.build_tree();
        benchmark::DoNotOptimize(root);
        // The caller owns the returned tree; freeing it inside the loop counts towards the
        // measured time.
        delete root;
    }
    // Items include the end markers and headers: fill adds 12 per folder, 600 in all.
    state.SetItemsProcessed(state.iterations() * pic.layer_count());
}

void BM_BuildTreeFolders(benchmark::State& state) { build_tree(state, false); }
void BM_BuildTreePassThrough(benchmark::State& state) { build_tree(state, true); }

BENCHMARK(BM_BuildTreeFolders);
BENCHMARK(BM_BuildTreePassThrough);

}  // namespace
