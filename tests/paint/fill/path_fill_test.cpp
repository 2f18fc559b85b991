// The path fill rasteriser: spans under the even-odd rule, anti-aliased edges clamped to 0..255,
// the box and its clipping, damaged coordinates, and the operations through the brush engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "paint/fill/picture_view.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/path.h"
#include "paint/picture/pic_fixture.h"
#include "paint/picture/pic_paths.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"

namespace {

using namespace paint;

// A polygon sub-path, every handle on its anchor.
std::unique_ptr<SubPath> polygon(std::initializer_list<pos2d> points)
{
    auto s = std::make_unique<SubPath>();
    // A Bezier segment whose handles lie on its anchors is a straight line, so these sub-paths
    // have exact edges that the tests can calculate with.
    for (pos2d p : points)
        s->add_item(p, p, p, 1, 2);
    return s;
}

class PathRaster {
public:
    PathRaster(int w, int h) : data(w, h), mask(w, h) {}
    void fill(bool antialias) { data.rasterise(mask.window(), antialias); }
    int at(int x, int y) { return mask.window().row(y)[x]; }
    c_fill_path_data data;
    fill_path_mask mask;
};

TEST(PathFill, SquareFromQuarterToThreeQuartersFillsColumnsAndRows10To20)
{
    PathRaster r(40, 40);
    r.data.add_sub_path(*polygon({{10.25, 10.25}, {20.75, 10.25}, {20.75, 20.75}, {10.25, 20.75}}));
    r.fill(false);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(r.at(x, y), (x >= 10 && x <= 20 && y >= 10 && y <= 20) ? 255 : 0) << x << "," << y;
    EXPECT_EQ(r.data.min_x, 10);
    EXPECT_EQ(r.data.max_x, 21);
}

// Pixel (22, 22) lies inside two outlines, an even number, and stays empty. (43, 43) lies between
// the big square, which ends at 40.5, and the separate one, which starts at 45.5.
TEST(PathFill, NestedSubPathsLeaveAHoleAndDisjointOnesBothFill)
{
    PathRaster r(60, 60);
    r.data.add_sub_path(*polygon({{5.5, 5.5}, {40.5, 5.5}, {40.5, 40.5}, {5.5, 40.5}}));
    r.data.add_sub_path(*polygon({{15.5, 15.5}, {30.5, 15.5}, {30.5, 30.5}, {15.5, 30.5}}));
    r.data.add_sub_path(*polygon({{45.5, 45.5}, {55.5, 45.5}, {55.5, 55.5}, {45.5, 55.5}}));
    r.fill(false);
    EXPECT_EQ(r.at(10, 10), 255);
    EXPECT_EQ(r.at(22, 22), 0);
    EXPECT_EQ(r.at(50, 50), 255);
    EXPECT_EQ(r.at(43, 43), 0);
}

TEST(PathFill, OpenOutlineIsClosedAndTangentRowsFillOnlyUnderTheOutline)
{
    PathRaster r(40, 40);
    // Three points without a last edge: the fill must add the line from (30.5, 30.5) back to (5.5,
    // 5.5). Only the side where x is larger than y is inside.
    r.data.add_sub_path(*polygon({{5.5, 5.5}, {30.5, 5.5}, {30.5, 30.5}}));
    r.fill(false);
    EXPECT_EQ(r.at(25, 10), 255);
    EXPECT_EQ(r.at(10, 25), 0);

    PathRaster c(40, 40);
    SubPath circle;
    circle.set_ellipse({5.2, 5.2}, {35.2, 35.2});
    c.data.add_sub_path(circle);
    c.fill(false);
    EXPECT_EQ(c.at(20, 5), 255);
    // The circle's top is at y = 5.2 near column 20, but at column 10 the outline is only reached
    // near y = 9, so row 5 must not be filled that far out.
    EXPECT_EQ(c.at(10, 5), 0) << "the top row holds only the run under the outline";
    EXPECT_EQ(c.at(20, 20), 255);
}

// A circle of radius 20 about (50.5, 50.5): its top row is a touching record covering columns
// 46..54, and every row is mirrored about the centre, the closing quarter an arc like the rest.
TEST(PathFill, ACircleIsFilledAlikeInEveryQuarter)
{
    PathRaster r(120, 120);
    SubPath circle;
    circle.set_ellipse({30.5, 30.5}, {70.5, 70.5});
    r.data.add_sub_path(circle);
    r.fill(false);
    // Row 30 ends 19.5 above the centre, where half the chord is the root of 400 - 380.25, about
    // 4.44. That reaches from 46.06 to 54.94, so columns 46 to 54.
    for (int x = 0; x < 120; ++x)
        EXPECT_EQ(r.at(x, 30), x >= 46 && x <= 54 ? 255 : 0) << x;
    // Mirroring about 50.5 sends pixel x to 100 - x. The loop stops at 100 to keep that partner
    // index from going negative.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x <= 100; ++x)
            ASSERT_EQ(r.at(x, y), r.at(100 - x, y)) << x << "," << y;
}

// The left edge lies outside the picture, so column 0 must be full, not an anti-aliased edge.
// Column 10 is cut by the edge at 10.5 and isn't checked.
TEST(PathFill, AnOutlineLeftOfThePictureClampsAtColumnZero)
{
    PathRaster r(40, 40);
    r.data.add_sub_path(*polygon({{-20.5, 5.5}, {10.5, 5.5}, {10.5, 20.5}, {-20.5, 20.5}}));
    r.fill(true);
    EXPECT_EQ(r.at(0, 10), 255);
    EXPECT_EQ(r.at(9, 10), 255);
    EXPECT_EQ(r.at(11, 10), 0);
}

// Rounded down, -0.5 belongs to column and row -1. Rounding toward zero would take it for 0 and
// leave the first row and column half covered. Row and column 20 are partial and go unchecked.
TEST(PathFill, ALassoOverTheTopLeftCornerCoversItsPixelsFullyAndNothingWraps)
{
    PathRaster r(40, 40);
    r.data.add_sub_path(*polygon({{-0.5, -0.5}, {20.5, -0.5}, {20.5, 20.5}, {-0.5, 20.5}}));
    r.fill(true);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(r.at(x, y), 255) << x << "," << y;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x > 20 || y > 20) {
                ASSERT_EQ(r.at(x, y), 0) << x << "," << y;
            }
}

