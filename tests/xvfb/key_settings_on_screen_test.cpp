// Keys and the tool panels on a real X display (run under Xvfb), keys and clicks sent with
// xdotool: a colour binding made in the key-settings window for ctrl+F5 sets that colour over
// the canvas and the next stroke has it; ctrl held switches to the modifier-click panel's tool;
// B selects the brush and Ctrl+Z undoes one stroke; B held while X repeats it springs back.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <utility>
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

// Runs the event loop as the program's own does, each event handled as it comes in, until the
// condition holds (asked every 10 ms) or the limit passes.
bool run_events_until(const std::function<bool()>& holds, int ms = kStateLimitMs)
{
    QEventLoop loop;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
        if (holds())
            loop.quit();
    });
    ask.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return holds();
}

// A key held down on the display until it is released or the scope ends.
class held_key {
public:
    explicit held_key(const QString& name) : name_(name) { xdotool({"keydown", name_}); }
    ~held_key() { release(); }
    held_key(const held_key&) = delete;
    held_key& operator=(const held_key&) = delete;
    void release()
    {
        if (std::exchange(down_, false))
            xdotool({"keyup", name_});
    }

private:
    QString name_;
    bool down_ = true;
};

// Counts the presses of one key that reach this program, each once however far it travels.
class key_presses : public QObject {
public:
    explicit key_presses(int key) : key_(key) { qApp->installEventFilter(this); }
    int count() const { return static_cast<int>(times_.size()); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_)
            times_.insert(static_cast<QKeyEvent*>(event)->timestamp());
        return false;
    }

private:
    int key_;
    std::set<unsigned long> times_;
};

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

TEST_F(KeySettingsOnScreen, TheBrushKeySelectsAndUndoTakesOneStroke)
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
}

TEST_F(KeySettingsOnScreen, AToolKeyHeldWhileXRepeatsItSpringsBackOnRelease)
{
    // Held past X's repeat delay, the key comes again and again (by default X sends each repeat
    // as a release and a press); only its real release gives the previous tool back.
    const x11_key_repeat_on repeat("b");
    ASSERT_TRUE(repeat.done());
    focus_main_window();
    mouse_to(on_canvas(100, 75));
    params::tool_switch_time = 300;
    fixture.app->set_tool(TOOL_ERASE);
    const key_presses presses(Qt::Key_B);
    held_key b("b");
    ASSERT_TRUE(process_until([] { return get_tool_data()->tool == TOOL_BRUSH; }));
    ASSERT_TRUE(run_events_until([&] { return presses.count() >= 20; })) << "X repeats the held key";
    EXPECT_EQ(get_tool_data()->tool, TOOL_BRUSH) << "the repeats keep the key's tool";
    b.release();
    EXPECT_TRUE(process_until([] { return get_tool_data()->tool == TOOL_ERASE; })) << get_tool_data()->tool;
}

}  // namespace key_settings_on_screen
