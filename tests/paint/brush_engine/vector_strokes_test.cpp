#include "paint/picture/pic_vector_strokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush_engine/brush_fills.h"
#include "paint/layer/image_object.h"
#include "paint/layer/pen_points.h"
#include "paint/seams/undo_limit.h"
#include "paint/settings/config_params.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_records.h"
#include "paint/undo/undo_stacks.h"
#include "platform/crt_rand.h"

namespace {

using namespace paint;
using LayerPixels = std::vector<std::array<int, 4>>;

class VectorStrokeTest : public EngineTest {
protected:
    VectorStrokeTest() {
        layer->vector_flags[0] = 1;
        set_brush_engine(&engine);
        // The jitter table and the random generator where the program starts, whatever ran before.
        set_brush_jitter_position(0);
        kvplatform::crt_srand(kvplatform::kCrtFirstState);
        // A small square tip: the dabs are quick to resample and show how they are turned.
        for (int y = 0; y < tip.side; ++y) std::fill_n(tip.row(y), tip.side, 255);
        engine.set_tip_source(&tip);
    }
    ~VectorStrokeTest() override { set_brush_engine(nullptr); }

    c_pen_points* draw(double y) {
        const int before = layer->strokes.size();
        stroke({{20, y, 4096}, {50, y, 4096}, {80, y, 4096}});
        EXPECT_EQ(layer->strokes.size(), before + 1);
        return layer->strokes.back();
    }

    // The layer as shown, its vector objects included.
    static LayerPixels pixels_of(Layer* l, int width, int height) {
        l->refresh_object_tiles();
        LayerPixels out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t p[4];
                l->pixel_at(p, x, y);
                // A transparent pixel's colour is no content (an empty tile reads as white).
                if (p[3] == 0) p[0] = p[1] = p[2] = 0;
                out.push_back({p[0], p[1], p[2], p[3]});
            }
        return out;
    }
    int alpha_at(int x, int y) const {
        layer->refresh_object_tiles();
        return pixel(x, y)[3];
    }

    // A stroke content along row y with the stroke's brush and colour, for the transform.
    static c_pen_points* content_at(const c_pen_points& like, double y) {
        auto* content = new c_pen_points;
        content->brush = like.brush->clone().release();
        std::copy_n(like.color, 3, content->color);
        for (double x : {20.0, 50.0, 80.0}) content->add_point(x, y, 4096, 0);
        return content;
    }

    BrushBitmap tip{12};

    // A straight bezier path from (20, y) to (80, y) at full pressure.
    static vec::Path* path_along(double y) {
        auto* path = new vec::Path;
        for (double x : {20.0, 80.0}) {
            vec::PathItem item;
            item.in = item.out = item.anchor = {x, y};
            std::fill_n(item.pressure, 4, 4096.0);
            path->items.push_back(item);
        }
        return path;
    }
};

