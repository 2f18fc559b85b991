// Painting through the canvas window's mouse input: freehand strokes, the shift connection, the
// straight line, the polyline and the bucket.
#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/canvas_fixture.h"
#include "canvas/recording_doubles.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/brush_engine/brush_fills.h"
#include "paint/layer/path.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic_listener.h"
#include "paint/view/view_services.h"
#include "platform/crt_rand.h"

namespace {

using namespace paint;

// The distance from (x, y) to the segment a-b.
double segment_distance(double x, double y, QPoint a, QPoint b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.x()) * dx + (y - a.y()) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (a.x() + t * dx), y - (a.y() + t * dy));
}

// The thread's processor time standing still: a stroke's refreshes follow the clock alone, however
// slowly this machine or a sanitizer's build paints.
uint64_t still_cpu() { return 0; }

class PaintingTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        old_cpu_ = kvplatform::set_thread_cpu_source(still_cpu);
        (*brushes)->set_param((*brushes)->current_brush(), 34, 0);
        select_tool(TOOL_BRUSH, 1);
    }
    void TearDown() override
    {
        kvplatform::set_thread_cpu_source(old_cpu_);
        CanvasTest::TearDown();
    }
    std::unique_ptr<BrushEngine> make_engine() override { return std::make_unique<recording_engine>(); }
    recording_engine& recorder() { return static_cast<recording_engine&>(*engine); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    int records() const { return pic->undo_stacks().undo.size(); }
    // The layer's pixels after a stroke, which is then undone and the composite made again from
    // the layer, for a next stroke to start from the same.
    std::vector<uint8_t> painted_and_undone()
    {
        std::vector<uint8_t> painted = layer_pixels();
        pic->undo();
        pic->invalidate_layer(layer);
        pic->update_changed_tiles();
        return painted;
    }

private:
    kvplatform::thread_cpu_source old_cpu_ = nullptr;
};

// Notes every command that starts on the picture while it is the picture's listener.
class command_notes : public CommandRecorder {
public:
    void command_started(int32_t id, CommandRecorder*) override { ids.push_back(id); }
    std::vector<int32_t> ids;
};

TEST_F(PaintingTest, AFreehandDragPaintsAlongThePathOnlyAndUndoGivesTheLayerBack)
{
    const std::vector<uint8_t> before = layer_pixels();
    const std::vector<QPoint> path{{100, 200}, {140, 200}, {180, 200}, {240, 200}, {300, 200}};
    drag(path);
    EXPECT_FALSE(view->stroke_open);
    EXPECT_EQ(pic->undo_stacks().undo.size(), 2);  // the bottom marker and the stroke
    // The tablet holds the packets back and releases them with the pen: the end of the stroke is
    // drawn into tiles the picture has already written back once.
    for (int x : {110, 160, 220, 290})
        EXPECT_GT(alpha_at(x, 200), 0) << x;
    const double reach = 5 + 1;  // brush radius + 1
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (alpha_at(x, y) != 0) {
                ASSERT_LE(segment_distance(x + 0.5, y + 0.5, path.front(), path.back()), reach) << x << "," << y;
            }
        }
    pic->undo();
    EXPECT_EQ(layer_pixels(), before);
}

// With stroke correction the newest packets are drawn provisionally from the stroke's first
// move on, whatever packet index an earlier, longer stroke left the feed at.
TEST_F(PaintingTest, ACorrectedStrokeDrawsItsFirstMovesBeforeTheCorrectionPass)
{
    (*brushes)->set_param((*brushes)->current_brush(), 34, 1);
    const bool option = params::canvas_tablet_option_10504;
    params::canvas_tablet_option_10504 = true;
    view->get_tablet()->correction_window = 64;  // a full pass only after 32 moves
    g_fed_index = 50;
    press(100, 200);
    for (int x : {120, 140, 160})
        move(x, 200);
    ASSERT_EQ(recorder().moves.size(), 3u);
    double p[2];
    view->screen_to_picture(120, 200, p);
    EXPECT_DOUBLE_EQ(recorder().moves[0][0], p[0]);
    EXPECT_DOUBLE_EQ(recorder().moves[0][1], p[1]);
    release(160, 200);
    params::canvas_tablet_option_10504 = option;
}

