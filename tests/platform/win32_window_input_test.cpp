#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <set>

#include "platform/test_hooks.h"
#include "platform/win32_input.h"
#include "platform/win32_time.h"
#include "window_fixture.h"

namespace {

DWORD g_now = 0;
DWORD fake_clock() { return g_now; }

// The clock is replaced for the test and put back after it.
struct fake_time {
    kvplatform::time_source previous = kvplatform::set_time_source(fake_clock);
    ~fake_time() { kvplatform::set_time_source(previous); }
};

std::vector<recorded_message> mouse_and_keys(const std::vector<recorded_message>& all) {
    std::vector<recorded_message> out;
    for (const recorded_message& m : all)
        if (m.message != WM_SETCURSOR && m.message != WM_CAPTURECHANGED) out.push_back(m);
    return out;
}

}  // namespace

class WindowInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_ = child(10, 10, 200, 100);
        widget_ = kvplatform::widget_for_window(window_);
        log().clear();
    }
    void move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(QEvent::MouseMove, pos, widget_->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(widget_, &event);
    }
    std::vector<recorded_message> received() { return mouse_and_keys(log()); }
    // Moves the window system brings, each stamped and handled when the clock reads `now`: the
    // time of each one's message.
    struct timed_move {
        DWORD now;
        int stamp;
        LONG time;
        const char* why;
    };
    void expect_times(const std::vector<timed_move>& moves) {
        int x = 20;
        for (const timed_move& m : moves) {
            g_now = m.now;
            const QPoint at(++x + 10, 40);  // the window lies at (10, 10) in the host
            qt_handleMouseEvent(host_->windowHandle(), at, host_->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                QEvent::MouseMove, Qt::NoModifier, m.stamp);
            const std::vector<recorded_message> got = of(WM_MOUSEMOVE);
            ASSERT_FALSE(got.empty()) << m.why;
            EXPECT_EQ(got.back().time, m.time) << m.why;
            EXPECT_EQ(GET_X_LPARAM(got.back().lparam), x) << m.why;
        }
    }

    HWND window_ = nullptr;
    QWidget* widget_ = nullptr;
};