TEST_F(VectorStrokeTest, TransformAndUndoKeepTheStrokeInPlaceWithItsPoints) {
    c_pen_points* first = draw(20);
    c_pen_points* second = draw(60);
    transform_vector_stroke(pic, &engine, layer, nullptr, first, content_at(*first, 120));
    ASSERT_EQ(layer->strokes.size(), 2);
    EXPECT_EQ(layer->strokes.at(0), first);
    EXPECT_EQ(layer->strokes.at(1), second);
    EXPECT_EQ(first->recorded.at(0)->y, 120);
    EXPECT_GT(alpha_at(50, 120), 0);
    EXPECT_EQ(alpha_at(50, 20), 0);
    EXPECT_EQ(pic.stacks.top()->kind, UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(pic.undo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(layer->strokes.at(0), first);
    EXPECT_EQ(first->recorded.at(0)->y, 20);
    EXPECT_GT(alpha_at(50, 20), 0);
    EXPECT_EQ(alpha_at(50, 120), 0);

    // Transform, change layer, undo: the stroke's own layer becomes current and takes the
    // stroke again; the other layer ends byte-identical.
    EXPECT_EQ(pic.redo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(first->recorded.at(0)->y, 120);
    Layer* raster = pic.layers.insert_new_layer(1);
    pic.rebuild_tree();
    pic.set_current_layer(raster);
    const LayerPixels raster_before = pixels_of(raster, pic.width, pic.height);
    EXPECT_EQ(pic.undo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(pic.current_layer(), layer);
    ASSERT_EQ(layer->strokes.size(), 2);
    EXPECT_EQ(layer->strokes.at(0), first);
    EXPECT_GT(alpha_at(50, 20), 0);
    EXPECT_EQ(alpha_at(50, 120), 0);
    EXPECT_EQ(pixels_of(raster, pic.width, pic.height), raster_before);
}

// Transform, change layer, undo ends with every layer byte-identical, whatever the brush carries
// from stroke to stroke: the spacing remainder, the smoothing window's points, the jitter table
// and the random generator, the running and smudged colours, the alpha-mix level, the tip's spin,
// particles, the connecting type's kept samples and the stroke's stamp.
TEST_F(VectorStrokeTest, TransformChangeLayerUndoGivesEveryLayerBack) {
    const std::vector<std::pair<const char*, std::vector<std::pair<int, double>>>> brushes = {
        {"spacing", {}},
        {"smoothing", {{12, 1}}},
        {"position jitter and random size", {{24, 5}, {26, 50}}},
        {"colour jitter", {{53, 60}, {54, 40}, {55, 40}}},
        {"running colour", {{15, 1}, {4, 128}, {14, 128}}},
        {"smudge", {{15, 3}, {4, 128}, {5, 100}}},
        {"alpha mix", {{49, 100}, {50, 120}}},
        {"drifting particles", {{22, 11}}},
        {"particles", {{22, 10}}},
        {"spreading particles", {{22, 12}}},
        {"turning tip", {{25, 3}, {32, 17}, {56, 0.3}, {57, 0.2}, {27, 40}}},
        {"kept samples", {{22, 300}, {60, 100}, {61, 100}}},
    };
    for (const auto& [name, settings] : brushes) {
        SCOPED_TRACE(name);
        for (const auto& [n, v] : settings) set(n, v);
        // The moved stroke marks the sheet with stamp 49: spreading particles stop only on cells
        // marked above 50, so a replay under a later stamp would stop on its own paint.
        params::stroke_eraser = true;
        stroke_stamp = 48;
        Layer* raster = pic.layers.insert_new_layer(1);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        stroke({{10, 20, 4096}, {33.3, 21, 3000}, {71.7, 25, 2000}});
        stroke({{20, 60, 1000}, {37.1, 63, 4000}, {52.9, 70, 2500}, {90.3, 66, 3500}, {120.7, 80, 4096}});
        c_pen_points* moved = layer->strokes.at(layer->strokes.size() - 2);
        const LayerPixels vector_before = pixels_of(layer, pic.width, pic.height);
        const LayerPixels raster_before = pixels_of(raster, pic.width, pic.height);
        transform_vector_stroke(pic, &engine, layer, nullptr, moved, content_at(*moved, 176));
        ASSERT_NE(pixels_of(layer, pic.width, pic.height), vector_before);
        pic.set_current_layer(raster);
        EXPECT_EQ(pic.undo(), UNDO_VEC_BRUSH_TRANSFORM);
        EXPECT_EQ(pixels_of(layer, pic.width, pic.height), vector_before);
        EXPECT_EQ(pixels_of(raster, pic.width, pic.height), raster_before);
        // The transform redone and undone again: the same pixels both times.
        EXPECT_EQ(pic.redo(), UNDO_VEC_BRUSH_TRANSFORM);
        const LayerPixels transformed = pixels_of(layer, pic.width, pic.height);
        EXPECT_EQ(pic.undo(), UNDO_VEC_BRUSH_TRANSFORM);
        EXPECT_EQ(pixels_of(layer, pic.width, pic.height), vector_before);
        EXPECT_EQ(pic.redo(), UNDO_VEC_BRUSH_TRANSFORM);
        EXPECT_EQ(pixels_of(layer, pic.width, pic.height), transformed);
        // A deleted stroke comes back with its pixels.
        delete_vector_stroke(pic, layer, layer->strokes.back());
        EXPECT_EQ(pic.undo(), REDO_VEC_BRUSH);
        EXPECT_EQ(pixels_of(layer, pic.width, pic.height), transformed);
        for (const auto& [n, v] : settings) set(n, n == 22 ? 1 : 0);
        set(14, 256);
    }
    params::stroke_eraser = false;
}

// A transformed stroke keeps its place among the layer's pixels: the strokes drawn after it still
// cover it where they cross, and the undo gives the layer back as it was.
TEST_F(VectorStrokeTest, ATransformedStrokeStaysUnderTheStrokesDrawnAfterIt) {
    c_pen_points* under = draw(40);
    set_selected_color(Rgb{10, 20, 30});
    stroke({{50, 10, 4096}, {50, 50, 4096}, {50, 90, 4096}});
    const LayerPixels before = pixels_of(layer, pic.width, pic.height);
    const auto at = [&](const LayerPixels& pixels, int x, int y) { return pixels[size_t(y * pic.width + x)]; };
    const std::array<int, 4> over = at(before, 50, 20);
    ASSERT_EQ(at(before, 50, 40), over);
    transform_vector_stroke(pic, &engine, layer, nullptr, under, content_at(*under, 70));
    EXPECT_EQ(at(pixels_of(layer, pic.width, pic.height), 50, 70), over);
    EXPECT_EQ(pic.undo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(pixels_of(layer, pic.width, pic.height), before);
    EXPECT_EQ(pic.redo(), UNDO_VEC_BRUSH_TRANSFORM);
    EXPECT_EQ(at(pixels_of(layer, pic.width, pic.height), 50, 70), over);
}

// A replay leaves the live strokes' state as they left it: the stroke drawn after a transform
// lays the dabs it would have laid without it.
TEST_F(VectorStrokeTest, StrokesAfterAReplayPaintAsWithoutIt) {
    set(3, 100);   // dabs some pixels apart: the remainder carried in places the first
    set(24, 5);
    const auto next_stroke_dabs = [&](bool transform) {
        c_pen_points* drawn = draw(20);
        if (transform) transform_vector_stroke(pic, &engine, layer, nullptr, drawn, content_at(*drawn, 100));
        normal->dabs.clear();
        stroke({{20, 60, 4096}, {37.1, 63, 4000}, {52.9, 70, 2500}});
        return normal->dabs;
    };
    const int position = brush_jitter_position();
    const std::vector<DrawnDab> plain = next_stroke_dabs(false);
    set_brush_jitter_position(position);
    normal->carry = 0;
    EXPECT_EQ(next_stroke_dabs(true), plain);
}

// Restyling (kind 35): the stroke takes a path, brush and colour and is rendered from the path in
// its own layer; undo and redo exchange the looks back and forth.
TEST_F(VectorStrokeTest, RestyleRendersThePathAndUndoGivesTheOldLookBack) {
    c_pen_points* restyled = draw(20);
    restyled->path = path_along(20);
    Layer* raster = pic.layers.insert_new_layer(1);
    pic.rebuild_tree();
    pic.set_current_layer(raster);
    std::unique_ptr<c_brush> wider = restyled->brush->clone();
    wider->set_size(12, false);
    const uint16_t blue[3] = {255 * 256, 0, 0};
    pic.push_undo(apply_vec_transform3(pic, layer, restyled, path_along(60), wider.release(), blue));
    EXPECT_EQ(pic.current_layer(), layer);
    EXPECT_EQ(restyled->rerender, 1);
    layer->refresh_object_tiles();
    EXPECT_EQ(pixel(50, 60), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(alpha_at(50, 20), 0);
    EXPECT_GT(alpha_at(50, 65), 0) << "the wider brush";
    const LayerPixels after = pixels_of(layer, pic.width, pic.height);
    pic.set_current_layer(raster);
    EXPECT_EQ(pic.undo(), UNDO_VEC_TRANSFORM3);
    EXPECT_EQ(pic.current_layer(), layer);
    EXPECT_EQ(restyled->path->items[0].anchor.y, 20);
    EXPECT_EQ(restyled->brush->size(), 8);
    layer->refresh_object_tiles();
    EXPECT_EQ(pixel(50, 20), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(alpha_at(50, 60), 0);
    EXPECT_EQ(pic.redo(), UNDO_VEC_TRANSFORM3);
    EXPECT_EQ(pixels_of(layer, pic.width, pic.height), after);
    EXPECT_EQ(layer->strokes.size(), 1);
}

// A stroke whose pixels were rendered from its path (a node edit re-renders it so) comes back
// from a deletion rendered from its path again, not from its points.
TEST_F(VectorStrokeTest, AStrokeRenderedFromItsPathComesBackFromItsPath) {
    c_pen_points* edited = draw(20);
    edited->path = path_along(40);
    layer->remove_vec_object(edited->rendered);
    delete edited->rendered;
    edited->rendered = engine.render_vector_stroke(&pic, nullptr, edited);
    ASSERT_EQ(edited->rerender, 1);
    const LayerPixels shown = pixels_of(layer, pic.width, pic.height);
    EXPECT_GT(alpha_at(50, 40), 0);
    EXPECT_EQ(alpha_at(50, 20), 0);
    delete_vector_stroke(pic, layer, edited);
    EXPECT_EQ(pic.undo(), REDO_VEC_BRUSH);
    EXPECT_EQ(layer->strokes.back(), edited);
    ASSERT_NE(edited->path, nullptr);
    EXPECT_EQ(pixels_of(layer, pic.width, pic.height), shown);
}

TEST_F(VectorStrokeTest, UndoAndRedoOfStrokesKeepTheRedoRecords) {
    c_pen_points* first = draw(20);
    draw(60);
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(pic.undo(), UNDO_PAINT);
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(alpha_at(50, 20), 0);
    // The first redo replays its stroke; the second stroke's record stays on the redo stack.
    EXPECT_EQ(pic.redo(), REDO_VEC_BRUSH);
    EXPECT_EQ(pic.stacks.redo.size(), 1);
    EXPECT_EQ(layer->strokes.size(), 1);
    EXPECT_EQ(layer->strokes.at(0), first);
    EXPECT_EQ(pic.redo(), REDO_VEC_BRUSH);
    EXPECT_EQ(layer->strokes.size(), 2);
    EXPECT_GT(alpha_at(50, 20), 0);
    EXPECT_GT(alpha_at(50, 60), 0);
    // And back: undoing a re-rendered stroke takes it out again.
    EXPECT_EQ(pic.undo(), UNDO_VEC_BRUSH);
    EXPECT_EQ(layer->strokes.size(), 1);
}

TEST_F(VectorStrokeTest, DeleteAndUndoAfterChangingBrushAndColour) {
    c_pen_points* stroke_ = draw(40);
    const uint16_t red = stroke_->color[2];
    delete_vector_stroke(pic, layer, stroke_);
    EXPECT_EQ(layer->strokes.size(), 0);
    EXPECT_EQ(alpha_at(50, 40), 0);
    brush().set_size(30, false);
    set_selected_color(Rgb{1, 2, 3});
    EXPECT_EQ(pic.undo(), REDO_VEC_BRUSH);
    ASSERT_EQ(layer->strokes.size(), 1);
    EXPECT_EQ(layer->strokes.at(0), stroke_);
    EXPECT_EQ(stroke_->color[2], red);
    EXPECT_EQ(stroke_->brush->size(), 8);
    EXPECT_GT(alpha_at(50, 40), 0);
    EXPECT_EQ(pixel(50, 40)[0], 200);
}

TEST_F(VectorStrokeTest, ReplayTrimsNoHistory) {
    const int saved = undo_stack_limit;
    draw(20);
    c_pen_points* last = draw(60);
    undo_stack_limit = pic.stacks.undo.size() - 1;  // full
    const int depth = pic.stacks.undo.size();
    pic.undo();
    EXPECT_EQ(pic.stacks.undo.size(), depth - 1);
    pic.redo();  // replays the stroke
    EXPECT_EQ(pic.stacks.undo.size(), depth);
    EXPECT_EQ(layer->strokes.back(), last);
    undo_stack_limit = saved;
}

TEST_F(VectorStrokeTest, NearestStrokeOfTheVisibleLayers) {
    EXPECT_EQ(nearest_vector_stroke(pic, 50, 30), nullptr);
    c_pen_points* upper_row = draw(20);
    c_pen_points* lower_row = draw(40);
    EXPECT_EQ(nearest_vector_stroke(pic, 50, 30), upper_row);  // equally near: the first found
    EXPECT_EQ(nearest_vector_stroke(pic, 50, 38), lower_row);
    layer->visible = 0;
    EXPECT_EQ(nearest_vector_stroke(pic, 50, 30), nullptr);
    layer->visible = 1;
}

TEST_F(VectorStrokeTest, RecordsWithoutAnEngineOrAStrokeChangeNothing) {
    c_pen_points* stroke_ = draw(20);
    set_brush_engine(nullptr);
    c_pen_points* content = content_at(*stroke_, 100);
    EXPECT_THROW(vector_transform_record(pic, nullptr, layer, nullptr, stroke_, content), const char*);
    delete content;
    EXPECT_EQ(stroke_->recorded.at(0)->y, 20);
    EXPECT_THROW(vector_redo_record(pic, layer, nullptr), const char*);
    EXPECT_EQ(layer->strokes.size(), 1);
}

}  // namespace

namespace {

// Through the picture's interface the vector-stroke slots reach the picture's operations.
TEST_F(VectorStrokeTest, TheInterfaceReachesTheVectorStrokeOperations) {
    c_pen_points* first = draw(20);
    c_pen_points* second = draw(60);
    CPicture& base = pic;
    EXPECT_EQ(base.nearest_vector_stroke(50, 58), second);
    EXPECT_EQ(base.nearest_vector_stroke(50, 22), first);
    base.transform_vector_stroke(&engine, layer, nullptr, first, content_at(*first, 120));
    EXPECT_EQ(first->recorded.at(0)->y, 120);
    EXPECT_EQ(pic.stacks.top()->kind, UNDO_VEC_BRUSH_TRANSFORM);
    base.delete_vector_stroke(layer, second);
    EXPECT_EQ(layer->strokes.size(), 1);
    EXPECT_EQ(alpha_at(50, 60), 0);
    // The deletion's record holds the stroke; rendering it anew puts it back.
    auto* record = static_cast<c_redo_vec_brush*>(pic.stacks.top());
    c_pen_points* out = std::exchange(record->stroke, nullptr);
    std::unique_ptr<UndoData> back(base.rerender_vector_stroke(&engine, layer, out));
    EXPECT_EQ(back->kind, UNDO_VEC_BRUSH);
    EXPECT_EQ(layer->strokes.back(), out);
    EXPECT_GT(alpha_at(50, 60), 0);
}

}  // namespace
