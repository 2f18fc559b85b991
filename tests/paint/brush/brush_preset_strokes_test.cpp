// What the sample brushes paint, stroked through the brush engine with the tips and textures the
// build draws: pencils and pens lay one connected line, the polka dots leave gaps, the blurs only
// blur, the back-colour brushes lay the back colour where pressure calls for it, and no stroke
// shows a checkerboard.
#include "common/program_images.h"
#include "paint/bitmap/dib.h"
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_test_support.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/stroke_options.h"
#include "paint/tiles/tile_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

using namespace paint;

// The program's tips and textures in a folder of the test's own, there before a brush manager
// looks for them.
struct PresetImagesCopy {
    PresetImagesCopy() { copy_program_images(folder.os_path("")); }
    SettingsFolder folder;
};

// One layer of a picture, painted by sample brushes with the program's tips and a blue pen.
class PresetStrokeTest : public testing::Test, protected PresetImagesCopy {
protected:
    static constexpr int width = 256, height = 96, row = 48;
    static constexpr int band_top = 32, band_bottom = 64, stripe = 10;
    static constexpr int pen_blue = 200;

    PresetStrokeTest() {
        set_selected_color(Rgb{0, 0, pen_blue});
        fresh_picture();
    }
    ~PresetStrokeTest() override {
        set_selected_color(Rgb{});
        set_back_color(Rgb{});
    }

    void fresh_picture() {
        pic = std::make_unique<Pic>(get_tile_mgr(), width, height);
        layer = pic->layers.insert_new_layer(0);
        pic->rebuild_tree();
        pic->set_current_layer(layer);
    }

    // A straight stroke along the middle row at the size, pressure rising from a quarter to full.
    void stroke(const c_brush_preset& preset, double size, double x0 = 40, double x1 = width - 40) {
        apply_brush_text(preset.text);
        ASSERT_NE(mgr->current_brush()->tip(), nullptr) << kvplatform::cp932_to_utf8(preset.name);
        mgr->current_brush()->set_size(size, false);
        constexpr int moves = 40;
        engine.begin_stroke(pic.get(), nullptr, PAINT_BRUSH);
        engine.pen_down(x0, row, 1024, 1.0);
        for (int i = 1; i <= moves; ++i)
            engine.pen_move(x0 + (x1 - x0) * i / moves, row, 1024 + 3072.0 * i / moves, 1.0 + 8 * i);
        engine.pen_up(x1, row, 4096, 10.0 + 8 * moves);
        engine.end_stroke();
    }
    void stroke(const char* utf8_name, double size, double x0 = 40, double x1 = width - 40) {
        stroke(named(utf8_name), size, x0, x1);
    }

    static const c_brush_preset& named(const char* utf8_name) {
        for (const c_brush_preset& p : brush_presets)
            if (p.name == sjis(utf8_name)) return p;
        throw "no such preset";
    }

    // Red, green, blue, alpha.
    std::array<int, 4> pixel(int x, int y) const {
        uint8_t out[4];
        layer->pixel_at(out, x, y);
        return {out[0], out[1], out[2], out[3]};
    }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }

    // Red and yellow stripes from band_top to band_bottom, without blue.
    void lay_band() {
        c_dib24 band;
        band.create(width, band_bottom - band_top);
        for (int y = 0; y < band.height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = band.pixel_ptr(x, y);  // blue, green, red
                const bool red = (x / stripe) % 2 == 0;
                p[0] = 0;
                p[1] = red ? 40 : 200;
                p[2] = red ? 220 : 240;
            }
        Layer::copy_dib24_rect(layer, 0, band_top, width, band.height, band, 0, 0);
    }

    PublishedBrushMgr mgr;
    std::unique_ptr<Pic> pic;
    Layer* layer = nullptr;
    BrushEngine engine;
};

// Pencils, pens and the plain fills and markers: a line as wide as the brush, without dabs
// scattered beside it and without breaks along it.
TEST_F(PresetStrokeTest, PencilsAndPensLayOneConnectedLineNoWiderThanTwiceTheirSize) {
    const char* const lines[] = {
        "鉛筆K", "鉛筆寝かせ", "筆圧背景色", "ペン入れ 10_916", "厚塗り 11_214", "鉛筆 12_126", "鉛筆 12_132",
        "混色 12_146", "Gペン 12_150", "塗りむらの出る水彩 12_164", "塗りむらのできるブラシ 12_225",
        "鉛筆1 12_239a", "鉛筆2 12_239b", "鉛筆3 12_240", "ラフ用 12_241", "鉛筆風 12_242", "塗り 12_243",
        "境界線で重ね塗りで濃く 12_249b", "鉛筆 12_375", "コピック 12_571",
    };
    constexpr double size = 16;
    constexpr int x0 = 40, x1 = width - 40;
    for (const char* name : lines) {
        fresh_picture();
        stroke(name, size, x0, x1);
        int stray = 0, breaks = 0;
        for (int x = 0; x < width; ++x) {
            bool painted = false;
            for (int y = 0; y < height; ++y) {
                if (alpha(x, y) == 0) continue;
                painted = true;
                stray += std::abs(y - row) > size;
            }
            breaks += !painted && x > x0 + size && x < x1 - size;
        }
        EXPECT_EQ(stray, 0) << name << ": pixels farther than the size from the stroke";
        EXPECT_EQ(breaks, 0) << name << ": columns without paint along the stroke";
    }
}

