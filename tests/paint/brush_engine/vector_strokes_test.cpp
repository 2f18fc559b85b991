#include "paint/picture/pic_vector_strokes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine_fixture.h"
#include "paint/layer/pen_points.h"
#include "paint/seams/undo_limit.h"
#include "paint/undo/undo_data.h"
#include "paint/undo/undo_stacks.h"

namespace {

using namespace paint;
using LayerPixels = std::vector<std::array<int, 4>>;

class VectorStrokeTest : public EngineTest {
protected:
    VectorStrokeTest() {
        layer->vector_flags[0] = 1;
        set_brush_engine(&engine);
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
