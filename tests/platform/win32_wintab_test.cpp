// The Wintab stand-in: its functions by export ordinal, the default context and the device it
// reports, and the tablet events of a toolkit window queued as packets on the context opened on
// that window, with proximity told to the window, timed on the clock of the window's messages.
#include <QMenu>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTest>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "platform/event_times.h"
#include "platform/test_hooks.h"
#include "platform/win32_qt.h"

#include "platform/win32_input.h"
#include "platform/win32_library.h"
#include "platform/win32_monitor.h"
#include "platform/win32_wintab.h"
#include "window_fixture.h"

namespace {

struct wintab_api {
    WTInfoA_fn info;
    WTOpenA_fn open;
    WTClose_fn close;
    WTPacketsGet_fn packets_get;
    WTOverlap_fn overlap;
    WTQueueSizeSet_fn queue_size_set;
};

template <typename F>
F by_ordinal(HMODULE module, WORD ordinal) {
    return reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

wintab_api bind_wintab() {
    const HMODULE module = LoadLibraryA("Wintab32.dll");
    return {by_ordinal<WTInfoA_fn>(module, 20),        by_ordinal<WTOpenA_fn>(module, 21),
            by_ordinal<WTClose_fn>(module, 22),        by_ordinal<WTPacketsGet_fn>(module, 23),
            by_ordinal<WTOverlap_fn>(module, 41),      by_ordinal<WTQueueSizeSet_fn>(module, 85)};
}

// The packet of the context the program opens.
struct packet40 {
    uint32_t status, time, cursor, buttons;
    int32_t x, y;
    uint32_t pressure;
    int32_t azimuth, altitude, twist;
};

// The clock behind the messages while a test holds it.
DWORD g_wintab_test_now = 0;
DWORD wintab_test_clock() { return g_wintab_test_now; }

void send_tablet(QWidget* widget, QEvent::Type type, QPointF pos, qreal pressure, int x_tilt, int y_tilt,
                 QTabletEvent::PointerType pointer, ulong time, Qt::MouseButton button = Qt::LeftButton) {
    QTabletEvent event(type, pos, widget->mapToGlobal(pos.toPoint()) + (pos - pos.toPoint()), QTabletEvent::Stylus,
                       pointer, pressure, x_tilt, y_tilt, 0, 0, 0, Qt::NoModifier, 7,
                       type == QEvent::TabletMove ? Qt::NoButton : button,
                       type == QEvent::TabletRelease ? Qt::NoButton : button);
    event.setTimestamp(time);
    QApplication::sendEvent(widget, &event);
    EXPECT_FALSE(event.isAccepted()) << "left for Qt to make the mouse event";
}

}  // namespace

TEST(WintabLibrary, AnswersByOrdinalAndMissingLibrariesAreNull) {
    const HMODULE module = LoadLibraryA("C:\\Windows\\WINTAB32.DLL");
    ASSERT_NE(module, nullptr) << "the built-in module answers its name in any folder or case";
    for (WORD ordinal : {20, 21, 22, 23, 41, 85}) EXPECT_NE(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(24)), nullptr);
    EXPECT_EQ(GetProcAddress(module, "WTInfoA"), nullptr) << "bound by ordinal only";
    EXPECT_EQ(LoadLibraryA("\\nowhere\\kv_nothing.dll"), nullptr);
    EXPECT_EQ(kvplatform::library_file_path("a\\b\\kv_snavi.dll"), "a\\b\\kv_snavi.so");
    const UINT previous = SetErrorMode(0x8001);
    EXPECT_EQ(SetErrorMode(previous), 0x8001u);
}

TEST(WintabLibrary, ReportsTheVirtualScreenOneDeviceAndTwoCursors) {
    const wintab_api wt = bind_wintab();
    LOGCONTEXTA c{};
    ASSERT_EQ(wt.info(WTI_DEFSYSCTX, 0, nullptr), sizeof c);
    ASSERT_EQ(wt.info(WTI_DEFSYSCTX, 0, &c), sizeof c);
    EXPECT_EQ(c.lcOutOrgX, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(c.lcOutExtX, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(c.lcOutExtY, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    AXIS pressure{};
    ASSERT_EQ(wt.info(WTI_DEVICES, DVC_NPRESSURE, &pressure), sizeof pressure);
    EXPECT_EQ(pressure.axMax, kvplatform::wintab_device().max_pressure);
    DWORD tip = 0, eraser = 0;
    ASSERT_NE(wt.info(WTI_CURSORS + 1, CSR_PHYSID, &tip), 0u);
    ASSERT_NE(wt.info(WTI_CURSORS + 2, CSR_PHYSID, &eraser), 0u);
    EXPECT_NE(tip, eraser);
    UINT tag = 0;
    EXPECT_EQ(wt.info(WTI_EXTENSIONS, EXT_TAG, &tag), 0u) << "no touch strip or ring";
}

class WintabEventsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_ = child(10, 10, 200, 100);
        widget_ = kvplatform::widget_for_window(window_);
        LOGCONTEXTA c{};
        wt.info(WTI_DEFSYSCTX, 0, &c);
        // The program's context: eighths of a virtual-screen pixel, y downward.
        c.lcPktData = 0x15E6;
        c.lcOutOrgX = 8 * GetSystemMetrics(SM_XVIRTUALSCREEN);
        c.lcOutOrgY = 8 * -GetSystemMetrics(SM_YVIRTUALSCREEN);
        c.lcOutExtX = 8 * GetSystemMetrics(SM_CXVIRTUALSCREEN);
        c.lcOutExtY = -(8 * GetSystemMetrics(SM_CYVIRTUALSCREEN));
        context_ = wt.open(window_, &c, TRUE);
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(wt.queue_size_set(context_, 32));
        log().clear();
        previous_clock_ = kvplatform::set_time_source(wintab_test_clock);
    }
    void TearDown() override {
        QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0,
                           0, 0, 0, 0, 0, Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &leave);
        EXPECT_TRUE(wt.close(context_));
        EXPECT_FALSE(wt.close(context_));
        kvplatform::set_time_source(previous_clock_);
        kvplatform::set_message_time_stamp(std::nullopt);
        kvplatform::set_key_down(VK_LBUTTON, false);
        WindowTest::TearDown();
    }
    // The pointer's message of `type` (press, move or release of the left button) reaching the
    // window at window point `at`, timed `time`; the message time stays for the reads that handle it.
    void pointer(QEvent::Type type, LONG time, QPoint at = QPoint(20, 30)) {
        kvplatform::set_message_time_stamp(time);
        const bool held = type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && pointer_down_);
        pointer_down_ = held;
        QMouseEvent event(type, QPointF(at), widget_->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget_, &event);
    }
    // Every packet the reads of the message being handled hand out, read as the program's poll
    // does: 32 at a time while a read fills its 32.
    std::vector<packet40> take_all() {
        std::vector<packet40> all;
        for (bool more = true; more;) {
            const std::vector<packet40> got = take();
            all.insert(all.end(), got.begin(), got.end());
            more = got.size() == 32;
        }
        return all;
    }
    // The packets read while a message the clock stamps now is handled.
    std::vector<packet40> take(int max = 32) {
        kvplatform::stamp_message_time();
        std::vector<packet40> got(32);
        got.resize(static_cast<size_t>(wt.packets_get(context_, max, got.data())));
        return got;
    }

    // The pen's tablet event of `type` at window point (20, 30), timed `time` as the clock reads
    // it; the next one 5 ms later.
    void pen_event_at(QEvent::Type type, DWORD& time) {
        g_wintab_test_now = time;
        send_tablet(widget_, type, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, time);
        time += 5;
    }
    // The pen entering or leaving proximity, as Qt tells the application.
    static void proximity(QEvent::Type type) {
        QTabletEvent event(type, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0, 0, 0, 0, 0, Qt::NoModifier, 7,
                           Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &event);
    }
    // The screen point of window point `at`, where the pen's samples queued straight happen.
    POINT screen_at(QPoint at = QPoint(20, 30)) const {
        const QPoint global = widget_->mapToGlobal(at);
        return POINT{global.x(), global.y()};
    }

    wintab_api wt = bind_wintab();
    HWND window_ = nullptr;
    QWidget* widget_ = nullptr;
    HCTX context_ = nullptr;
    kvplatform::time_source previous_clock_ = nullptr;
    bool pointer_down_ = false;
};

