// The Wintab stand-in: its functions by export ordinal, the default context and the device it
// reports, and the tablet events of a toolkit window queued as packets on the context opened on
// that window, with proximity told to the window, timed on the clock of the window's messages.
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
    // window, timed `time`; the message time stays for the reads that handle it.
    void pointer(QEvent::Type type, LONG time) {
        kvplatform::set_message_time_stamp(time);
        const bool held = type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && pointer_down_);
        pointer_down_ = held;
        QMouseEvent event(type, QPointF(20, 30), widget_->mapToGlobal(QPoint(20, 30)),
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
    pointer(QEvent::MouseButtonPress, static_cast<LONG>(g_wintab_test_now) + 100);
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
// a contact apart from them: the reads of a press hand out its contact, however timed. Its release
// takes the contact's rest up to its lift; while the button is held nothing after that lift goes
// out; the next contact waits for its own press.
TEST_F(WintabEventsTest, APressedPointersReadsTakeItsContactHoweverTimed) {
    kv_forget_event_clocks();
    DWORD next = 400000;
    const auto sample = [&](QEvent::Type type) {
        g_wintab_test_now = next;
        send_tablet(widget_, type, QPointF(20, 30), 0.5, 0, 0, QTabletEvent::Pen, next);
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
                ASSERT_TRUE(kvplatform::wintab_queue_sample(context_, pen_sample(ids.back(), t, change)));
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

// The pairing of the two routes as a property over generated orderings: contacts with the pen
// near before and after each, touch, samples and lift; for each the pointer's press, moves and
// release, with hover moves anywhere between; the pointer's clock offset either way from the
// pen's; the two routes interleaved at random or, as a busy program finds them, the pen's all
// queued first. A release is made from its lift, so it comes after the lift. Every contact's
// samples go exactly once, in order, to the reads of its own press, none to a hover's.
TEST_F(WintabEventsTest, EveryContactGoesWholeToTheReadsOfItsOwnPressWhateverTheOrder) {
    std::mt19937 random(129);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    constexpr int kCases = 2000;
    int failed = 0;
    for (int k = 0; k < kCases && failed < 3; ++k) {
        struct event {
            bool pen;
            kvplatform::wintab_sample sample;  // a pen event's
            QEvent::Type type;                 // a pointer event's, at `time` for contact `contact`
            LONG time;
            int contact;                       // -1: a hover move
        };
        std::vector<event> pen, pointer_route;
        std::vector<std::vector<LONG>> expected;
        const LONG offset = std::vector<LONG>{-1000, -40, -3, 0, 1, 2, 40, 1000}[static_cast<size_t>(below(8))];
        const DWORD start = 800000 + static_cast<DWORD>(k) * 20000;
        DWORD t = start;
        LONG id = 1;
        const int contacts = 1 + below(4);
        for (int i = 0; i < contacts; ++i) {
            const auto queue = [&](UINT change) {
                pen.push_back({true, pen_sample(id++, t, change), QEvent::None, 0, 0});
                t += 5;
            };
            for (int h = below(4); h > 0; --h) queue(0);  // near, off the tablet
            const DWORD touch = t;
            expected.emplace_back();
            const int samples = 2 + below(16);
            for (int j = 0; j < samples; ++j) {
                expected.back().push_back(id);
                queue(j == 0 ? TBN_DOWN : j == samples - 1 ? TBN_UP : 0);
            }
            const DWORD lift = t - 5;
            for (int h = below(3); h > 0; --h) queue(0);
            t += 5 * static_cast<DWORD>(below(40));
            const auto message = [&](QEvent::Type type, DWORD at, int contact) {
                pointer_route.push_back({false, {}, type, static_cast<LONG>(at) + offset, contact});
            };
            for (int h = below(3); h > 0; --h) message(QEvent::MouseMove, start + random() % (t - start + 50), -1);
            message(QEvent::MouseButtonPress, touch + static_cast<DWORD>(below(4)), i);
            for (int m = below(5); m > 0; --m) message(QEvent::MouseMove, touch + random() % (lift - touch + 1), i);
            message(QEvent::MouseButtonRelease, lift + static_cast<DWORD>(below(4)), i);
        }
        const bool backlog = below(4) == 0;
        std::vector<event> order;
        int lifts = 0;
        for (size_t p = 0, q = 0; p < pen.size() || q < pointer_route.size();) {
            const bool release_early = q < pointer_route.size() && pointer_route[q].type == QEvent::MouseButtonRelease &&
                                       pointer_route[q].contact >= lifts;
            const bool take_pen = p < pen.size() && (backlog || q == pointer_route.size() || release_early || below(2) == 0);
            if (take_pen) {
                lifts += HIWORD(pen[p].sample.buttons) == TBN_UP;
                order.push_back(pen[p++]);
            } else {
                order.push_back(pointer_route[q++]);
            }
        }
        std::vector<std::vector<LONG>> strokes(static_cast<size_t>(contacts));
        std::vector<LONG> to_hover;
        std::set<LONG> contact_ids;
        for (const auto& e : expected) contact_ids.insert(e.begin(), e.end());
        std::ostringstream trace;
        for (const event& e : order) {
            if (e.pen) {
                ASSERT_TRUE(kvplatform::wintab_queue_sample(context_, e.sample));
                trace << " s" << e.sample.x << "@" << e.sample.time;
                continue;
            }
            pointer(e.type, e.time);
            trace << (e.type == QEvent::MouseButtonPress ? " P" : e.type == QEvent::MouseButtonRelease ? " R" : " M")
                  << e.contact << "@" << e.time;
            for (const packet40& got : take_all()) (e.contact < 0 ? to_hover : strokes[static_cast<size_t>(e.contact)]).push_back(got.x);
        }
        pointer(QEvent::MouseMove, static_cast<LONG>(t) + 2000);  // the pen away: the queue read empty
        take_all();
        bool ok = strokes == expected;
        for (LONG h : to_hover) ok = ok && !contact_ids.count(h);
        if (ok) continue;
        ++failed;
        ADD_FAILURE() << "case " << k << (backlog ? ", a backlog" : "") << ", the pointer's clock " << offset
                      << " ms off:" << trace.str();
        for (size_t i = 0; i < strokes.size(); ++i)
            EXPECT_EQ(strokes[i], expected[i]) << "contact " << i << " of case " << k;
    }
    kvplatform::set_message_time_stamp(std::nullopt);
}

// The pen's route ran ahead: a busy program finds two contacts queued and the pen gone, the
// pointer's presses and releases after them. The pen is told gone only once the second contact's
// release is handled, so that both presses find it near and go by the pen.
TEST_F(WintabEventsTest, ThePenIsToldGoneOnlyAfterTheReleasesOfItsQueuedContacts) {
    const auto proximity = [](QEvent::Type type) {
        QTabletEvent event(type, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen, 0, 0, 0, 0, 0, 0,
                           Qt::NoModifier, 7, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &event);
    };
    const auto told = [this] { return of(WT_PROXIMITY).size(); };
    proximity(QEvent::TabletEnterProximity);
    DWORD t = 900000;
    for (LONG id = 0; id < 6; ++id, t += 5)
        ASSERT_TRUE(kvplatform::wintab_queue_sample(context_, pen_sample(id, t, id % 3 == 0 ? TBN_DOWN : id % 3 == 2 ? TBN_UP : 0)));
    proximity(QEvent::TabletLeaveProximity);
    ASSERT_EQ(told(), 1u) << "near";
    for (int contact = 0; contact < 2; ++contact) {
        pointer(QEvent::MouseButtonPress, static_cast<LONG>(t));
        EXPECT_EQ(take_all().size(), 3u) << "contact " << contact;
        pointer(QEvent::MouseButtonRelease, static_cast<LONG>(t));
        EXPECT_EQ(told(), contact == 0 ? 1u : 2u) << "after the release of contact " << contact;
    }
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(of(WT_PROXIMITY).back().lparam)), 0) << "gone";
    kvplatform::set_message_time_stamp(std::nullopt);
}
