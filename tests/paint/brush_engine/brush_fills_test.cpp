#include "paint/brush_engine/brush_fills.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine_fixture.h"
#include "paint/bitmap/bitmap.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_span.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/fill/fill_regions.h"
#include "paint/picture/paper.h"
#include "paint/seams/color_services.h"
#include "paint/seams/fill_engine.h"
#include "paint/base/modifier_keys.h"
#include "paint/settings/config_params.h"
#include "paint/fill/picture_view.h"

namespace {

using namespace paint;

// Every span a fill hands to its kernel, with its coverage and first colour.
struct seen_span {
    int x, y, count;
    std::vector<uint16_t> coverage;
    std::array<uint16_t, 3> first_bgr;
};
std::vector<seen_span> g_spans;

void recording_kernel(brush_span& span) {
    seen_span s{span.x, span.y, span.count, std::vector<uint16_t>(span.coverage, span.coverage + span.count), {}};
    for (int k = 0; k < 3; ++k) s.first_bgr[k] = span.colors ? span.colors[k] : 0;
    g_spans.push_back(std::move(s));
}

class FillTest : public EngineTest {
protected:
    explicit FillTest(int width = 200, int height = 130) : EngineTest(width, height) {
        g_spans.clear();
        params::gradient_opacity = 256;
        params::gradient_kind = 1;
        params::gradient_blend = 1;
        set_back_color(Rgb{0, 0, 255});
    }
    ~FillTest() override {
        params::gradient_kind = 1;
        set_back_color(Rgb{});
    }

    void fresh_layer() {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
    }

    // A selection of one grey level over the whole picture.
    void select_grey(unsigned char grey) {
        c_bitmap<unsigned char> sel(pic.cols * 64, pic.rows * 64);
        sel.fill_rect(0, 0, pic.width, pic.height, grey);
        sel.fill_rect(pic.width, 0, sel.width, sel.height, 0);
        sel.fill_rect(0, pic.height, sel.width, sel.height, 0);
        pic.set_selection_mask(sel);
        pic.has_selection = 1;
    }

