// Window timers through Qt's event loop, and monitors over Qt's screens.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "platform/win32_monitor.h"
#include "platform/win32_timer.h"
#include "window_fixture.h"

namespace {

struct tick {
    HWND window;
    UINT message;
    UINT_PTR id;
};

// A timer procedure has no parameter for user data, so the ticks go to one list shared by the
// whole process.
std::vector<tick>& ticks() {
    static std::vector<tick> all;
    return all;
}

void WINAPI record_tick(HWND window, UINT message, UINT_PTR id, DWORD) { ticks().push_back({window, message, id}); }

// Each comparison adds 1 or 0, so ticks of other timers do not count.
int ticks_with(UINT_PTR id) {
    int n = 0;
    for (const tick& t : ticks()) n += t.id == id;
    return n;
}

class TimerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The list outlives each test, so ticks of an earlier one must be dropped before
        // ticks()[0] or a size means anything.
        ticks().clear();
    }
};

TEST_F(TimerTest, AWidgetsTimerTicksWithItsIdUntilKilled) {
    ASSERT_NE(SetTimer(host(), 7, 10, record_tick), 0u);
    // Ticks arrive only while the event loop runs, which qWaitFor does until the condition holds
    // or 2000 ms have passed.
    ASSERT_TRUE(QTest::qWaitFor([] { return ticks_with(7) >= 2; }, 2000));
    EXPECT_EQ(ticks()[0].window, host());
    EXPECT_EQ(ticks()[0].message, WM_TIMER);
    EXPECT_TRUE(KillTimer(host(), 7));
    const size_t killed_at = ticks().size();
    // Four periods of 10 ms, enough for a timer that survived the kill to show itself.
    QTest::qWait(40);
    EXPECT_EQ(ticks().size(), killed_at);
    EXPECT_FALSE(KillTimer(host(), 7));
}

TEST_F(TimerTest, ATimerMayKillItselfDuringItsTick) {
    // Static because the lambda must convert to a plain function pointer and so cannot capture a
    // local.
    static HWND window;
    window = host();
    ASSERT_NE(SetTimer(window, 3, 10, [](HWND w, UINT m, UINT_PTR id, DWORD time) {
                  record_tick(w, m, id, time);
                  KillTimer(window, id);
              }),
              0u);
    ASSERT_TRUE(QTest::qWaitFor([] { return !ticks().empty(); }, 2000));
    QTest::qWait(40);
    // Without the kill inside the first tick, the 40 ms wait would have brought several more.
    EXPECT_EQ(ticks().size(), 1u);
}

TEST_F(TimerTest, ANullWindowsTimerGetsAnIdOfThePlatformsChoosing) {
    const UINT_PTR chosen = SetTimer(nullptr, 5, 10, record_tick);
    ASSERT_NE(chosen, 0u);
    // With no window, the requested id counts only if it names a running timer. None runs as 5, so
    // another id is chosen, and killing 5 below fails.
    EXPECT_NE(chosen, 5u);
    EXPECT_EQ(SetTimer(nullptr, chosen, 10, record_tick), chosen);  // names a running one: replaced
    EXPECT_FALSE(KillTimer(nullptr, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks_with(chosen) >= 1; }, 2000));
    EXPECT_EQ(ticks_with(5), 0);
    EXPECT_TRUE(KillTimer(nullptr, chosen));
}

TEST_F(TimerTest, ATimerDiesWithItsWindow) {
    const HWND w = child(0, 0, 20, 20);
    ASSERT_NE(SetTimer(w, 9, 10, record_tick), 0u);
    // The event loop has not run since the timer was set, so a tick counted below could only have
    // come after the window's end.
    DestroyWindow(w);
    QTest::qWait(40);
    EXPECT_EQ(ticks_with(9), 0);
    EXPECT_FALSE(KillTimer(w, 9));
    EXPECT_EQ(SetTimer(w, 9, 10, record_tick), 0u);  // a dead window takes no timer
}

TEST_F(TimerTest, WithoutAProcedureTheWindowGetsWmTimer) {
    const HWND w = child(0, 0, 20, 20);
    log().clear();
    ASSERT_NE(SetTimer(w, 4, 10, nullptr), 0u);
    ASSERT_TRUE(QTest::qWaitFor([] { return !of(WM_TIMER).empty(); }, 2000));
    // The message carries the timer's id in wparam, the same value a procedure gets as its third
    // argument.
    EXPECT_EQ(of(WM_TIMER)[0].wparam, 4u);
    KillTimer(w, 4);
}

TEST(MonitorTest, TheNearestMonitorAndItsWholeRectangle) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect g = screen->geometry();
    const HMONITOR inside = MonitorFromPoint(POINT{g.left() + 1, g.top() + 1}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(inside, nullptr);
    // This point lies far outside the screen, so the flag alone decides: the nearest monitor, the
    // primary one, or null.
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, 100000}, MONITOR_DEFAULTTONEAREST), inside);
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, 100000}, MONITOR_DEFAULTTOPRIMARY), inside);
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, 100000}, MONITOR_DEFAULTTONULL), nullptr);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoA(inside, &info));
    EXPECT_EQ(info.rcMonitor.left, g.left());
    // The right edge is exclusive, while QRect::right() is left + width - 1. For a screen 800 wide
    // at 0 this expects 800, not 799.
    EXPECT_EQ(info.rcMonitor.right, g.left() + g.width());
    EXPECT_EQ(info.rcMonitor.bottom, g.top() + g.height());
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    // A size too small for the structure is refused even with a valid monitor. It is put right
    // again below, so that the last call can fail only for its handle.
    info.cbSize = 8;
    EXPECT_FALSE(GetMonitorInfoA(inside, &info));
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(uintptr_t{999}), &info));
}

}  // namespace
