// The picture view's zoom range, scrolling without buffers or while suspended, the linked view
// and the row-batched tile update.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <limits>
#include <vector>

#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/picture/compositor.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/base/task_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/view/pic_view.h"
#include "paint/view/view_host.h"
#include "platform/win32_gdi.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"
#include "view/view/view_fixture.h"

namespace paint {
namespace {

// Leaves each message to the default handling, and the class is registered with a null background
// brush, so the window procedure paints nothing over the pixels that the scroll test reads back.
LRESULT WINAPI gaps_plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Reports a fixed client area of 128 x 64, which has to agree with the child window and the
// buffers that the scroll test creates. It only keeps the handle; the test destroys the window
// itself.
class gaps_host : public view_host {
public:
    explicit gaps_host(HWND w) : w_(w) {}
    HWND window() const override { return w_; }
    bool has_parent() const override { return true; }
    int client_width() const override { return 128; }
    int client_height() const override { return 64; }

private:
    HWND w_;
};

TEST(ViewGaps, SetZoomKeepsTheWidestRangeAndIgnoresZeroAndNonFiniteZooms) {
    PicView view(nullptr, nullptr);
    view.resize_buffers(64, 64);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double asked, stored;
    } cases[] = {{1e-9, 0.001}, {1e9, 32}, {20, 20}, {nan, 20}, {inf, 20}, {-inf, 20}, {0, 20}, {0.5, 0.5}};
    // The cases run in order on one view. The not-a-number, infinite and zero zooms expect the 20
    // stored by the third case, so reordering the table changes what they must expect.
    for (const auto& c : cases) {
        view.set_zoom(c.asked);
        EXPECT_EQ(view.zoom, c.stored) << c.asked;
    }
}

TEST(ViewGaps, ZoomStepsAboutAPointOrTheCentre) {
    random_picture picture(256, 256, 24);
    PicView view(nullptr, &picture.pic);
    view.resize_buffers(200, 100);
    view.set_view(128, 128, 1, 0, false);
    view.zoom_in();
    EXPECT_EQ(view.zoom, 2);
    EXPECT_EQ(view.centre_x, 128);
    // The steps are not a constant factor: one step up from 1 gives 2, while one step down from 1
    // gives 0.75, as the calls at (30, 20) below confirm.
    view.zoom_out();
    view.zoom_out();
    EXPECT_EQ(view.zoom, 0.75);
    double before[2], after[2];
    view.screen_to_picture(30, 20, before);
    // Zooming about a window point has to keep the picture point under it in place, which moves
    // the view's centre. The two conversions are therefore compared with a small tolerance instead
    // of exactly.
    view.zoom_in_at(30, 20);
    EXPECT_EQ(view.zoom, 1);
    view.screen_to_picture(30, 20, after);
    EXPECT_NEAR(after[0], before[0], 1e-9);
    EXPECT_NEAR(after[1], before[1], 1e-9);
    view.zoom_out_at(30, 20);
    EXPECT_EQ(view.zoom, 0.75);
    // 900 tenths are 90 degrees, which the view holds in radians as pi / 2.
    view.set_rotation_tenths(900);
    EXPECT_EQ(view.rotation_tenths(), 900);
    EXPECT_DOUBLE_EQ(view.angle, M_PI / 2);
}

TEST(ViewGaps, ScrollingWithoutBuffersOrWhileSuspendedMovesOnlyTheCentre) {
    random_picture picture(200, 100, 21);
    PicView bare(nullptr, &picture.pic);
    // The view starts centred on the 200 x 100 picture, at (100, 50). Scrolling moves the content,
    // so the centre goes the opposite way: 100 + 30 = 130 and 50 + 10 = 60.
    bare.scroll_by(-30, -10);  // no buffers, no cells
    EXPECT_EQ(bare.centre_x, 130);
    EXPECT_EQ(bare.centre_y, 60);

    QWidget top;
    top.resize(200, 100);
    WNDCLASSA wc{0, gaps_plain_proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_view_gaps_test"};
    RegisterClassA(&wc);
    const HWND w = CreateWindowExA(0, "kv_view_gaps_test", "", WS_CHILD | WS_VISIBLE, 0, 0, 128, 64,
                                   kvplatform::window_for_widget(&top), nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    gaps_host host(w);
    PicView view(&host, &picture.pic);
    view.resize_buffers(128, 64);
    view.inline_render = 1;
    view.redraw_all();
    // Green covers what redraw_all put in the window. The buffers still hold the picture, so
    // anything the suspended scroll copied to the window would replace the green.
    HDC dc = GetDC(w);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    const RECT all{0, 0, 128, 64};
    FillRect(dc, &all, green);
    DeleteObject(green);
    view.suspended = 1;
    view.scroll_by(-20, 0);
    EXPECT_EQ(view.centre_x, 120);
    // The samples take the first column, the middle and the last column. A scroll by -20 exposes
    // new content at the right edge, so the last column matters as much as the others.
    for (int x : {0, 60, 127}) EXPECT_EQ(GetPixel(dc, x, 30), RGB(0, 200, 0)) << x;
    // The suspended scroll still records the work to be done: the cell stays marked, and the
    // redraw_all after suspended is cleared brings the window up to date.
    EXPECT_EQ(view.cell(1, 0)->needs_render, 1);
    view.suspended = 0;
    view.redraw_all();
    const unsigned char* shown = view.display_buffer->pixel_ptr(60, 30);
    // The display buffer stores blue first, so bytes 2, 1 and 0 are passed as red, green and blue.
    EXPECT_EQ(GetPixel(dc, 60, 30), RGB(shown[2], shown[1], shown[0]));
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

TEST(ViewGaps, LinkedViewFollowsMirroredAndForgetsAViewThatDies) {
    random_picture picture(256, 256, 22);
    PicView first(nullptr, &picture.pic);
    first.resize_buffers(200, 100);
    // Held on the heap so that the test can end this view's life before that of the first one and
    // see the link cleared.
    auto second = std::make_unique<PicView>(nullptr, &picture.pic);
    second->resize_buffers(100, 100);
    first.linked_view = second.get();
    second->linked_view = &first;  // both ways: the copy does not echo back
    first.set_view(70, 90, 2, 0.5, false);
    EXPECT_EQ(second->centre_x, 70);
    EXPECT_EQ(second->centre_y, 90);
    EXPECT_DOUBLE_EQ(second->zoom, 1);  // the smaller ratio: 100 / 200
    EXPECT_DOUBLE_EQ(second->angle, 0.5);
    EXPECT_EQ(second->mirror_x, 1);
    EXPECT_EQ(first.mirror_x, 0);
    first.set_zoom(3);
    // The ratio of the buffer sizes still applies: 3 * 100 / 200 = 1.5.
    EXPECT_DOUBLE_EQ(second->zoom, 1.5);
    second.reset();
    EXPECT_EQ(first.linked_view, nullptr);
    first.set_zoom(4);  // no copy into the dead view
}

// A band painted across 40 tiles: the timed update brings the visible rows
// up to date and shows exactly what a full recomposite and redraw shows.
std::vector<uint8_t> gaps_display_bytes(const PicView& view) {
    // Copies width * 3 bytes of each row and so leaves out any row padding, which is not part of
    // the picture shown.
    std::vector<uint8_t> out;
    const c_dib24& d = *view.display_buffer;
    for (int y = 0; y < d.height; ++y) out.insert(out.end(), d.pixel_ptr(0, y), d.pixel_ptr(0, y) + d.width * 3);
    return out;
}

// Draws a white opaque diagonal into tile rows 1 to 4 of every column and marks those tiles. It
// writes straight into the tile data, so the tiles must already be allocated, as random_picture
// does. Nothing is recomposited here; that is left to the caller or to the view's timed update.
void gaps_paint_band(random_picture& picture) {
    Layer* layer = picture.layer;
    for (int c = 0; c < picture.pic.cols; ++c)
        for (int r = 1; r <= 4; ++r) {
            unsigned char* p = layer->image->base->tile(c, r)->data;
            // Row i of the tile gets its pixel at column (i + c) % 64, so the line is shifted from
            // one tile column to the next and wraps: with c = 3, row 62 is painted at column 1.
            for (int i = 0; i < 64; ++i) std::memset(p + 4 * (64 * i + (i + c) % 64), 0xFF, 4);
            picture.pic.mark_tile_changed(layer, c, r);
        }
}

TEST(ViewGaps, RowBatchedUpdateShowsWhatAFullRecompositeShowsOnOneThreadAndOnAllWorkers) {
    static c_task_mgr* const workers = new c_task_mgr(3);
    for (c_task_mgr* mgr : {static_cast<c_task_mgr*>(nullptr), workers}) {
        // The manager is set through a free function and not per view, so it applies to both
        // pictures of this pass, and the reset after the loop keeps the choice from reaching later
        // tests.
        set_blend_task_mgr(mgr);
        random_picture painted(640, 384, 23);  // 10 x 6 tiles
        PicView view(nullptr, &painted.pic);
        view.inline_render = 1;
        view.resize_buffers(640, 384);
        view.set_view(320, 192, 1, 0, false);
        int budget = 1000;
        bool done = true;
        // This first update settles the view on the unpainted picture, so the second one has just
        // the band to bring up to date.
        view.timed_update(&budget, &done);
        gaps_paint_band(painted);  // 40 tiles
        // The budget is passed by pointer, so it is set afresh before the second update.
        budget = 1000;
        view.timed_update(&budget, &done);
        EXPECT_TRUE(done);

        // Same size and seed as `painted`, so the base pixels are equal and the two displays can
        // differ only through the way they were updated.
        random_picture fresh(640, 384, 23);
        gaps_paint_band(fresh);
        fresh.pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
        PicView reference(nullptr, &fresh.pic);
        reference.inline_render = 1;
        reference.resize_buffers(640, 384);
        reference.set_view(320, 192, 1, 0, false);
        reference.redraw_all();
        // Comparing inside EXPECT_TRUE reports a mismatch without printing the 640 * 384 * 3 =
        // 737280 bytes of each buffer.
        EXPECT_TRUE(gaps_display_bytes(view) == gaps_display_bytes(reference)) << (mgr ? "workers" : "one thread");
    }
    reset_blend_task_mgr();
}

// The picture's `updated` (as after a pen event) redraws the changed tiles in its current view
// only, as a full redraw shows them; another view of the picture waits for its timed update.
TEST(ViewGaps, OnlyThePicturesCurrentViewRedrawsOnUpdated) {
    random_picture painted(640, 384, 23);
    PicView current(nullptr, &painted.pic), other(nullptr, &painted.pic);
    for (PicView* view : {&current, &other}) {
        view->inline_render = 1;
        view->resize_buffers(640, 384);
        view->set_view(320, 192, 1, 0, false);
        int budget = 1000;
        bool done = true;
        view->timed_update(&budget, &done);
    }
    set_pic_current_view(&painted.pic, &current);
    const std::vector<uint8_t> before = gaps_display_bytes(other);
    gaps_paint_band(painted);
    // The composite is brought up to date before either view is told. If `other` still shows its
    // old bytes below, it is because that view did not redraw, not because there was nothing new
    // to show.
    painted.pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
    for (PicView* view : {&current, &other}) view->updated();  // as the picture tells its listeners

    random_picture fresh(640, 384, 23);
    gaps_paint_band(fresh);
    fresh.pic.update_all_tiles(TILE_DIRTY_VIEW | TILE_DIRTY_SHEET);
    PicView reference(nullptr, &fresh.pic);
    reference.inline_render = 1;
    reference.resize_buffers(640, 384);
    reference.set_view(320, 192, 1, 0, false);
    reference.redraw_all();
    EXPECT_TRUE(gaps_display_bytes(current) == gaps_display_bytes(reference));
    EXPECT_TRUE(gaps_display_bytes(other) == before);
}

}  // namespace
}  // namespace paint