TEST_F(WintabEventsTest, PenEventsBecomePacketsInEighthsOfAPixel) {
    g_wintab_test_now = 71000;
    send_tablet(widget_, QEvent::TabletPress, QPointF(20, 30), 0.0, 0, 0, QTabletEvent::Pen, 1000);
    g_wintab_test_now = 71005;
    send_tablet(widget_, QEvent::TabletMove, QPointF(21.5, 30), 0.5, 30, 0, QTabletEvent::Pen, 1005);
    g_wintab_test_now = 71010;
    send_tablet(widget_, QEvent::TabletRelease, QPointF(22, 31), 1.0, 0, -45, QTabletEvent::Pen, 1010);
    pointer(QEvent::MouseButtonPress, 71010);  // the contact is read by its press
    const std::vector<packet40> got = take();
    ASSERT_EQ(got.size(), 3u);
    const QPoint global = widget_->mapToGlobal(QPoint(20, 30));
    EXPECT_EQ(got[0].x * 0.125 - 0.5, global.x());
    EXPECT_EQ(got[0].y * 0.125 - 0.5, global.y());
    EXPECT_EQ(got[1].x * 0.125 - 0.5, global.x() + 1.5);
    const LONG max = kvplatform::wintab_device().max_pressure;
    EXPECT_EQ(got[0].pressure, 0u);
    EXPECT_EQ(got[1].pressure, static_cast<uint32_t>(std::lround(0.5 * max)));
    EXPECT_EQ(got[2].pressure, static_cast<uint32_t>(max));
    EXPECT_EQ(got[1].time, 71005u) << "on the clock of the messages";
    EXPECT_EQ(got[0].altitude, 900) << "upright";
    EXPECT_EQ(got[1].azimuth, 900) << "leaning right";
    EXPECT_EQ(got[1].altitude, 600);
    EXPECT_EQ(got[2].azimuth, 0) << "leaning away from the user";
    EXPECT_EQ(got[2].altitude, 450);
    EXPECT_EQ(got[0].cursor, 1u);
    EXPECT_EQ(got[0].status & TPS_INVERT, 0u);
    EXPECT_EQ(got[0].buttons >> 16, TBN_DOWN);
    EXPECT_EQ(got[1].buttons, 0u);
    EXPECT_EQ(got[2].buttons >> 16, TBN_UP);
    EXPECT_TRUE(take().empty()) << "read once";
    const std::vector<recorded_message> proximity = of(WT_PROXIMITY);
    ASSERT_EQ(proximity.size(), 1u) << "entering, told before the first packet";
    EXPECT_EQ(proximity[0].wparam, reinterpret_cast<WPARAM>(context_));
    EXPECT_NE(LOWORD(static_cast<DWORD_PTR>(proximity[0].lparam)), 0);
}

TEST_F(WintabEventsTest, TheEraserEndHasItsOwnCursorAndTheInvertBit) {
    send_tablet(widget_, QEvent::TabletPress, QPointF(5, 5), 0.25, 0, 0, QTabletEvent::Eraser, 1);
    pointer(QEvent::MouseButtonPress, static_cast<LONG>(g_wintab_test_now) + 100, QPoint(5, 5));
    const std::vector<packet40> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cursor, 2u);
    EXPECT_EQ(got[0].status & TPS_INVERT, TPS_INVERT);
}

// The pen's side button pressed and let go while the pen hovers is the pointer's right button:
// no contact, so the left press after it takes the tip's touch and not the button's samples.
TEST_F(WintabEventsTest, ASideButtonIsNoContact) {
    ulong t = 1000;
    for (Qt::MouseButton side : {Qt::RightButton, Qt::MiddleButton}) {
        g_wintab_test_now = 71000 + t;
        send_tablet(widget_, QEvent::TabletPress, QPointF(5, 5), 0.0, 0, 0, QTabletEvent::Pen, t, side);
        send_tablet(widget_, QEvent::TabletRelease, QPointF(5, 5), 0.0, 0, 0, QTabletEvent::Pen, t + 1, side);
        g_wintab_test_now += 2;
        kvplatform::set_message_time_stamp(static_cast<LONG>(g_wintab_test_now));
        EXPECT_EQ(take().size(), 2u) << "read by a hover, as the pen off the tablet";
        send_tablet(widget_, QEvent::TabletPress, QPointF(20, 30), 0.2, 0, 0, QTabletEvent::Pen, t + 10);
        send_tablet(widget_, QEvent::TabletMove, QPointF(21, 30), 0.5, 0, 0, QTabletEvent::Pen, t + 11);
        send_tablet(widget_, QEvent::TabletRelease, QPointF(22, 30), 0.0, 0, 0, QTabletEvent::Pen, t + 12);
        g_wintab_test_now = 71000 + t + 13;
        pointer(QEvent::MouseButtonPress, static_cast<LONG>(g_wintab_test_now));
        std::vector<packet40> got = take();
        pointer(QEvent::MouseButtonRelease, static_cast<LONG>(g_wintab_test_now));
        for (const packet40& p : take())
            got.push_back(p);
        ASSERT_EQ(got.size(), 3u) << "the tip's contact, read by its press and release";
        EXPECT_EQ(got[0].buttons >> 16, TBN_DOWN);
        EXPECT_EQ(got[2].buttons >> 16, TBN_UP);
        t += 100;
    }
}

// Qt makes a mouse event of a tablet event left unaccepted, at the window's corner. Of a touch
// whose button the pointer's own press already put down (the pointer's route ahead of the pen's)
// it would make a second press there, which takes the pointer's moves and release away from the
// window the stroke began on: such a touch is taken, and only such a one.
TEST_F(WintabEventsTest, APenTouchAfterThePointersPressOfItsButtonMakesNoSecondPress) {
    const auto touch_taken = [this](Qt::MouseButton button, ulong time) {
        g_wintab_test_now = 71000 + static_cast<DWORD>(time);
        QTabletEvent event(QEvent::TabletPress, QPointF(20, 30), widget_->mapToGlobal(QPoint(20, 30)), QTabletEvent::Stylus,
                           QTabletEvent::Pen, 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, 7, button, button);
        event.setTimestamp(time);
        QApplication::sendEvent(widget_, &event);
        return event.isAccepted();
    };
    // The window lies at (10, 10) in the host: its point (20, 30) is the host's (30, 40).
    const auto host_button = [this](QEvent::Type type, Qt::MouseButton button, int time) {
        const QPointF at(30, 40);
        qt_handleMouseEvent(host_->windowHandle(), at, host_->mapToGlobal(at.toPoint()),
                            type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, button, type,
                            Qt::NoModifier, time);
    };
    EXPECT_FALSE(touch_taken(Qt::LeftButton, 1000)) << "the pen ahead: Qt's press made of it is the stroke's";
    send_tablet(widget_, QEvent::TabletRelease, QPointF(20, 30), 0.0, 0, 0, QTabletEvent::Pen, 1010);
    host_button(QEvent::MouseButtonPress, Qt::LeftButton, 2000);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    EXPECT_TRUE(touch_taken(Qt::LeftButton, 2001)) << "the pointer ahead: no second press";
    EXPECT_FALSE(touch_taken(Qt::RightButton, 2002)) << "a side button's press is the pointer's right button's";
    host_button(QEvent::MouseButtonRelease, Qt::LeftButton, 2100);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
}

TEST_F(WintabEventsTest, ProximityIsToldAndAFullQueueKeepsTheNewest) {
    QTabletEvent enter(QEvent::TabletEnterProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0,
                       0, 0, 0, 0, Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
    QApplication::sendEvent(qApp, &enter);
    ASSERT_TRUE(wt.queue_size_set(context_, 4));
    const auto queue = [&](int i) {
        g_wintab_test_now = static_cast<DWORD>(8000 + i);
        send_tablet(widget_, QEvent::TabletMove, QPointF(i, 0), 0.1, 0, 0, QTabletEvent::Pen, 500000 + i);
    };
    for (int i = 0; i < 4; ++i) queue(i);
    kvplatform::set_message_time_stamp(7990);  // read in a message from before them: they wait
    EXPECT_TRUE(take().empty());
    for (int i = 4; i < 6; ++i) queue(i);
    kvplatform::set_message_time_stamp(8010);
    ASSERT_EQ(take(1).size(), 1u) << "leaving five it could have handed out";
    queue(6);
    const std::vector<packet40> got = take();
    kvplatform::set_message_time_stamp(std::nullopt);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].time, 8003u) << "the two oldest that the read left were lost";
    QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0,
                       0, 0, 0, 0, Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
    QApplication::sendEvent(qApp, &leave);
    const std::vector<recorded_message> proximity = of(WT_PROXIMITY);
    ASSERT_EQ(proximity.size(), 2u) << "one entering, one leaving";
    EXPECT_NE(LOWORD(static_cast<DWORD_PTR>(proximity[0].lparam)), 0);
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(proximity[1].lparam)), 0);
    EXPECT_TRUE(wt.overlap(context_, TRUE));
}

// The pen's packets and the mouse's messages on one clock, though the events count from a clock of
// their own: timed when they happened, spaced as the events are, never ahead of the messages'
// clock, timed anew when the events' clock steps back, and not anew when the pen comes near again;
// a backlog read together keeps its spacing, the packets still queued moving with the clock.
TEST_F(WintabEventsTest, PacketsAreTimedOnTheClockOfTheMessages) {
    const struct {
        DWORD now;
        ulong event_time;
        DWORD packet_time;
        const char* why;
    } steps[] = {
        {500000, 1000, 500000, "the first packet: the clock's reading"},
        {500007, 1005, 500005, "read 2 ms later than the first: its own time, spaced as the events"},
        {500009, 1010, 500009, "read sooner than the first: never ahead of the clock"},
        {500020, 1015, 500014, "spaced from the sooner one"},
        {500030, 40, 500030, "the events' clock stepped back"},
        {500031, 41, 500031, "spaced from there"},
    };
    for (const auto& step : steps) {
        g_wintab_test_now = step.now;
        send_tablet(widget_, QEvent::TabletMove, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, step.event_time);
        const std::vector<packet40> got = take();
        ASSERT_EQ(got.size(), 1u) << step.why;
        EXPECT_EQ(got[0].time, step.packet_time) << step.why;
    }
    QTest::mousePress(widget_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), 500031u) << "a press sent straight to the widget: handled now";
    QTest::mouseRelease(widget_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    for (const QEvent::Type proximity : {QEvent::TabletLeaveProximity, QEvent::TabletEnterProximity}) {
        QTabletEvent event(proximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0, 0, 0, 0, 0,
                           Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &event);
    }
    g_wintab_test_now = 900100;
    send_tablet(widget_, QEvent::TabletMove, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, 400070);
    const std::vector<packet40> near_again = take();
    ASSERT_EQ(near_again.size(), 1u);
    EXPECT_EQ(near_again[0].time, 900060u) << "the pen near again, read 40 ms late";
    // Six samples 5 ms apart handed over together, the newest as the clock reads.
    g_wintab_test_now = 900200;
    for (ulong i = 0; i < 6; ++i)
        send_tablet(widget_, QEvent::TabletMove, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, 400210 + 5 * i);
    const std::vector<packet40> backlog = take();
    ASSERT_EQ(backlog.size(), 6u);
    for (size_t i = 0; i < backlog.size(); ++i) EXPECT_EQ(backlog[i].time, 900175u + 5 * i) << "sample " << i;
}

