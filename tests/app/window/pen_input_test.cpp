// A pen on a canvas window of the running program: Qt's tablet events (with the mouse events
// Qt makes from them) become Wintab packets that the canvas view's tablet reads; the brush
// follows the pressure, the eraser end of the pen erases, and every sample brush paints with the
// pen as with the mouse, the spray brush too, whose dabs follow the samples' times.
#include <QWidget>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QThread>
#include <QWidget>
#include <cmath>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "paint/bitmap/dib.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_text.h"
#include "paint/canvas/canvas_view.h"
#include "paint/canvas/tcui.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/paint_kinds.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"
#include "paint/tools/wintab_tablet.h"
#include "platform/cp932.h"
#include "platform/event_times.h"
#include "platform/test_hooks.h"
#include "platform/win32_time.h"
#include "platform/win32_qt.h"

using namespace paint;

namespace {

// The messages' clock, which a test can move on: the machine's own, later by the time skipped.
QElapsedTimer g_clock;
DWORD g_skipped_ms = 0;
DWORD skipping_clock() { return static_cast<DWORD>(g_clock.elapsed()) + g_skipped_ms; }

class PenInputTest : public testing::Test {
protected:
    PenInputTest()
    {
        fixture.start();
        pic = fixture.app->new_picture(400, 200, 72, "pen");
        view = fixture.app->current_view()->canvas_view;
        widget = kvplatform::widget_for_window(fixture.app->current_view()->window->window);
        widget->window()->show();
        view->set_view(200, 100, 1, 0, true);
        params::tablet_option_30005 = true;
        params::tablet_option_30010 = false;
        c_brush* brush = get_brush_mgr()->current_brush();
        get_brush_mgr()->set_param(brush, 16, 1);  // nothing held back
        get_brush_mgr()->set_param(brush, 34, 0);
        brush->set_size(24, false);
        fixture.app->set_tool(TOOL_BRUSH);
        events_clock.start();
        g_clock.start();
        previous_clock_ = kvplatform::set_time_source(skipping_clock);
        kv_forget_event_clocks();  // the events' clock starts anew: a session of its own
    }
    ~PenInputTest() override
    {
        QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen,
                           0, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &leave);
        kvplatform::set_time_source(previous_clock_);
    }