// A clock that stands still: every move comes within the first one's frame.
DWORD still_clock() { return 5000; }

int refreshes_logged()
{
    const std::vector<std::string> log = canvas_call_log();
    return static_cast<int>(std::count(log.begin(), log.end(), "engine_refresh"));
}

bool painted_on_composite(const Pic& pic, int x, int y)
{
    uint8_t rgb[3];
    pic.composite_pixel(rgb, x, y);
    return rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255;
}

// Moves within a share of a frame share one refresh: the first move of the stroke is refreshed as
// soon as the input waiting with it is handled, the next ones are held until the frame's timer
// runs it or something reads the picture.
TEST_F(PaintingTest, MovesWithinAShareOfAFrameShareOneRefresh)
{
    kvplatform::set_time_source(still_clock);
    press(100, 200);
    clear_canvas_call_log();
    for (int x = 110; x <= 150; x += 10)
        move(x, 200);
    EXPECT_EQ(refreshes_logged(), 0) << "not in the moves' own handlers";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(refreshes_logged(), 1);
    for (int x = 160; x <= 300; x += 10)
        move(x, 200);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(refreshes_logged(), 1);
    ASSERT_TRUE(pic->held_refresh);
    EXPECT_FALSE(painted_on_composite(*pic, 250, 200));
    set_pic_current_view(pic.get(), view.get());
    // The frame's timer.
    for (int i = 0; i < 50 && pic->held_refresh; ++i)
        QTest::qWait(5);
    EXPECT_FALSE(pic->held_refresh);
    EXPECT_TRUE(painted_on_composite(*pic, 250, 200));
    for (int x = 0; x < kSide; x += 64)
        EXPECT_EQ(view->tile_versions[static_cast<size_t>(3 * pic->cols + x / 64)], int32_t(pic->tile_version(x / 64, 3)))
            << "the view shows tile " << x / 64;
    // A reader: the colour picker sees the stroke's newest part.
    for (int x = 310; x <= 450; x += 10)
        move(x, 200);
    ASSERT_TRUE(pic->held_refresh);
    set_selected_color(Rgb{0, 0, 0});
    const int mode = eyedropper_mode();
    set_eyedropper_mode(1);
    view->pick_color_at(400, 200);
    set_eyedropper_mode(mode);
    EXPECT_FALSE(pic->held_refresh);
    const Rgb picked = selected_color();
    EXPECT_TRUE(picked.r > picked.b && picked.r < 255) << int(picked.r) << " " << int(picked.g) << " " << int(picked.b);
    release(450, 200);
    EXPECT_FALSE(pic->held_refresh);
}

// A clock on a machine too busy to keep up: every read finds more than a share of a frame gone,
// as when each move waits behind the refresh of the one before on a large picture.
DWORD busy_clock()
{
    static DWORD now = 5000;
    return now += 20;
}

// The recomposites that reach the picture's views.
class recomposite_count : public PicListener {
public:
    void updated() override { ++count; }
    int count = 0;
};

// Moves that waited out a busy moment are handled in one step: every one is painted, and the
// stroke is shown by one refresh after them, not by one for each. Two backlogs, two refreshes.
TEST_F(PaintingTest, MovesThatWaitedAreShownByOneRefresh)
{
    kvplatform::set_time_source(busy_clock);
    recomposite_count recomposites;
    pic->add_listener(&recomposites);
    press(100, 200);
    clear_canvas_call_log();
    int from = 110;
    for (const int end : {300, 450}) {
        for (int x = std::exchange(from, end + 10); x <= end; x += 10)
            post_move(x, 200);
        QCoreApplication::sendPostedEvents();  // the moves that waited
        EXPECT_EQ(refreshes_logged(), end == 300 ? 0 : 1) << "a refresh in the handler of a move up to " << end;
        QCoreApplication::sendPostedEvents();  // what comes after them
        EXPECT_EQ(refreshes_logged(), end == 300 ? 1 : 2) << "after the moves up to " << end;
        EXPECT_EQ(recomposites.count, end == 300 ? 1 : 2) << "after the moves up to " << end;
        // All but the newest few moves, which the stroke's steadying holds back.
        EXPECT_TRUE(painted_on_composite(*pic, end - 60, 200)) << "the stroke shown up to " << end;
    }
    release(450, 200);
    pic->remove_listener(&recomposites);
}

