// The canvas window of a view holder on a real X display (run under Xvfb): after a wheel zoom-in,
// a 30-degree rotation and a horizontal mirror the screenshot shows the view's display buffer, and
// hiding a panel beside the window between hold and release leaves the picture origin on its
// screen pixel; a hand drag moves the picture on screen by exactly the drag, and an ellipse's
// rubber band shows inverted and goes without a trace.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/waiting.h"
#include <memory>

#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/twinhost.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/seams/paint_kinds.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/settings/config.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "paint/tools/tool_data.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

// A picture with a pattern, its 4 x 4 corner at the origin pure magenta (the pattern has none).
std::unique_ptr<paint::Pic> pattern_picture(int side) {
    auto pic = std::make_unique<paint::Pic>(get_tile_mgr(), side, side);
    paint::Layer* layer = pic->layers.insert_new_layer(0);
    for (int r = 0; r < pic->rows; ++r)
        for (int c = 0; c < pic->cols; ++c) {
            // The tile has to be allocated before its data is written below.
            layer->image->base->alloc_tile(c, r);
            unsigned char* p = layer->image->base->tile(c, r)->data;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    unsigned char* q = p + 4 * (64 * y + x);
                    // Picture coordinates rather than tile coordinates, so the pattern runs on
                    // across tile borders: x 0 in column 1 is 64.
                    const int gx = 64 * c + x, gy = 64 * r + y;
                    // The cast keeps the low byte, so the ramp wraps: gx 60 and gy 0 give 300,
                    // stored as 44.
                    q[0] = static_cast<unsigned char>(gx * 5 + gy);
                    // Green is 60 or 180 in a 16-pixel checkerboard and never 0, which is what
                    // keeps pure magenta out of the pattern.
                    q[1] = static_cast<unsigned char>(((gx / 16 + gy / 16) & 1) * 120 + 60);
                    q[2] = static_cast<unsigned char>(gy * 3);
                    q[3] = 255;
                    if (gx < 4 && gy < 4) q[0] = 255, q[1] = 0, q[2] = 255;
                }
        }
    // The tile bytes were written directly, so the tree is rebuilt and the tiles are marked dirty
    // by hand for the view and the sheet.
    pic->rebuild_tree();
    pic->set_current_layer(layer);
    pic->update_all_tiles(paint::TILE_DIRTY_VIEW | paint::TILE_DIRTY_SHEET);
    return pic;
}

// Sets up the global application and configuration that the canvas windows use. Tests destroy
// their view holder before they end, while both still exist.
class CanvasOnScreen : public testing::Test {
protected:
    CanvasOnScreen() {
        TApplication::create_global(GetModuleHandleA(nullptr));
        set_config(config.get());
        config->load();
    }
    ~CanvasOnScreen() override {
        // The configuration is a member and dies after this body, so the global pointer is cleared
        // first.
        set_config(nullptr);
        TApplication::destroy_global();
    }

    // The window's client area on the screen, once it shows the display buffer's pixel at (x, y).
    QImage shot(HWND w, int width, int height, const paint::c_dib24* expected) {
        POINT origin{0, 0};
        // The grab below takes screen coordinates, so the client origin is converted first.
        ClientToScreen(w, &origin);
        QImage image;
        int looks = 0;
        // The result of the wait is not checked: if the pixel never matches, the last grab is
        // returned and the caller's comparison shows the difference.
        process_until([&] {
            image = QGuiApplication::primaryScreen()->grabWindow(0, origin.x, origin.y, width, height).toImage();
            // Without a buffer the first six looks return false and the seventh ends the wait.
            if (!expected)
                return ++looks > 6;  // nothing to wait for: a few looks
            // Only the centre pixel is waited for; callers compare the rest. The buffer holds
            // blue, green, red, hence the reversed indices.
            const unsigned char* p = expected->pixel_ptr(width / 2, height / 2);
            return image.pixel(width / 2, height / 2) == qRgb(p[2], p[1], p[0]);
        });
        return image;
    }

    SettingsFolder folder;
    std::unique_ptr<paint::c_config> config = std::make_unique<paint::c_config>();
};

