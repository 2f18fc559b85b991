// The dab stage through the engine: symmetry and division copies of every dab, jitter scaled by
// the paint under dabs outside the picture, and tall dabs drawn in rows on the workers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "paint/brush/brush_bitmap.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/picture/paper.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config_params.h"

namespace {

using namespace paint;

class DabStageTest : public EngineTest {
protected:
    explicit DabStageTest(int width = 256, int height = 192) : EngineTest(width, height) {}
    ~DabStageTest() override {
        params::mirror_on = false;
        params::rot_symmetry = 1;
        params::stroke_eraser = stroke_eraser_was;
        division_mode = 0;
    }

    // One dab of the normal type, alone in its stroke.
    void one_dab(double x, double y, double radius) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        normal->draw_dab(x, y, radius, normal->current_color(), nullptr);
        engine.end_stroke();
    }
    bool painted(int x, int y) const { return pixel(x, y)[3] != 0; }

    // A stroke-eraser stroke that starts one pixel beside a stroke finds that stroke's stamp and
    // erases its paint only, though it passes over another stroke.
    void erase_the_first_of_two_strokes() {
        params::stroke_eraser = true;
        set(18, 0);
        brush().set_size(3, false);
        stroke({{50, 40, 4096}, {50, 160, 4096}});
        stroke({{150, 40, 4096}, {150, 160, 4096}});
        int beside = 50;
        while (painted(beside, 100)) ++beside;
        ASSERT_LT(beside, 60);

        brush().set_size(20, false);
        stamp_first_dab = 1;  // the first dab lies where the stroke starts
        engine.shift_held = true;
        stroke({{beside + 0.5, 100, 4096}, {170, 100, 4096}}, PAINT_ERASE);
        engine.shift_held = false;
        EXPECT_FALSE(painted(50, 100));
        EXPECT_TRUE(painted(150, 100)) << "another stroke's paint stays";
        EXPECT_TRUE(painted(50, 60)) << "out of the eraser's reach";
    }

    const bool stroke_eraser_was = params::stroke_eraser;
};

TEST_F(DabStageTest, SymmetryAndDivisionRepeatEveryDab) {
    params::rot_symmetry = 4;  // around (0, 0) while no canvas view gives a centre
    stroke({{150, 100, 4096}, {160, 100, 4096}});
    const auto& dabs = normal->dabs;
    ASSERT_FALSE(dabs.empty());
    ASSERT_EQ(dabs.size() % 4, 0u);
    for (size_t k = 0; k < dabs.size(); k += 4) {
        EXPECT_NEAR(dabs[k + 1].x, -dabs[k].y, 1e-9);  // a quarter turn
        EXPECT_NEAR(dabs[k + 1].y, dabs[k].x, 1e-9);
        EXPECT_NEAR(dabs[k + 2].x, -dabs[k].x, 1e-9);
    }

    params::rot_symmetry = 1;
    division_mode = 1;
    normal->dabs.clear();
    stroke({{30, 20, 4096}, {40, 20, 4096}});
    ASSERT_EQ(dabs.size() % 4, 0u);
    for (size_t k = 0; k < dabs.size(); k += 4) {
        EXPECT_EQ(dabs[k + 1].x, dabs[k].x + 128);  // cells of half the 256 x 192 picture
        EXPECT_EQ(dabs[k + 2].y, dabs[k].y + 96);
    }
}

TEST_F(DabStageTest, PaintScaledJitterOutsideThePictureIsNoJitter) {
    // Dabs centred just outside every edge find no probe inside the sheet: no paint under them,
    // so no jitter, and the jitter table is never read.
    set(24, 1);
    set(46, 1);
    set_brush_jitter_position(0);
    const int first = brush_jitter_random();
    set_brush_jitter_position(0);
    stroke({{-3, 40, 4096}, {-3, 150, 4096}});
    stroke({{258, 40, 4096}, {258, 150, 4096}});
    stroke({{40, -3, 4096}, {200, -3, 4096}});
    stroke({{40, 194, 4096}, {200, 194, 4096}});
    EXPECT_EQ(brush_jitter_random(), first);
    EXPECT_NE(pixel(0, 100)[3], 0);  // the dabs reach into the picture
    EXPECT_NE(pixel(100, 191)[3], 0);
    // Inside, over paint, the same brush jitters.
    set_brush_jitter_position(0);
    stroke({{100, 100, 4096}, {120, 100, 4096}});
    stroke({{100, 100, 4096}, {120, 100, 4096}});
    EXPECT_NE(brush_jitter_random(), first);
}

// Dabs of 60 pixels are drawn in rows on the workers, the alpha-mix rows adding to the
// stroke's totals from every row.
// Small dabs under the normal rule go through the kernel with all their rows at once; given the
// kernel as an override they go row by row. The same dabs, half opaque, over the same paint (a
// layer of dabs beneath, some cut by the picture's top edge), in two strokes 128 pixels apart,
// leave the same pixels.
TEST_F(DabStageTest, SmallDabsAllRowsAtOnceLeaveWhatRowByRowLeaves) {
    set(2, 140);
    auto dabs = [&](double dx, brush_kernel kernel, double radius_scale) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        for (int i = 0; i < 60; ++i) {
            const double x = 6.3 + i * 1.87 + dx, y = (i % 7) * 9.4 - 2.2 + (i % 3) * 0.37;
            normal->draw_dab(x, y, (0.8 + (i % 9) * 0.9) * radius_scale, normal->current_color(), kernel);
        }
        engine.end_stroke();
    };
    for (double dx : {0.0, 128.0}) dabs(dx, brush_px_normal, 1.3);
    dabs(0, nullptr, 1.0);
    dabs(128, brush_px_normal, 1.0);
    int painted_pixels = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(pixel(x, y), pixel(x + 128, y)) << x << "," << y;
            painted_pixels += painted(x, y);
        }
    EXPECT_GT(painted_pixels, 1000);
}