// Polka dots: along the stroke, dots with clear ground between them.
TEST_F(PresetStrokeTest, PolkaDotsLeaveGapsBetweenDots) {
    stroke("水玉 11_990", 16);
    int dots = 0, gap = width;  // unpainted columns since the last dot
    for (int x = 0; x < width; ++x) {
        if (alpha(x, row) == 0) {
            ++gap;
            continue;
        }
        dots += gap >= 2;
        gap = 0;
    }
    EXPECT_GE(dots, 5) << "separate dots along the middle row";
}

// The blurs lay no colour of their own: nothing turns toward the pen's blue, and neighbouring
// stripes of the band run into each other.
TEST_F(PresetStrokeTest, BlursChangeTheBandWithoutLayingColour) {
    for (const char* name : {"色を置いて、ぼかす 12_215b", "ぼかし強 12_266"}) {
        fresh_picture();
        lay_band();
        stroke(name, 32);
        int blue = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) blue += pixel(x, y)[3] != 0 && pixel(x, y)[2] != 0;
        EXPECT_EQ(blue, 0) << name << ": pixels with the pen's colour";
        int contrast = 0;
        for (int x = 100; x < 160; x += 2 * stripe) contrast += pixel(x + stripe, row)[1] - pixel(x, row)[1];
        EXPECT_LT(contrast / 3, (200 - 40) / 2) << name << ": stripes blurred";
    }
}

// The back-colour brushes turn from the pen's colour to the back colour as their pressure curve
// says: along the stroke, where the pressure is light (about a quarter) and where it is heavy.
TEST_F(PresetStrokeTest, BackColourPresetsLayTheBackColourWherePressureCallsForIt) {
    struct Case {
        const char* name;
        bool back_when_light, back_when_heavy;
    };
    const Case cases[] = {
        {"筆圧背景色", false, true},
        {"筆圧背景色ps", true, false},
    };
    const Rgb back{250, 170, 0};
    set_back_color(back);
    // The stroke's pressure rises from a quarter at x 40 to full at x 216.
    constexpr int light_x = 48, heavy_x = 200;
    const auto near = [](const std::array<int, 4>& p, Rgb c) {
        return p[3] > 0 && std::abs(p[0] - c.r) <= 40 && std::abs(p[1] - c.g) <= 40 && std::abs(p[2] - c.b) <= 40;
    };
    for (const Case& c : cases) {
        fresh_picture();
        stroke(c.name, 16);
        const std::pair<int, bool> places[] = {{light_x, c.back_when_light}, {heavy_x, c.back_when_heavy}};
        for (const auto& [x, back_there] : places) {
            const std::array<int, 4> p = pixel(x, row);
            const Rgb want = back_there ? back : Rgb{0, 0, pen_blue};
            EXPECT_TRUE(near(p, want)) << c.name << " at x " << x << ": " << p[0] << " " << p[1] << " " << p[2] << " "
                                       << p[3] << ", not near the " << (back_there ? "back colour" : "pen's colour");
        }
    }
}

// A texture of 8-pixel squares shows in a stroke as a checkerboard: paint 8 pixels to the side
// differs (the squares alternate) while paint 8 pixels to the side and 8 down is alike (the
// squares' colours run along the diagonals). A grain, a shape or a row of dabs differs about as
// much or more along the diagonal.
TEST_F(PresetStrokeTest, NoStrokeHoldsAnEightPixelCheckerboard) {
    for (const c_brush_preset& preset : brush_presets) {
        fresh_picture();
        stroke(preset, 24);
        double beside = 0, diagonal = 0;
        int count = 0;
        for (int y = row - 10; y < row + 2; ++y)
            for (int x = 48; x + 8 < width - 48; ++x) {
                const int a = alpha(x, y), b = alpha(x + 8, y), c = alpha(x + 8, y + 8);
                if (a == 0 || b == 0 || c == 0) continue;
                beside += std::abs(a - b);
                diagonal += std::abs(a - c);
                ++count;
            }
        const bool checkerboard = count > 0 && beside / count > 8 && beside > 1.5 * diagonal;
        EXPECT_FALSE(checkerboard) << kvplatform::cp932_to_utf8(preset.name) << ": " << beside / std::max(count, 1)
                                   << " beside, " << diagonal / std::max(count, 1) << " along the diagonal";
    }
}

}  // namespace