TEST_F(CanvasOnScreen, AfterZoomRotationAndMirrorTheScreenShowsTheDisplayBuffer) {
    auto pic = pattern_picture(512);
    QWidget top;
    top.setGeometry(20, 20, 440, 340);
    auto holder = std::make_unique<paint::c_view>(pic.get(), 0);
    TWinHost host(holder->window, &top);
    host.setGeometry(10, 10, 400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    paint::CanvasView* view = holder->canvas_view;
    // Shows that the host's size reached the view, on which the pixel loops below rely.
    ASSERT_EQ(view->width, 400);
    view->set_view(256, 256, 1, 0, false);
    QWidget* canvas = kvplatform::widget_for_window(holder->window->window);
    const QPoint at(200, 150);
    // An angle delta of 120 is one notch of an ordinary wheel; it takes the zoom from 1 to 2.
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_EQ(view->zoom, 2);
    view->set_angle(30 * M_PI / 180, true);
    view->set_mirror_x(true);
    for (int i = 0; i < 3; ++i) {
        int budget = 100;
        bool done = true;
        holder->timed_update(&budget, &done);
    }
    view->repaint();
    const QImage image = shot(holder->window->window, 400, 300, view->display_buffer.get());
    // Differences are counted and checked once, so a failure gives one number instead of up to
    // 120000 messages.
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const unsigned char* p = view->display_buffer->pixel_ptr(x, y);
            differing += image.pixel(x, y) != qRgb(p[2], p[1], p[0]);
        }
    EXPECT_EQ(differing, 0);
    // Two blank images would also be equal; two different pixels show that something was drawn.
    EXPECT_NE(image.pixel(0, 0), image.pixel(200, 150));
    // Destroyed here because the host was declared later and would otherwise go before the holder.
    holder.reset();
}

// The top-left screen pixel of the magenta corner, or (-1, -1).
QPoint magenta_corner(const QImage& image, QPoint offset) {
    // Scans row by row from the top, so the first hit is the top-left pixel of an unrotated
    // corner. The offset turns image coordinates into screen coordinates.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 255)) return QPoint(x, y) + offset;
    return {-1, -1};
}

