#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "paint/base/task_mgr.h"
#include "paint/bitmap/bitmap.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/picture/pic_tiles.h"
#include "paint/view/pic_view.h"
#include "platform/test_hooks.h"
#include "platform/win32_time.h"
#include "view/view/view_fixture.h"

namespace paint {
namespace {

// A view that counts what it tells and redraws.
class counting_view : public PicView {
public:
    using PicView::PicView;
    void on_view_changed() override { ++changes; }
    void redraw_all() override {
        ++redraws;
        PicView::redraw_all();
    }
    int changes = 0;
    int redraws = 0;
};

DWORD g_now = 1000000;
DWORD fake_clock() { return g_now; }

class PicViewTest : public testing::Test {
protected:
    PicViewTest() : old_clock(kvplatform::set_time_source(fake_clock)) {}
    ~PicViewTest() override { kvplatform::set_time_source(old_clock); }

    kvplatform::time_source old_clock;
};

std::vector<uint8_t> buffer_bytes(const c_dib24_base& dib) {
    std::vector<uint8_t> out;
    for (int y = 0; y < dib.height; ++y) out.insert(out.end(), dib.pixel_ptr(0, y), dib.pixel_ptr(0, y) + dib.width * 3);
    return out;
}

TEST_F(PicViewTest, PictureAndScreenPointsRoundTrip) {
    counting_view view(nullptr, nullptr);
    view.resize_buffers(100, 100);
    view.centre_x = view.centre_y = 50;
    double q[2];
    view.screen_to_picture(0, 0, q);
    EXPECT_DOUBLE_EQ(q[0], 0);
    EXPECT_DOUBLE_EQ(q[1], 0);
    view.mirror_x = 1;
    view.screen_to_picture(0, 0, q);
    EXPECT_DOUBLE_EQ(q[0], 100);
    for (int mirrors = 0; mirrors < 4; ++mirrors)
        for (double zoom : {0.0625, 0.37, 1.0, 3.0, 16.0})
            for (double angle : {0.0, 0.5, 2.0, 5.9}) {
                view.mirror_x = mirrors & 1;
                view.mirror_y = mirrors >> 1;
                view.set_view(31.5, 77.25, zoom, angle, false);
                double p[2], s[2];
                view.screen_to_picture(13.25, 91.5, p);
                view.picture_to_screen(p[0], p[1], s);
                EXPECT_NEAR(s[0], 13.25, 1e-9);
                EXPECT_NEAR(s[1], 91.5, 1e-9);
            }
}

TEST_F(PicViewTest, SettersClampWrapNotifyAndStamp) {
    counting_view view(nullptr, nullptr);
    view.resize_buffers(64, 64);
    view.set_view(0, 0, 20, 0, false);
    EXPECT_EQ(view.zoom, 16);
    view.set_view(0, 0, 0.01, 0, false);
    EXPECT_EQ(view.zoom, 0.0625);
    view.set_view(0, 0, 1, -0.1, false);
    EXPECT_DOUBLE_EQ(view.angle, 2 * M_PI - 0.1);
    EXPECT_EQ(view.angle_tenths, -57);
    view.set_view(0, 0, 1, 2 * M_PI - 0.001, false);
    EXPECT_EQ(view.angle, 0);
    view.set_view(0, 0, 1, 40000, false);
    EXPECT_EQ(view.angle, 0);
    // The same values again: nothing is told.
    const int told = view.changes;
    view.set_view(0, 0, 1, 0, true);
    EXPECT_EQ(view.changes, told);
    g_now += 77;
    view.set_zoom(1);
    EXPECT_EQ(view.changes, told + 1);
    EXPECT_EQ(view.last_change_time, g_now);
    view.set_zoom(20);
    EXPECT_EQ(view.zoom, 20);
    const double centre[2] = {32, 32};
    view.set_zoom(1);
    const int redraws = view.redraws;
    view.zoom_at(2, centre);
    EXPECT_EQ(view.zoom, 2);
    EXPECT_EQ(view.redraws, redraws + 1);
}

// The single-layer view has the picture bring the tiles under the cells it renders up to date,
// and only those.
TEST_F(PicViewTest, SingleLayerViewUpdatesThePictureUnderItsCells) {
    random_picture picture(200, 130, 15);  // 4 x 3 tiles
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(80, 60);            // cells 2 x 1
    view.set_view(100, 65, 1, 0, false);    // the cells show picture x 60 .. 188, y 35 .. 99
    view.layer_mode = 1;
    view.inline_render = 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) picture.pic.tile_info(c, r).dirty = TILE_DIRTY_VIEW;
    view.update_rect(0, 0, 80, 60, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(picture.pic.tile_info(c, r).dirty == 0, c < 3 && r < 2) << c << "," << r;
}

TEST_F(PicViewTest, CellMarksAndTheSelectionToolsRedraw) {
    counting_view view(nullptr, nullptr);
    view.resize_buffers(200, 130);
    EXPECT_EQ(view.cell_columns, 4);
    EXPECT_EQ(view.cell_rows, 3);
    for (view_cell& c : view.cells) c = view_cell{};
    view.mark_screen_rect_dirty(60, 10, 68, 1);  // x + w = 128 reaches column 2
    for (int c = 0; c < 4; ++c) EXPECT_EQ(view.cell(c, 0)->needs_render, c >= 0 && c <= 2) << c;
    EXPECT_EQ(view.cell(1, 0)->needs_refine, 1);
    EXPECT_EQ(view.cell(1, 1)->needs_render, 0);
    view.set_tool_mode(2);
    int redraws = view.redraws;
    view.set_tool_mode(3);
    EXPECT_EQ(view.redraws, redraws);
    for (view_cell& c : view.cells) c = view_cell{};
    view.set_tool_mode(5);
    EXPECT_EQ(view.cell(3, 2)->needs_render, 1);
}

// Renders the whole window, on the calling thread or on every worker.
std::vector<uint8_t> render_all(PicView& view, bool inline_render) {
    view.inline_render = inline_render;
    view.render_buffer->fill_rgb(1, 2, 3);
    view.mark_all_cells_dirty();
    view.update_rect(0, 0, view.width, view.height, 1000);
    return buffer_bytes(*view.render_buffer);
}

struct render_case {
    double zoom, angle;
    bool mirror_x, smoothing, navigating, rested;
};

TEST_F(PicViewTest, CellTasksGiveTheSameBytesOnOneThreadAndOnAllWorkers) {
    random_picture picture(300, 200, 5);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(260, 150);
    const render_case cases[] = {
        {1, 0, false, true, false, false},   {0.5, 0, true, true, false, true}, {0.37, 0.52, false, true, false, false},
        {0.37, 0.52, true, true, false, true}, {0.1, 3.0, false, true, false, true}, {3, 1.0, false, true, false, true},
        {1.3, 0.2, false, false, false, false}, {0.7, 5.0, true, true, true, false},
    };
    for (const render_case& t : cases) {
        view.set_view(150, 100, t.zoom, t.angle, false);
        view.mirror_x = t.mirror_x;
        view.smoothing = t.smoothing;
        view.navigating = t.navigating;
        g_now = view.last_change_time + (t.rested ? 500 : 0);
        const auto one = render_all(view, true);
        const auto all = render_all(view, false);
        ASSERT_EQ(one, all) << "zoom " << t.zoom << " angle " << t.angle;
    }
}

// Loads every stale block of the current layer into the sheet, and brings back every block
// whose memory was given back, as a stroke would.
void load_whole_sheet(Pic& pic) {
    for (int r = 0; r < pic.rows; ++r)
        for (int c = 0; c < pic.cols; ++c) {
            pic.load_sheet_tile(c, r);
            pic.paper->tile_info(c, r).state = SHEET_TILE_WRITTEN;
        }
}

const render_case layer_cases[] = {
    {1, 0, false, false, false, false}, {0.37, 0.52, false, true, false, false}, {2.3, 4.0, true, true, false, false},
    {0.7, 5.0, true, true, true, false},
};

std::vector<uint8_t> render_layer_case(PicView& view, const render_case& t, bool inline_render) {
    view.set_view(150, 100, t.zoom, t.angle, false);
    view.mirror_x = t.mirror_x;
    view.smoothing = t.smoothing;
    view.navigating = t.navigating;
    return render_all(view, inline_render);
}

// The single-layer view of a picture whose sheet is stale (as opened, or given back after a
// stroke) shows the layer's pixels: the bytes it shows once those blocks are loaded. While a
// layer mask is painted through the sheet it shows the sheet.
TEST_F(PicViewTest, SingleLayerViewShowsTheLayerWhereTheSheetIsStale) {
    random_picture picture(300, 200, 21);
    picture.pic.set_current_layer(picture.layer);
    Tile& partly = *picture.layer->image->base->tile(1, 1);
    for (int i = 0; i < 64 * 64; i += 3) partly.data[4 * i + 3] = static_cast<uint8_t>(i % 2 ? 0 : 100);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(260, 150);
    view.layer_mode = 1;
    std::vector<std::vector<uint8_t>> stale;
    for (const render_case& t : layer_cases) stale.push_back(render_layer_case(view, t, false));
    ASSERT_EQ(picture.pic.paper->tile_info(2, 1).state, SHEET_TILE_STALE);
    picture.pic.mask_edit_at_begin = 1;
    const auto mask_edit = render_layer_case(view, layer_cases[0], true);
    EXPECT_EQ(std::vector<uint8_t>(mask_edit.begin() + 3 * (75 * 260 + 130), mask_edit.begin() + 3 * (75 * 260 + 131)),
              std::vector<uint8_t>(3, 254));
    picture.pic.mask_edit_at_begin = 0;
    load_whole_sheet(picture.pic);
    for (size_t k = 0; k < stale.size(); ++k)
        ASSERT_EQ(stale[k], render_layer_case(view, layer_cases[k], true)) << "zoom " << layer_cases[k].zoom;
}

TEST_F(PicViewTest, SingleLayerViewKeepsAStrokeAfterItsEnd) {
    random_picture picture(1024, 640, 22);
    Pic& pic = picture.pic;
    // Slices without a time limit, so that one idle step gives back all, also in slow builds.
    pic.paper->set_give_back_policy({0, 0, 1, UINT32_MAX, UINT32_MAX, UINT32_MAX});
    pic.set_current_layer(picture.layer);
    pic.begin_paint(nullptr, PAINT_BRUSH);
    pic.touch_rect(100, 80, 120, 60);
    for (int y = 80; y < 140; ++y)
        for (int x = 100; x < 220; ++x) pic.sheet_bitmap()->row(y)[x] = be_cell{65280, 256, 512, 768, 0, 0, 0, 0};
    pic.end_paint();
    pic.idle_compress(timeGetTime() + 50);
    ASSERT_FALSE(pic.paper->holds_cells(2, 1));
    counting_view view(nullptr, &pic);
    view.resize_buffers(260, 150);
    view.layer_mode = 1;
    view.set_view(150, 100, 1, 0, false);
    view.smoothing = 0;
    const auto shown = render_all(view, false);
    // Blue 1, green 2 and red 3 at full alpha, as the view's nearest kernel shows them.
    EXPECT_EQ(std::vector<uint8_t>(shown.begin() + 3 * (75 * 260 + 130), shown.begin() + 3 * (75 * 260 + 131)),
              (std::vector<uint8_t>{0, 1, 2}));
    load_whole_sheet(pic);
    EXPECT_EQ(shown, render_all(view, true));
}

// The few cells a stroke's refresh marks render on the calling thread: no batch wakes the
// workers, which would then linger for the next. A whole window goes to the workers, and
// gives the bytes it gives on one thread.
TEST_F(PicViewTest, AFewCellsRenderWithoutWakingTheWorkers) {
    c_task_mgr* workers = get_task_mgr("view_update2");
    if (!workers) GTEST_SKIP() << "one processor: no workers";
    random_picture picture(300, 200, 9);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(600, 300);  // 10 x 5 cells
    view.set_view(150, 100, 1.8, 0.3, false);
    const auto one = render_all(view, true);
    view.inline_render = 0;
    const int32_t before = workers->generation();
    view.mark_screen_rect_dirty(70, 70, 250, 100);  // 5 x 3 cells
    view.update_rect(0, 0, view.width, view.height, 0);
    EXPECT_EQ(workers->generation(), before);
    EXPECT_EQ(render_all(view, false), one);
    EXPECT_GT(workers->generation(), before);
}

// The changes about a window point end as set_view with the stored angle: the tenths of a
// degree become those of the angle as it now stands, in 0 .. 3599.
TEST_F(PicViewTest, ChangesAboutAPointTakeTheTenthsOfTheStoredAngle) {
    random_picture picture(200, 100, 12);
    const double centre[2] = {64, 32}, corner[2] = {3, 5};
    const struct {
        double angle;
        bool mirror_x;
        int change;  // 0 zoom_at, 1 rotate_about by 0.2, 2 set_mirror_x_about, 3 set_mirror_y_about
        int tenths;
    } cases[] = {
        {-0.1, false, 0, 3542}, {-0.1, false, 2, 3542}, {-0.1, true, 3, 3542},
        {6.2, true, 1, 66},     {0.1, false, 1, 3542},  {1.0, false, 0, 572},
    };
    for (const auto& c : cases) {
        counting_view view(nullptr, &picture.pic);
        view.resize_buffers(128, 64);
        view.mirror_x = c.mirror_x;
        view.set_angle(c.angle, false);
        EXPECT_EQ(view.angle_tenths, static_cast<int>(c.angle * 3600 / (2 * M_PI)));
        if (c.change == 0) view.zoom_at(2, centre);
        if (c.change == 1) view.rotate_about(0.2, corner);
        if (c.change == 2) view.set_mirror_x_about(true, corner);
        if (c.change == 3) view.set_mirror_y_about(true, corner);
        EXPECT_EQ(view.angle_tenths, c.tenths) << c.angle << " " << c.change;
        EXPECT_EQ(view.angle_tenths, static_cast<int>(view.angle * 3600 / (2 * M_PI))) << c.angle << " " << c.change;
    }
}

// No setter takes the view beyond what its tenths of a degree and its kernels' 16.16 positions
// hold: far or non-finite angles are no rotation, centres stay within the far bounds, a zoom
// that is not a number changes nothing, and scrolls of any size move a bounded distance. The
// window renders after each (the sanitizer build checks every conversion on the way).
TEST_F(PicViewTest, SettersBoundFarAndNonFiniteValuesAndTheViewStillRenders) {
    random_picture picture(200, 100, 13);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(128, 64);
    const double nan = std::nan(""), inf = INFINITY;
    const double corner[2] = {3, 5};
    const auto expect_view = [&](const char* step, double cx, double cy, double zoom, double angle, int tenths) {
        EXPECT_EQ(view.centre_x, cx) << step;
        EXPECT_EQ(view.centre_y, cy) << step;
        EXPECT_EQ(view.zoom, zoom) << step;
        EXPECT_EQ(view.angle, angle) << step;
        EXPECT_EQ(view.angle_tenths, tenths) << step;
        render_all(view, true);
    };
    view.set_view(1e18, -1e300, 1, 5.7e302, false);
    expect_view("far centre and angle", kFarViewCentre, -kFarViewCentre, 1, 0, 0);
    view.set_view(nan, 50, nan, nan, false);
    expect_view("no numbers", kFarViewCentre, 50, 1, 0, 0);
    view.set_view(100, 50, inf, -inf, false);
    expect_view("infinities", 100, 50, kMaxViewZoom, 0, 0);
    view.set_angle(-5.7e302, false);
    expect_view("far set_angle", 100, 50, kMaxViewZoom, 0, 0);
    view.rotate_about(1e300, corner);
    expect_view("far rotate_about", view.centre_x, view.centre_y, kMaxViewZoom, 0, 0);
    view.set_view(100, 50, 1, 0, false);
    view.rotate_by(nan);
    view.apply_angle(nan, false);
    view.zoom_at(nan, corner);
    expect_view("no numbers again", 100, 50, 1, 0, 0);
    view.zoom_at(1e-320, corner);
    EXPECT_LE(std::fabs(view.centre_x), kFarViewCentre);
    render_all(view, true);

    view.set_view(100, 50, 0.0625, 0, false);
    view.scroll_by(-1e300, nan);
    expect_view("far scroll", 200, 50, 0.0625, 0, 0);
    view.set_zoom(0.001);
    view.pan_by(-1e300, 1e300);
    expect_view("far pan", kFarViewCentre, -kFarViewCentre, 0.001, 0, 0);
    view.shift_centre_by(1e300, nan);
    expect_view("far shift", 0, 0, 0.001, 0, 0);  // into the picture

    c_view_transform t;
    view.get_transform(t);
    t.scroll_by(-1e300, 1e300);
    EXPECT_EQ(t.centre_x, kFarViewCentre);
    EXPECT_EQ(t.centre_y, -kFarViewCentre);
}

// A window wider than any shared accumulator row: every cell sums its own sub-samples.
TEST_F(PicViewTest, SupersamplingAWindowTwelveThousandPixelsWide) {
    random_picture picture(200, 130, 6);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(12000, 64);
    view.set_view(100, 60, 0.7, 0.3, false);
    const auto one = render_all(view, true);
    EXPECT_EQ(one, render_all(view, false));
}

// The smallest zoom any setter stores renders a full HD window; positions are 64-bit.
TEST_F(PicViewTest, SmallestZoomRendersWithoutOverflow) {
    random_picture picture(64, 64, 7);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(1920, 1080);
    view.set_zoom(0.001);
    view.inline_render = true;
    view.mark_all_cells_dirty();
    view.update_rect(0, 0, 1920, 1080, 0);
    const unsigned char* corner = view.render_buffer->pixel_ptr(0, 0);
    EXPECT_EQ(corner[0], 117);
}

TEST_F(PicViewTest, TimedUpdateRowsBudgetAndTheResumeRow) {
    random_picture picture(100, 300, 8);  // five tile rows
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(100, 100);
    view.set_view(50, 150, 0.25, 0, false);
    // A budget of 0 stops after the first row at whose end a millisecond has passed.
    static int calls;
    calls = 0;
    const auto ticking = []() -> DWORD { return g_now + calls++; };
    kvplatform::set_time_source(ticking);
    int budget = 0;
    bool done = true;
    view.resume_row = 4;
    view.timed_update(&budget, &done);
    EXPECT_FALSE(done);
    EXPECT_EQ(view.resume_row, 0);  // wrapped after the last row
    kvplatform::set_time_source(fake_clock);
    // Enough budget: one full circle ends where it began.
    budget = 1000;
    done = true;
    view.resume_row = 2;
    view.timed_update(&budget, &done);
    EXPECT_TRUE(done);
    EXPECT_EQ(view.resume_row, 2);
    // A crop mid-circle: the row past the new last row starts a new circle that completes.
    view.resume_row = 4;
    ASSERT_TRUE(picture.pic.resize_canvas(0, 0, 0, -200));
    EXPECT_EQ(view.resume_row, 0);
    view.resume_row = 4;  // as if the notification had come before the row was stored
    view.timed_update(&budget, &done);
    EXPECT_TRUE(done);
    EXPECT_EQ(view.resume_row, 0);
}

TEST_F(PicViewTest, RefinedPassOnlyAfterTheViewRested) {
    random_picture picture(128, 128, 9);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(64, 64);
    view.set_view(64, 64, 0.7, 0.4, false);
    view.update_rect(0, 0, 64, 64, 1000);
    EXPECT_EQ(view.cell(0, 0)->needs_refine, 1);
    const auto quick = buffer_bytes(*view.render_buffer);
    g_now += 499;
    view.update_rect(0, 0, 64, 64, 1000);
    EXPECT_EQ(view.cell(0, 0)->needs_refine, 1);
    g_now += 1;
    view.update_rect(0, 0, 64, 64, 1000);
    EXPECT_EQ(view.cell(0, 0)->needs_refine, 0);
    EXPECT_NE(buffer_bytes(*view.render_buffer), quick);
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

TEST_F(PicViewTest, ScrollingShiftsOrClampsTheCentre) {
    random_picture picture(200, 100, 10);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(128, 64);
    view.scroll_by(0.5, -0.9);
    EXPECT_EQ(view.centre_x, 100);
    const int told = view.changes;
    view.scroll_by(-30, 0);  // the picture moves left: the centre goes right
    EXPECT_EQ(view.centre_x, 130);
    EXPECT_EQ(view.changes, told + 1);
    view.scroll_by(-500, 0);
    EXPECT_EQ(view.centre_x, 200);
    EXPECT_EQ(view.cell(0, 0)->needs_render, 0);  // redrawn by the repaint that followed
}

// Panning and shifting move the centre by the difference of the two picture points, added at
// once: centre + (q1 - q0), which differs from adding q1 and taking q0 away in the last bits.
TEST_F(PicViewTest, PanningAndShiftingAddTheDifferenceOfThePicturePoints) {
    random_picture picture(200, 100, 11);
    counting_view view(nullptr, &picture.pic);
    view.resize_buffers(128, 64);
    int differing = 0;
    for (double angle : {0.0, 0.3, 1.1, 2.7})
        for (double zoom : {0.37, 1.0, 3.0})
            for (double cx : {33.3, 71.9, 150.7})
                for (int d : {-7, 3, 13}) {
                    for (int shift = 0; shift < 2; ++shift) {
                        view.set_view(cx, 41.3, zoom, angle, false);
                        double q0[2], q1[2];
                        view.screen_to_picture(0, 0, q0);
                        view.screen_to_picture(-d, -2 * d, q1);
                        const double x = view.centre_x + (q1[0] - q0[0]), y = view.centre_y + (q1[1] - q0[1]);
                        differing += x != view.centre_x + q1[0] - q0[0] || y != view.centre_y + q1[1] - q0[1];
                        if (shift) {
                            view.shift_centre_by(d, 2 * d);
                        } else {
                            view.pan_by(d, 2 * d);
                        }
                        if (shift && (x < 0 || x > 200 || y < 0 || y > 100))
                            continue;  // clamped to the picture
                        ASSERT_EQ(view.centre_x, x) << angle << " " << zoom << " " << cx << " " << d;
                        ASSERT_EQ(view.centre_y, y) << angle << " " << zoom << " " << cx << " " << d;
                    }
                }
    EXPECT_GT(differing, 0) << "the cases must tell the two sums apart";
}

}  // namespace
}  // namespace paint

#include <QWidget>

#include "core/vcvcl/tcanvas.h"
#include "paint/view/view_host.h"
#include "paint/view/view_overlays.h"
#include "platform/win32_gdi.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace paint {
namespace {

LRESULT WINAPI plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class window_host : public view_host {
public:
    explicit window_host(HWND w) : w_(w) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return 80; }
    int client_height() const override { return 60; }

private:
    HWND w_;
};

// An 80 x 60 child window of a new class inside top.
HWND child_window(QWidget& top, const char* class_name) {
    WNDCLASSA wc{0, plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, class_name};
    if (!RegisterClassA(&wc)) return nullptr;
    top.resize(100, 100);
    return CreateWindowExA(0, class_name, "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 60, kvplatform::window_for_widget(&top),
                           nullptr, nullptr, nullptr);
}

// Without a picture the window is grey 187; with one, a repaint with nothing marked blits the
// display buffer unchanged.
TEST_F(PicViewTest, RepaintPaintsGreyWithoutAPictureAndBlitsTheDisplayBuffer) {
    QWidget top;
    const HWND w = child_window(top, "kv_view_repaint_test");
    ASSERT_NE(w, nullptr);
    window_host host(w);
    random_picture picture(64, 64, 13);
    counting_view view(&host, nullptr);
    view.resize_buffers(80, 60);
    HDC dc = GetDC(w);
    EXPECT_EQ(GetPixel(dc, 79, 59), COLORREF(0xBBBBBB));
    view.set_picture(&picture.pic);
    view.refresh_changed_tiles();  // takes the tile versions
    view.display_buffer->fill_rgb(10, 20, 30);
    view.repaint();
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(10, 20, 30));
    // Panning by 10 pixels to the left shifts the window's pixels and renders the exposed strip.
    view.set_view(32, 32, 1, 0.3, false);
    view.redraw_all();
    const COLORREF before = GetPixel(dc, 15, 5);
    view.pan_by(-10, 0);
    EXPECT_NEAR(view.centre_x, 32 + 10 * std::cos(0.3), 1e-9);
    EXPECT_EQ(GetPixel(dc, 5, 5), before);
    const unsigned char* rendered = view.render_buffer->pixel_ptr(75, 30);
    EXPECT_EQ(GetPixel(dc, 75, 30), RGB(rendered[2], rendered[1], rendered[0]));
    view.inline_render = 1;
    view.redraw_all();
    EXPECT_EQ(GetPixel(dc, 75, 30), RGB(rendered[2], rendered[1], rendered[0]));
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

class canvas_host : public window_host {
public:
    canvas_host(HWND w, TCanvas* canvas) : window_host(w), canvas_(canvas) {}
    TCanvas* canvas() const override { return canvas_; }

private:
    TCanvas* canvas_;
};

// The navigator's frame edge is drawn with the canvas's pen through its quarter points and
// erased from the render buffer; without a render buffer neither touches the window.
TEST_F(PicViewTest, FrameEdgeIsDrawnWithTheCanvasPenAndRestoredFromTheRenderBuffer) {
    QWidget top;
    const HWND w = child_window(top, "kv_view_frame_test");
    ASSERT_NE(w, nullptr);
    HDC dc = GetDC(w);
    TCanvas canvas(nullptr);
    canvas.dc = dc;
    canvas_host host(w, &canvas);
    random_picture picture(64, 64, 14);
    counting_view view(&host, &picture.pic);
    const overlay_point a{10.6, 20.2}, b{50.4, 20.9};
    view.render_buffer.reset();
    const COLORREF unbuffered = GetPixel(dc, 30, 20);
    view.draw_line_quarters(a, b);
    EXPECT_EQ(GetPixel(dc, 30, 20), unbuffered);
    view.resize_buffers(80, 60);
    view.render_buffer->fill_rgb(10, 20, 30);
    const COLORREF beyond = GetPixel(dc, 30, 23);
    ASSERT_NE(beyond, RGB(10, 20, 30));
    view.draw_line_quarters(a, b);
    for (int x : {10, 20, 30, 40, 49}) EXPECT_EQ(GetPixel(dc, x, 20), RGB(0, 0, 0)) << x;
    view.restore_line_quarters(a, b);
    for (int x : {9, 10, 30, 49, 50}) EXPECT_EQ(GetPixel(dc, x, 20), RGB(10, 20, 30)) << x;
    // The widened boxes end one pixel beyond the edge: the window past them is untouched.
    EXPECT_EQ(GetPixel(dc, 30, 23), beyond);
    canvas.dc = nullptr;
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

}  // namespace
}  // namespace paint