// The thread's processor time while it paints a big picture: every read finds another 5 ms spent.
uint64_t painting_cpu()
{
    static uint64_t now = 0;
    return now += 5000;
}

// Moves that waited long are a backlog that takes the program a while to paint: the picture is
// refreshed, and the view shows it, every few moves' worth of painting while the backlog is
// painted, not only once all of it is, the stroke's start after its first moves; the queued
// refresh after it shows the rest.
TEST_F(PaintingTest, ABacklogShowsWhileItIsPainted)
{
    kvplatform::set_time_source(busy_clock);
    const kvplatform::thread_cpu_source old_cpu = kvplatform::set_thread_cpu_source(painting_cpu);
    recomposite_count recomposites;
    pic->add_listener(&recomposites);
    set_pic_current_view(pic.get(), view.get());
    press(20, 200);
    clear_canvas_call_log();
    for (int x = 30; x <= 490; x += 10)
        post_move(x, 200);
    QCoreApplication::sendPostedEvents();  // the backlog: 47 moves, some 5 ms of painting each
    const int while_painted = refreshes_logged();
    EXPECT_GE(while_painted, 5) << "refreshes while the backlog was painted";
    const std::vector<std::string> log = canvas_call_log();
    const auto first_refresh = std::find(log.begin(), log.end(), "engine_refresh");
    EXPECT_LE(std::count(log.begin(), first_refresh, "engine_pen_move"), 3) << "moves painted before the stroke first showed";
    EXPECT_EQ(recomposites.count, while_painted);
    EXPECT_TRUE(painted_on_composite(*pic, 300, 200));
    for (int x = 0; x < 300; x += 64)
        EXPECT_EQ(view->tile_versions[static_cast<size_t>(3 * pic->cols + x / 64)], int32_t(pic->tile_version(x / 64, 3)))
            << "the view shows tile " << x / 64;
    QCoreApplication::sendPostedEvents();  // what comes after it
    EXPECT_FALSE(pic->held_refresh) << "nothing left owed";
    EXPECT_TRUE(painted_on_composite(*pic, 420, 200));
    release(490, 200);
    pic->remove_listener(&recomposites);
    kvplatform::set_thread_cpu_source(old_cpu);
}

// A thread's processor time that finds 8 ms gone at every read: a share is spent after one group.
uint64_t spent_at_each_read_cpu()
{
    static uint64_t now = 0;
    return now += 8000;
}

// A repaint during a stroke only shows the picture: it takes a paced refresh's share of a backlog
// and holds the rest, so that a repaint asked for while the program catches up holds the thread
// no longer than the stroke's own refreshes do. A reader still takes all of it.
TEST_F(PaintingTest, ARepaintDuringAStrokeTakesAShareOfABacklog)
{
    kvplatform::set_time_source(still_clock);
    set_pic_current_view(pic.get(), view.get());
    press(8, 32);
    for (int y = 32; y < kSide; y += 64)
        for (int x = 8; x < kSide; x += 16)
            move((y / 64) % 2 ? kSide - x : x, y);
    ASSERT_TRUE(pic->held_refresh);
    const auto versions = [&] {
        std::vector<uint32_t> out;
        for (int row = 0; row < pic->rows; ++row)
            for (int col = 0; col < pic->cols; ++col)
                out.push_back(pic->tile_version(col, row));
        return out;
    };
    const std::vector<uint32_t> before = versions();
    kvplatform::set_thread_cpu_source(spent_at_each_read_cpu);
    view->repaint();
    EXPECT_NE(versions(), before) << "the repaint shows some of the stroke";
    EXPECT_TRUE(pic->recomposite_owed()) << "the repaint took the whole backlog";
    EXPECT_TRUE(pic->held_refresh);
    pic->flush_held_refresh();
    EXPECT_FALSE(pic->recomposite_owed());
    EXPECT_FALSE(pic->held_refresh);
    kvplatform::set_thread_cpu_source(still_cpu);
    release(8, kSide - 32);
}

