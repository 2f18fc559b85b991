// The tips and textures the build draws into the program folder: every sample brush finds its
// own, the tool brushes start with a round tip, and a round tip paints round dabs and round
// stroke ends.
#include "common/program_images.h"
#include "paint/bitmap/dib.h"
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_test_support.h"
#include "paint/brush_engine/brush_bitmap_factory.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace paint;

class ProgramImagesFolder {
public:
    ProgramImagesFolder() { copy_program_images(folder.os_path("")); }
    SettingsFolder folder;
};

class ProgramBrushImagesTest : public testing::Test, protected ProgramImagesFolder {
protected:
    PublishedBrushMgr mgr;
};

TEST_F(ProgramBrushImagesTest, EverySampleBrushFindsItsTipAndTexture) {
    ASSERT_FALSE(mgr->bitmap_sources.empty());
    for (const c_brush_preset& preset : brush_presets) {
        const BrushRecords records = brush_records(preset.text);
        const std::string name = kvplatform::cp932_to_utf8(preset.name);
        apply_brush_text(preset.text);
        const c_brush& brush = *mgr->current_brush();
        ASSERT_NE(brush.tip(), nullptr) << name;
        EXPECT_EQ(brush.tip()->name, records.at("b.bitmap_file")) << name;
        const std::string folder = records.at("b.bitmap_folder");
        EXPECT_EQ(brush.tip()->folder, folder.empty() ? "/" : folder) << name;
        ASSERT_NE(brush.tip()->bitmap, nullptr) << name;
        EXPECT_EQ(brush.tip()->bitmap->side, 400) << name;
        // Not a square: the tip's corner is clear.
        EXPECT_EQ(brush.tip()->bitmap->row(0)[0], 0) << name;
        const std::string texture = records.at("b.texture_file");
        if (texture.empty()) {
            EXPECT_EQ(brush.texture(), nullptr) << name;
            continue;
        }
        ASSERT_NE(brush.texture(), nullptr) << name;
        EXPECT_EQ(brush.texture()->name, texture) << name;
        EXPECT_NE(brush.texture()->plain, nullptr) << name;
        EXPECT_TRUE(brush.texture()->pow2) << name;
    }
}

TEST_F(ProgramBrushImagesTest, ToolBrushesStartWithTheHardCircle) {
    ASSERT_FALSE(mgr->bitmap_sources.empty());
    const BrushBitmapSource* first = mgr->bitmap_sources[0];
    EXPECT_EQ(first->name, sjis("円"));
    EXPECT_EQ(first->folder, "/");
    for (int tool : {tool_brush, tool_eraser}) EXPECT_EQ(mgr->tool_brush(tool)->tip(), first) << tool;
}

TEST_F(ProgramBrushImagesTest, PickerThumbnailsAreMadeAndCached) {
    for (int i = 0; i < mgr->bitmap_sources.size(); ++i) {
        BrushBitmapSource* tip = mgr->bitmap_sources[i];
        const c_dib24* thumb = tip->thumbnail();
        ASSERT_NE(thumb, nullptr) << tip->path;
        EXPECT_EQ(thumb->width, tip_thumbnail_side);
    }
    for (int i = 0; i < mgr->textures.size(); ++i)
        ASSERT_NE(mgr->textures[i]->thumbnail(), nullptr) << mgr->textures[i]->path;
    EXPECT_TRUE(folder.exists("/config/bitmap_thumbnail/自然/LEAF1.png"));
    EXPECT_TRUE(folder.exists("/config/texture_thumbnail/迷彩柄.png"));
}

// The largest difference between a tip's pixels and their mirror images across, down and over
// the diagonal.
int asymmetry(const BrushBitmap& tip) {
    const int n = tip.side;
    int worst = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int v = tip.row(y)[x];
            worst = std::max({worst, std::abs(v - tip.row(y)[n - 1 - x]), std::abs(v - tip.row(n - 1 - y)[x]),
                              std::abs(v - tip.row(x)[y])});
        }
    return worst;
}

