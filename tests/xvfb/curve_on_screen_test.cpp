// Paths being built in a view holder's canvas window on a real X display (run under Xvfb): the
// curve tool's hover preview and the path tool's saved path show on the screen in their overlay
// colours along the curve the nodes define, as the display buffer holds them.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "common/waiting.h"
#include <memory>

#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/twinhost.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/layer.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/app_picture_services.h"
#include "paint/settings/config.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

// Builds a 512 by 512 picture with one layer, shows it through a view holder hosted in a top-level
// widget, and lets the tests drive the canvas with mouse events. The constructor publishes the
// config, tools and picture as globals, and the destructor withdraws them. A test waits for
// exposure, sets the view, sends its clicks and moves, then compares a screen grab from shot()
// with the expected path colours.
class CurveOnScreen : public testing::Test {
protected:
    CurveOnScreen()
    {
        TApplication::create_global(GetModuleHandleA(nullptr));
        set_config(config.get());
        config->load();
        pic = std::make_unique<paint::Pic>(get_tile_mgr(), 512, 512);
        paint::Layer* layer = pic->layers.insert_new_layer(0);
        pic->rebuild_tree();
        pic->set_current_layer(layer);
        pic->update_all_tiles(paint::TILE_DIRTY_VIEW | paint::TILE_DIRTY_SHEET);
        tools = std::make_unique<paint::c_tool_data>();
        tools->init_default_key_data();
        set_tool_data(tools.get());
        set_current_pic(pic.get());
        top.setGeometry(20, 20, 440, 340);
        holder = std::make_unique<paint::c_view>(pic.get(), 0);
        // The host needs both the holder's window and the top widget, so it comes after them. Its
        // 400 by 300 size is what shot() grabs and what puts the client centre at (200, 150).
        host = std::make_unique<TWinHost>(holder->window, &top);
        host->setGeometry(10, 10, 400, 300);
        top.show();
        view = holder->canvas_view;
    }
    ~CurveOnScreen() override
    {
        // The holder and host go first, while the picture, tools and application object still
        // exist. Each global pointer is then cleared before the object behind it is freed.
        holder.reset();
        host.reset();
        set_current_pic(nullptr);
        set_tool_data(nullptr);
        tools.reset();
        pic.reset();
        set_config(nullptr);
        TApplication::destroy_global();
    }

