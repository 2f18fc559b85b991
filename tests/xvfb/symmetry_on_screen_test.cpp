// The symmetry ghosts and a circle ruler on a real X display (run under Xvfb): with rotational
// symmetry 4 and a shown circle ruler, the screenshot of the canvas window is the display buffer,
// with the ghost outlines drawn at the copies' screen positions and the ruler along its circle.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

#include "common/waiting.h"
#include <memory>

#include "core/vcvcl/tapplication.h"
#include "core/vcvcl/twinhost.h"
#include "paint/base/modifier_keys.h"
#include "paint/canvas/c_view.h"
#include "paint/canvas/canvas_ruler.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_tiles.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/paint_kinds.h"
#include "paint/settings/config.h"
#include "paint/settings/config_params.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "platform/win32_qt.h"
#include "platform/win32_window.h"

namespace {

class SymmetryOnScreen : public testing::Test {
protected:
    SymmetryOnScreen()
    {
        TApplication::create_global(GetModuleHandleA(nullptr));
        set_config(config.get());
        config->load();
    }
    ~SymmetryOnScreen() override
    {
        paint::params::rot_symmetry = 1;
        paint::params::canvas_option_30501 = 1;
        held_modifiers() = modifier_state{};
        set_config(nullptr);
        TApplication::destroy_global();
    }

    SettingsFolder folder;
    std::unique_ptr<paint::c_config> config = std::make_unique<paint::c_config>();
};

// Pixels of the display buffer that the overlays changed within the square about (x, y).
int overlay_pixels_near(const paint::PicView& view, double x, double y, int half)
{
    int count = 0;
    for (int yy = int(y) - half; yy <= int(y) + half; ++yy)
        for (int xx = int(x) - half; xx <= int(x) + half; ++xx) {
            if (xx < 0 || yy < 0 || xx >= view.width || yy >= view.height)
                continue;
            const unsigned char* d = view.display_buffer->pixel_ptr(xx, yy);
            const unsigned char* r = view.render_buffer->pixel_ptr(xx, yy);
            count += d[0] != r[0] || d[1] != r[1] || d[2] != r[2];
        }
    return count;
}

}  // namespace

TEST_F(SymmetryOnScreen, GhostsAndTheCircleRulerShowAsTheDisplayBufferHasThem)
{
    auto pic = std::make_unique<paint::Pic>(get_tile_mgr(), 400, 300);
    paint::Layer* layer = pic->layers.insert_new_layer(0);
    pic->rebuild_tree();
    pic->set_current_layer(layer);
    pic->update_all_tiles(paint::TILE_DIRTY_VIEW | paint::TILE_DIRTY_SHEET);
    QWidget top;
    top.setGeometry(20, 20, 420, 320);
    auto holder = std::make_unique<paint::c_view>(pic.get(), 0);
    TWinHost host(holder->window, &top);
    host.setGeometry(10, 10, 400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top, kStateLimitMs));
    paint::CanvasView* view = holder->canvas_view;
    set_current_canvas_view(view);
    view->set_view(200, 150, 1, 0, true);
    view->set_tool_mode(paint::TOOL_BRUSH);  // the brush outlines show for the painting tools
    view->rot_symmetry_centre_x = 200;
    view->rot_symmetry_centre_y = 150;
    // A circle ruler of radius 100 about the centre, by a shift drag.
    paint::params::canvas_option_30501 = 4;
    paint::toggle_picture_ruler(pic.get());
    held_modifiers().shift = true;
    view->mouse_down(0, 200, 150);
    view->mouse_move(300, 150);
    view->mouse_up(0, 300, 150);
    held_modifiers() = modifier_state{};
    paint::params::rot_symmetry = 4;
    view->mouse_move(260, 110);
    for (int i = 0; i < 3; ++i) {
        int budget = 100;
        bool done = true;
        holder->timed_update(&budget, &done);
    }
    view->repaint();
    // The copies of the pixel centre (260.5, 110.5) turned about (200, 150).
    const double d[2] = {60.5, -39.5};
    const double copies[3][2] = {{200 - d[1], 150 + d[0]}, {200 - d[0], 150 - d[1]}, {200 + d[1], 150 - d[0]}};
    for (const auto& c : copies)
        EXPECT_GT(overlay_pixels_near(*view, c[0], c[1], 4), 0) << c[0] << "," << c[1];
    EXPECT_EQ(overlay_pixels_near(*view, 260, 110, 2), 0);  // none at the cursor itself
    for (int a = 0; a < 360; a += 45) {
        const double x = 200 + 100 * std::cos(a * M_PI / 180), y = 150 + 100 * std::sin(a * M_PI / 180);
        EXPECT_GT(overlay_pixels_near(*view, x, y, 1), 0) << "ruler at " << a;
    }
    // The screen shows the display buffer.
    POINT origin{0, 0};
    ClientToScreen(holder->window->window, &origin);
    QImage image;
    int differing = -1;
    process_until([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0, origin.x, origin.y, 400, 300).toImage();
        differing = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const unsigned char* p = view->display_buffer->pixel_ptr(x, y);
                differing += image.pixel(x, y) != qRgb(p[2], p[1], p[0]);
            }
        return differing == 0;
    });
    EXPECT_EQ(differing, 0);
    set_current_canvas_view(nullptr);
    holder.reset();
}