// Counts the paints a widget is given.
class paint_count : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// The refresh that runs behind the input waiting sends what it shows to the screen itself: the
// view's paint would wait behind the window system's input, which a starved program always has,
// until a move's handler refreshes again. Here one round of the queued refreshes runs alone, the
// paints asked for left waiting as the input ahead of them leaves them; what the refresh leaves
// owed is queued behind the input again, not taken in the same round.
TEST_F(PaintingTest, ARefreshBehindTheWaitingInputPaintsTheViewAtOnce)
{
    kvplatform::set_time_source(still_clock);
    set_pic_current_view(pic.get(), view.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas_widget()->window()));
    press(8, 32);
    QCoreApplication::sendPostedEvents();
    for (int y = 32; y < kSide; y += 64)
        for (int x = 8; x < kSide; x += 16)
            move((y / 64) % 2 ? kSide - x : x, y);
    ASSERT_TRUE(pic->held_refresh);
    kvplatform::set_thread_cpu_source(spent_at_each_read_cpu);
    paint_count paints;
    canvas_widget()->installEventFilter(&paints);
    clear_canvas_call_log();
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    EXPECT_GT(paints.count, 0) << "the refresh's pixels wait for the view's own paint";
    EXPECT_EQ(refreshes_logged(), 1) << "the refresh queued again ran ahead of the input";
    EXPECT_TRUE(pic->held_refresh);
    canvas_widget()->removeEventFilter(&paints);
    kvplatform::set_thread_cpu_source(still_cpu);
    release(8, kSide - 32);
}

// Held refreshes leave the picture as a refresh at every move does, halfway and at the end, and
// so do moves that waited, taken as two backlogs (the twin of the moves one at a time):
// with the correction's provisional passes (window 8) and with a full pass at every move (window
// 0), whose provisional tail waits for the refresh when the brush's dabs leave nothing behind; and
// so do backlogs long enough to paint that their own handlers refresh the picture.
// The brushes whose dabs do leave something (the random generator's place, the running colour,
// the one-pixel filter's pending pixel) must draw every tail as they go.
struct held_refresh_case {
    const char* name;
    int window;
    std::vector<std::pair<int, double>> params;  // brush parameter, value
};

class HeldRefreshTest : public PaintingTest, public ::testing::WithParamInterface<held_refresh_case> {};