    template <class Fill>
    void in_stroke(Fill fill, int tool = PAINT_LAYER_PIXELS) {
        engine.begin_stroke(&pic, nullptr, tool);
        fill();
        engine.end_stroke();
    }
};

TEST_F(FillTest, MaskCoverageIsOpacityTimesMaskAndEmptyTilesAreSkipped) {
    c_bitmap<unsigned char> mask(pic.width, pic.height);
    mask.fill_rect(0, 0, pic.width, pic.height, 0);
    mask.fill_rect(10, 5, 20, 3, 255);
    for (int opacity : {256, 128}) {
        g_spans.clear();
        in_stroke([&] { engine.fill_mask_bitmap(mask, 0, 0, pic.width, pic.height, opacity, recording_kernel); });
        // Only the one tile under the mask is painted, one span per row of it.
        ASSERT_EQ(g_spans.size(), 64u);
        const seen_span& row6 = g_spans[6];
        EXPECT_EQ(row6.x, 0);
        EXPECT_EQ(row6.count, 64);
        EXPECT_EQ(row6.coverage[9], 0);
        EXPECT_EQ(row6.coverage[10], opacity == 256 ? 65280 : 32640);
    }
    // The rectangle is clipped to the picture and to the mask.
    g_spans.clear();
    in_stroke([&] { engine.fill_mask_bitmap(mask, -50, -50, 20, 100000, 256, recording_kernel); });
    ASSERT_FALSE(g_spans.empty());
    EXPECT_EQ(g_spans[0].count, 20);
}

TEST_F(FillTest, MaskThroughSelectionAndTexturedColours) {
    c_bitmap<unsigned char> mask(pic.width, pic.height);
    mask.fill_rect(0, 0, pic.width, pic.height, 255);
    select_grey(128);
    in_stroke([&] { engine.fill_mask_bitmap(mask, 0, 0, 1, 1, 256, recording_kernel); });
    ASSERT_EQ(g_spans.size(), 1u);
    EXPECT_EQ(g_spans[0].coverage[0], 256 * ((255 * 128 * 257 + 255) >> 16));

    // The texture picks the ramp's entry per pixel; a full selection leaves full coverage full.
    select_grey(255);
    set_color_ramp(Rgb{0, 0, 0}, Rgb{255, 128, 0});
    c_bitmap<unsigned char> texture(2, 1);
    texture.row(0)[0] = 255, texture.row(0)[1] = 0;
    set(6, 256);
    g_spans.clear();
    in_stroke([&] {
        const c_bitmap_shift<unsigned char> view(&mask, 0, 0, mask.width, mask.height, false);
        engine.fill_with_mask_textured(view, 3, 0, 5, 1, 256, texture, recording_kernel);
    });
    ASSERT_EQ(g_spans.size(), 1u);
    EXPECT_EQ(g_spans[0].coverage[0], 65280);
    const uint16_t* entry = color_ramp()[texture_ramp_entry(0, 256)];  // x = 3 reads texture column 1
    EXPECT_EQ(g_spans[0].first_bgr[0], entry[2]);
    EXPECT_EQ(g_spans[0].first_bgr[2], entry[0]);
}

class SmallFillTest : public FillTest {
protected:
    SmallFillTest() : FillTest(100, 100) {}
};

TEST_F(SmallFillTest, FillLayerCoversThePictureOnly) {
    in_stroke([&] { engine.fill_layer(); });
    EXPECT_EQ(pixel(99, 99), (std::array<int, 4>{200, 100, 50, 255}));
    // The tiles' margin past the picture stays transparent: growing the canvas shows no band.
    ASSERT_TRUE(pic.resize_canvas(0, 0, 28, 28));
    EXPECT_EQ(pixel(99, 99)[3], 255);
    EXPECT_EQ(pixel(100, 10)[3], 0);
    EXPECT_EQ(pixel(10, 100)[3], 0);
    EXPECT_EQ(pixel(127, 127)[3], 0);
}

TEST_F(FillTest, FillLayerThroughGreySelection) {
    select_grey(128);
    in_stroke([&] { engine.fill_layer(); });
    EXPECT_EQ(pixel(5, 5)[3], 128);  // coverage 32768
}

TEST_F(FillTest, TexturedFillLayerAppliesTheSelectionOnce) {
    c_texture_bitmap texture("t", "", "");
    texture.plain = new c_bitmap<unsigned char>(4, 4);
    texture.inverted = new c_bitmap<unsigned char>(4, 4);
    texture.plain->fill_rect(0, 0, 4, 4, 255);
    texture.inverted->fill_rect(0, 0, 4, 4, 0);
    brush().set_texture(&texture, false);
    set(21, 2);
    for (const auto& c : {std::array<int, 2>{128, 128}, std::array<int, 2>{255, 255}}) {
        fresh_layer();
        select_grey(static_cast<unsigned char>(c[0]));
        in_stroke([&] { engine.fill_layer(); });
        EXPECT_EQ(pixel(7, 7)[3], c[1]) << "selection " << c[0];
    }
    brush().set_texture(nullptr, false);
}

TEST_F(FillTest, LinearGradientRowsAndEnds) {
    // Horizontal: every row alike, the colour reached at x = 100 kept from there on.
    in_stroke([&] { engine.fill_linear_gradient({0, 10}, {100, 10}); });
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{200, 100, 50, 255}));
    for (int x : {30, 99, 100, 150, 199}) EXPECT_EQ(pixel(x, 0), pixel(x, 129)) << x;
    EXPECT_EQ(pixel(150, 3), pixel(100, 3));
    EXPECT_NE(pixel(99, 3), pixel(30, 3));
    // Vertical with p1 above p0: the top rows take p1's end colour.
    fresh_layer();
    in_stroke([&] { engine.fill_linear_gradient({5, 100}, {5, 20}); });
    EXPECT_EQ(pixel(3, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(3, 129), (std::array<int, 4>{200, 100, 50, 255}));
}

