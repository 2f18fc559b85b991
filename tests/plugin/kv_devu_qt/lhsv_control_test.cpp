// The plug-in's HSV picker: its geometry, the ring and triangle it computes (compared with the
// program's conversion and with an independent transcription of the program's colour-dock
// picker), presses and drags on ring and triangle, and the caches a resize drops.
#include "hsv_ctrl_peer.h"
#include "kv_devu_qt/toolkit/lhsv_control.h"
#include "paint/base/hsv.h"
#include "toolkit_fixture.h"

namespace kvdevu_test {
namespace {

using Op = RecordingGraphics::Op;

TEST(HsvApproxTest, TheLibrarysConversionIsTheProgramsForEveryInput) {
    for (int h = 0; h < 360; ++h)
        for (int s = 0; s < 256; ++s)
            for (int v = 0; v < 256; ++v) {
                const LRgb8 ours = hsv_to_rgb_approx({h, uint8_t(s), uint8_t(v)});
                const paint::Rgb program = paint::hsv_to_rgb_approx(paint::Hsv{h, uint8_t(s), uint8_t(v)});
                if (ours.r != program.r || ours.g != program.g || ours.b != program.b)
                    FAIL() << h << " " << s << " " << v;
            }
    struct example {
        LHsv hsv;
        int r, g, b;
    };
    for (const example& e : {example{{30, 255, 255}, 255, 128, 0}, example{{60, 100, 50}, 49, 50, 30}}) {
        const LRgb8 ours = hsv_to_rgb_approx(e.hsv);
        const paint::Rgb program = paint::hsv_to_rgb_approx(paint::Hsv{e.hsv.h, e.hsv.s, e.hsv.v});
        EXPECT_EQ((std::array<int, 3>{ours.r, ours.g, ours.b}), (std::array<int, 3>{e.r, e.g, e.b}));
        EXPECT_EQ((std::array<int, 3>{program.r, program.g, program.b}), (std::array<int, 3>{e.r, e.g, e.b}));
    }
}

struct HsvControlTest : ::testing::Test {
    std::shared_ptr<RecordingGraphics> back = std::make_shared<RecordingGraphics>();
    LGraphics graphics{back};
    std::shared_ptr<LHsvControl> control = std::make_shared<LHsvControl>();

    HsvControlTest() { control->arrange_width(nullptr, 200); }