// Coverage is cut to a whole number: half of 255 is 127.5 and gives 127, and three quarters is
// 191.25 and gives 191 on either side.
TEST(PathFill, EdgesAreAntiAliasedFromTheSubPixelPosition)
{
    PathRaster r(40, 40);
    r.data.add_sub_path(*polygon({{10.25, 10.5}, {20.75, 10.5}, {20.75, 20.5}, {10.25, 20.5}}));
    r.fill(true);
    EXPECT_EQ(r.at(15, 15), 255);
    EXPECT_EQ(r.at(15, 10), 127) << "255 - 255 * 0.5 on the top edge";
    EXPECT_EQ(r.at(20, 15), 191) << "255 * 0.75 on the right edge";
    EXPECT_EQ(r.at(10, 15), 191) << "255 - 255 * 0.25 on the left edge";
}

TEST(PathFill, APathBelowAndRightOfThePictureFillsNothing)
{
    PathRaster r(30, 20);
    r.data.add_sub_path(*polygon({{40, 30}, {90, 30}, {90, 70}, {40, 70}}));
    r.fill(true);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(r.at(x, y), 0);

    Pic pic(get_tile_mgr(), 30, 20);
    picture_view shown(&pic);
    Tiles tiles(get_tile_mgr(), pic.cols, pic.rows);
    c_fill_path_data fill(shown.view());
    fill.add_sub_path(*polygon({{40, 30}, {90, 30}, {90, 70}, {40, 70}}));
    const uint8_t rgb[3] = {1, 2, 3};
    fill.render_to_tiles(tiles, rgb, 256, true);
    // A path that misses the picture must not even create pixel data in the tile.
    EXPECT_FALSE(tile_has_data(tiles.tile(0, 0)));
}