// Packets read one by one never go back in time: a packet still queued when the offset moves back
// moves with it, but not before the packet read last. Samples stamped on the clock of the messages
// keep their times from the pen's first one on.
TEST_F(WintabEventsTest, PacketTimesNeverGoBack) {
    const auto queue = [&](DWORD now, ulong stamp) {
        g_wintab_test_now = now;
        send_tablet(widget_, QEvent::TabletMove, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, stamp);
    };
    queue(600000, 1000);
    ASSERT_EQ(take().at(0).time, 600000u);
    queue(600010, 1010);
    queue(600011, 1300);  // 289 ms ahead of the clock: the offset moves back
    const std::vector<packet40> got = take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].time, 600000u) << "moved back, but not before the packet read";
    EXPECT_EQ(got[1].time, 600011u);

    kv_forget_event_clocks();  // the pen's first use
    for (ulong i = 0; i < 4; ++i) queue(700300, 700000 + 5 * i);
    const std::vector<packet40> backlog = take();
    ASSERT_EQ(backlog.size(), 4u);
    for (size_t i = 0; i < backlog.size(); ++i) EXPECT_EQ(backlog[i].time, 700000u + 5 * i) << "sample " << i;
}

// The pen's samples came their own way and are handled together before the press that came
// before most of them: the press's message reads only those from before it; those after it wait,
// beyond the queue's capacity, for the moves that came after them.
TEST_F(WintabEventsTest, PacketsFromAfterTheMessageWaitForALaterOne) {
    ASSERT_TRUE(wt.queue_size_set(context_, 4));
    g_wintab_test_now = 90000;
    send_tablet(widget_, QEvent::TabletMove, QPointF(1, 0), 0.1, 0, 0, QTabletEvent::Pen, 89990);
    for (int i = 0; i < 6; ++i) send_tablet(widget_, QEvent::TabletMove, QPointF(i + 2, 0), 0.5, 0, 0, QTabletEvent::Pen, 89995 + i);
    kvplatform::set_message_time_stamp(89994);  // the press, before the samples
    kvplatform::stamp_message_time();
    std::vector<packet40> got(32);
    got.resize(static_cast<size_t>(wt.packets_get(context_, 32, got.data())));
    ASSERT_EQ(got.size(), 1u) << "the sample before the press";
    EXPECT_EQ(got[0].time, 89990u);
    kvplatform::set_message_time_stamp(89997);  // a move after two of them
    kvplatform::stamp_message_time();
    got.resize(32);
    got.resize(static_cast<size_t>(wt.packets_get(context_, 32, got.data())));
    kvplatform::set_message_time_stamp(std::nullopt);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].time, 89997u);
    got = take();
    ASSERT_EQ(got.size(), 3u) << "none lost though the queue holds four";
    EXPECT_EQ(got[0].time, 89998u);
}

// A backlog of samples 5 ms apart handled together, the press's message reading the one sample
// from before it; more samples arrive before a move's message reads the rest: none of those that
// waited for a message is lost to the ones that followed, however far the backlog passes the
// queue's capacity.
TEST_F(WintabEventsTest, PacketsThatWaitedForAMessageAreNotLostToLaterOnes) {
    const struct {
        int backlog, more;
    } cases[] = {{33, 1}, {40, 1}, {60, 1}, {60, 3}};
    for (const auto& c : cases) {
        kv_forget_event_clocks();  // each backlog a session of its own
        constexpr DWORD kFirst = 300000;
        DWORD next = kFirst;
        const auto arrive = [&](int n) {
            for (int i = 0; i < n; ++i, next += 5) {
                g_wintab_test_now = next;
                send_tablet(widget_, QEvent::TabletMove, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, next);
            }
        };
        arrive(c.backlog);
        kvplatform::set_message_time_stamp(kFirst + 2);  // the press, after the first sample
        const std::vector<packet40> by_press = take();
        ASSERT_EQ(by_press.size(), 1u);
        arrive(c.more);
        kvplatform::set_message_time_stamp(next);  // a move, after them all
        std::vector<DWORD> times{by_press[0].time};
        for (std::vector<packet40> got = take(); !got.empty(); got = take())
            for (const packet40& p : got) times.push_back(p.time);
        kvplatform::set_message_time_stamp(std::nullopt);
        const std::string figures = std::to_string(c.backlog) + " and " + std::to_string(c.more);
        const int lost = c.backlog + c.more - static_cast<int>(times.size());
        EXPECT_EQ(lost, 0) << "of " << figures;
        for (size_t i = 0; lost == 0 && i < times.size(); ++i) EXPECT_EQ(times[i], kFirst + 5 * i) << figures << ": sample " << i;
    }
}

// The pointer's press and release come by another route than the pen's samples and may be timed
// a second apart from them: the reads of a press hand out its contact however timed. Its release
// takes the contact's rest up to its lift; while the button is held nothing after that lift goes
// out; the next contact waits for its own press.
TEST_F(WintabEventsTest, APressedPointersReadsTakeItsContactHoweverTimed) {
    kv_forget_event_clocks();
    DWORD next = 400000;
    const auto sample = [&](QEvent::Type type) {  // stamped on a clock of the pen's own
        g_wintab_test_now = next;
        send_tablet(widget_, type, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, next - 300000);
        next += 5;
    };
    const auto contact = [&](int moves) {
        sample(QEvent::TabletPress);
        for (int i = 0; i < moves; ++i) sample(QEvent::TabletMove);
        sample(QEvent::TabletRelease);
    };
    const auto read = [&](QEvent::Type type, LONG message_time) {
        pointer(type, message_time);
        return take_all();
    };
    contact(40);
    contact(3);
    sample(QEvent::TabletMove);  // hovering after the second
    EXPECT_TRUE(read(QEvent::MouseButtonPress, 399000).empty()) << "a press timed a second before the pen's samples";
    const std::vector<packet40> first = read(QEvent::MouseButtonRelease, 399010);
    ASSERT_EQ(first.size(), 42u) << "its release: the contact up to its lift";
    EXPECT_EQ(first.front().buttons >> 16, TBN_DOWN);
    EXPECT_EQ(first.back().buttons >> 16, TBN_UP);
    EXPECT_TRUE(read(QEvent::MouseMove, 399020).empty()) << "the next contact waits for its press";
    const std::vector<packet40> second = read(QEvent::MouseButtonPress, static_cast<LONG>(next));
    ASSERT_EQ(second.size(), 5u) << "a press timed after all: its contact, and nothing after the lift";
    EXPECT_EQ(second.back().buttons >> 16, TBN_UP);
    EXPECT_TRUE(read(QEvent::MouseButtonRelease, static_cast<LONG>(next)).empty()) << "its release: nothing after the lift";
    EXPECT_EQ(read(QEvent::MouseMove, static_cast<LONG>(next)).size(), 1u) << "then a hover: the hovering sample";
}

namespace {

// A sample queued straight on the context: `id` in x, so that a read tells whose it is.
kvplatform::wintab_sample pen_sample(LONG id, DWORD time, UINT button_change = 0) {
    kvplatform::wintab_sample s;
    s.x = id;
    s.time = time;
    s.pressure = button_change == TBN_UP ? 0 : 500;
    s.buttons = static_cast<DWORD>(MAKELONG(0, button_change));
    return s;
}

}  // namespace

// Two contacts a busy program finds queued together, 5 ms a sample: A (12 samples) and B (7). The
// pointer's messages follow: a hover move, A's press 2 ms after its touch, A's release 1 ms after
// its lift, then B's press and release. However the hover move is timed, it reads none of a
// contact; A's reads take all of A and nothing of B; B's take B's 7.
TEST_F(WintabEventsTest, AHoverReadBeforeAPressLeavesItsContactWholeAndTheNextApart) {
    constexpr DWORD kTouch = 700000;
    const struct {
        const char* hover;
        DWORD at;
    } cases[] = {{"1 ms after A's touch", kTouch + 1}, {"in A's touch's own ms", kTouch}, {"held until after B's lift", kTouch + 100}};
    for (const auto& c : cases) {
        std::vector<LONG> a, b;
        DWORD t = kTouch;
        const auto contact = [&](std::vector<LONG>& ids, int samples, LONG first_id) {
            for (int i = 0; i < samples; ++i, t += 5) {
                const UINT change = i == 0 ? TBN_DOWN : i == samples - 1 ? TBN_UP : 0;
                ids.push_back(first_id + i);
                ASSERT_TRUE(kvplatform::wintab_queue_sample(context_, pen_sample(ids.back(), t, change), screen_at()));
            }
        };
        contact(a, 12, 100);
        const DWORD a_lift = t - 5;
        contact(b, 7, 200);
        const DWORD b_touch = a_lift + 5, b_lift = t - 5;
        // The samples the reads of a press and of its release hand out.
        const auto stroke = [&](DWORD press, DWORD release) {
            std::vector<LONG> ids;
            for (const auto& [type, at] : {std::pair{QEvent::MouseButtonPress, press}, std::pair{QEvent::MouseButtonRelease, release}}) {
                pointer(type, static_cast<LONG>(at));
                for (const packet40& p : take_all()) ids.push_back(p.x);
            }
            return ids;
        };
        pointer(QEvent::MouseMove, static_cast<LONG>(c.at));
        EXPECT_TRUE(take_all().empty()) << "the hover read, " << c.hover;
        EXPECT_EQ(stroke(kTouch + 2, a_lift + 1), a) << "A's press and release, the hover " << c.hover;
        EXPECT_EQ(stroke(b_touch + 2, b_lift + 1), b) << "B's press and release, the hover " << c.hover;
    }
    kvplatform::set_message_time_stamp(std::nullopt);
}