TEST_P(HeldRefreshTest, PaintsWhatARefreshAtEveryMovePaints)
{
    c_brush* brush = (*brushes)->current_brush();
    (*brushes)->set_param(brush, 34, 1);
    for (const auto& [n, value] : GetParam().params)
        (*brushes)->set_param(brush, n, value);
    const bool option = params::canvas_tablet_option_10504;
    params::canvas_tablet_option_10504 = true;
    const auto composite = [&] {
        std::vector<uint8_t> out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t rgb[3];
                pic->composite_pixel(rgb, x, y);
                out.insert(out.end(), rgb, rgb + 3);
            }
        return out;
    };
    kvplatform::set_time_source(still_clock);
    // What a stroke carries on to the next: both runs start from the same.
    const unsigned random_state = kvplatform::crt_rand_state();
    const int jitter_position = brush_jitter_position();
    // A running colour apart from the pen's, which the pen's then tints dab by dab.
    const uint16_t stroke_color[4] = {0, 40000, 0, 65025};
    // Run 0 refreshes at every move, run 1 holds the refreshes, run 2 takes the moves as backlogs,
    // run 3 as backlogs whose painting takes long.
    constexpr int kRuns = 4;
    std::vector<uint8_t> halfway[kRuns], layers[kRuns];
    const auto point = [](int i) { return QPoint(60 + 6 * i, 100 + static_cast<int>(80 * std::sin(i / 6.0))); };
    for (int run = 0; run < kRuns; ++run) {
        const kvplatform::thread_cpu_source old_cpu = kvplatform::set_thread_cpu_source(run == 3 ? painting_cpu : still_cpu);
        kvplatform::crt_srand(random_state);
        set_brush_jitter_position(jitter_position);
        std::copy_n(stroke_color, 4, engine->stroke_color);
        for (auto& type : engine->brush_types)
            type->carry = 0;
        g_packet_counter = 0;
        view->get_tablet()->correction_window = GetParam().window;
        press(60, 100);
        for (int i = 1; i <= 60; ++i) {
            if (run >= 2) {
                post_move(point(i).x(), point(i).y());
                if (i % 30 == 0) {  // the moves that waited, then the refresh queued behind them
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::sendPostedEvents();
                }
            } else {
                move(point(i).x(), point(i).y());
            }
            if (run == 0)
                pic->flush_held_refresh();
            if (i == 30) {
                pic->flush_held_refresh();
                halfway[run] = composite();
            }
        }
        release(point(60).x(), point(60).y());
        layers[run] = painted_and_undone();
        kvplatform::set_thread_cpu_source(old_cpu);
    }
    params::canvas_tablet_option_10504 = option;
    EXPECT_NE(layers[0], layer_pixels()) << "the stroke painted";
    for (int run = 1; run < kRuns; ++run) {
        EXPECT_TRUE(halfway[0] == halfway[run]) << "run " << run;
        EXPECT_TRUE(layers[0] == layers[run]) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Brushes, HeldRefreshTest,
    ::testing::Values(held_refresh_case{"ProvisionalPasses", 8, {}}, held_refresh_case{"FullPasses", 0, {}},
                      held_refresh_case{"PositionJitter", 0, {{24, 1}}},
                      held_refresh_case{"ColourJitter", 0, {{53, 90}, {55, 60}}},
                      held_refresh_case{"RunningColour", 0, {{15, 1}, {14, 0}, {5, 8}}},
                      held_refresh_case{"OnePixelDabs", 0, {{11, 0}, {1, 1}, {99, 0}}}),
    [](const ::testing::TestParamInfo<held_refresh_case>& info) { return std::string(info.param.name); });

// The plain brush type, whose dabs fail for want of memory while `failing` is set.
class failing_normal : public c_bt_normal {
public:
    void draw_dab(double x, double y, double radius, dab_color colour, brush_kernel kernel) override
    {
        if (failing)
            throw kv_bad_alloc();
        c_bt_normal::draw_dab(x, y, radius, colour, kernel);
    }
    bool failing = false;
};

// A kept tail is drawn by the refresh, which a timer or a reader may run outside the pointer's
// handlers: when it cannot be drawn, it is put back whole and the stroke goes on, and paints what
// it paints without the failure.
TEST_F(PaintingTest, ATailThatCannotBeDrawnAtARefreshIsPutBackAndTheStrokeGoesOn)
{
    auto owned = std::make_unique<failing_normal>();
    failing_normal* type = owned.get();
    type->engine = engine.get();
    engine->brush_types[0] = std::move(owned);
    (*brushes)->set_param((*brushes)->current_brush(), 34, 1);
    const bool option = params::canvas_tablet_option_10504;
    params::canvas_tablet_option_10504 = true;
    view->get_tablet()->correction_window = 0;
    kvplatform::set_time_source(still_clock);
    std::vector<uint8_t> layers[2];
    for (int run = 0; run < 2; ++run) {
        type->carry = 0;
        g_packet_counter = 0;
        press(60, 100);
        for (int i = 1; i <= 40; ++i) {
            move(60 + 8 * i, 100 + static_cast<int>(60 * std::sin(i / 5.0)));
            if (i == 20) {
                ASSERT_TRUE(pic->held_refresh);
                type->failing = run == 1;
                EXPECT_NO_THROW(pic->flush_held_refresh());
                type->failing = false;
            }
        }
        release(380, 100 + static_cast<int>(60 * std::sin(8.0)));
        EXPECT_FALSE(view->stroke_open);
        layers[run] = painted_and_undone();
    }
    params::canvas_tablet_option_10504 = option;
    EXPECT_NE(layers[0], layer_pixels()) << "the stroke painted";
    EXPECT_TRUE(layers[0] == layers[1]);
}