TEST_F(ProgramBrushImagesTest, RoundTipDabsAreRoundAndSymmetric) {
    BrushBitmapSource* round = mgr->find_bitmap_source(sjis("円"), "/");
    ASSERT_NE(round, nullptr);
    round->load();
    const BrushBitmap& source = *round->bitmap;
    const int s = source.side;
    EXPECT_EQ(asymmetry(source), 0);
    EXPECT_EQ(source.row(s / 2)[s / 2], 255);
    EXPECT_EQ(source.row(0)[0], 0);
    EXPECT_TRUE(std::any_of(source.row(s / 4), source.row(s / 4) + s, [](uint16_t v) { return v > 0 && v < 255; }))
        << "an anti-aliased edge";

    BrushBitmap_factory factory(400.0);
    factory.set_src_bitmap(round->bitmap);
    for (int size : {5, 40, 119}) {
        const BrushBitmap* tip = factory.tip_for(size, 0, 0);
        ASSERT_NE(tip, nullptr) << size;
        const int n = tip->side;
        ASSERT_EQ(n, size);
        EXPECT_EQ(tip->row(n / 2)[n / 2], 255) << size;
        // A disc inscribed in a 5-pixel box still touches its corner pixels a little.
        const int corner_limit = size == 5 ? 63 : 0;
        for (int x : {0, n - 1})
            for (int y : {0, n - 1}) EXPECT_LE(tip->row(y)[x], corner_limit) << size << " corner " << x << "," << y;
        // The factory scales its 200-pixel copy by whole 1/256 steps of a pixel (trunc(a * 256 /
        // 200)), so the dab is up to a pixel short on the right and at the bottom: its mirror
        // images differ by at most that sliver of coverage.
        const double sliver = size - std::trunc(size * 256.0 / 200) * 200 / 256;
        EXPECT_LE(asymmetry(*tip), static_cast<int>(std::ceil(255 * sliver)) + 1) << size;
    }
}

// A picture of one layer painted by a brush engine, with the program's tips and a pen colour.
class ProgramImagesPicture : public testing::Test, protected ProgramImagesFolder {
protected:
    ProgramImagesPicture(int width, int height, Rgb pen) : pic(get_tile_mgr(), width, height) {
        layer = pic.layers.insert_new_layer(0);
        pic.rebuild_tree();
        pic.set_current_layer(layer);
        set_selected_color(pen);
    }
    ~ProgramImagesPicture() override { set_selected_color(Rgb{}); }

    // Red, green, blue, alpha.
    std::array<int, 4> pixel(int x, int y) const {
        uint8_t out[4];
        layer->pixel_at(out, x, y);
        return {out[0], out[1], out[2], out[3]};
    }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }

    // A stroke at full pressure from (x0, y) to (x1, y) in 20 moves.
    void straight_stroke(double x0, double x1, double y) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        engine.pen_down(x0, y, 4096, 1.0);
        for (int i = 1; i <= 20; ++i) engine.pen_move(x0 + (x1 - x0) * i / 20, y, 4096, 1.0 + i);
        engine.pen_up(x1, y, 4096, 22.0);
        engine.end_stroke();
    }

    PublishedBrushMgr mgr;
    Pic pic;
    Layer* layer = nullptr;
    BrushEngine engine;
};

// A stroke of the tool brush with the hard circle: round at both ends, not square.
class RoundStrokeTest : public ProgramImagesPicture {
protected:
    RoundStrokeTest() : ProgramImagesPicture(256, 192, Rgb{0, 0, 0}) {}
};