namespace {

// The program's reads as its window procedure makes them: a stroke from each press of the left
// button to its release reads in each of its messages; a move outside a stroke reads as a hover.
// Each sample read is told by its pressure, which the property's pen makes its own.
struct program_reads {
    HCTX context = nullptr;
    WTPacketsGet_fn packets_get = nullptr;
    std::vector<std::vector<UINT>> strokes;
    std::vector<bool> gone_at_press;  // whether the pen was told gone as each stroke began
    std::vector<UINT> hover;
    bool in_stroke = false;
    bool gone = false;
};
program_reads* g_reads = nullptr;

LRESULT WINAPI reading_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    program_reads& r = *g_reads;
    if (m == WT_PROXIMITY) r.gone = LOWORD(static_cast<DWORD_PTR>(lp)) == 0;
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) {
        r.in_stroke = true;
        r.strokes.emplace_back();
        r.gone_at_press.push_back(r.gone);
    }
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_MOUSEMOVE || m == WM_LBUTTONUP) {
        std::vector<packet40> got(32);
        for (int n = 32; n == 32;) {
            n = r.packets_get(r.context, 32, got.data());
            for (int i = 0; i < n; ++i) (r.in_stroke ? r.strokes.back() : r.hover).push_back(got[static_cast<size_t>(i)].pressure);
        }
    }
    if (m == WM_LBUTTONUP) r.in_stroke = false;
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

// The pairing of the two routes as a property over generated cases. The pen's route: the pen near,
// contacts with the pen hovering before and after each, touch, samples along a short line and lift,
// each touched at one of a few points (so that strokes begin at the same point), some on a
// disabled window; its leaving last. The pointer's route, timed when its messages happened: for
// each contact its press at the touch (the pointer on the pen or 12 rows below it), moves
// following the samples, and release at the lift, or no press at all (it went to a menu); hover
// moves between, mouse clicks elsewhere, and clicks where the pen hovers and is about to touch
// (the contact then moves off the click's point: a tap there could be the click's own).
// Each route is handled late by a lag of its own up to 5 s, the two in the order their events
// are handled: the pointer's presses before the pen comes near, releases before their lifts, a
// whole stroke before its contact, or the pen's contacts all queued first. The pen's events are
// stamped on the message clock or on a clock of their own, which may step back between contacts.
// The window reads as the program does. Every contact is read whole by one stroke, and no stroke
// reads another's samples: a contact whose press went elsewhere goes to none, and one whose press
// was released before its touch was queued may; the hovers read none. The pen is told gone once the pointer
// passed its contacts, not before a stroke that reads one.
TEST_F(WintabEventsTest, EveryContactIsReadWholeByOneStrokeWhateverEitherRoutesLag) {
    std::mt19937 random(137);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto pick = [&below](std::initializer_list<DWORD> from) { return *(from.begin() + below(static_cast<int>(from.size()))); };
    constexpr int kCases = 4000;
    const QPoint points[] = {{20, 30}, {20, 30}, {90, 30}, {20, 80}};
    const QPoint steps[] = {{6, 0}, {0, 6}, {-6, 0}};
    program_reads reads;
    reads.context = context_;
    reads.packets_get = wt.packets_get;
    g_reads = &reads;
    const LONG_PTR recording = SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&reading_procedure));
    QWidget* elsewhere = kvplatform::widget_for_window(child(250, 10, 100, 100));
    int failed = 0;
    for (int k = 0; k < kCases && failed < 3; ++k) {
        struct event {
            QEvent::Type type;  // a tablet event, a proximity change or a pointer message
            QPoint at;
            DWORD time;         // when it happened, on the message clock
            DWORD stamp = 0;    // a pen event's stamp
            UINT id = 0;        // a contact's sample: its pressure
            int contact = -1;   // a contact's sample or its press, release and moves
            bool disabled = false;  // a tablet event on the window disabled; a press on another window
            DWORD handled = 0;
        };
        std::vector<event> pen, pointer_route;
        enum kind { pressed, no_press, disabled };
        std::vector<kind> kinds;
        std::vector<QPoint> touches;
        std::vector<std::vector<UINT>> contact_ids;
        const DWORD start = 2000000 + static_cast<DWORD>(k) * 100000;
        const DWORD pen_lag = pick({0, 3, 40, 400, 1500, 5000}), pointer_lag = pick({0, 3, 40, 400, 1500, 5000});
        DWORD stamp_base = below(2) ? 0 : 700000 - start;  // the message clock, or a clock of its own
        const bool own_clock = stamp_base != 0;
        DWORD t = start;
        const auto pen_event = [&](QEvent::Type type, QPoint at, UINT id, int contact, bool off) {
            pen.push_back({type, at, t, t + stamp_base, id, contact, off});
        };
        const auto message = [&](QEvent::Type type, DWORD when, QPoint at, int contact, bool elsewhere = false) {
            pointer_route.push_back({type, at, when, 0, 0, contact, elsewhere});
        };
        pen_event(QEvent::TabletEnterProximity, {}, 0, -1, false);
        const int contacts = 1 + below(4);
        for (int i = 0; i < contacts; ++i) {
            const kind how = std::vector<kind>{pressed, pressed, pressed, no_press, disabled}[static_cast<size_t>(below(5))];
            kinds.push_back(how);
            const QPoint touch = points[below(4)], step = steps[below(3)], pointer_off(0, below(2) * 12);
            touches.push_back(touch);
            const DWORD gap = 200 + 5 * static_cast<DWORD>(below(40)) + (below(3) == 0 ? 1500 : 0);
            const DWORD gap_start = t;
            t += gap;
            if (own_clock && below(4) == 0) stamp_base -= 600000;  // the pen's clock stepped back
            const DWORD click_before = pick({200, 800, 1400});
            const bool click_where_hovering = below(4) == 0 && click_before + 150 <= gap;
            if (click_where_hovering) {
                message(QEvent::MouseButtonPress, t - click_before, touch, -1);
                message(QEvent::MouseButtonRelease, t - click_before + 30, touch, -1);
            }
            for (int m = 1 + below(3); m < 4; ++m) {  // the pointer hovering, not while the mouse clicks
                const DWORD hover = gap_start + gap * static_cast<DWORD>(m) / 4;
                const bool in_click = click_where_hovering && hover + click_before + 5 >= t && hover + click_before <= t + 35;
                message(QEvent::MouseMove, in_click ? t - click_before + 40 : hover, touch + pointer_off, -1);
            }
            for (int h = below(4); h > 0; --h) {
                t -= 5 * static_cast<DWORD>(h);
                pen_event(QEvent::TabletMove, touch, 0, -1, false);
                t += 5 * static_cast<DWORD>(h);
            }
            contact_ids.emplace_back();
            const int n = (click_where_hovering ? 4 : 2) + below(12);
            const DWORD touch_time = t;
            QPoint at = touch;
            for (int j = 0; j < n; ++j, at += step, t += 5) {
                contact_ids.back().push_back(static_cast<UINT>(1 + 16 * i + j));
                pen_event(j == 0 ? QEvent::TabletPress : j == n - 1 ? QEvent::TabletRelease : QEvent::TabletMove, at,
                          contact_ids.back().back(), i, how == disabled);
            }
            const DWORD lift = t - 5;
            const QPoint lift_at = at - step;
            if (how == pressed) {
                message(QEvent::MouseButtonPress, touch_time + static_cast<DWORD>(below(4)), touch + pointer_off, i);
                for (int j = 1; j < n - 1; ++j)
                    if (below(4) != 0) message(QEvent::MouseMove, touch_time + 5 * static_cast<DWORD>(j) + static_cast<DWORD>(below(4)), touch + step * j + pointer_off, i);
                message(QEvent::MouseButtonRelease, lift + static_cast<DWORD>(below(4)), lift_at + pointer_off, i);
            }
            if (how == no_press) {  // its press went to another window
                message(QEvent::MouseButtonPress, touch_time + static_cast<DWORD>(below(4)), touch + pointer_off, i, true);
                message(QEvent::MouseButtonRelease, lift + static_cast<DWORD>(below(4)), lift_at + pointer_off, i, true);
            }
            for (int h = below(3); h > 0; --h, t += 5) pen_event(QEvent::TabletMove, lift_at, 0, -1, false);
            if (below(4) == 0) {  // a mouse click far from the pen, between strokes
                message(QEvent::MouseButtonPress, t + 20, QPoint(150, 90), -1);
                message(QEvent::MouseButtonRelease, t + 25, QPoint(150, 90), -1);
            }
        }
        t += 100;
        pen_event(QEvent::TabletLeaveProximity, {}, 0, -1, false);
        std::stable_sort(pointer_route.begin(), pointer_route.end(), [](const event& a, const event& b) { return static_cast<int32_t>(a.time - b.time) < 0; });
        // Each route handled in order, late by its lag and a little more.
        for (const auto& [route, lag] : {std::pair{&pen, pen_lag}, std::pair{&pointer_route, pointer_lag}}) {
            DWORD last = 0;
            for (event& e : *route) last = e.handled = std::max(last, e.time + lag + static_cast<DWORD>(below(20)));
        }
        std::vector<std::pair<bool, const event*>> order;  // pen or pointer
        for (size_t p = 0, q = 0; p < pen.size() || q < pointer_route.size();) {
            const bool take_pen = q == pointer_route.size() ||
                                  (p < pen.size() && (pen[p].handled < pointer_route[q].handled ||
                                                      (pen[p].handled == pointer_route[q].handled && below(2) == 0)));
            order.emplace_back(take_pen, take_pen ? &pen[p++] : &pointer_route[q++]);
        }
        // A contact whose press was released before its touch was queued may go to none.
        std::vector<bool> may_go_to_none(static_cast<size_t>(contacts));
        std::vector<bool> touched(static_cast<size_t>(contacts));
        for (const auto& [is_pen, e] : order) {
            if (e->contact < 0) continue;
            const size_t i = static_cast<size_t>(e->contact);
            if (is_pen && e->type == QEvent::TabletPress) touched[i] = true;
            if (!is_pen && !e->disabled && e->type == QEvent::MouseButtonRelease && !touched[i]) may_go_to_none[i] = true;
        }
        kv_forget_event_clocks();
        reads = program_reads();
        reads.context = context_;
        reads.packets_get = wt.packets_get;
        bool down = false;
        std::ostringstream trace;
        for (const auto& [is_pen, e] : order) {
            g_wintab_test_now = is_pen ? e->handled : e->time;
            if (is_pen && (e->type == QEvent::TabletEnterProximity || e->type == QEvent::TabletLeaveProximity)) {
                QTabletEvent proximity(e->type, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0, 0, 0, 0, 0,
                                       Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
                QApplication::sendEvent(qApp, &proximity);
                trace << (e->type == QEvent::TabletEnterProximity ? " E" : " L") << "@" << e->handled;
                continue;
            }
            if (is_pen) {
                widget_->setEnabled(!e->disabled);
                send_tablet(widget_, e->type, QPointF(e->at), e->id / 1023.0, 0, 0, QTabletEvent::Pen, e->stamp);
                widget_->setEnabled(true);
                trace << " s" << e->contact << (e->type == QEvent::TabletPress ? "v" : e->type == QEvent::TabletRelease ? "^" : "")
                      << "@" << e->time << "/" << e->handled;
                continue;
            }
            down = e->type == QEvent::MouseButtonPress || (e->type == QEvent::MouseMove && down);
            QMouseEvent mouse(e->type, QPointF(e->at), widget_->mapToGlobal(e->at), e->type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(e->disabled ? elsewhere : widget_, &mouse);
            trace << (e->disabled ? " o" : "") << (e->type == QEvent::MouseButtonPress ? " P" : e->type == QEvent::MouseButtonRelease ? " R" : " M") << e->contact
                  << "@" << e->time << "/" << e->handled;
        }
        g_wintab_test_now = t + 6000;  // the pointer long after the pen left
        QMouseEvent late(QEvent::MouseMove, QPointF(150, 90), widget_->mapToGlobal(QPoint(150, 90)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget_, &late);
        // Which stroke read each contact: each read in one stroke whole, or in none.
        std::vector<int> read_by(static_cast<size_t>(contacts), -1);
        std::ostringstream faults;
        for (size_t s = 0; s < reads.strokes.size(); ++s) {
            const std::vector<UINT>& got = reads.strokes[s];
            if (got.empty()) continue;
            const auto whole = std::find(contact_ids.begin(), contact_ids.end(), got);
            if (whole == contact_ids.end()) {
                faults << " stroke " << s << " read no contact whole;";
                continue;
            }
            const size_t i = static_cast<size_t>(whole - contact_ids.begin());
            if (read_by[i] >= 0) faults << " contact " << i << " read twice;";
            read_by[i] = static_cast<int>(s);
            if (reads.gone_at_press[s]) faults << " the pen told gone as stroke " << s << " began;";
        }
        for (int i = 0; i < contacts; ++i) {
            const size_t u = static_cast<size_t>(i);
            // A tap whose press came and went before its touch cannot be told from the next
            // contact at its point, whose press may take it in place of its own.
            const bool taken_in_place = i > 0 && may_go_to_none[u - 1] && read_by[u - 1] >= 0 && touches[u - 1] == touches[u];
            if (kinds[u] != pressed && read_by[u] >= 0) faults << " contact " << i << " without a press read;";
            if (kinds[u] == pressed && read_by[u] < 0 && !may_go_to_none[u] && !taken_in_place) faults << " contact " << i << " lost;";
        }
        if (!reads.hover.empty() && *std::max_element(reads.hover.begin(), reads.hover.end()) > 0) faults << " a hover read a contact's sample;";
        if (!reads.gone) faults << " the pen never told gone;";
        if (faults.str().empty()) continue;
        ++failed;
        ADD_FAILURE() << "case " << k << ", the pen's route " << pen_lag << " ms late, the pointer's " << pointer_lag << " ms"
                      << (own_clock ? ", the pen on a clock of its own" : "") << ":" << faults.str() << "\n" << trace.str();
        for (size_t s = 0; s < reads.strokes.size(); ++s) {
            std::ostringstream ids;
            for (UINT id : reads.strokes[s]) ids << " " << id;
            ADD_FAILURE() << "stroke " << s << " read:" << ids.str();
        }
    }
    SetWindowLongPtrA(window_, GWLP_WNDPROC, recording);
    g_reads = nullptr;
}

// The pen's route ran ahead: a busy program finds two contacts queued and the pen gone, the
// pointer's presses and releases after them. The pen is told gone only once the second contact's
// release is handled, so that both presses find it near and go by the pen.
TEST_F(WintabEventsTest, ThePenIsToldGoneOnlyAfterTheReleasesOfItsQueuedContacts) {
    const auto told = [this] { return of(WT_PROXIMITY).size(); };
    proximity(QEvent::TabletEnterProximity);
    DWORD t = 900000;
    for (LONG id = 0; id < 6; ++id, t += 5)
        ASSERT_TRUE(kvplatform::wintab_queue_sample(context_, pen_sample(id, t, id % 3 == 0 ? TBN_DOWN : id % 3 == 2 ? TBN_UP : 0), screen_at()));
    proximity(QEvent::TabletLeaveProximity);
    ASSERT_EQ(told(), 1u) << "near";
    for (int contact = 0; contact < 2; ++contact) {
        const LONG touch = 900000 + 15 * contact;  // each press at its touch, its release at its lift
        pointer(QEvent::MouseButtonPress, touch + 1);
        size_t read = take_all().size();
        pointer(QEvent::MouseButtonRelease, touch + 11);
        read += take_all().size();
        EXPECT_EQ(read, 3u) << "contact " << contact;
        EXPECT_EQ(told(), contact == 0 ? 1u : 2u) << "after the release of contact " << contact;
    }
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(of(WT_PROXIMITY).back().lparam)), 0) << "gone";
    kvplatform::set_message_time_stamp(std::nullopt);
}

