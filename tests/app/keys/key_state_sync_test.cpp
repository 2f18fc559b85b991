// The held modifier keys follow the events of any widget: GetKeyState and the modifier flags the
// tool data polls, through the program's own event filter.
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/start/event_filter.h"
#include "paint/base/modifier_keys.h"
#include "paint/tools/tool_data.h"
#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"
#include "platform/win32_window.h"

namespace {

bool down(int key) { return GetKeyState(key) < 0; }

DWORD g_now = 0;
DWORD fake_clock() { return g_now; }

class KeyStateSyncTest : public testing::Test {
protected:
    ~KeyStateSyncTest() override
    {
        for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE})
            kvplatform::set_key_down(key, false);
        held_modifiers() = modifier_state{};
    }
    QWidget plain;  // no toolkit window: a panel of a dock
};

TEST_F(KeyStateSyncTest, KeysAndMouseEventsOfAnyWidgetSetTheKeyState)
{
    paint::EventFilter filter;
    qApp->installEventFilter(&filter);
    QTest::keyPress(&plain, Qt::Key_Shift);
    EXPECT_TRUE(down(VK_SHIFT));
    EXPECT_TRUE(held_modifiers().shift);
    QTest::keyRelease(&plain, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(down(VK_SHIFT));
    EXPECT_FALSE(held_modifiers().shift);
    QTest::mousePress(&plain, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, QPoint(3, 3));
    EXPECT_TRUE(down(VK_CONTROL));
    EXPECT_TRUE(down(VK_MENU));
    EXPECT_TRUE(down(VK_LBUTTON));
    EXPECT_TRUE(modifiers_match_key_text(held_modifiers(), "ctrl alt"));
    QTest::mouseRelease(&plain, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(down(VK_CONTROL));
    EXPECT_FALSE(down(VK_LBUTTON));
    EXPECT_TRUE(modifiers_match_key_text(held_modifiers(), ""));
    qApp->removeEventFilter(&filter);
    // Without the filter a widget's events leave the state alone.
    QTest::mousePress(&plain, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
    EXPECT_FALSE(down(VK_SHIFT));
    QTest::mouseRelease(&plain, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
}

TEST_F(KeyStateSyncTest, TheProgramsFilterLetsTheToolDataPoll)
{
    AppFixture fixture;
    fixture.start();
    paint::c_tool_data* tools = get_tool_data();
    ASSERT_NE(tools, nullptr);
    paint::EventFilter filter;
    qApp->installEventFilter(&filter);
    // The tool data's own poll runs: it also reads Space, which no mouse event carries.
    kvplatform::set_key_down(VK_SPACE, true);
    QTest::mousePress(&plain, Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    EXPECT_TRUE(down(VK_CONTROL));
    EXPECT_TRUE(modifiers_match_key_text(held_modifiers(), "ctrl space"));
    kvplatform::set_key_down(VK_SPACE, false);
    QTest::mouseRelease(&plain, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(modifiers_match_key_text(held_modifiers(), ""));
    qApp->removeEventFilter(&filter);
}

// A key the window system brings stamps the time it happened, which the stale scroll keys compare
// with the clock; a key sent straight to a widget is handled now.
TEST_F(KeyStateSyncTest, AKeyFromTheWindowSystemStampsTheTimeItHappened)
{
    paint::EventFilter filter;
    qApp->installEventFilter(&filter);
    plain.show();
    const kvplatform::time_source previous = kvplatform::set_time_source(fake_clock);
    const auto bring = [this](QEvent::Type type, ulong happened) {
        QKeyEvent key(type, Qt::Key_Left, Qt::NoModifier);
        key.setTimestamp(happened);
        QApplication::sendEvent(plain.windowHandle(), &key);
    };
    g_now = 30000;
    bring(QEvent::KeyPress, 9000);
    EXPECT_EQ(GetMessageTime(), 30000);
    g_now = 30200;  // the release waited behind a slow repaint
    bring(QEvent::KeyRelease, 9050);
    EXPECT_EQ(GetMessageTime(), 30050);
    QTest::keyClick(&plain, Qt::Key_A);
    EXPECT_EQ(GetMessageTime(), 30200);
    kvplatform::set_time_source(previous);
    qApp->removeEventFilter(&filter);
}

}  // namespace