TEST_F(CanvasOnScreen, HidingAPanelBetweenHoldAndReleaseKeepsThePictureOriginInPlace) {
    auto pic = pattern_picture(512);
    QWidget top;
    top.setGeometry(0, 0, 620, 420);
    QWidget panel(&top);
    // The panel fills the 200 pixels to the left of the canvas; hiding it lets the canvas grow
    // into that space.
    panel.setGeometry(0, 0, 200, 400);
    auto holder = std::make_unique<paint::c_view>(pic.get(), 0);
    TWinHost host(holder->window, &top);
    host.setGeometry(200, 0, 400, 400);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    paint::CanvasView* view = holder->canvas_view;
    view->set_view(100, 100, 1, 0, true);  // the origin at client (100, 100)
    const QRect area(0, 0, 620, 420);
    const auto screen_shot = [&] {
        QImage image;
        // At least 20 times 20 ms of event handling, so that pending paints reach the screen
        // before the grab.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    };
    const QPoint before = magenta_corner(screen_shot(), area.topLeft());
    // If the corner were missing from both shots, both results would be (-1, -1) and the final
    // comparison would pass for nothing.
    ASSERT_NE(before, QPoint(-1, -1));
    // The hold has to come before the layout changes and the release after them. The canvas centre
    // moves from x 400 to x 300 in the top window, yet the origin must stay at x 300.
    holder->window->hold_screen_position(&top, false);
    panel.hide();
    host.setGeometry(0, 0, 600, 400);
    holder->window->release_screen_position();
    view->redraw_all();
    const QPoint after = magenta_corner(screen_shot(), area.topLeft());
    EXPECT_EQ(after, before);
    holder.reset();
}

// A 100-pixel hand drag on a 1920 x 1080 canvas window at zoom 1 moves the picture on screen by
// exactly 100 pixels, and what the drag left on screen is what a full redraw at the new centre
// shows.
TEST_F(CanvasOnScreen, AHandDragMovesThePictureByTheDragAndEqualsAFullRedraw) {
    constexpr int kWidth = 1920, kHeight = 1080, kDrag = 100;
    auto pic = pattern_picture(2048);
    paint::c_tool_data tools;
    // The global points at a local object, so it is cleared again at the end of the test.
    set_tool_data(&tools);
    tools.set_tool(paint::TOOL_HAND);
    QWidget top;
    top.setGeometry(0, 0, kWidth, kHeight);
    auto holder = std::make_unique<paint::c_view>(pic.get(), 0);
    TWinHost host(holder->window, &top);
    host.setGeometry(0, 0, kWidth, kHeight);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    paint::CanvasView* view = holder->canvas_view;
    ASSERT_EQ(view->width, kWidth);
    // The window then shows picture x 40 to 1960. After the drag it starts at x -60, so the
    // uncovered strip also includes space outside the picture.
    view->set_view(1000, 900, 1, 0, true);
    const HWND w = holder->window->window;
    const QImage before = shot(w, kWidth, kHeight, view->display_buffer.get());
    QWidget* canvas = kvplatform::widget_for_window(w);
    const auto drag_to = [canvas](int x) {
        const QPoint pos(x, 500);
        // A move has no button of its own but reports the left one as held, which makes it a drag.
        // Sending it directly handles it before the call returns.
        QMouseEvent event(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(800, 500));
    // Two moves of 50 pixels, so the total is also right when the drag arrives in parts.
    drag_to(800 + kDrag / 2);
    drag_to(800 + kDrag);
    // Dragging the picture to the right moves the view's centre to the left.
    EXPECT_EQ(view->centre_x, 1000 - kDrag);
    // Taken before the release and the redraw, with no buffer to wait for, so it holds what the
    // drag itself left on screen.
    const QImage dragged = shot(w, kWidth, kHeight, nullptr);
    int moved_wrong = 0;
    // Leaves out the 100 columns uncovered at the left, which have no counterpart in the first
    // shot; the comparison with the full redraw covers them.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x + kDrag < kWidth; ++x) moved_wrong += dragged.pixel(x + kDrag, y) != before.pixel(x, y);
    EXPECT_EQ(moved_wrong, 0);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(800 + kDrag, 500));
    view->redraw_all();
    const QImage redrawn = shot(w, kWidth, kHeight, view->display_buffer.get());
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += dragged.pixel(x, y) != redrawn.pixel(x, y);
    EXPECT_EQ(differing, 0);
    holder.reset();
    set_tool_data(nullptr);
}

// An ellipse's rubber band shows on the screen inverted over the picture, and drawing it again
// leaves the screen as the display buffer is.
TEST_F(CanvasOnScreen, AnEllipsesRubberBandShowsAndGoesWithoutATrace) {
    auto pic = pattern_picture(512);
    QWidget top;
    top.setGeometry(20, 20, 440, 340);
    auto holder = std::make_unique<paint::c_view>(pic.get(), 0);
    TWinHost host(holder->window, &top);
    host.setGeometry(10, 10, 400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    paint::CanvasView* view = holder->canvas_view;
    view->set_view(256, 256, 1, 0, false);
    for (int i = 0; i < 3; ++i) {
        int budget = 100;
        bool done = true;
        holder->timed_update(&budget, &done);
    }
    view->repaint();
    const paint::c_dib24& shown = *view->display_buffer;
    // Counts the screen pixels that differ from the display buffer. On request it also checks that
    // the ellipse's topmost pixel is inverted.
    const auto differing = [&](const QImage& image, bool inverted_top) {
        int count = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const unsigned char* p = shown.pixel_ptr(x, y);
                count += image.pixel(x, y) != qRgb(p[2], p[1], p[0]);
            }
        if (inverted_top) {
            // The box from (100, 60) to (300, 240) has the middle of its top edge at (200, 60).
            const unsigned char* p = shown.pixel_ptr(200, 60);
            EXPECT_EQ(image.pixel(200, 60), qRgb(255 - p[2], 255 - p[1], 255 - p[0]));
        }
        return count;
    };
    // The screen has to equal the buffer first, so that later differences come from the rubber
    // band alone.
    ASSERT_EQ(differing(shot(holder->window->window, 400, 300, &shown), false), 0);
    paint::c_ctools& tools = *view->tools;
    tools.ellipse_press(100, 60, 0);
    tools.ellipse_drag(250, 200);
    // The second drag replaces a band that is already shown, so a remnant of the first would be
    // found at the end.
    tools.ellipse_drag(300, 240);
    // No buffer is passed, because the centre pixel lies inside the ellipse and would match before
    // the band appeared. An inverted value never equals its original, as 255 is odd, so each
    // inverted pixel counts; the outline is about 597 pixels long.
    EXPECT_GT(differing(shot(holder->window->window, 400, 300, nullptr), true), 500);
    tools.erase_ellipse_preview();
    EXPECT_EQ(differing(shot(holder->window->window, 400, 300, nullptr), false), 0);
    // The press above never gets a release, so the running command is cleared by hand before the
    // holder goes.
    pic->set_running_command(0, nullptr);
    holder.reset();
}


}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is built, since Qt chooses its platform plugin
    // there; the last argument replaces a value already in the environment.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