TEST_F(WindowInputTest, MouseButtonsArriveWithWindowsParameters) {
    fake_time clock;
    g_now = 5000;
    QTest::mousePress(widget_, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 34));
    g_now = 5010;
    move(QPoint(-5, 120), Qt::LeftButton);  // outside the window while the button is held
    QTest::mouseRelease(widget_, Qt::LeftButton, Qt::NoModifier, QPoint(-5, 120));
    QTest::mousePress(widget_, Qt::RightButton, Qt::ControlModifier, QPoint(1, 2));
    QTest::mouseRelease(widget_, Qt::RightButton, Qt::ControlModifier, QPoint(1, 2));
    const auto got = received();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].wparam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(got[0].lparam, MAKELPARAM(12, 34));
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(got[1].lparam), -5);  // signed client coordinates
    EXPECT_EQ(GET_Y_LPARAM(got[1].lparam), 120);
    EXPECT_EQ(got[1].wparam, MK_LBUTTON);
    EXPECT_EQ(GetMessageTime(), 5010);
    EXPECT_EQ(got[2].message, WM_LBUTTONUP);
    EXPECT_EQ(got[2].wparam, 0u);
    EXPECT_EQ(got[3].message, WM_RBUTTONDOWN);
    EXPECT_EQ(got[3].wparam, MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(got[4].message, WM_RBUTTONUP);
    // A press is preceded by the cursor query for the client area.
    ASSERT_FALSE(of(WM_SETCURSOR).empty());
    EXPECT_EQ(of(WM_SETCURSOR)[0].lparam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
}

// Mouse messages the window system brings carry the time their events happened, on the clock of
// the messages. Stamped on a clock of their own (a remote display's): a backlog handled at once
// keeps its spacing, none lies ahead of the clock, and a press sent straight to the widget
// (QTest's, on a make-believe clock) is handled now.
TEST_F(WindowInputTest, MouseMessagesCarryTheTimeTheirEventsHappened) {
    fake_time clock;
    expect_times({
        {107000, 3000, 107000, "the first: the clock's reading"},
        {107100, 3040, 107040, "a backlog handled 100 ms after the first"},
        {107100, 3045, 107045, "spaced as its events"},
        {107100, 3055, 107055, "spaced as its events"},
        {107300, 3400, 107300, "never ahead of the clock"},
        {107310, 3405, 107305, "spaced from there"},
    });
    g_now = 107400;
    QTest::mousePress(widget_, Qt::LeftButton, Qt::NoModifier, QPoint(12, 34));
    EXPECT_EQ(of(WM_LBUTTONDOWN).at(0).time, 107400);
    QTest::mouseRelease(widget_, Qt::LeftButton, Qt::NoModifier, QPoint(12, 34));
}

// Stamped on the clock of the messages, as a local display stamps them: taken as they are from
// the first event on, so that a backlog that waited out a busy start keeps its times; and times
// never go back, neither when the stamps do nor when one lay ahead of the clock.
TEST_F(WindowInputTest, MouseMessagesStampedOnTheMessageClockKeepTheirTimesFromTheFirst) {
    fake_time clock;
    expect_times({
        {50000, 49600, 49600, "the first, 400 ms late: its own time"},
        {50000, 49608, 49608, "the backlog behind it"},
        {50000, 49616, 49616, "the backlog behind it"},
        {50005, 50003, 50003, "fresh"},
        {50006, 50001, 50003, "stamped before the last: not earlier than it"},
        {50010, 50012, 50010, "ahead of the clock: the clock's reading"},
        {50020, 50011, 50011, "after it again"},
    });
}

// Qt's double click: press, release, double click, release.
void double_click(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(WindowInputTest, DoubleClicksNeedTheClassStyle) {
    double_click(widget_, QPoint(3, 4));
    std::vector<UINT> kinds;
    for (const recorded_message& m : received()) kinds.push_back(m.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

    WNDCLASSA wc{0, record, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "kv_no_dblclks"};
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND plain = CreateWindowExA(0, "kv_no_dblclks", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host(), nullptr, nullptr, nullptr);
    log().clear();
    double_click(kvplatform::widget_for_window(plain), QPoint(3, 4));
    kinds.clear();
    for (const recorded_message& m : received()) kinds.push_back(m.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowInputTest, WheelStepsCarryScreenCoordinates) {
    const QPoint at(40, 30);
    for (int delta : {120, -240}) {
        QWheelEvent event(QPointF(at), QPointF(widget_->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget_, &event);
    }
    const auto wheel = of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wparam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wparam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel[0].wparam), static_cast<int>(MK_CONTROL));
    const QPoint screen = widget_->mapToGlobal(at);
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lparam), screen.x());
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lparam), screen.y());
}

