// The free-transform dialog on a real X display (run under Xvfb): after a move of the content by
// 64 pixels to the left, the canvas shows the right half's colour where the left half was and the
// white ground where nothing landed.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include "app/forms/transform/transform_dialog.h"
#include "core/vcvcl/tapplication.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_image.h"
#include "paint/modal_canvas/modal_ctrl.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_window.h"

TEST(TransformOnScreen, TheCanvasShowsTheMovedContent)
{
    TApplication::create_global(GetModuleHandleA(nullptr));
    paint::Pic pic(get_tile_mgr(), 256, 192);
    paint::Layer* layer = pic.new_layer(0);
    pic.set_current_layer(layer);
    // Red left of x = 128, blue right of it (BGRA words).
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col) {
            layer->image->base->alloc_tile(col, row);
            const uint32_t colour = col < 2 ? 0xffff0000u : 0xff0000ffu;
            for (int i = 0; i < paint::Tile::kPixels; ++i)
                std::memcpy(layer->base_tile(col, row)->data + 4 * i, &colour, 4);
        }
    pic.update_all_tiles(~0u);
    {
        TModalForm form(&pic);
        form.setGeometry(20, 20, 500, 300);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kStateLimitMs));
        TModalCtrl& control = *form.control;
        control.view->set_view(128, 96, 1, 0, true);
        form.begin();
        control.offset_x += 64;
        double red_spot[2], white_spot[2];
        control.view->picture_to_screen(100, 50, red_spot);
        control.view->picture_to_screen(240, 50, white_spot);
        POINT origin{0, 0};
        ClientToScreen(control.window, &origin);
        QScreen* screen = form.screen();
        const auto shown = [&](const double at[2]) {
            return screen->grabWindow(0, origin.x + int(at[0]), origin.y + int(at[1]), 1, 1).toImage().pixel(0, 0);
        };
        process_until([&] {
            bool idle = true;
            control.idle_step(idle);
            return shown(red_spot) == qRgb(0, 0, 255);
        });
        EXPECT_EQ(shown(red_spot), qRgb(0, 0, 255));
        EXPECT_EQ(shown(white_spot), qRgb(255, 255, 255));
        form.cancel();
    }
    TApplication::destroy_global();
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