// Three contacts A, B and C of 8 samples each at one point, then a mouse click elsewhere, when A
// has no press of its own: its press never reached the window, it came and went before A's touch
// was queued (the pen's route a whole tap behind), or A was drawn while the window was disabled.
// A goes to none; B's press reads B and C's reads C; the pen is told gone before the click, which
// reads nothing.
TEST_F(WintabEventsTest, AContactWithoutAPressOfItsOwnShiftsNoLaterStroke) {
    enum a_is { pressless, pressed_before_its_touch, on_a_disabled_window };
    const struct {
        const char* name;
        a_is a;
    } cases[] = {{"A's press never came", pressless},
                 {"A's press and release before its touch", pressed_before_its_touch},
                 {"A drawn on a disabled window", on_a_disabled_window}};
    DWORD t = 3000000;
    for (const auto& c : cases) {
        kv_forget_event_clocks();
        log().clear();
        std::vector<std::vector<DWORD>> contacts(3), read(3);
        const auto press_and_release = [&](int i, DWORD press, DWORD release) {
            pointer(QEvent::MouseButtonPress, static_cast<LONG>(press));
            for (const packet40& p : take_all()) read[static_cast<size_t>(i)].push_back(p.time);
            pointer(QEvent::MouseButtonRelease, static_cast<LONG>(release));
            for (const packet40& p : take_all()) read[static_cast<size_t>(i)].push_back(p.time);
        };
        for (int i = 0; i < 3; ++i) {
            const DWORD touch = t;
            if (i == 0 && c.a == pressed_before_its_touch) press_and_release(0, touch + 2, touch + 37);
            widget_->setEnabled(!(i == 0 && c.a == on_a_disabled_window));
            for (int j = 0; j < 8; ++j, t += 5) {
                g_wintab_test_now = t;
                contacts[static_cast<size_t>(i)].push_back(t);
                send_tablet(widget_, j == 0 ? QEvent::TabletPress : j == 7 ? QEvent::TabletRelease : QEvent::TabletMove,
                            QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, t);
            }
            widget_->setEnabled(true);
            if (i > 0) press_and_release(i, touch + 2, t - 3);
            t += 200;
        }
        QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0, 0,
                           0, 0, 0, Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &leave);
        const auto gone = [] {
            const std::vector<recorded_message> told = of(WT_PROXIMITY);
            return !told.empty() && LOWORD(static_cast<DWORD_PTR>(told.back().lparam)) == 0;
        };
        EXPECT_TRUE(gone()) << c.name << ": the pen told gone once C's release was handled";
        pointer(QEvent::MouseButtonPress, static_cast<LONG>(t), QPoint(150, 90));
        EXPECT_TRUE(take_all().empty()) << c.name << ": the mouse click";
        pointer(QEvent::MouseButtonRelease, static_cast<LONG>(t + 5), QPoint(150, 90));
        EXPECT_TRUE(take_all().empty()) << c.name << ": the mouse click's release";
        EXPECT_TRUE(read[0].empty()) << c.name << ": A's press reads " << read[0].size() << " samples";
        EXPECT_EQ(read[1], contacts[1]) << c.name << ": B's press";
        EXPECT_EQ(read[2], contacts[2]) << c.name << ": C's press";
        t += 1000;
    }
    kvplatform::set_message_time_stamp(std::nullopt);
}