TEST_F(WindowInputTest, KeysArriveAsVirtualKeysWithCharactersAndKeyState) {
    fake_time clock;
    g_now = 777;
    struct key_case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int vk;
    };
    const key_case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A'},         {Qt::Key_5, Qt::NoModifier, '5'},
        {Qt::Key_F5, Qt::NoModifier, 0x74},       {Qt::Key_Henkan, Qt::NoModifier, VK_CONVERT},
        {Qt::Key_Muhenkan, Qt::NoModifier, VK_NONCONVERT}, {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
        {Qt::Key_Tab, Qt::NoModifier, VK_TAB},    {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_BracketLeft, Qt::NoModifier, VK_OEM_4}, {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7},
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
    };
    for (const key_case& c : cases) {
        log().clear();
        QTest::sendKeyEvent(QTest::Press, widget_, c.key, QString(), c.modifiers);
        ASSERT_FALSE(of(WM_KEYDOWN).empty()) << c.key;
        // QTest presses the modifiers first, as a keyboard does.
        EXPECT_EQ(of(WM_KEYDOWN).back().wparam, static_cast<WPARAM>(c.vk)) << c.key;
        EXPECT_LT(GetKeyState(c.vk), 0) << c.key;
        QTest::sendKeyEvent(QTest::Release, widget_, c.key, QString(), c.modifiers);
        ASSERT_FALSE(of(WM_KEYUP).empty()) << c.key;
        EXPECT_EQ(of(WM_KEYUP)[0].wparam, static_cast<WPARAM>(c.vk));
        EXPECT_EQ(static_cast<DWORD>(of(WM_KEYUP)[0].lparam) >> 30, 3u);
        EXPECT_GE(GetKeyState(c.vk), 0) << c.key;
    }
    EXPECT_EQ(GetMessageTime(), 777);

    log().clear();
    QTest::sendKeyEvent(QTest::Click, widget_, Qt::Key_A, QString("a"), Qt::AltModifier);
    ASSERT_EQ(of(WM_SYSKEYDOWN).size(), 2u);
    EXPECT_EQ(of(WM_SYSKEYDOWN)[0].wparam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(of(WM_SYSKEYDOWN)[1].wparam, static_cast<WPARAM>('A'));
    EXPECT_TRUE(static_cast<DWORD>(of(WM_SYSKEYDOWN)[1].lparam) & (1u << 29));
    EXPECT_EQ(of(WM_SYSCHAR).size(), 1u);
    EXPECT_TRUE(of(WM_KEYDOWN).empty());

    // Typed text arrives as code page 932 bytes, a double-byte character as two messages.
    log().clear();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("あ"));
    QApplication::sendEvent(widget_, &typed);
    const auto chars = of(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wparam, 0x82u);
    EXPECT_EQ(chars[1].wparam, 0xA0u);
}

TEST_F(WindowInputTest, TheKeyStateTogglesAndTestsCanSetIt) {
    const SHORT before = GetKeyState(VK_CAPITAL);
    QTest::sendKeyEvent(QTest::Click, widget_, Qt::Key_CapsLock, QString(), Qt::NoModifier);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, (before & 1) ^ 1);
    kvplatform::set_key_down(VK_SHIFT, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    kvplatform::set_key_down(VK_SHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowInputTest, TheCaptureWindowGetsTheMouse) {
    const HWND other = child(220, 10, 50, 50);
    SetCapture(other);
    log().clear();
    move(QPoint(215, 15));
    const auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, other);
    EXPECT_EQ(GET_X_LPARAM(got[0].lparam), 5);  // 10 + 215 - 220
    EXPECT_EQ(GET_Y_LPARAM(got[0].lparam), 15);
    ReleaseCapture();
}

TEST_F(WindowInputTest, WindowAndApplicationActivationReachTopLevelWindows) {
    const HWND top = CreateWindowExA(0, class_name(), "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    log().clear();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(kvplatform::widget_for_window(top), &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(kvplatform::widget_for_window(top), &deactivate);
    const auto got = of(WM_ACTIVATE);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(LOWORD(got[0].wparam), WA_ACTIVE);
    EXPECT_EQ(LOWORD(got[1].wparam), WA_INACTIVE);
    // The application state reaches the top of each tree: the top-level window and the window
    // inside a Qt widget (the program's top-level window holding it), not a child of either.
    const HWND inner = child(1, 1, 5, 5, window_);
    log().clear();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    const auto app = of(WM_ACTIVATEAPP);
    ASSERT_EQ(app.size(), 4u);
    std::set<HWND> told;
    for (const recorded_message& m : app) told.insert(m.window);
    EXPECT_EQ(told, (std::set<HWND>{top, window_}));
    EXPECT_EQ(app[0].wparam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(app[1].wparam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(app[2].wparam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(app[3].wparam, static_cast<WPARAM>(TRUE));
    DestroyWindow(inner);
    DestroyWindow(top);
}