TEST_F(PaintingTest, TheMouseRecordsPressureRisingFrom0ToFullMinusOneThen0)
{
    layer->vector_flags[1] = 1;
    drag({{100, 100}, {120, 110}, {140, 120}, {160, 130}});
    ASSERT_EQ(layer->strokes.size(), 1);
    const ptrvector<c_pen_point>& points = layer->strokes[0]->recorded;
    ASSERT_GE(points.size(), 4);
    EXPECT_EQ(points[0]->pressure, 0);
    // The tablet's smoothing carries the press's 0 into the held-back packets.
    for (int i = 2; i + 1 < points.size(); ++i)
        EXPECT_GT(points[i]->pressure, points[i - 1]->pressure) << i;
    EXPECT_EQ(points[points.size() - 2]->pressure, 4095) << "the mouse's own pressure at the end";
    EXPECT_EQ(points[points.size() - 1]->pressure, 0);
}

TEST_F(PaintingTest, AShiftLineEndsOnTheNearestOfTheEightDirections)
{
    select_tool(TOOL_BRUSH, 2);
    press(100, 100);
    hold_key(VK_SHIFT);
    move(110, 103);
    release(110, 103);
    ASSERT_EQ(recorder().beziers.size(), 1u);
    const bezier_call& line = recorder().beziers[0];
    EXPECT_EQ(line.p0.x, 100);
    EXPECT_EQ(line.p0.y, 100);
    EXPECT_EQ(line.p1.x, 110);
    EXPECT_EQ(line.p1.y, 100);
    EXPECT_EQ(line.pressure_a, 2048);
    EXPECT_EQ(view->rubber_band_shown, 0);
    EXPECT_GT(alpha_at(105, 100), 0);
}

TEST_F(PaintingTest, ALineWithoutADragPaintsNothingAndStillEndsItsCommand)
{
    select_tool(TOOL_BRUSH, 2);
    command_notes notes;
    pic->command_recorder = &notes;
    const int before = records();
    click(100, 100);
    EXPECT_EQ(notes.ids, (std::vector<int32_t>{36002}));
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_TRUE(recorder().beziers.empty());
    EXPECT_EQ(records(), before);
}

TEST_F(PaintingTest, ShiftWithoutTheLineEraserConnectsTheLastStrokeEnd)
{
    params::stroke_eraser = false;
    tool_data.last_stroke_x = 50;
    tool_data.last_stroke_y = 60;
    hold_key(VK_SHIFT);
    EXPECT_EQ(get_current_tool(), TOOL_BRUSH);  // no held eraser
    press(150, 160);
    EXPECT_FALSE(view->stroke_open);
    release(150, 160);
    ASSERT_EQ(recorder().beziers.size(), 1u);
    const bezier_call& c = recorder().beziers[0];
    EXPECT_EQ(c.p0.x, 50);
    EXPECT_EQ(c.c1.y, 60);
    EXPECT_EQ(c.c2.x, 150);
    EXPECT_EQ(c.p1.y, 160);
    EXPECT_EQ(c.pressure_a, 2048);
    EXPECT_EQ(c.pressure_b, 2048);
    EXPECT_EQ(tool_data.last_stroke_x, 150);
    EXPECT_EQ(tool_data.last_stroke_y, 160);
    EXPECT_GT(alpha_at(100, 110), 0);
}

