// Keys typed on a real X display (run under Xvfb) through XTest, with the Japanese keyboard
// layout and with the US one: each reaches the application's key dispatch with the code a
// keyboard of that layout gives on the system the key files come from.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "common/waiting.h"

#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/core/app_object.h"
#include "app/keys/key_dispatch.h"
#include "app/window/main_window.h"
#include "app/window/window_manager.h"
#include "common/program_output.h"
#include "paint/canvas/app_commands.h"
#include "platform/win32_input.h"

namespace {

std::vector<int> g_typed_commands;
void record_typed_command(int32_t id) { g_typed_commands.push_back(id); }

// Presses and releases an X key code through XTest with python3-xlib.
void type_x11_key(int code)
{
    run_helper("/usr/bin/python3",
               {"-c",
                "import sys\nfrom Xlib import X, display\nfrom Xlib.ext import xtest\n"
                "d = display.Display()\nk = int(sys.argv[1])\n"
                "xtest.fake_input(d, X.KeyPress, k)\nxtest.fake_input(d, X.KeyRelease, k)\nd.sync()\n",
                QString::number(code)});
}

class KeysOnScreenTest : public testing::Test {
protected:
    KeysOnScreenTest()
    {
        fixture.start();
        previous_runner_ = paint::set_command_runner(record_typed_command);
        previous_observer_ = set_app_key_observer([this](bool down, int key, int) {
            if (down)
                pressed.emplace_back(key, GetKeyState(VK_SHIFT) < 0);
        });
    }
    ~KeysOnScreenTest() override
    {
        run_helper("setxkbmap", {"-layout", "us"});
        set_app_key_observer(previous_observer_);
        paint::set_command_runner(previous_runner_);
    }
    // The keys pressed since the last call, once at least that many reached the window, and a
    // moment for any more to show.
    std::vector<std::pair<int, bool>> take_pressed(std::size_t at_least)
    {
        process_until([&] { return pressed.size() >= at_least; });
        QTest::qWait(50);
        return std::exchange(pressed, {});
    }

    AppFixture fixture;
    std::vector<std::pair<int, bool>> pressed;

private:
    paint::command_runner previous_runner_ = nullptr;
    app_key_observer previous_observer_;
};

TEST_F(KeysOnScreenTest, JapaneseAndUsLayoutsGiveTheirKeyboardsCodes)
{
    TKovralForm* form = fixture.app->ui_mgr->new_main_form(-1);
    ASSERT_NE(form, nullptr);
    form->setGeometry(20, 20, 500, 400);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, kStateLimitMs));
    run_helper("xdotool", {"windowfocus", "--sync", QString::number(form->winId())});
    form->activateWindow();
    ASSERT_TRUE(process_until([&] { return form->isActiveWindow(); })) << "the window active";

    run_helper("setxkbmap", {"-layout", "jp"});
    QTest::qWait(300);
    g_typed_commands.clear();
    run_helper("xdotool", {"key", "at"});
    EXPECT_EQ(take_pressed(1), (std::vector<std::pair<int, bool>>{{192, false}}));
    EXPECT_EQ(g_typed_commands, std::vector<int>{0x9022}) << "the screen eyedropper";

    type_x11_key(97);  // the ろ key
    EXPECT_EQ(take_pressed(1), (std::vector<std::pair<int, bool>>{{226, false}}));
    type_x11_key(132);  // the yen key
    EXPECT_EQ(take_pressed(1), (std::vector<std::pair<int, bool>>{{220, false}}));
    run_helper("xdotool", {"key", "colon", "bracketright", "asciicircum", "Muhenkan"});
    EXPECT_EQ(take_pressed(4), (std::vector<std::pair<int, bool>>{{186, false}, {221, false}, {222, false}, {29, false}}));
    run_helper("xdotool", {"key", "Num_Lock"});
    take_pressed(1);
    type_x11_key(87);  // numpad 1
    EXPECT_EQ(take_pressed(1), (std::vector<std::pair<int, bool>>{{97, false}}));
    run_helper("xdotool", {"key", "Num_Lock"});
    take_pressed(1);

    run_helper("setxkbmap", {"-layout", "us"});
    QTest::qWait(300);
    run_helper("xdotool", {"key", "shift+2", "bracketleft"});
    EXPECT_EQ(take_pressed(3), (std::vector<std::pair<int, bool>>{{16, true}, {50, true}, {219, false}}));
}

}  // namespace