// A stroke whose release never comes to the window (a form opened mid-stroke took it): the first
// pointer message with the button up after its lift lets it go, so that the pen, once gone, is
// told gone and the next press is the mouse's.
TEST_F(WintabEventsTest, AStrokeWhoseReleaseNeverCameHoldsNothingBack) {
    kv_forget_event_clocks();
    DWORD t = 5000000;
    pointer(QEvent::MouseMove, static_cast<LONG>(t - 10));
    for (int j = 0; j < 4; ++j, t += 5) {
        g_wintab_test_now = t;
        send_tablet(widget_, j == 0 ? QEvent::TabletPress : j == 3 ? QEvent::TabletRelease : QEvent::TabletMove, QPointF(20, 30), 0.5,
                    0, 0, QTabletEvent::Pen, t);
        pointer(j == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, static_cast<LONG>(t + 1));
        EXPECT_EQ(take_all().size(), 1u) << "sample " << j;
    }
    pointer_down_ = false;
    kvplatform::set_key_down(VK_LBUTTON, false);
    QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0, 0, 0, 0,
                       0, Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
    QApplication::sendEvent(qApp, &leave);
    pointer(QEvent::MouseMove, static_cast<LONG>(t + 500), QPoint(150, 90));  // the mouse, after the form closed
    const std::vector<recorded_message> told = of(WT_PROXIMITY);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(told.back().lparam)), 0) << "the pen told gone";
    kvplatform::set_message_time_stamp(std::nullopt);
}

// The tablet's clock stepped back: a sample queued after others is timed before them. A read
// hands out samples in the order they happened, stopping at the first that must wait for a later
// message, never those behind it.
TEST_F(WintabEventsTest, AReadNeverHandsOutASampleBeforeAnEarlierOne) {
    const DWORD times[] = {6000000, 6000005, 5999990, 5999995, 6000010};
    for (LONG i = 0; i < 5; ++i) ASSERT_TRUE(kvplatform::wintab_queue_sample(context_, pen_sample(i, times[i]), screen_at()));
    std::vector<LONG> order;
    for (const LONG message : {6000000, 6000005, 6000010}) {
        kvplatform::set_message_time_stamp(message);
        for (const packet40& p : take_all()) order.push_back(p.x);
    }
    kvplatform::set_message_time_stamp(std::nullopt);
    EXPECT_EQ(order, (std::vector<LONG>{0, 1, 2, 3, 4}));
}

// The pointer's release handled before the pen's lift (the pen's route behind): the window gets
// it, at its own message time, once the lift is queued, so that the stroke's last read takes its
// contact's tail; a release with its lift queued, or of the mouse, comes at once.
TEST_F(WintabEventsTest, AReleaseBeforeItsContactsLiftWaitsForIt) {
    kv_forget_event_clocks();
    DWORD t = 7000000;
    const auto sample = [&](QEvent::Type type) { pen_event_at(type, t); };
    sample(QEvent::TabletPress);
    for (int i = 0; i < 3; ++i) sample(QEvent::TabletMove);
    pointer(QEvent::MouseButtonPress, static_cast<LONG>(t));
    EXPECT_EQ(take_all().size(), 4u) << "the contact so far";
    const LONG release = static_cast<LONG>(t + 20);
    pointer(QEvent::MouseButtonRelease, release);
    EXPECT_TRUE(of(WM_LBUTTONUP).empty()) << "the release before the lift";
    for (int i = 0; i < 3; ++i) sample(QEvent::TabletMove);
    EXPECT_TRUE(of(WM_LBUTTONUP).empty()) << "the release before the lift";
    sample(QEvent::TabletRelease);
    const std::vector<recorded_message> up = of(WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u) << "the release once the lift is queued";
    EXPECT_EQ(up[0].time, release) << "at its own time";
    kvplatform::set_message_time_stamp(release);
    const std::vector<packet40> tail = take_all();
    ASSERT_EQ(tail.size(), 4u) << "the release's read: the contact's tail";
    EXPECT_EQ(tail.back().buttons >> 16, TBN_UP);
    pointer(QEvent::MouseButtonPress, release + 500, QPoint(150, 90));
    pointer(QEvent::MouseButtonRelease, release + 505, QPoint(150, 90));
    EXPECT_EQ(of(WM_LBUTTONUP).size(), 2u) << "the mouse's release at once";
    kvplatform::set_message_time_stamp(std::nullopt);
}

// The program held a second: the pen's first samples, touch included, are handled after the press
// and timed as late as they were handled, a second after it. The samples handled after them,
// stamped later, time the route anew, the contact's touch moving back with them, so the press
// finds its contact and its reads take it whole.
TEST_F(WintabEventsTest, APressFindsAContactTheTabletsRouteTimedLate) {
    kv_forget_event_clocks();
    std::vector<DWORD> stamps;
    const auto sample = [&](QEvent::Type type, ulong stamp, DWORD now) {
        g_wintab_test_now = now;
        send_tablet(widget_, type, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, stamp);
        stamps.push_back(static_cast<DWORD>(stamp));
    };
    sample(QEvent::TabletPress, 1000, 901000);  // touched at 900000 on the messages' clock
    pointer(QEvent::MouseButtonPress, 900005);
    EXPECT_TRUE(take_all().empty()) << "the touch timed a second after the press";
    for (ulong stamp = 1200; stamp <= 2000; stamp += 200) sample(QEvent::TabletMove, stamp, 901000);
    pointer(QEvent::MouseMove, 901000);
    const std::vector<packet40> got = take_all();
    ASSERT_EQ(got.size(), stamps.size()) << "the contact, once the route is timed anew";
    EXPECT_EQ(got[0].buttons >> 16, TBN_DOWN);
    EXPECT_EQ(got[0].time, 900000u) << "the touch moved back with the route, to when it happened";
    kvplatform::set_message_time_stamp(std::nullopt);
}

// The window reads as the program does (program_reads); the pen's samples and the pointer's
// messages are sent when the test says they are handled, each timed when it happened: the pen's
// stamped on the message clock, the pointer's brought by no route (handled as they happened).
class WintabStrokesTest : public WintabEventsTest {
protected:
    void SetUp() override {
        WintabEventsTest::SetUp();
        reads_.context = context_;
        reads_.packets_get = wt.packets_get;
        g_reads = &reads_;
        recording_ = SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&reading_procedure));
        kv_forget_event_clocks();
    }
    void TearDown() override {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, recording_);
        g_reads = nullptr;
        WintabEventsTest::TearDown();
    }
    // The pen's sample `id` (its pressure; 0 off the tablet) at window point `at`, happened at `time`.
    void pen(QEvent::Type type, QPoint at, DWORD time, UINT id) {
        g_wintab_test_now = time;
        send_tablet(widget_, type, QPointF(at), id / 1023.0, 0, 0, QTabletEvent::Pen, time);
    }
    // A contact of `samples` samples from `at`, 6 pixels and 5 ms apart along x, its ids from
    // `first_id`: its ids.
    std::vector<UINT> contact(QPoint at, DWORD touch, int samples, UINT first_id) {
        std::vector<UINT> ids;
        for (int j = 0; j < samples; ++j) {
            ids.push_back(first_id + static_cast<UINT>(j));
            pen(j == 0 ? QEvent::TabletPress : j == samples - 1 ? QEvent::TabletRelease : QEvent::TabletMove, at + QPoint(6 * j, 0),
                touch + 5 * static_cast<DWORD>(j), ids.back());
        }
        return ids;
    }
    // The pointer's message on `widget` (the window's when none), happened at `time`.
    void mouse(QEvent::Type type, QPoint at, DWORD time, QWidget* widget = nullptr) {
        g_wintab_test_now = time;
        kvplatform::set_message_time_stamp(std::nullopt);
        pointer_down_ = type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && pointer_down_);
        QMouseEvent event(type, QPointF(at), widget_->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          pointer_down_ ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget ? widget : widget_, &event);
    }
    // The pen near, a stroke of six samples from `a` touched at `t` with its press, moves and
    // release, and the pen leaving 40 ms later; the contact's packet ids.
    std::vector<UINT> stroke_and_leave(QPoint a, DWORD t) {
        proximity(QEvent::TabletEnterProximity);
        const std::vector<UINT> ids = contact(a, t, 6, 1);
        mouse(QEvent::MouseButtonPress, a, t + 1);
        for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j) + 1);
        mouse(QEvent::MouseButtonRelease, a + QPoint(30, 0), t + 27);
        g_wintab_test_now = t + 40;
        proximity(QEvent::TabletLeaveProximity);
        return ids;
    }

    program_reads reads_;
    LONG_PTR recording_ = 0;
};