TEST_F(DabStageTest, DabRowsThreadTallDabs) {
    brush().set_size(60, false);
    set(50, 100);
    stroke({{60, 60, 4096}, {190, 120, 4096}});
    EXPECT_GT(pixel(120, 90)[3], 100);
    EXPECT_EQ(pixel(250, 10)[3], 0);
}

// The tip turns by the dab's angle around the dab centre: a bar along x stands upright at 90
// degrees and lies on a diagonal at 45 degrees, whose turned tip is larger by its margin.
TEST_F(DabStageTest, RotatedTipsTurnAroundTheDabCentre) {
    set(18, 0);
    BrushBitmap bar(40);
    for (int y = 18; y < 22; ++y)
        for (int x = 0; x < 40; ++x) bar.row(y)[x] = 255;
    engine.set_tip_source(&bar);
    one_dab(100, 40, 20);  // no rotation mode: the bar as it is
    EXPECT_TRUE(painted(85, 40) && painted(114, 40));
    EXPECT_FALSE(painted(100, 25) || painted(100, 55));

    set(25, 3);  // a rotation mode that only adds the brush's angle
    set(31, 90);
    one_dab(100, 100, 20);
    EXPECT_TRUE(painted(100, 85) && painted(100, 114));
    EXPECT_FALSE(painted(85, 100) || painted(114, 100));

    set(31, 45);
    one_dab(100, 160, 20);
    EXPECT_TRUE(painted(100, 160));
    EXPECT_NE(painted(90, 150) && painted(110, 170), painted(110, 150) && painted(90, 170));
    EXPECT_FALSE(painted(114, 160) || painted(100, 174));
}

// Mix mode 1 at its ends: without the canvas and with the full supplement the running colour is
// the pen colour at every dab; with the full canvas and no supplement, over opaque paint, it
// becomes the canvas colour.
TEST_F(DabStageTest, MixMode1AtBothEnds) {
    set(18, 0);
    brush().set_size(20, false);
    stroke({{40, 100, 4096}, {220, 100, 4096}});
    ASSERT_EQ(pixel(130, 100), (std::array<int, 4>{200, 100, 50, 255}));

    set(15, 1);
    set(13, 0);
    set(4, 0);
    set(5, 256);
    set_selected_color(Rgb{10, 220, 90});
    stroke({{40, 100, 4096}, {220, 100, 4096}});
    EXPECT_EQ(pixel(130, 100), (std::array<int, 4>{10, 220, 90, 255}));
    EXPECT_EQ(engine.stroke_color[0], 90 * 256);
    EXPECT_EQ(engine.stroke_color[1], 220 * 256);
    EXPECT_EQ(engine.stroke_color[2], 10 * 256);

    set(13, 256);
    set(4, 256);
    set(5, 0);
    set_selected_color(Rgb{250, 0, 0});
    stroke({{40, 100, 4096}, {220, 100, 4096}});
    const std::array<int, 4> expected{10, 220, 90, 255};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixel(130, 100)[k], expected[k], 1) << k;
    EXPECT_NEAR(engine.stroke_color[2], 10 * 256, 256);
}

TEST_F(DabStageTest, StrokeEraserStartingBesideAStrokeErasesThatStroke) { erase_the_first_of_two_strokes(); }

// A picture whose sheet is mapped on large pages, which the idle work after every stroke gives
// back wherever it can: the stamps of the earlier strokes come back with their blocks.
class GivenBackSheetTest : public DabStageTest {
protected:
    GivenBackSheetTest() : DabStageTest(640, 384) {
        pic.paper->set_give_back_policy({0, 0});
        idle_after_stroke = true;
    }
};

TEST_F(GivenBackSheetTest, StrokeEraserStillFindsAnEarlierStroke) { erase_the_first_of_two_strokes(); }

}  // namespace

namespace {

using namespace paint;

// The textured eraser (texture mode 1) erases through the texture's floor alone: an erase
// kernel before the floor row would take the alpha below it.
TEST_F(DabStageTest, TexturedEraserStopsAtTheFloorHoweverOftenItPasses) {
    set(18, 0);
    set(50, 0);
    stroke({{40, 40, 4096}, {120, 40, 4096}});
    ASSERT_EQ(pixel(80, 40)[3], 255);

    c_texture_bitmap record("t", "t.png", "/");
    record.plain = new c_bitmap<unsigned char>(4, 4);
    record.inverted = new c_bitmap<unsigned char>(4, 4);
    for (c_bitmap<unsigned char>* plane : {record.plain, record.inverted})
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) plane->data[y * plane->stride + x] = 128;
    record.mask_x = record.mask_y = 3;
    record.pow2 = true;
    brush().set_texture(&record, false);
    set(21, 1);
    set(6, 256);
    set(30, 1);
    for (int pass = 0; pass < 3; ++pass) {
        stroke({{40, 40, 4096}, {120, 40, 4096}}, PAINT_ERASE);
        EXPECT_EQ(pixel(80, 40)[3], 128) << "pass " << pass;
    }
    brush().set_texture(nullptr, false);
}

}  // namespace
