// Keys and the tool panels on a real X display (run under Xvfb), keys and clicks sent with
// xdotool: a colour binding made in the key-settings window for ctrl+F5 sets that colour over
// the canvas and the next stroke has it; ctrl held switches to the modifier-click panel's tool;
// B selects the brush, springs back after a long hold, and Ctrl+Z undoes one stroke.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "common/program_output.h"
#include "common/waiting.h"

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "app/core/key_tables.h"
#include "app/window/main_window.h"
#include "app/keys/key_settings_window.h"
#include "app/window/window_manager.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/layer_pixels.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "platform/win32_window.h"
#include "xvfb/x11_key_repeat.h"

namespace key_settings_on_screen {

using namespace paint;

constexpr int kF5 = 0x74;

void xdotool(const QStringList& arguments)
{
    run_helper("xdotool", arguments);
}

void settle(int ms)
{
    process_until([] { return false; }, ms);
}

class KeySettingsOnScreen : public testing::Test {
protected:
    KeySettingsOnScreen()
    {
        fixture.start();
        form = fixture.app->ui_mgr->new_main_form(-1);
        form->setGeometry(20, 20, 760, 560);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
        pic = fixture.app->new_picture(200, 150, 72, "a");
        settle(300);
    }
    ~KeySettingsOnScreen() override { params::tool_switch_time = 1000000; }

    // The screen point of a picture point on the current canvas.
    QPoint on_canvas(double x, double y)
    {
        c_view* holder = fixture.app->current_view();
        POINT origin{0, 0};
        ClientToScreen(holder->window->window, &origin);
        double at[2];
        holder->canvas_view->picture_to_screen(x, y, at);
        return {origin.x + int(at[0]), origin.y + int(at[1])};
    }
    void focus_main_window()
    {
        xdotool({"windowfocus", "--sync", QString::number(form->winId())});
        form->activateWindow();
        EXPECT_TRUE(process_until([&] { return form->isActiveWindow(); })) << "the main window active";
    }
    void mouse_to(QPoint p) { xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
    // A horizontal stroke across the picture's row y.
    void stroke(int y)
    {
        mouse_to(on_canvas(40, y));
        xdotool({"mousedown", "1"});
        for (int x = 50; x <= 160; x += 10) {
            mouse_to(on_canvas(x, y));
            settle(20);
        }
        xdotool({"mouseup", "1"});
    }

    AppFixture fixture;
    TKovralForm* form = nullptr;
    Pic* pic = nullptr;
};

TEST_F(KeySettingsOnScreen, ACtrlF5ColourBindingSetsTheColourForTheNextStroke)
{
    fixture.app->show_key_form();
    QKeyForm* keys = fixture.app->key_form.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(keys, kStateLimitMs));
    xdotool({"windowfocus", "--sync", QString::number(keys->winId())});
    keys->activateWindow();
    ASSERT_TRUE(process_until([&] { return keys->isActiveWindow(); })) << "the key settings window active";
    xdotool({"key", "ctrl+F5"});
    ASSERT_TRUE(process_until([&] { return keys->last_key == kF5; }));
    EXPECT_EQ(keys->windowTitle().toStdString(), "ctrl + F5");
    c_key_cmd2* binding = fixture.app->keys.lists[kCtrlTable][kF5];
    ASSERT_EQ(keys->binding, binding);

    set_select_color_rgb(Rgb{10, 200, 30});
    QPushButton* update = keys->color_part->update_button;
    mouse_to(update->mapToGlobal(update->rect().center()));
    xdotool({"click", "1"});
    ASSERT_TRUE(process_until([&] { return binding->use_color && binding->active; }));
    EXPECT_EQ(binding->color[1], 200);
    keys->hide();

    set_select_color_rgb(Rgb{0, 0, 0});
    focus_main_window();
    mouse_to(on_canvas(100, 75));
    xdotool({"key", "ctrl+F5"});
    ASSERT_TRUE(process_until([] { return app_get_select_color().g == 200; }));
    EXPECT_EQ(app_get_select_color().r, 10);
    EXPECT_EQ(app_get_select_color().b, 30);

    stroke(75);
    // BGR bytes 1E C8 0A under the brush's alpha.
    EXPECT_TRUE(process_until([&] { return (layer_pixel(pic->current_layer(), 100, 75) & 0xFFFFFF) == 0x0AC81Eu; }))
        << std::hex << layer_pixel(pic->current_layer(), 100, 75);
}

TEST_F(KeySettingsOnScreen, CtrlHeldOverTheCanvasSwitchesToTheModifierPanelsTool)
{
    focus_main_window();
    mouse_to(on_canvas(100, 75));
    ASSERT_EQ(get_current_tool(), TOOL_BRUSH);
    xdotool({"keydown", "ctrl"});
    EXPECT_TRUE(process_until([] { return get_current_tool() == TOOL_PICK_LAYER; })) << get_current_tool();
    xdotool({"keyup", "ctrl"});
    EXPECT_TRUE(process_until([] { return get_current_tool() == TOOL_BRUSH; }));
}

TEST_F(KeySettingsOnScreen, TheBrushKeySelectsSpringsBackAndUndoTakesOneStroke)
{
    focus_main_window();
    mouse_to(on_canvas(100, 75));
    fixture.app->set_tool(TOOL_ERASE);
    xdotool({"key", "b"});
    ASSERT_TRUE(process_until([] { return get_tool_data()->tool == TOOL_BRUSH; }));

    set_select_color_rgb(Rgb{200, 0, 0});
    stroke(40);
    ASSERT_TRUE(process_until([&] { return layer_pixel(pic->current_layer(), 100, 40) != 0; }));
    const uint32_t first = layer_pixel(pic->current_layer(), 100, 40);
    stroke(100);
    ASSERT_TRUE(process_until([&] { return layer_pixel(pic->current_layer(), 100, 100) != 0; }));
    xdotool({"key", "ctrl+z"});
    EXPECT_TRUE(process_until([&] { return layer_pixel(pic->current_layer(), 100, 100) == 0; }));
    settle(200);
    EXPECT_EQ(layer_pixel(pic->current_layer(), 100, 40), first) << "one step only";

    // Held past the switching time, the key gives the previous tool back on release. The hold
    // may outlast X's repeat delay on a busy machine: the key does not repeat.
    const x11_key_repeat_off no_repeat("b");
    ASSERT_TRUE(no_repeat.done());
    params::tool_switch_time = 200;
    fixture.app->set_tool(TOOL_ERASE);
    xdotool({"keydown", "b"});
    ASSERT_TRUE(process_until([] { return get_tool_data()->tool == TOOL_BRUSH; }));
    settle(500);
    xdotool({"keyup", "b"});
    EXPECT_TRUE(process_until([] { return get_tool_data()->tool == TOOL_ERASE; })) << get_tool_data()->tool;
}

}  // namespace key_settings_on_screen