    // One pen sample: the tablet event, then the mouse event Qt makes of it when it is not
    // accepted, which carries the tablet event's time.
    void pen(QEvent::Type type, QPoint at, double pressure, QTabletEvent::PointerType end = QTabletEvent::Pen)
    {
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = buttons_held(type);
        const ulong time = pen_sample(type, at, pressure, end);
        const QEvent::Type mouse = type == QEvent::TabletPress     ? QEvent::MouseButtonPress
                                   : type == QEvent::TabletRelease ? QEvent::MouseButtonRelease
                                                                   : QEvent::MouseMove;
        QMouseEvent synthesized(mouse, at, at, widget->mapToGlobal(at), button, held, Qt::NoModifier,
                                Qt::MouseEventSynthesizedByQt);
        synthesized.setTimestamp(time);
        QApplication::sendEvent(widget, &synthesized);
    }
    // The tablet event of a sample alone, as the pen's own route brings it; its time.
    ulong pen_sample(QEvent::Type type, QPoint at, double pressure, QTabletEvent::PointerType end = QTabletEvent::Pen)
    {
        const Qt::MouseButtons held = buttons_held(type);
        QTabletEvent tablet(type, at, widget->mapToGlobal(at), QTabletEvent::Stylus, end, pressure, 30, 0, 0, 0, 0,
                            Qt::NoModifier, 1, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, held);
        // The events' clock: the time since the test began, as a toolkit counts its own.
        if (pace_ms > 0)
            QThread::msleep(static_cast<unsigned long>(pace_ms));
        tablet.setTimestamp(kEventsClockStart + static_cast<ulong>(events_clock.elapsed()));
        if (backlog_time > 0)
            tablet.setTimestamp(std::exchange(backlog_time, backlog_time + 5));
        QApplication::sendEvent(widget, &tablet);
        EXPECT_FALSE(tablet.isAccepted());
        down_ = held != Qt::NoButton;
        return tablet.timestamp();
    }
    Qt::MouseButtons buttons_held(QEvent::Type type) const
    {
        return type == QEvent::TabletRelease || (type == QEvent::TabletMove && !down_) ? Qt::NoButton : Qt::LeftButton;
    }
    // A stroke from x0 to x1 along the client row y, pressure rising from p0 to p1.
    void stroke(int x0, int x1, int y, double p0, double p1, QTabletEvent::PointerType end)
    {
        pen(QEvent::TabletMove, {x0, y}, 0, end);  // hovering first, as a pen arrives
        pen(QEvent::TabletPress, {x0, y}, p0, end);
        const int steps = 30;
        for (int i = 1; i <= steps; ++i)
            pen(QEvent::TabletMove, {x0 + (x1 - x0) * i / steps, y}, p0 + (p1 - p0) * i / steps, end);
        pen(QEvent::TabletRelease, {x1, y}, p1, end);
    }
    // The same stroke by the mouse, the pen laid away from the tablet a while before, as a hand
    // takes the mouse.
    void mouse_stroke(int x0, int x1, int y)
    {
        QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus, QTabletEvent::Pen,
                           0, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(qApp, &leave);
        g_skipped_ms += 3000;
        const auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
            if (pace_ms > 0)
                QThread::msleep(static_cast<unsigned long>(pace_ms));
            QMouseEvent event(type, QPoint(x, y), widget->mapToGlobal(QPoint(x, y)), button, held, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseButtonPress, x0, Qt::LeftButton, Qt::LeftButton);
        const int steps = 30;
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, x0 + (x1 - x0) * i / steps, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, x1, Qt::LeftButton, Qt::NoButton);
    }
    QPointF picture_point(QPoint client) const
    {
        double p[2];
        view->screen_to_picture(client.x(), client.y(), p);
        return {p[0], p[1]};
    }
    // Rows painted in the picture's column x, and their alpha in sum.
    int painted_height(int x) const { return column(x).first; }
    int alpha_sum(int x) const { return column(x).second; }
    std::pair<int, int> column(int x) const
    {
        pic->update_all_tiles(0);  // the working sheet written back into the layer
        std::pair<int, int> n{0, 0};
        for (int y = 0; y < pic->height; ++y) {
            uint8_t p[4];
            pic->current_layer()->pixel_at(p, x, y);
            n.first += p[3] > 0;
            n.second += p[3];
        }
        return n;
    }

    AppFixture fixture;
    Pic* pic = nullptr;
    CanvasView* view = nullptr;
    QWidget* widget = nullptr;
    static constexpr ulong kEventsClockStart = 5000;
    QElapsedTimer events_clock;
    kvplatform::time_source previous_clock_ = nullptr;
    int pace_ms = 0;  // the time between two samples, as a hand moves the pen
    ulong backlog_time = 0;  // when set, the samples were taken 5 ms apart from then on
    bool down_ = false;
};

}  // namespace