// The program just started: its pointer route brings the press before the pen's route brings
// anything, the pen's proximity included. The press is the pen's once its contact comes: its
// stroke reads the contact whole, and the pen is near before the stroke's first sample is read.
TEST_F(WintabStrokesTest, APressHandledBeforeThePenCameNearIsThePensOnceItsContactComes) {
    const QPoint at(20, 30);
    const DWORD touch = 8000000;
    mouse(QEvent::MouseButtonPress, at, touch + 2);
    mouse(QEvent::MouseMove, at + QPoint(6, 0), touch + 7);
    proximity(QEvent::TabletEnterProximity);
    const std::vector<UINT> ids = contact(at, touch, 8, 1);
    for (int j = 2; j < 8; ++j) mouse(QEvent::MouseMove, at + QPoint(6 * j, 0), touch + 5 * static_cast<DWORD>(j) + 2);
    mouse(QEvent::MouseButtonRelease, at + QPoint(42, 0), touch + 38);
    ASSERT_EQ(reads_.strokes.size(), 1u);
    EXPECT_EQ(reads_.strokes[0], ids) << "the stroke of the press handled before the pen came near";
    EXPECT_FALSE(reads_.gone_at_press[0]);
    proximity(QEvent::TabletLeaveProximity);
}

// The pen hovers and the mouse clicks where it is; the pen touches there 0.2, 0.8 or 1.4 s later
// and draws six samples away from it. The click read none of them, whichever route comes first:
// the pen's stroke reads its own contact whole.
TEST_F(WintabStrokesTest, AMouseClickWhereThePenHoversTakesNoneOfItsNextStroke) {
    const QPoint at(20, 30);
    DWORD t = 9000000;
    for (const DWORD later : {200, 800, 1400}) {
        for (const bool pen_first : {false, true}) {
            reads_.strokes.clear();
            proximity(QEvent::TabletEnterProximity);
            pen(QEvent::TabletMove, at, t, 0);
            const DWORD touch = t + later;
            mouse(QEvent::MouseButtonPress, at, t + 10);
            std::vector<UINT> ids;
            if (pen_first) ids = contact(at, touch, 6, 1);
            mouse(QEvent::MouseButtonRelease, at, t + 40);
            if (!pen_first) ids = contact(at, touch, 6, 1);
            mouse(QEvent::MouseButtonPress, at, touch + 1);
            for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, at + QPoint(6 * j, 0), touch + 5 * static_cast<DWORD>(j) + 1);
            mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), touch + 27);
            ASSERT_EQ(reads_.strokes.size(), 2u);
            EXPECT_TRUE(reads_.strokes[0].empty()) << "the click, the pen touching " << later << " ms later" << (pen_first ? ", its samples first" : "");
            EXPECT_EQ(reads_.strokes[1], ids) << "the pen's stroke " << later << " ms after the click" << (pen_first ? ", its samples first" : "");
            proximity(QEvent::TabletLeaveProximity);
            t += 10000;
        }
    }
}

// A stroke's release comes before its contact's lift (the pen's route behind), and the pointer's
// next message comes before the lift too: a hover move, or the next stroke's press. The release
// waits for the lift and the message waits behind it: the stroke reads its contact whole, and the
// next stroke its own.
TEST_F(WintabStrokesTest, AReleaseThatWaitsForItsLiftHoldsBackTheMessagesAfterIt) {
    const QPoint a(20, 30), b(20, 80);
    DWORD t = 10000000;
    for (const bool next_press : {false, true}) {
        reads_.strokes.clear();
        proximity(QEvent::TabletEnterProximity);
        std::vector<UINT> first, second;
        for (int j = 0; j < 4; ++j) {
            pen(j == 0 ? QEvent::TabletPress : QEvent::TabletMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j), static_cast<UINT>(1 + j));
            first.push_back(static_cast<UINT>(1 + j));
            mouse(j == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j) + 1);
        }
        for (int j = 4; j < 8; ++j) mouse(QEvent::MouseMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j) + 1);
        mouse(QEvent::MouseButtonRelease, a + QPoint(42, 0), t + 37);
        if (next_press)
            mouse(QEvent::MouseButtonPress, b, t + 187);
        else
            mouse(QEvent::MouseMove, a + QPoint(50, 0), t + 60);
        for (int j = 4; j < 8; ++j) {
            pen(j == 7 ? QEvent::TabletRelease : QEvent::TabletMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j), static_cast<UINT>(1 + j));
            first.push_back(static_cast<UINT>(1 + j));
        }
        if (next_press) {
            second = contact(b, t + 186, 6, 17);
            for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, b + QPoint(6 * j, 0), t + 186 + 5 * static_cast<DWORD>(j) + 1);
            mouse(QEvent::MouseButtonRelease, b + QPoint(30, 0), t + 213);
        }
        ASSERT_EQ(reads_.strokes.size(), next_press ? 2u : 1u);
        EXPECT_EQ(reads_.strokes[0], first) << (next_press ? "the next press" : "a hover move") << " before the lift";
        if (next_press) {
            EXPECT_EQ(reads_.strokes[1], second) << "the next stroke";
        }
        EXPECT_TRUE(reads_.hover.empty() || *std::max_element(reads_.hover.begin(), reads_.hover.end()) == 0) << "the hovers read none of a contact";
        proximity(QEvent::TabletLeaveProximity);
        t += 10000;
    }
}

// The pen is told gone once no contact waits for a press, whichever window the pointer's messages
// go to: a contact whose press and release went to another window, and one whose press and lift
// never came (a form opened while the pen touched; the pen left), each followed by the pen's
// leaving and a pointer move on the other window.
TEST_F(WintabStrokesTest, ThePenIsToldGoneWhereverThePointersMessagesGo) {
    QWidget* other = kvplatform::widget_for_window(child(250, 10, 100, 100));
    const QPoint at(20, 30);
    DWORD t = 11000000;
    for (const bool lifted : {true, false}) {
        log().clear();
        reads_.gone = false;
        proximity(QEvent::TabletEnterProximity);
        if (lifted) {
            contact(at, t, 6, 1);
            mouse(QEvent::MouseButtonPress, at, t + 1, other);
            mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), t + 27, other);
        } else {
            pen(QEvent::TabletPress, at, t, 1);
            pen(QEvent::TabletMove, at + QPoint(6, 0), t + 5, 2);
        }
        g_wintab_test_now = t + 100;
        proximity(QEvent::TabletLeaveProximity);
        mouse(QEvent::MouseMove, QPoint(300, 50), t + 5000, other);
        EXPECT_TRUE(reads_.gone) << (lifted ? "a contact whose press went to another window" : "a contact the pen left without a lift");
        EXPECT_TRUE(reads_.strokes.empty());
        t += 10000;
    }
}

// The pen's route a second late, its samples timed a second after they happened: a short stroke
// at a point whose press went to a menu, then a stroke from that point along the same line a
// little longer, with its own press. The press on the menu goes down for the first: the second
// stroke reads its own contact whole and nothing of the first.
TEST_F(WintabStrokesTest, APressOnAMenuGoesDownForTheContactItShows) {
    QMenu menu;
    menu.addAction("item");
    const QPoint at(20, 30);
    const DWORD t = 12000000;
    proximity(QEvent::TabletEnterProximity);
    const auto late_pen = [&](QEvent::Type type, int j, DWORD happened, UINT id) {
        g_wintab_test_now = happened + 1000;
        send_tablet(widget_, type, QPointF(at + QPoint(6 * j, 0)), id / 1023.0, 0, 0, QTabletEvent::Pen, happened - 500000);
    };
    for (int j = 0; j < 4; ++j) late_pen(j == 0 ? QEvent::TabletPress : j == 3 ? QEvent::TabletRelease : QEvent::TabletMove, j, t + 5 * j, 1 + j);
    std::vector<UINT> second;
    for (int j = 0; j < 6; ++j) {
        second.push_back(static_cast<UINT>(17 + j));
        late_pen(j == 0 ? QEvent::TabletPress : j == 5 ? QEvent::TabletRelease : QEvent::TabletMove, j, t + 150 + 5 * j, second.back());
    }
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        g_wintab_test_now = type == QEvent::MouseButtonPress ? t + 1 : t + 16;
        QMouseEvent on_menu(type, QPointF(5, 5), widget_->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &on_menu);
    }
    mouse(QEvent::MouseButtonPress, at, t + 151);
    for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, at + QPoint(6 * j, 0), t + 151 + 5 * static_cast<DWORD>(j));
    mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), t + 177);
    ASSERT_EQ(reads_.strokes.size(), 1u);
    EXPECT_EQ(reads_.strokes[0], second);
    proximity(QEvent::TabletLeaveProximity);
}

// Quick strokes, the pen's route behind the pointer's by a whole stroke: the pen left after the
// first, and the second's press, moves and release come before the pen is near again. The
// release waits for the pen, which was about a moment ago: the second stroke reads its contact
// whole once it comes.
TEST_F(WintabStrokesTest, AStrokeMadeBeforeThePenCameBackIsThePens) {
    const QPoint a(20, 30), b(20, 80);
    const DWORD t = 13000000;
    const std::vector<UINT> first = stroke_and_leave(a, t);
    const DWORD touch = t + 200;
    mouse(QEvent::MouseButtonPress, b, touch + 1);
    for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, b + QPoint(6 * j, 0), touch + 5 * static_cast<DWORD>(j) + 1);
    mouse(QEvent::MouseButtonRelease, b + QPoint(30, 0), touch + 27);
    g_wintab_test_now = touch + 500;
    proximity(QEvent::TabletEnterProximity);
    const std::vector<UINT> second = contact(b, touch, 6, 17);
    proximity(QEvent::TabletLeaveProximity);
    ASSERT_EQ(reads_.strokes.size(), 2u);
    EXPECT_EQ(reads_.strokes[0], first);
    EXPECT_EQ(reads_.strokes[1], second) << "the stroke made before the pen came back";
}