TEST_F(FillTest, LinearGradientDegenerateDrags) {
    // Both ends inside one row: above it the start colour, from it on the end colour.
    in_stroke([&] { engine.fill_linear_gradient({5, 40.2}, {5, 40.7}); });
    EXPECT_EQ(pixel(3, 39), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(pixel(3, 40), (std::array<int, 4>{0, 0, 255, 255}));
    // Nearly vertical: the general branch's ends lie some 1e13 pixels outside the picture, so
    // the whole-pixel step is 0 and every written pixel keeps the start colour.
    fresh_layer();
    in_stroke([&] { engine.fill_linear_gradient({5, 0}, {5 + 1e-9, 129}); });
    for (int y : {0, 64, 128, 129})
        for (int x : {0, 100, 199}) EXPECT_EQ(pixel(x, y), (std::array<int, 4>{200, 100, 50, 255})) << x << "," << y;
    // Coinciding points and points without a place paint nothing.
    fresh_layer();
    in_stroke([&] {
        engine.fill_linear_gradient({5, 5}, {5, 5});
        engine.fill_radial_gradient({5, 5}, {5, 5});
        engine.fill_linear_gradient({0, 0}, {std::nan(""), 3});
    });
    EXPECT_EQ(pixel(5, 5)[3], 0);
}

TEST_F(FillTest, GradientInsideFullSelectionStaysFull) {
    select_grey(255);
    in_stroke([&] { engine.fill_linear_gradient({0, 10}, {100, 10}); });
    EXPECT_EQ(pixel(0, 0)[3], 255);
}

TEST_F(FillTest, RadialGradientOfKind2) {
    params::gradient_kind = 2;
    in_stroke([&] { engine.fill_radial_gradient({60, 60}, {80, 60}); });
    EXPECT_EQ(pixel(60, 60), (std::array<int, 4>{200, 100, 50, 255}));
    EXPECT_EQ(pixel(60, 81)[3], 0);
    EXPECT_EQ(pixel(81, 60)[3], 0);
    EXPECT_EQ(pixel(10, 10)[3], 0);
    EXPECT_GT(pixel(70, 60)[3], 0);
}

TEST_F(FillTest, RadialGradientCentredLeftOfThePicture) {
    params::gradient_kind = 2;
    in_stroke([&] { engine.fill_radial_gradient({-50, 100}, {50, 100}); });
    // Distances from the true centre: column 0 lies half-way out, column 50 on the edge.
    EXPECT_NEAR(pixel(0, 100)[3], 127, 1);
    EXPECT_EQ(pixel(50, 100)[3], 0);
    EXPECT_GT(pixel(20, 100)[3], 0);
}

TEST_F(FillTest, RadialGradientFillsEveryRowWithAnOpaqueOutside) {
    in_stroke([&] { engine.fill_radial_gradient({300, 60}, {310, 60}); });
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(199, 60), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(BrushFillsTest, JitterRepeatsWithPeriod32768) {
    set_brush_jitter_position(0);
    EXPECT_EQ(brush_jitter_random(), 2 * 5578);
    EXPECT_EQ(brush_jitter_random(), 2 * 29245);
    std::vector<int> first(40000);
    for (int& v : first) v = brush_jitter_random();
    for (int k = 0; k + 32768 < 40000; k += 997) EXPECT_EQ(first[k], first[k + 32768]) << k;
    for (int v : first) ASSERT_TRUE(v >= 0 && v <= 65534 && v % 2 == 0);
    set_brush_jitter_position(32767);
    EXPECT_EQ(brush_jitter_random(), 2 * 24258);
    EXPECT_EQ(brush_jitter_position(), 0);
}

TEST(BrushFillsTest, TextureScalesTheMaskRepeatedFromItsOrigin) {
    c_bitmap<unsigned char> mask(5, 3), texture(2, 2);
    mask.fill_rect(0, 0, 5, 3, 255);
    mask.row(2)[4] = 100;
    texture.row(0)[0] = 255, texture.row(0)[1] = 128, texture.row(1)[0] = 0, texture.row(1)[1] = 64;
    apply_texture_to_mask(mask, texture);
    EXPECT_EQ(mask.row(0)[0], (255 * 255 * 257 + 1024) >> 16);
    EXPECT_EQ(mask.row(0)[3], (255 * 128 * 257 + 1024) >> 16);
    EXPECT_EQ(mask.row(1)[2], 0);
    EXPECT_EQ(mask.row(2)[4], (100 * 255 * 257 + 1024) >> 16);
    c_bitmap<unsigned char> empty(0, 0);
    apply_texture_to_mask(mask, empty);  // nothing to repeat: the mask stays
    EXPECT_EQ(mask.row(1)[2], 0);
}

}  // namespace

namespace {

using namespace paint;

// The engine, once published, is the fill tools' engine: erasing through it clears at full strength.
TEST_F(FillTest, PublishedEngineServesTheFillTools) {
    in_stroke([&] { engine.fill_layer(); });
    set_brush_engine(&engine);
    c_fill_engine* tools = installed_fill_engine();
    ASSERT_EQ(tools, &engine.fill_bridge);
    c_bitmap<unsigned char> mask(pic.width, pic.height);
    mask.fill_rect(0, 0, pic.width, pic.height, 0);
    mask.fill_rect(10, 10, 5, 5, 255);
    const c_bitmap_shift<unsigned char> view(&mask, 0, 0, mask.width, mask.height, false);
    tools->begin_stroke(&pic, nullptr, PAINT_BUCKET);
    tools->fill_with_mask(view, 0, 0, pic.width, pic.height, 256, fill_kernel::erase);
    tools->end_stroke();
    EXPECT_EQ(pixel(12, 12)[3], 0);
    EXPECT_EQ(pixel(9, 12)[3], 255);
    set_brush_engine(nullptr);
    EXPECT_EQ(installed_fill_engine(), nullptr);
}

TEST_F(FillTest, TheBucketPaintsThroughThePublishedEngineAndAltErasesFully) {
    // A closed square outline on the layer; the bucket at its centre fills the inside only.
    in_stroke([&] { engine.fill_layer(); });   // an opaque layer in the selected colour
    c_bitmap<unsigned char> hole(pic.width, pic.height);
    hole.fill_rect(0, 0, pic.width, pic.height, 0);
    hole.fill_rect(41, 41, 38, 38, 255);
    const c_bitmap_shift<unsigned char> inside(&hole, 0, 0, hole.width, hole.height, false);
    in_stroke([&] { engine.fill_with_mask(inside, 0, 0, pic.width, pic.height, 256, brush_px_erase); });
    ASSERT_EQ(pixel(60, 60)[3], 0);
    params::bucket_all_layers = false;
    params::bucket_antialias = false;
    params::bucket_expand = 0;
    params::bucket_tolerance = 0;
    params::bucket_contiguous = true;
    params::bucket_size_limit = false;
    params::bucket_use_selection = false;
    params::bucket_target = 0;
    params::wand_close_gaps = false;
    set_brush_engine(&engine);
    set_selected_color(Rgb{10, 20, 30});
    // Opacity 128 over the full mask is coverage 32640, half of 65280.
    params::bucket_opacity = 128;
    bucket_fill_at(picture_view(&pic).view(), 60, 60);
    EXPECT_EQ(pixel(60, 60)[3], 127);
    pic.undo();
    params::bucket_opacity = 256;
    bucket_fill_at(picture_view(&pic).view(), 60, 60);
    EXPECT_EQ(pixel(60, 60), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(pixel(41, 41)[3], 255);
    EXPECT_NE(pixel(20, 20)[0], 10) << "the outside keeps its paint";
    params::bucket_opacity = 64;
    held_modifiers().alt = true;  // Alt: erase at full strength whatever the opacity
    bucket_fill_at(picture_view(&pic).view(), 60, 60);
    EXPECT_EQ(pixel(60, 60)[3], 0);
    EXPECT_EQ(pixel(20, 20)[3], 255);
    params::bucket_opacity = 256;
    held_modifiers().alt = false;
    set_brush_engine(nullptr);
}

}  // namespace