TEST_F(PenInputTest, PressureWidensTheStrokeAndTheEraserEndErases)
{
    const QPoint start = widget->rect().center() - QPoint(150, 0), end = widget->rect().center() + QPoint(150, 0);
    stroke(start.x(), end.x(), start.y(), 0.0, 1.0, QTabletEvent::Pen);
    EXPECT_TRUE(view->pen_in_range) << "proximity reached the canvas window";
    EXPECT_EQ(pic->undo_stacks().undo.size(), 2) << "one stroke";

    // The packets of the stroke as read (smoothing moves only the working copies).
    const c_tablet* tablet = view->get_tablet();
    ASSERT_GE(tablet->packets.size(), 30);
    const LONG max = kvplatform::wintab_device().max_pressure;
    EXPECT_EQ(tablet->packets[0]->orig_pressure, 0.1) << "every stroke starts from nothing";
    for (int i = 1; i < tablet->packets.size(); ++i) {
        const c_packet& p = *tablet->packets[i];
        EXPECT_GE(p.orig_pressure, tablet->packets[i - 1]->orig_pressure) << i;
        EXPECT_EQ(p.azimuth, 900) << "leaning right";
        EXPECT_EQ(p.altitude, 600);
        EXPECT_EQ(p.status & c_tablet::kPenButtonBit, 0);
        EXPECT_EQ(p.cursor_id, kvplatform::wintab_device().tip_id);
    }
    EXPECT_EQ(tablet->packets[tablet->packets.size() - 2]->orig_pressure, max * 4096.0 / max - 1);

    // The dab widths grow along the ramp.
    const QPointF a = picture_point(start), b = picture_point(end);
    const int quarter = static_cast<int>(a.x() + (b.x() - a.x()) / 4);
    const int half = static_cast<int>(a.x() + (b.x() - a.x()) / 2);
    const int most = static_cast<int>(a.x() + (b.x() - a.x()) * 0.9);
    EXPECT_GT(painted_height(quarter), 0);
    EXPECT_GT(painted_height(half), painted_height(quarter));
    EXPECT_GT(painted_height(most), painted_height(half));
    EXPECT_GE(painted_height(most), 16) << "near the full 24-pixel size";
    EXPECT_LE(painted_height(most), 24);

    const int three_quarters = static_cast<int>(a.x() + (b.x() - a.x()) * 0.75);
    std::map<int, int> ink;
    for (const int x : {quarter, half, three_quarters})
        ink[x] = alpha_sum(x);

    // The eraser end: hovering switches the tool, and the stroke takes the paint away.
    stroke(start.x() + 100, end.x(), start.y(), 1.0, 1.0, QTabletEvent::Eraser);
    EXPECT_EQ(get_tool_data()->effective_tool(), TOOL_ERASE);
    EXPECT_EQ(view->get_tablet()->packets[1]->status & c_tablet::kPenButtonBit, c_tablet::kPenButtonBit);
    EXPECT_EQ(view->get_tablet()->packets[1]->cursor_id, kvplatform::wintab_device().eraser_id);
    for (const int x : {half, three_quarters})
        EXPECT_LT(alpha_sum(x) * 8, ink[x]) << "the eraser took nearly all of it at " << x;
    EXPECT_EQ(alpha_sum(quarter), ink[quarter]) << "before the eraser's path";
}