// Only the time is checked, not the pixels. A loop over every row or column up to 1e30 would
// practically never end, and NaN makes every ordered comparison false, so a range check can let it
// through.
TEST(PathFill, DamagedCoordinatesReturnAtOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto start = std::chrono::steady_clock::now();
    PathRaster a(100, 100);
    a.data.add_sub_path(*polygon({{10, 10}, {nan, 50}, {50, 50}}));
    a.fill(true);
    PathRaster b(100, 100);
    b.data.add_sub_path(*polygon({{10, 10}, {1e30, 50}, {50, 1e30}, {-1e30, -1e30}}));
    SubPath wild;
    wild.add_item({0, 0}, {10, 10}, {1e30, -1e30}, 1, 2);
    wild.add_item({-1e30, 1e30}, {50, 50}, {50, 50}, 1, 2);
    b.data.add_sub_path(wild);
    b.fill(true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Both anchors are (10, 10), so the distance between the ends is zero and the shape comes from the
// handles alone. Judging the segment by its end points would drop it as empty.
TEST(PathFill, ALoopBackToItsStartWithFarHandlesFills)
{
    PathRaster r(120, 120);
    SubPath loop;
    loop.add_item({10, 10}, {10, 10}, {110, 10}, 1, 2);
    loop.add_item({110, 110}, {10, 10}, {10, 10}, 1, 2);
    r.data.add_sub_path(loop);
    r.fill(false);
    EXPECT_EQ(r.at(60, 30), 255);
}

TEST(PathFill, TilesGetTheShapeInOneColourInsideThePicture)
{
    Pic pic(get_tile_mgr(), 100, 70);
    picture_view shown(&pic);
    Tiles tiles(get_tile_mgr(), pic.cols, pic.rows);
    c_fill_path_data fill(shown.view());
    fill.add_sub_path(*polygon({{60.5, 50.5}, {150.5, 50.5}, {150.5, 150.5}, {60.5, 150.5}}));
    const uint8_t rgb[3] = {10, 20, 30};
    fill.render_to_tiles(tiles, rgb, 128, false);
    ASSERT_TRUE(tile_has_data(tiles.tile(1, 1)));
    const c_tile_rgba_read view(tiles.tile(1, 1));
    // Pixel (70, 66) is column 6, row 2 of tile (1, 1), at four bytes a pixel. The bytes run blue,
    // green, red, alpha, so the 30 comes first; alpha is 255 * 128 / 256 cut to 127, and the
    // colour isn't scaled by it.
    const uint8_t* p = view.pixels() + ((66 - 64) * 64 + (70 - 64)) * 4;
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 127);
    const c_tile_rgba_read corner(tiles.tile(0, 0));
    EXPECT_EQ(corner.pixels()[(10 * 64 + 10) * 4 + 3], 0);
    EXPECT_EQ(corner.pixels()[(55 * 64 + 62) * 4 + 3], 127);
}

// Records what the fill and path operations ask of the brush engine.
class RecordingEngine : public c_fill_engine {
public:
    RecordingEngine() { old_ = set_fill_engine(this); }
    ~RecordingEngine() override { set_fill_engine(old_); }
    void begin_stroke(CPicture*, void*, int t) override { tools.push_back(t); }
    void end_stroke() override { ++ends; }
    void refresh_picture() override { ++refreshes; }
    void fill_with_mask(const c_bitmap_shift<unsigned char>& m, int x0, int y0, int x1, int y1, int o,
                        fill_kernel k) override
    {
        box = {x0, y0, x1, y1};
        opacity = o;
        kernel = k;
        centre = m.row(15)[15];
    }
    void fill_with_mask_textured(const c_bitmap_shift<unsigned char>&, int, int, int, int, int,
                                 const c_bitmap<unsigned char>&, fill_kernel) override
    {
    }
    const c_bitmap<unsigned char>* stroke_texture() override { return nullptr; }
    bool colours_from_texture() override { return false; }
    // Keeps the x of both end points and the two pressures; the handles are dropped.
    void draw_bezier_segment(pos2d p0, pos2d, pos2d, pos2d p1, double a, double b) override
    {
        segments.push_back({p0.x, p1.x, a, b});
    }
    std::vector<int> tools, box;
    std::vector<std::vector<double>> segments;
    int ends = 0, refreshes = 0, opacity = 0, centre = 0;
    // Starts as erase so that finding plain afterwards proves a fill took place.
    fill_kernel kernel = fill_kernel::erase;

private:
    c_fill_engine* old_;
};

class PathCommandTest : public PicTest {
protected:
    void current_path(std::unique_ptr<SubPath> s)
    {
        Path* path = pic.new_saved_path("p");
        // release() gives up ownership, so from here on the sub-path belongs to the path's list
        // and not to the caller's pointer.
        path->subpaths.push_back(s.release());
        pic.set_current_path(path);
    }
    RecordingEngine engine;
};

// Without a current path not even a stroke is begun. The box ends are exclusive, so a square from
// 10 to 20 gives 10 and 21.
TEST_F(PathCommandTest, FillViewPathPaintsTheCurrentPathAtOpacity255)
{
    fill_view_path(picture_view(&pic).view());
    EXPECT_TRUE(engine.tools.empty()) << "no current path: nothing";
    current_path(polygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    fill_view_path(picture_view(&pic).view());
    EXPECT_EQ(engine.tools, std::vector<int>{34});
    EXPECT_EQ(engine.box, (std::vector<int>{10, 10, 21, 21}));
    EXPECT_EQ(engine.opacity, 255);
    EXPECT_EQ(engine.kernel, fill_kernel::plain);
    EXPECT_EQ(engine.centre, 255);
    EXPECT_EQ(engine.ends, 1);
}

// Four items give three segments. The last item already sits on the first point, and a fourth
// segment from item 3 to item 0 would be the closing one. Of the pressures, 0.5 arrives as 2047,
// the oversized 4095 is limited to 4096 and NaN becomes 0; neighbouring segments share the value
// at their common point.
TEST_F(PathCommandTest, StrokeViewPathDrawsNoClosingSegmentAndKeepsPressuresInRange)
{
    auto s = polygon({{10, 10}, {20, 10}, {20, 20}, {10, 10}});
    s->item(0)->pressure = 0;
    s->item(1)->pressure = 4095;   // as the line and ellipse builders store it
    s->item(2)->pressure = 0.5;
    s->item(3)->pressure = std::numeric_limits<double>::quiet_NaN();
    current_path(std::move(s));
    stroke_view_path(picture_view(&pic).view());
    ASSERT_EQ(engine.segments.size(), 3u);
    EXPECT_EQ(engine.segments[0], (std::vector<double>{10, 20, 0, 4096}));
    EXPECT_EQ(engine.segments[1], (std::vector<double>{20, 20, 4096, 2047}));
    EXPECT_EQ(engine.segments[2], (std::vector<double>{20, 10, 2047, 0}));
    EXPECT_EQ(engine.ends, 1);
    EXPECT_EQ(engine.refreshes, 1);
}

// Pixel (90, 70) is selected beforehand and lies outside both squares, so it tells adding from
// replacing. (20, 20) is in both squares and (12, 12) only in the first, so taking the second away
// must leave (12, 12) selected.
TEST(PathSelect, SelectAreaAddsOrReplacesAndDeselectTakesAway)
{
    Pic pic(get_tile_mgr(), 100, 80);
    picture_view shown(&pic);
    auto sel = [&](int x, int y) { return int(pic.selection_mask()->row(y)[x]); };
    pic.selection_mask()->row(70)[90] = 255;
    {
        c_fill_path_data fill(shown.view());
        fill.add_sub_path(*polygon({{10.5, 10.5}, {30.5, 10.5}, {30.5, 30.5}, {10.5, 30.5}}));
        fill.select_area(256, false, nullptr, false);
    }
    EXPECT_EQ(sel(20, 20), 255);
    EXPECT_EQ(sel(90, 70), 255);
    {
        c_fill_path_data fill(shown.view());
        fill.add_sub_path(*polygon({{15.5, 15.5}, {25.5, 15.5}, {25.5, 25.5}, {15.5, 25.5}}));
        fill.deselect_area(256, false, nullptr);
    }
    EXPECT_EQ(sel(20, 20), 0);
    EXPECT_EQ(sel(12, 12), 255);
    {
        c_fill_path_data empty(shown.view());
        // Replacing with a path that has no sub-paths clears the whole selection, and the undo
        // below takes back that step alone.
        empty.select_area(256, true, nullptr, true);
    }
    EXPECT_EQ(sel(12, 12), 0);
    EXPECT_EQ(sel(90, 70), 0);
    pic.undo();
    EXPECT_EQ(sel(12, 12), 255);
    EXPECT_EQ(sel(90, 70), 255);
}

// The 2 by 2 texture repeats from (0, 0): mask pixel (3, 0) meets texture pixel (1, 0) and becomes
// 0, and (2, 3) meets (0, 1), where 255 * 128 / 255 gives 128.
TEST(PathSelect, TextureMultipliesTheMaskFromThePictureOrigin)
{
    fill_path_mask mask(8, 4);
    c_bitmap_shift<unsigned char>& m = mask.window();
    for (int y = 0; y < 4; ++y)
        std::fill(m.row(y), m.row(y) + 8, 255);
    c_bitmap<unsigned char> texture(2, 2);
    texture.row(0)[0] = 255;
    texture.row(0)[1] = 0;
    texture.row(1)[0] = 128;
    texture.row(1)[1] = 255;
    multiply_mask_by_texture(m, texture);
    EXPECT_EQ(m.row(0)[0], 255);
    EXPECT_EQ(m.row(0)[3], 0);
    EXPECT_EQ(m.row(3)[2], 128);
}

}  // namespace