    QWidget* canvas() const { return kvplatform::widget_for_window(holder->window->window); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // A move names no button of its own; what is held goes in the separate argument, which is
        // how a drag differs from a hover.
        QMouseEvent event(type, at, canvas()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        // Delivery is synchronous, so a test can read the path state as soon as this returns.
        QApplication::sendEvent(canvas(), &event);
    }
    void click(QPoint at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // The window's client area on the screen once it shows the display buffer at the point.
    QImage shot(QPoint probe)
    {
        // Each round starts with a fresh budget, because timed_update gets it by pointer.
        for (int i = 0; i < 3; ++i) {
            int budget = 100;
            bool done = true;
            holder->timed_update(&budget, &done);
        }
        view->repaint();
        POINT origin{0, 0};
        ClientToScreen(holder->window->window, &origin);
        QImage image;
        // Polls until the screen agrees with the buffer at the probe, whose bytes lie blue, green,
        // red. A probe on the path is the useful choice: a spot that stays white could match
        // before the path shows. The wait's result isn't checked, so after a timeout the last grab
        // is returned and the callers' colour checks decide.
        process_until([&] {
            image = QGuiApplication::primaryScreen()->grabWindow(0, origin.x, origin.y, 400, 300).toImage();
            const unsigned char* p = view->display_buffer->pixel_ptr(probe.x(), probe.y());
            return image.pixel(probe) == qRgb(p[2], p[1], p[0]);
        });
        return image;
    }
    // Whether a pixel within a pixel of the point has the colour.
    static bool colour_near(const QImage& image, QPoint at, QRgb colour)
    {
        // The match is exact in colour, and the tolerance is in position only.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(at + QPoint(dx, dy)) == colour)
                    return true;
        return false;
    }

    SettingsFolder folder;
    std::unique_ptr<paint::c_config> config = std::make_unique<paint::c_config>();
    std::unique_ptr<paint::Pic> pic;
    std::unique_ptr<paint::c_tool_data> tools;
    QWidget top;
    std::unique_ptr<paint::c_view> holder;
    std::unique_ptr<TWinHost> host;
    // Not owned: it comes from the holder and is valid only as long as the holder is.
    paint::CanvasView* view = nullptr;
};

TEST_F(CurveOnScreen, TheCurvesHoverPreviewShowsAlongItsNodes)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    view->set_view(200, 150, 1, 0, false);   // picture (200, 150) at the client centre
    tools->set_tool(paint::TOOL_BRUSH);
    tools->stroke_mode = 4;
    click({80, 200});
    click({200, 120});
    mouse(QEvent::MouseMove, {320, 200}, Qt::NoButton);   // the hover bends the last segment
    const paint::SubPath* work = pic->paths->work_subpath;
    ASSERT_NE(work, nullptr);
    // The hover adds no node: only the two clicks count.
    ASSERT_EQ(work->size(), 2);
    const QImage image = shot({200, 120});
    const QRgb preview = qRgb(227, 0, 0);
    EXPECT_TRUE(colour_near(image, {80, 200}, preview));
    EXPECT_TRUE(colour_near(image, {200, 120}, preview));
    // The segment bends toward the pointer: above the chord's middle, not on it.
    double mid[2];
    const paint::c_path_item &a = *work->item(0), &b = *work->item(1);
    // The cubic's point at t = 0.5, where the weights are 1/8, 3/8, 3/8 and 1/8.
    view->picture_to_screen(0.125 * a.anchor.x + 0.375 * a.out.x + 0.375 * b.in.x + 0.125 * b.anchor.x,
                            0.125 * a.anchor.y + 0.375 * a.out.y + 0.375 * b.in.y + 0.125 * b.anchor.y, mid);
    EXPECT_TRUE(colour_near(image, QPoint(int(mid[0]), int(mid[1])), preview));
    // The chord's middle: (80 + 200) / 2 = 140 and (200 + 120) / 2 = 160.
    EXPECT_FALSE(colour_near(image, {140, 160}, preview));
    EXPECT_EQ(image.pixel(300, 60), qRgb(255, 255, 255));
}

TEST_F(CurveOnScreen, ThePathToolsSavedPathShowsWithItsDraggedHandles)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    view->set_view(200, 150, 1, 0, false);
    tools->set_tool(paint::TOOL_PATH);
    click({60, 150});
    mouse(QEvent::MouseButtonPress, {340, 150}, Qt::LeftButton);
    // Dragging 90 pixels up from the node mirrors its in-handle to 90 below, at (340, 240).
    mouse(QEvent::MouseMove, {340, 60}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {340, 60}, Qt::NoButton);
    const QImage image = shot({60, 150});
    const QRgb saved = qRgb(0, 0, 255);
    EXPECT_TRUE(colour_near(image, {60, 150}, saved));
    EXPECT_TRUE(colour_near(image, {340, 150}, saved));
    // The in-handle mirrored below the end pulls the curve below the straight line.
    EXPECT_FALSE(colour_near(image, {200, 150}, saved));
    bool below = false;
    // The check above covered rows 149 to 151, so the scan starts at 152. With the first node's
    // handle on its anchor, the curve's middle is at x = 200, y = 0.625 * 150 + 0.375 * 240 =
    // 183.75, well inside the scanned range.
    for (int y = 152; y < 240 && !below; ++y)
        below = image.pixel(200, y) == saved;
    EXPECT_TRUE(below);
}

}  // namespace