// Every sample brush that changes the picture where the mouse strokes it changes it where the pen
// does: in blue over red and yellow stripes, so that the blurs, the smudges, the erasers and the
// screen blends change it too. The spray brush lays its dabs by the samples' times, which the
// pen's events count from a clock of their own.
TEST_F(PenInputTest, EverySampleBrushPaintsWithThePenAsWithTheMouse)
{
    constexpr int band = 60;
    const QPoint start = widget->rect().center() - QPoint(150, 0), end = widget->rect().center() + QPoint(150, 0);
    const int top = static_cast<int>(picture_point(start).y()) - band / 2;
    c_dib24 stripes;
    ASSERT_TRUE(stripes.create(pic->width, band));
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < pic->width; ++x) {
            unsigned char* p = stripes.pixel_ptr(x, y);  // blue, green, red
            const bool red = (x / 10) % 2 == 0;
            p[0] = 0;
            p[1] = red ? 40 : 200;
            p[2] = red ? 220 : 240;
        }
    const auto layer_pixels = [&] {
        pic->update_all_tiles(0);  // the working sheet written back into the layer
        std::vector<uint32_t> all;
        for (int y = top; y < top + band; ++y)
            for (int x = 0; x < pic->width; ++x) {
                uint8_t p[4];
                pic->current_layer()->pixel_at(p, x, y);
                all.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            }
        return all;
    };
    ASSERT_EQ(Layer::copy_dib24_rect(pic->current_layer(), 0, top, pic->width, band, stripes, 0, 0), 1);
    const std::vector<uint32_t> striped = layer_pixels();
    // The pixels a stroke changed, taken back after it: each brush meets the stripes alone.
    const auto changed_by = [&](const auto& drag) {
        drag();
        const std::vector<uint32_t> after = layer_pixels();
        int changed = 0;
        for (size_t i = 0; i < striped.size(); ++i)
            changed += striped[i] != after[i];
        pic->undo();
        EXPECT_EQ(layer_pixels(), striped) << "the stroke undone";
        return changed;
    };
    const selected_color_override blue(Rgb{0, 0, 200});
    pace_ms = 2;
    for (const c_brush_preset& preset : brush_presets) {
        apply_brush_text(preset.text);
        const int by_mouse = changed_by([&] { mouse_stroke(start.x(), end.x(), start.y()); });
        const int by_pen = changed_by([&] { stroke(start.x(), end.x(), start.y(), 0.5, 1.0, QTabletEvent::Pen); });
        EXPECT_EQ(by_pen > 100, by_mouse > 100)
            << kvplatform::cp932_to_utf8(preset.name) << ": " << by_pen << " pixels by the pen, " << by_mouse
            << " by the mouse";
    }
}