// The hand lays the pen down and takes the mouse: a drag a while after the pen left is the
// mouse's, and its release reaches the window at once, not held back for a contact.
TEST_F(WintabStrokesTest, AMouseDragAWhileAfterThePenLeftIsNotHeldBackForThePen) {
    const QPoint a(20, 30), drag(150, 80);
    const DWORD t = 15000000;
    stroke_and_leave(a, t);
    const DWORD later = t + 3000;
    g_wintab_test_now = later;
    mouse(QEvent::MouseButtonPress, drag, later);
    mouse(QEvent::MouseMove, drag + QPoint(30, 0), later + 20);
    mouse(QEvent::MouseButtonRelease, drag + QPoint(30, 0), later + 40);
    EXPECT_FALSE(reads_.in_stroke) << "the drag's release handed on";
    ASSERT_EQ(reads_.strokes.size(), 2u);
    EXPECT_TRUE(reads_.strokes[1].empty()) << "the drag";
}

// A mouse drag a moment after the pen left: its release waits for a contact. The pen comes back
// and draws elsewhere, with a press of its own that came after the drag's release, and leaves:
// the drag had no contact, its release and the messages after it go on without waiting out the
// limit, and the pen's stroke reads its own contact.
TEST_F(WintabStrokesTest, ADragWithoutAContactWaitsNoLongerOnceThePenLeftAfterATouch) {
    const QPoint a(20, 30), drag(150, 80), b(20, 80);
    const DWORD t = 14000000;
    stroke_and_leave(a, t);
    mouse(QEvent::MouseButtonPress, drag, t + 300);
    mouse(QEvent::MouseMove, drag + QPoint(30, 0), t + 320);
    mouse(QEvent::MouseButtonRelease, drag + QPoint(30, 0), t + 340);
    const DWORD touch = t + 600;
    mouse(QEvent::MouseButtonPress, b, touch + 1);
    for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, b + QPoint(6 * j, 0), touch + 5 * static_cast<DWORD>(j) + 1);
    mouse(QEvent::MouseButtonRelease, b + QPoint(30, 0), touch + 27);
    g_wintab_test_now = touch - 100;
    proximity(QEvent::TabletEnterProximity);
    const std::vector<UINT> pen_stroke = contact(b, touch, 6, 17);
    g_wintab_test_now = touch + 40;
    proximity(QEvent::TabletLeaveProximity);
    mouse(QEvent::MouseMove, QPoint(100, 50), touch + 60);
    ASSERT_EQ(reads_.strokes.size(), 3u) << "the drag's release and the messages after it handed on";
    EXPECT_TRUE(reads_.strokes[1].empty()) << "the drag";
    EXPECT_EQ(reads_.strokes[2], pen_stroke) << "the pen's stroke";
}

// A stroke whose release never came to the window (a form took it), the pen's route behind: the
// next press comes before the rest of its contact is read. The reads after that press hand out
// the rest of the first contact through its lift before anything of the next one's.
TEST_F(WintabStrokesTest, APressWhoseReleaseNeverCameKeepsTheRestOfItsContact) {
    const QPoint a(20, 30), b(20, 80);
    const DWORD t = 15000000;
    proximity(QEvent::TabletEnterProximity);
    std::vector<UINT> first;
    for (int j = 0; j < 4; ++j) {
        first.push_back(static_cast<UINT>(1 + j));
        pen(j == 0 ? QEvent::TabletPress : QEvent::TabletMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j), first.back());
        mouse(j == 0 ? QEvent::MouseButtonPress : QEvent::MouseMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j) + 1);
    }
    for (int j = 4; j < 8; ++j) {
        first.push_back(static_cast<UINT>(1 + j));
        pen(j == 7 ? QEvent::TabletRelease : QEvent::TabletMove, a + QPoint(6 * j, 0), t + 5 * static_cast<DWORD>(j), first.back());
    }
    const std::vector<UINT> second = contact(b, t + 300, 6, 17);
    mouse(QEvent::MouseButtonPress, b, t + 301);
    for (int j = 1; j < 6; ++j) mouse(QEvent::MouseMove, b + QPoint(6 * j, 0), t + 301 + 5 * static_cast<DWORD>(j));
    mouse(QEvent::MouseButtonRelease, b + QPoint(30, 0), t + 327);
    std::vector<UINT> read;
    for (const std::vector<UINT>& stroke : reads_.strokes) read.insert(read.end(), stroke.begin(), stroke.end());
    std::vector<UINT> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(read, both) << "the first contact whole, then the next";
    proximity(QEvent::TabletLeaveProximity);
}

namespace {

// The program's canvas window before its context is open: the program opens it at the first
// pointer message it handles there (the press of its first stroke, or a hover move) and reads as
// program_reads does from then on.
struct opening_reads {
    wintab_api wt = bind_wintab();
    bool open_on_hover = false;
    program_reads reads;
};
opening_reads* g_opening = nullptr;

LRESULT WINAPI opening_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    opening_reads& o = *g_opening;
    if (!o.reads.context && (m == WM_LBUTTONDOWN || (m == WM_MOUSEMOVE && o.open_on_hover))) {
        LOGCONTEXTA c{};
        o.wt.info(WTI_DEFSYSCTX, 0, &c);
        c.lcPktData = 0x15E6;
        o.reads.context = o.wt.open(w, &c, TRUE);
        o.wt.queue_size_set(o.reads.context, 32);
    }
    return reading_procedure(w, m, wp, lp);
}

}  // namespace

// The program just started: it opens its context on the canvas at the first pointer message it
// handles there, which the pointer's route, behind the pen's, brings after the pen came near, or
// after its touch and the first samples of the stroke, or after the whole contact and the pen's
// leaving. The context takes what came before it: the stroke reads its contact whole, and the
// window is told the pen is near before the stroke's first read; a mouse stroke with the pen away
// is told nothing.
TEST_F(WintabEventsTest, AContextOpenedAfterThePenCameTakesWhatItsWindowGotBefore) {
    const struct {
        const char* before;
        int samples;  // the contact's samples that came before the press; -1: the pen away
        bool left = false;
        bool opened_by_hover = false;
    } cases[] = {{"the pen near", 0},
                 {"its touch and three samples", 4},
                 {"its whole contact and the pen's leaving", 8, true},
                 {"its touch and three samples, the context opened by a hover move", 4, false, true},
                 {"nothing, the pen away", -1}};
    const QPoint at(20, 30);
    DWORD t = 16000000;
    for (const auto& c : cases) {
        opening_reads opening;
        opening.open_on_hover = c.opened_by_hover;
        opening.reads.packets_get = opening.wt.packets_get;
        opening.reads.gone = true;  // told nothing yet
        g_opening = &opening;
        g_reads = &opening.reads;
        const HWND canvas = child(10, 120, 200, 100);
        SetWindowLongPtrA(canvas, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&opening_procedure));
        QWidget* widget = kvplatform::widget_for_window(canvas);
        bool down = false;
        const auto mouse = [&](QEvent::Type type, QPoint p, DWORD time) {
            g_wintab_test_now = time;
            down = type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && down);
            QMouseEvent event(type, QPointF(p), widget->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        // The contact: eight samples 6 pixels and 5 ms apart, touched 10 ms after the pen hovered.
        constexpr int kSamples = 8;
        std::vector<UINT> ids;
        const auto sample = [&](int j) {
            g_wintab_test_now = t + 10 + 5 * static_cast<DWORD>(j);
            send_tablet(widget, j == 0 ? QEvent::TabletPress : j == kSamples - 1 ? QEvent::TabletRelease : QEvent::TabletMove,
                        QPointF(at + QPoint(6 * j, 0)), ids[static_cast<size_t>(j)] / 1023.0, 0, 0, QTabletEvent::Pen,
                        g_wintab_test_now);
        };
        const bool pen = c.samples >= 0;
        kv_forget_event_clocks();  // the pen's route stamps on the message clock
        if (pen) {
            for (int j = 0; j < kSamples; ++j) ids.push_back(static_cast<UINT>(1 + j));
            proximity(QEvent::TabletEnterProximity);
            g_wintab_test_now = t;
            send_tablet(widget, QEvent::TabletMove, QPointF(at), 0, 0, 0, QTabletEvent::Pen, t);
        }
        for (int j = 0; j < c.samples; ++j) sample(j);
        if (c.left) proximity(QEvent::TabletLeaveProximity);
        if (c.opened_by_hover) mouse(QEvent::MouseMove, at, t + 5);
        mouse(QEvent::MouseButtonPress, at, t + 11);
        for (int j = 0; j < kSamples; ++j) {
            if (pen && j >= c.samples) sample(j);
            if (j > 0 && j < kSamples - 1) mouse(QEvent::MouseMove, at + QPoint(6 * j, 0), t + 11 + 5 * static_cast<DWORD>(j));
        }
        mouse(QEvent::MouseButtonRelease, at + QPoint(6 * (kSamples - 1), 0), t + 11 + 5 * kSamples);
        if (pen && !c.left) proximity(QEvent::TabletLeaveProximity);
        ASSERT_EQ(opening.reads.strokes.size(), 1u) << c.before;
        EXPECT_EQ(opening.reads.strokes[0], ids) << "the stroke's reads; before its press came " << c.before;
        EXPECT_EQ(opening.reads.gone_at_press[0], !pen) << "the pen told gone at the press; before it came " << c.before;
        EXPECT_TRUE(opening.reads.gone) << "the pen told gone at the end; before the press came " << c.before;
        EXPECT_TRUE(opening.wt.close(opening.reads.context)) << c.before;
        DestroyWindow(canvas);
        g_reads = nullptr;
        g_opening = nullptr;
        t += 100000;
    }
}
