// Commands on a real X display (run under Xvfb): the paste commands stay disabled while another
// program (xclip) offers only text and run once a copy is there, putting the copied pixels at
// their place in a new layer; the screen eyedropper reads the pixel a window shows.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>

#include "common/program_output.h"
#include "common/waiting.h"

#include "app/app_fixture.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/picture_commands.h"
#include "app/window/window_manager.h"
#include "paint/bitmap/bitmap.h"
#include "paint/layer/layer.h"
#include "paint/picture/layer_pixels.h"
#include "paint/picture/pic.h"
#include "paint/tiles/tile_mgr.h"

namespace {

using namespace paint;


TEST(CommandsOnScreenTest, PasteWaitsForABitmapAndPutsItInPlace)
{
    AppFixture fixture;
    fixture.start();
    fixture.app->ui_mgr->new_main_form(-1);
    Pic* pic = fixture.app->new_picture(120, 90, 72, "a");
    Layer* source = pic->current_layer();
    Tile* tile = source->base_tile(1, 0);
    pic->tile_mgr->alloc_tile_buffer(tile);
    std::memset(tile->data, 0, Tile::kFullBytes);
    const uint32_t red = 0xFFFF0000u;   // BGRA bytes 00 00 FF FF
    std::memcpy(tile->data + (5 * 64 + 6) * 4, &red, 4);
    pic->mark_tile_changed(source, 1, 0);

    ASSERT_TRUE(program_succeeds("sh", {"-c", "printf 'only text' | xclip -selection clipboard"}));
    ASSERT_TRUE(process_until([] { return !QApplication::clipboard()->ownsClipboard(); }));
    QTest::qWait(200);  // time for a wrong enabling to show
    EXPECT_FALSE(is_command_enabled(0x8313));
    EXPECT_FALSE(is_command_enabled(0x8325));

    for (int y = 0; y < 90; ++y)
        std::memset(pic->selection_mask()->row(y), 0, 120);
    for (int y = 3; y < 8; ++y)
        std::memset(pic->selection_mask()->row(y) + 68, 255, 5);
    pic->has_selection = 1;
    run_command(0x8311);
    ASSERT_TRUE(process_until([] { return is_command_enabled(0x8313); }));
    run_command(0x8313);
    ASSERT_EQ(pic->layer_count(), 2);
    Layer* pasted = pic->current_layer();
    ASSERT_NE(pasted, source);
    EXPECT_EQ(layer_pixel(pasted, 70, 5), red);
    EXPECT_EQ(layer_pixel(pasted, 69, 5), 0u);
    EXPECT_EQ(layer_pixel(pasted, 70, 6), 0u);
    QApplication::clipboard()->clear();
}

TEST(CommandsOnScreenTest, TheScreenEyedropperReadsTheDisplay)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(palette);
    window.setGeometry(50, 60, 80, 80);
    window.show();
    ASSERT_TRUE(process_until([&] { return window.isVisible(); }));
    // Once the window is drawn on the display.
    const QPoint centre = window.mapToGlobal(QPoint(40, 40));
    screen_rgb rgb{};
    process_until([&] {
        rgb = grab_screen_pixel(centre.x(), centre.y());
        return rgb.r == 10 && rgb.g == 200 && rgb.b == 30;
    });
    EXPECT_EQ(rgb.r, 10);
    EXPECT_EQ(rgb.g, 200);
    EXPECT_EQ(rgb.b, 30);
}

}  // namespace