// The pen came near and drew while the program was busy: its samples, 5 ms apart, wait and are
// handled together. The spray brush lays its blots by the samples' times, so it sprays along the
// whole stretch: on the events' own clock, known from the pen's earlier use, and on the monotonic
// clock the messages count (a local display's), from the first contact of the session on.
TEST_F(PenInputTest, ASprayStrokeBegunBehindABacklogSpraysAlongAllOfIt)
{
    const std::string spray = kvplatform::utf8_to_cp932("しぶきブラシ 12_173");
    const auto preset = std::find_if(std::begin(brush_presets), std::end(brush_presets),
                                     [&](const c_brush_preset& p) { return p.name == spray; });
    ASSERT_NE(preset, std::end(brush_presets));
    const QPoint start = widget->rect().center() - QPoint(150, 0), end = widget->rect().center() + QPoint(150, 0);
    const QPointF a = picture_point(start), b = picture_point(end);
    const struct {
        const char* clock;
        bool used_before;
    } cases[] = {{"the events' own", true}, {"the messages'", false}};
    for (const auto& c : cases) {
        kv_forget_event_clocks();  // a session of its own
        apply_brush_text(preset->text);
        if (c.used_before) {
            pace_ms = 2;
            stroke(start.x(), start.x() + 30, start.y() - 60, 0.5, 0.5, QTabletEvent::Pen);
            QTabletEvent leave(QEvent::TabletLeaveProximity, QPointF(), QPointF(), QTabletEvent::Stylus,
                               QTabletEvent::Pen, 0, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
            QApplication::sendEvent(qApp, &leave);
            pace_ms = 0;
        }
        backlog_time = c.used_before ? kEventsClockStart + static_cast<ulong>(events_clock.elapsed()) : timeGetTime();
        QThread::msleep(250);  // busy while the 33 samples of the stroke are taken
        stroke(start.x(), end.x(), start.y(), 0.5, 0.5, QTabletEvent::Pen);
        backlog_time = 0;
        std::string bare;
        for (int x0 = static_cast<int>(a.x()); x0 + 30 <= static_cast<int>(b.x()); x0 += 30) {
            int ink = 0;
            for (int x = x0; x < x0 + 30; ++x)
                ink += alpha_sum(x);
            if (ink == 0)
                bare += " " + std::to_string(x0);
        }
        EXPECT_EQ(bare, "") << "stretches of 30 columns without spray from, on " << c.clock << " clock";
        pic->undo();
        if (c.used_before)
            pic->undo();
    }
}

// The pen drew a whole contact while the pointer's press waited: the press reaches the canvas
// after the pen has lifted, with one move and the release, timed after the pen's samples or, by
// a route of their own, before them. The stroke paints all the pen drew, and the next stroke, on
// a row below, only its own: nothing of the first drawn into it, no chord from the first one's
// path to its start.
TEST_F(PenInputTest, AStrokeWhosePressCameAfterThePenLiftedPaintsItsOwnSamples)
{
    const QPoint centre = widget->rect().center();
    const int x0 = centre.x() - 150, x1 = centre.x() + 150, above = centre.y() - 40, below = centre.y() + 40;
    // The ink about a client point, in a box of 9 x 9 picture pixels.
    const auto ink_at = [&](int x, int y) {
        const QPointF p = picture_point({x, y});
        pic->update_all_tiles(0);
        int sum = 0;
        for (int py = static_cast<int>(p.y()) - 4; py <= static_cast<int>(p.y()) + 4; ++py)
            for (int px = static_cast<int>(p.x()) - 4; px <= static_cast<int>(p.x()) + 4; ++px) {
                uint8_t c[4];
                pic->current_layer()->pixel_at(c, px, py);
                sum += c[3];
            }
        return sum;
    };
    const struct {
        const char* timed;
        int ms_after_the_samples;  // the pointer's messages' time; 0: when handled
    } cases[] = {{"when handled", 0}, {"a second before the pen's samples", -1000}};
    constexpr int kSamples = 600;  // three seconds of drawing, far more than a few reads of the queue take
    for (const auto& c : cases) {
        pen(QEvent::TabletMove, {x0, above}, 0);  // the pen near, its hover handled
        const LONG before = static_cast<LONG>(timeGetTime()) + c.ms_after_the_samples;
        pen_sample(QEvent::TabletPress, {x0, above}, 0.5);
        for (int i = 1; i <= kSamples; ++i)
            pen_sample(QEvent::TabletMove, {x0 + (x1 - x0) * i / kSamples, above}, 0.5);
        pen_sample(QEvent::TabletRelease, {x1, above}, 0.5);
        const auto pointer = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held, int ms) {
            if (c.ms_after_the_samples != 0)
                kvplatform::set_message_time_stamp(before + ms);
            QMouseEvent event(type, QPoint(x, above), widget->mapToGlobal(QPoint(x, above)), button, held,
                              Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
            kvplatform::set_message_time_stamp(std::nullopt);
        };
        pointer(QEvent::MouseButtonPress, x0, Qt::LeftButton, Qt::LeftButton, 0);
        pointer(QEvent::MouseMove, (x0 + x1) / 2, Qt::NoButton, Qt::LeftButton, 5);
        pointer(QEvent::MouseButtonRelease, x1, Qt::LeftButton, Qt::NoButton, 10);
        EXPECT_EQ(pic->undo_stacks().undo.size(), 2) << "one stroke";
        for (int x = x0 + 15; x < x1; x += 30)
            EXPECT_GT(ink_at(x, above), 0) << "the first stroke at " << x - x0 << " of " << x1 - x0 << ", timed " << c.timed;

        stroke(x0, x1, below, 0.5, 0.5, QTabletEvent::Pen);
        for (int x = x0 + 15; x < x1; x += 30)
            EXPECT_GT(ink_at(x, below), 0) << "the second stroke at " << x - x0 << " of " << x1 - x0 << ", timed " << c.timed;
        for (int x = x0; x <= x1; x += 30)
            EXPECT_EQ(ink_at(x, centre.y()), 0) << "between the strokes at " << x - x0 << ", timed " << c.timed;
        pic->undo();
        pic->undo();
    }
}

// The hover poll meets a contact before its press: a busy program handles a pointer move without
// the button after 30 of the contact's 600 samples, or after all of them, before the press. The
// hover reads none of the contact, and the stroke pressed for it paints every column the pen
// drew over.
TEST_F(PenInputTest, AHoverReadBeforeThePressLeavesTheWholeContactToTheStroke)
{
    const QPoint centre = widget->rect().center();
    const int x0 = centre.x() - 150, x1 = centre.x() + 150, y = centre.y();
    const QPointF a = picture_point({x0, y}), b = picture_point({x1, y});
    constexpr int kSamples = 600;
    const auto pointer = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPoint(x, y), widget->mapToGlobal(QPoint(x, y)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    for (const int hover_after : {30, kSamples + 1}) {
        pen(QEvent::TabletMove, {x0, y}, 0);  // the pen near, its hover handled
        pen_sample(QEvent::TabletPress, {x0, y}, 0.5);
        for (int i = 1; i <= kSamples; ++i) {
            if (i == hover_after)
                pointer(QEvent::MouseMove, x0, Qt::NoButton, Qt::NoButton);
            pen_sample(QEvent::TabletMove, {x0 + (x1 - x0) * i / kSamples, y}, 0.5);
        }
        pen_sample(QEvent::TabletRelease, {x1, y}, 0.5);
        if (hover_after > kSamples)
            pointer(QEvent::MouseMove, x1, Qt::NoButton, Qt::NoButton);
        pointer(QEvent::MouseButtonPress, x0, Qt::LeftButton, Qt::LeftButton);
        pointer(QEvent::MouseMove, (x0 + x1) / 2, Qt::NoButton, Qt::LeftButton);
        pointer(QEvent::MouseButtonRelease, x1, Qt::LeftButton, Qt::NoButton);
        std::string bare;
        for (int x = static_cast<int>(a.x()) + 2; x <= static_cast<int>(b.x()) - 2; ++x)
            if (painted_height(x) == 0)
                bare += " " + std::to_string(x);
        EXPECT_EQ(bare, "") << "columns without ink, the hover after " << hover_after << " samples";
        pic->undo();
    }
}

// In cursor mode the packet is placed where the pointer was when the pen's sample happened: a
// busy program reads the new stroke's samples before the pointer's moves from the last stroke's
// end have arrived, and the stroke must not start there.
TEST_F(PenInputTest, CursorModePlacesASampleWhereThePenWasNotWhereThePointerIsAtTheRead)
{
    params::tablet_option_30005 = false;
    const QPoint centre = widget->rect().center();
    const QPoint old_end = centre + QPoint(150, 60), start = centre - QPoint(150, 0), end = centre + QPoint(150, 0);
    QCursor::setPos(widget->mapToGlobal(old_end));  // where the last stroke left the pointer
    const auto pointer = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    pen(QEvent::TabletMove, start, 0);
    pen_sample(QEvent::TabletPress, start, 0.5);
    pointer(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Each sample read by a pointer move's message, the screen cursor still where it was.
    for (int i = 1; i <= 30; ++i) {
        const QPoint at(start.x() + (end.x() - start.x()) * i / 30, start.y());
        pen_sample(QEvent::TabletMove, at, 0.5);
        pointer(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    pen_sample(QEvent::TabletRelease, end, 0.5);
    pointer(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    const c_tablet* tablet = view->get_tablet();
    ASSERT_GT(tablet->packets.size(), 0);
    for (int i = 0; i < tablet->packets.size(); ++i) {
        const QPoint at = widget->mapFromGlobal(QPoint(static_cast<int>(tablet->packets[i]->orig_x),
                                                       static_cast<int>(tablet->packets[i]->orig_y)));
        EXPECT_EQ(at.y(), start.y()) << "packet " << i << " at " << at.x() << ", " << at.y();
    }
    const QPointF away = picture_point(old_end);
    pic->update_all_tiles(0);
    uint8_t p[4];
    pic->current_layer()->pixel_at(p, static_cast<int>(away.x()), static_cast<int>(away.y()));
    EXPECT_EQ(p[3], 0) << "no ink at the pointer's old place";
    pic->undo();
}
