// Re-rendering a vector layer of 100 recorded strokes (each 40 pixels long at size 8 on a
// 1024 x 1024 picture): every stroke taken out of the layer and replayed through the engine.
#include <benchmark/benchmark.h>

#include <memory>

#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/published_brush_mgr.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_vector_strokes.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_records.h"

namespace {

using namespace paint;

constexpr int kStrokes = 100;

// The strokes are recorded once, through the same engine that later replays them. Members are
// built in declaration order before the constructor body runs, so the brush settings, the picture
// and the engine all exist when drawing starts.
struct VectorLayer {
    VectorLayer() : pic(get_tile_mgr(), 1024, 1024) {
        layer = pic.layers.insert_new_layer(0);
        layer->vector_flags[0] = 1;
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        mgr->set_param(mgr->current_brush(), 2, 256);
        mgr->current_brush()->set_size(8, false);
        for (int i = 0; i < kStrokes; ++i) {
            // The strokes start on a 10 by 10 grid 95 pixels apart: i = 37 starts at (685, 305),
            // and the last ends at x = 915, inside the picture.
            const double x = 20 + (i % 10) * 95, y = 20 + (i / 10) * 95;
            engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
            engine.pen_down(x, y, 4096, 1);
            engine.pen_move(x + 20, y + 10, 4096, 2);
            engine.pen_up(x + 40, y, 4096, 3);
            engine.end_stroke();
        }
        pic.clear_undo();
    }

    SettingsFolder folder;
    PublishedBrushMgr mgr;
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
};

void BM_rerender_vector_layer(benchmark::State& state) {
    static VectorLayer v;
    for (auto _ : state) {
        for (int i = 0; i < kStrokes; ++i) {
            // Index 0 is read afresh on each pass, because the previous pass changed the list by
            // taking a stroke out and putting it back.
            c_pen_points* stroke = v.layer->strokes.at(0);
            std::unique_ptr<UndoData> out(vector_redo_record(v.pic, v.layer, stroke));
            std::unique_ptr<UndoData> back(rerender_vector_stroke(v.pic, &v.engine, v.layer, stroke));
            // The record must let go of the stroke before out is destroyed at the end of this
            // pass, since the layer holds that same pointer again.
            static_cast<VecBrushRecord<REDO_VEC_BRUSH>*>(out.get())->stroke = nullptr;  // back in the layer
        }
    }
    state.SetItemsProcessed(state.iterations() * kStrokes);
}
BENCHMARK(BM_rerender_vector_layer)->Unit(benchmark::kMillisecond);

}  // namespace