    void paint() {
        back->calls.clear();
        control->on_paint(&graphics);
    }
    const uint8_t* pixel(int x, int y) const {
        return &control->surface->pixels[size_t(y) * size_t(control->surface->stride) + size_t(x) * 4];
    }
    void press(float x, float y) {
        LMouseEvent e{x, y, true};
        control->on_left_down(&e);
    }
    void drag(float x, float y) {
        LMouseEvent e{x, y, true};
        control->on_mouse_move(&e);
    }
    void release(float x, float y) {
        LMouseEvent e{x, y, false};
        control->on_left_up(&e);
    }
    std::array<int, 3> colour() const { return {control->hsv.h, control->hsv.s, control->hsv.v}; }
};

TEST_F(HsvControlTest, TheControlIsSquareWithTheTriangleInsideTheRing) {
    EXPECT_EQ(control->width, 200);
    EXPECT_EQ(control->height, 200);
    const LHsvControl::Geometry g = control->geometry();
    EXPECT_EQ(g.half, 100);
    EXPECT_EQ(g.c, 75);
    EXPECT_EQ(g.xA, 175);
    EXPECT_EQ(g.xL, 62.5);
    EXPECT_NEAR(g.yB, 164.95, 0.01);
    EXPECT_NEAR(g.yT, 35.05, 0.01);
    EXPECT_EQ(control->hue_at(100, 8), 60);
    EXPECT_EQ(control->hue_at(195, 100), 150);
    EXPECT_EQ(control->hue_at(100, 195), 240);
    EXPECT_EQ(control->hue_at(100, 100), 150);
}

TEST_F(HsvControlTest, TheRingBlendsItsEdgesWithGreyAndTheRestIsGrey) {
    control->hsv = {200, 100, 50};
    paint();
    ASSERT_TRUE(control->surface && control->surface_bitmap);
    EXPECT_EQ(control->surface->width, 200);
    // The bitmap gets the surface and is drawn over the whole control, then four circles.
    auto* copied = static_cast<MemoryBitmap*>(control->surface_bitmap->device());
    EXPECT_EQ(copied->pixels, control->surface->pixels);
    ASSERT_EQ(back->calls.size(), 5u);
    EXPECT_EQ(back->calls[0].rect, (LRect{0, 0, 200, 200}));
    EXPECT_EQ(back->count(Op::ellipse), 4);

    auto expect_pixel = [&](int x, int y, int r, int g, int b) {
        const uint8_t* p = pixel(x, y);
        EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{r, g, b, 255})) << x << "," << y;
    };
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 199}, {199, 199}, {100, 0}, {40, 100}, {100, 30}})
        expect_pixel(x, y, 178, 178, 178);
    // (100, 1) lies on the outer edge band with one sixteenth of grey; (100, 25) on the inner
    // one with fifteen; (100, 10) inside the ring.
    const paint::Rgb top = paint::hsv_to_rgb_approx(paint::Hsv{60, 255, 255});
    expect_pixel(100, 1, (top.r * 15 + 178) >> 4, (top.g * 15 + 178) >> 4, (top.b * 15 + 178) >> 4);
    expect_pixel(100, 25, (15 * 178 + top.r) >> 4, (15 * 178 + top.g) >> 4, (15 * 178 + top.b) >> 4);
    expect_pixel(100, 10, top.r, top.g, top.b);

    // Every pixel of the ring between its edge bands is the pure hue of its own point (the ring
    // is drawn a mirrored pair of rows at a time), at an even and an odd size.
    for (float side : {200.0f, 201.0f}) {
        control->arrange_width(nullptr, side);
        paint();
        const double half = side / 2, c = half * 0.75;
        int checked = 0;
        for (int y = 0; y < int(side); ++y)
            for (int x = 0; x < int(side); ++x) {
                const double u = (x - half) * (x - half) + (y - half) * (y - half);
                if (!(u >= (c + 1) * (c + 1) && u < (half - 1) * (half - 1))) continue;
                const paint::Rgb hue = paint::hsv_to_rgb_approx(paint::Hsv{control->hue_at(x, y), 255, 255});
                const uint8_t* p = pixel(x, y);
                ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{hue.r, hue.g, hue.b}))
                    << side << ": " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 12000);
    }
}

TEST_F(HsvControlTest, TableAndTriangleMatchTheColourDocksPicker) {
    control->hsv = {37, 90, 200};
    paint();
    HsvCtrlPeer peer(200);
    peer.set_colour(37, 90, 200);
    peer.make_ring();
    peer.make_map();
    QImage target(200, 200, QImage::Format_RGB32);
    QPainter painter(&target);
    peer.paint(painter);

    const LHsvControl::SvData& table = *control->sv_table;
    int inside = 0, triangle = 0, ring = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const uchar* e = peer.map.constScanLine(y) + x * 3;
            const LHsvControl::SvData::Cell& cell = table.cells[size_t(y) * 200 + size_t(x)];
            ASSERT_EQ((std::array<int, 3>{cell.s, cell.v, cell.inside}), (std::array<int, 3>{e[0], e[1], e[2]}))
                << x << "," << y;
            inside += cell.inside;
            const double d2 = (x - 100.0) * (x - 100.0) + (y - 100.0) * (y - 100.0);
            if (d2 > 75 * 75 && d2 < 100 * 100) {
                ++ring;
                ASSERT_EQ(control->hue_at(x, y), peer.hue_at(x, y)) << x << "," << y;
            }
            if (cell.inside && x < control->geometry().xA) {
                ++triangle;
                const uchar* p = peer.ring.constScanLine(y) + x * 3;
                const uint8_t* q = pixel(x, y);
                ASSERT_EQ((std::array<int, 3>{q[0], q[1], q[2]}), (std::array<int, 3>{p[0], p[1], p[2]})) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 7000);
    EXPECT_GT(triangle, 7000);
    EXPECT_GT(ring, 13000);
}