TEST_F(RoundStrokeTest, StrokeOfTheRoundTipHasRoundEnds) {
    c_brush& brush = *mgr->current_brush();
    brush.set_tip_bitmap(sjis("円"), "/", false);
    brush.set_size(40, false);
    mgr->set_param(&brush, 2, 256);
    mgr->set_param(&brush, 12, 0);
    const double y = 96, r = 20;
    straight_stroke(70, 186, y);
    // The painted run along the stroke's axis; each end is a half disc around a centre r in.
    int left = 0, right = 255;
    while (left < 255 && alpha(left, static_cast<int>(y)) == 0) ++left;
    while (right > 0 && alpha(right, static_cast<int>(y)) == 0) --right;
    ASSERT_LT(left + 4 * r, right) << "a stroke along the axis";
    for (int end : {left, right}) {
        const int in = end == left ? 1 : -1;
        const int cx = end + in * static_cast<int>(r), cy = static_cast<int>(y);
        const int reach = static_cast<int>(r) - 3, diagonal = static_cast<int>(0.7 * reach);
        EXPECT_EQ(alpha(cx, cy - reach), 255) << end;
        EXPECT_EQ(alpha(cx, cy + reach), 255) << end;
        EXPECT_GT(alpha(cx - in * diagonal, cy - diagonal), 128) << end;
        EXPECT_GT(alpha(cx - in * diagonal, cy + diagonal), 128) << end;
        // The corners of the end's square, where a square tip paints: clear.
        EXPECT_EQ(alpha(end + in, cy - reach), 0) << end;
        EXPECT_EQ(alpha(end + in, cy + reach), 0) << end;
    }
}

// Sample brushes that work on the paint already there, stroked across a band of red and yellow
// stripes with a blue pen.
class PaintWorkingBrushTest : public ProgramImagesPicture {
protected:
    static constexpr int band_top = 48, band_bottom = 80, stripe = 10;

    PaintWorkingBrushTest() : ProgramImagesPicture(256, 128, Rgb{0, 0, 200}) {}

    // Stripes from column 0 to `right`, red from column 0.
    void lay_band(int right) {
        c_dib24 band;
        band.create(right, band_bottom - band_top);
        for (int y = 0; y < band.height; ++y)
            for (int x = 0; x < right; ++x) {
                const bool red = (x / stripe) % 2 == 0;
                unsigned char* p = band.pixel_ptr(x, y);  // blue, green, red
                p[0] = 0;
                p[1] = red ? 40 : 200;
                p[2] = red ? 220 : 240;
            }
        Layer::copy_dib24_rect(layer, 0, band_top, right, band.height, band, 0, 0);
    }

    // A straight stroke of the named sample brush at size 32 and full pressure along y = 64.
    void stroke_with(const char* name, double x0, double x1) {
        bool found = false;
        for (const c_brush_preset& p : brush_presets)
            if (p.name == sjis(name)) {
                apply_brush_text(p.text);
                found = true;
            }
        ASSERT_TRUE(found) << name;
        mgr->current_brush()->set_size(32, false);
        straight_stroke(x0, x1, 64);
    }

};

// The strong blur lays no colour of its own: nothing turns blue, and neighbouring stripes run
// into each other.
TEST_F(PaintWorkingBrushTest, StrongBlurOnlyBlurs) {
    lay_band(256);
    stroke_with("ぼかし強 12_266", 30, 226);
    for (int y = 0; y < 128; y += 2)
        for (int x = 0; x < 256; x += 3) {
            const std::array<int, 4> p = pixel(x, y);
            if (p[3] != 0) {
                ASSERT_EQ(p[2], 0) << x << "," << y;
            }
        }
    const int red_green = pixel(125, 64)[1], yellow_green = pixel(135, 64)[1];
    EXPECT_LT(yellow_green - red_green, (200 - 40) / 2) << "stripes blurred";
}

// Placing and stretching: the stroke drags the band's paint on past the band's end.
TEST_F(PaintWorkingBrushTest, PlaceAndStretchDragsThePaint) {
    lay_band(100);
    stroke_with("色を置いて、伸ばす 12_215a", 40, 220);
    const std::array<int, 4> dragged = pixel(140, 64);
    EXPECT_GT(dragged[3], 64);
    EXPECT_GT(dragged[0], dragged[2]) << "red and yellow, not the pen's blue";
}

}  // namespace
