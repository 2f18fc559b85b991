// The dab stage through the engine: symmetry and division copies of every dab, jitter scaled by
// the paint under dabs outside the picture, and tall dabs drawn in rows on the workers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/settings/config_params.h"

namespace {

using namespace paint;

class DabStageTest : public EngineTest {
protected:
    ~DabStageTest() override {
        params::mirror_on = false;
        params::rot_symmetry = 1;
        division_mode = 0;
    }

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
TEST_F(DabStageTest, DabRowsThreadTallDabs) {
    brush().set_size(60, false);
    set(50, 100);
    stroke({{60, 60, 4096}, {190, 120, 4096}});
    EXPECT_GT(pixel(120, 90)[3], 100);
    EXPECT_EQ(pixel(250, 10)[3], 0);
}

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