TEST_F(HsvControlTest, PressesOnTheRingPickAHueAndInTheTriangleSaturationAndValue) {
    control->hsv = {10, 30, 40};
    press(100, 8);
    EXPECT_EQ(colour(), (std::array<int, 3>{60, 30, 40}));
    EXPECT_TRUE(control->triangle_dirty);
    release(100, 8);
    press(195, 100);
    EXPECT_EQ(colour(), (std::array<int, 3>{150, 30, 40}));
    drag(100, 195);  // a hue drag may leave the ring
    EXPECT_EQ(control->hsv.h, 240);
    release(100, 195);

    press(100, 100);
    EXPECT_EQ(colour(), (std::array<int, 3>{240, 128, 170}));
    drag(190, 100);  // right of the apex: the pure hue
    EXPECT_EQ(colour(), (std::array<int, 3>{240, 255, 255}));
    drag(40, 100);  // left of the white-black edge: onto it
    EXPECT_EQ(colour(), (std::array<int, 3>{240, 0, 127}));
    drag(40, 170);  // left of and below the black corner
    EXPECT_EQ(colour(), (std::array<int, 3>{240, 0, 0}));
    drag(150, 180);  // below the black-hue edge: full saturation
    EXPECT_EQ(control->hsv.s, 255);
    release(150, 180);
    EXPECT_EQ(control->drag_mode, 0);
}

TEST_F(HsvControlTest, APressInACornerPicksNothingAndItsDragChangesNothing) {
    press(100, 100);
    release(100, 100);
    const std::array<int, 3> before = colour();
    press(3, 3);
    EXPECT_EQ(control->drag_mode, 0);
    drag(100, 60);
    drag(100, 8);
    EXPECT_EQ(colour(), before);

    // Without a release in between (a release lost outside the window), a corner press still
    // ends the earlier drag.
    press(100, 8);
    press(196, 196);
    drag(150, 100);
    EXPECT_EQ(control->hsv.h, 60);
}

TEST_F(HsvControlTest, AResizeDropsTheCachesAndTheNextPaintRebuildsThem) {
    paint();
    control->triangle_dirty = false;
    control->arrange_width(nullptr, 150);
    EXPECT_EQ(control->height, 150);
    EXPECT_EQ(control->surface, nullptr);
    EXPECT_EQ(control->surface_bitmap, nullptr);
    EXPECT_EQ(control->sv_table, nullptr);
    EXPECT_TRUE(control->triangle_dirty);
    paint();
    EXPECT_EQ(control->surface->width, 150);
    EXPECT_EQ(control->sv_table->width, 150);
    EXPECT_EQ(static_cast<MemoryBitmap*>(control->surface_bitmap->device())->width, 150u);

    // The hue marker sits in the middle of the ring: hue 60 at the top.
    control->hsv = {60, 0, 0};
    paint();
    EXPECT_EQ(back->calls[3].rect, (LRect{75 - 4, 11 - 4, 8, 8}));  // trunc(-0.85 x 75 + 75) = 11
    EXPECT_EQ(back->calls[3].color, (LColor{1, 1, 1, 1}));
    EXPECT_EQ(back->calls[4].rect, (LRect{75 - 2, 11 - 2, 4, 4}));

    control->set_rect({0, 0, 0, 0});  // degenerate: nothing drawn, nothing picked
    paint();
    EXPECT_TRUE(back->calls.empty());
    press(0, 0);
    EXPECT_EQ(colour(), (std::array<int, 3>{60, 0, 0}));
}

}  // namespace
}  // namespace kvdevu_test