TEST_F(PaintingTest, APolylineOfThreeClicksTapersAtBothEndsOnEnter)
{
    select_tool(TOOL_BRUSH, 3);
    click(100, 100);
    click(200, 100);
    click(200, 200);
    EXPECT_TRUE(recorder().beziers.empty());
    EXPECT_EQ(pic->paths->work_subpath->size(), 3);
    view->send_key_down(13, 0);
    ASSERT_EQ(recorder().beziers.size(), 2u);
    const double s = 2048;
    EXPECT_DOUBLE_EQ(recorder().beziers[0].pressure_a, s * 0.01);
    EXPECT_DOUBLE_EQ(recorder().beziers[0].pressure_b, s * 0.5);
    EXPECT_DOUBLE_EQ(recorder().beziers[1].pressure_b, s * 0.01);
    EXPECT_EQ(recorder().beziers[1].p1.y, 200);
    EXPECT_EQ(pic->paths->work_subpath, nullptr);
    EXPECT_EQ(pic->running_command, 0);
    EXPECT_GT(alpha_at(150, 100), 0);
    EXPECT_GT(alpha_at(200, 150), 0);
}

TEST_F(PaintingTest, TheBucketFillsInsideAnOutlineAndNothingOutsideThePicture)
{
    // A closed outline painted first.
    engine->begin_stroke(pic.get(), view.get(), TOOL_BRUSH);
    const pos2d corners[5] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}};
    for (int i = 0; i < 4; ++i)
        engine->draw_bezier_segment(corners[i], corners[i], corners[i + 1], corners[i + 1], 4096, 4096);
    engine->end_stroke();
    ASSERT_EQ(alpha_at(200, 200), 0);
    select_tool(TOOL_BUCKET);
    click(200, 200);
    EXPECT_GT(alpha_at(200, 200), 0);
    EXPECT_GT(alpha_at(120, 280), 0);
    EXPECT_EQ(alpha_at(50, 50), 0);
    EXPECT_EQ(alpha_at(400, 400), 0);
    EXPECT_EQ(pic->running_command, 0);
    // The window's left 100 pixels show the grey outside the picture.
    view->set_view(kSide / 2.0 - 100, kSide / 2.0, 1, 0, false);
    const std::vector<uint8_t> before = layer_pixels();
    const int count = records();
    click(50, 50);
    EXPECT_EQ(layer_pixels(), before);
    EXPECT_EQ(records(), count);
}

TEST_F(PaintingTest, AnAirbrushStrokeHoldsItsTimerFromPressToRelease)
{
    (*brushes)->set_param((*brushes)->current_brush(), 22, 2);
    press(100, 100);
    EXPECT_NE(view->tools->airbrush, nullptr);
    move(120, 100);
    release(120, 100);
    EXPECT_EQ(view->tools->airbrush, nullptr);
}

// Notes the codes of the segment announcements.
class segment_notes : public PicListener {
public:
    void relay6(intptr_t, intptr_t, intptr_t code, intptr_t flag) override { codes.push_back(code * 10 + flag); }
    std::vector<intptr_t> codes;
};

TEST_F(PaintingTest, ABezierDragMirrorsTheHandlesAndACtrlPressPaintsIt)
{
    select_tool(TOOL_BRUSH, 7);
    segment_notes notes;
    pic->add_listener(&notes);
    press(100, 100);
    move(130, 110);
    release(130, 110);
    const c_path_item* first = pic->paths->work_subpath->item(0);
    EXPECT_EQ(first->out.x, 130);
    EXPECT_EQ(first->out.y, 110);
    EXPECT_EQ(first->in.x, 70);
    EXPECT_EQ(first->in.y, 90);
    EXPECT_TRUE(notes.codes.empty());  // one node: no segment yet
    press(300, 100);
    move(300, 140);
    release(300, 140);
    EXPECT_EQ(notes.codes, (std::vector<intptr_t>{21, -20, 21}));
    EXPECT_EQ(pic->running_command, 36007);
    hold_key(VK_CONTROL);
    EXPECT_EQ(get_current_tool(), TOOL_BRUSH);  // ctrl stays with a tool building a path
    press(400, 400);
    release(400, 400);
    pic->remove_listener(&notes);
    ASSERT_EQ(recorder().beziers.size(), 1u);
    EXPECT_EQ(recorder().beziers[0].c1.x, 130);
    EXPECT_EQ(recorder().beziers[0].c2.y, 60);
    EXPECT_EQ(pic->running_command, 0);
}

}  // namespace
