// The drawing log: what its recording operations keep and how its records play onto the
// published brush engine, seen through an engine double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "paint/picture/anime_logger.h"
#include "paint/picture/pic.h"
#include "paint/seams/stroke_replay.h"
#include "paint/tiles/tile_mgr.h"

namespace anime_logger_test {

using namespace paint;

// Every call as text: "begin 2", "down 1 2 0 5", "move ...", "up ...", "end".
class engine_log : public CBrushEngine {
public:
    // Registration follows the object's lifetime: the destructor clears the shared engine pointer,
    // so a later test's replay cannot reach a destroyed double.
    engine_log() { set_stroke_replay_engine(this); }
    ~engine_log() override { set_stroke_replay_engine(nullptr); }

    void replay_recorded_stroke(Pic*, void*, c_pen_points*) override {}
    c_vec_object* render_vector_stroke(Pic*, void*, c_pen_points*) override { return nullptr; }
    void begin_stroke(Pic* picture, void* view, int tool) override
    {
        // A replay is expected to pass a picture and a null view. Anything else adds " ?" to the
        // text, so the exact comparisons in the tests fail.
        calls.push_back("begin " + std::to_string(tool) + (picture && !view ? "" : " ?"));
    }
    void pen_down(double x, double y, double p, double t) override { sample("down", x, y, p, t); }
    void pen_move(double x, double y, double p, double t) override { sample("move", x, y, p, t); }
    void pen_up(double x, double y, double p, double t) override { sample("up", x, y, p, t); }
    void end_stroke() override { calls.push_back("end"); }

    std::vector<std::string> calls;

private:
    void sample(const char* what, double x, double y, double p, double t)
    {
        char text[96];
        // %g drops trailing zeros and keeps six significant digits, so 1.5 prints as "1.5" and 4.0
        // as "4"; the expected strings rely on this.
        std::snprintf(text, sizeof text, "%s %g %g %g %g", what, x, y, p, t);
        calls.emplace_back(text);
    }
};

class AnimeLoggerTest : public testing::Test {
protected:
    // The cast is unchecked; the first test confirms with a dynamic_cast that a new picture's log
    // has this type.
    c_anime_logger& log() { return *static_cast<c_anime_logger*>(pic.drawing_log); }
    // The log played onto its picture; the engine's calls.
    std::vector<std::string> replayed()
    {
        engine.calls.clear();
        replay_picture_log(&pic);
        return engine.calls;
    }

    engine_log engine;
    // Declared after the engine, so it is destroyed first, while the engine is still registered.
    Pic pic{get_tile_mgr(), 64, 64};
};

TEST_F(AnimeLoggerTest, ANewPictureHasAnEmptyLogThatRecordsNothing)
{
    ASSERT_NE(dynamic_cast<c_anime_logger*>(pic.drawing_log), nullptr);
    EXPECT_FALSE(pic.log_recording_enabled());
    // Recording is off, so neither setting a command nor resetting it to 0 leaves a record.
    pic.set_running_command(0x8501, nullptr);
    pic.set_running_command(0, nullptr);
    EXPECT_EQ(log().records.size(), 0);
    EXPECT_EQ(log().open_stroke, nullptr);
    EXPECT_TRUE(replayed().empty());
}

TEST_F(AnimeLoggerTest, PointsWithoutAnOpenStrokeAddNothing)
{
    log().stroke_point(1, 2, 3, 4);
    log().stroke_end(1, 2, 3, 4);
    EXPECT_EQ(log().records.size(), 0);
    EXPECT_EQ(log().open_stroke, nullptr);
}

TEST_F(AnimeLoggerTest, AStrokePlaysItsPointsWithPressureZeroAtBothEnds)
{
    log().begin_paint(2);
    log().stroke_begin(1.5, 2.5, 900, 10);
    log().log_command(0x8C01);   // made while the stroke is open: stands before it
    log().stroke_point(3.25, 4, 512, 11);
    log().stroke_end(5, 6, 700, 12);
    log().end_paint();
    // The records are the paint begin, the command, the stroke and the paint end, which puts the
    // stroke at index 2.
    ASSERT_EQ(log().records.size(), 4);
    const auto* stroke = dynamic_cast<cac_stroke*>(log().records[2]);
    ASSERT_NE(stroke, nullptr);
    // The pressures 900 and 700 given for the end points are replaced by 0 in the record itself;
    // the middle point keeps its 512.
    EXPECT_EQ(stroke->points[0]->pressure, 0.0f);
    EXPECT_EQ(stroke->points[2]->pressure, 0.0f);

    EXPECT_EQ(replayed(), (std::vector<std::string>{"begin 2", "down 1.5 2.5 0 10", "move 3.25 4 512 11",
                                                      "up 5 6 0 12", "end"}));
    // The command makes no engine call; after the replay its number is the picture's running
    // command.
    EXPECT_EQ(pic.running_command, 0x8C01);
}

TEST_F(AnimeLoggerTest, StrokesUnderThreePointsPlayNothing)
{
    log().stroke_begin(1, 1, 1, 1);
    log().stroke_end(2, 2, 2, 2);
    // Begin and end supply one point each, so this stroke has two. It is still kept as a record;
    // the replay skips it whole, without even a begin.
    ASSERT_EQ(log().records.size(), 1);
    EXPECT_TRUE(replayed().empty());
}

TEST_F(AnimeLoggerTest, PointsAreNarrowedToFloatsAndTheTimeKeptWhole)
{
    // 1e40 is beyond the float range of about 3.4e38 and becomes infinity. The time 2147483647
    // would round to 2147483648 in a float, so it has to stay an integer. Pressure is checked on
    // the middle point because the end points lose theirs.
    log().stroke_begin(0.1, 1e40, 0, -7);
    log().stroke_point(0.1, 0, 4096.5, 2147483647);
    log().stroke_end(0, 0, 0, 0);
    const cac_stroke& stroke = *static_cast<cac_stroke*>(log().records[0]);
    EXPECT_EQ(stroke.points[0]->x, 0.1f);
    EXPECT_TRUE(std::isinf(stroke.points[0]->y));
    EXPECT_EQ(stroke.points[0]->time, -7);
    EXPECT_EQ(stroke.points[1]->pressure, 4096.5f);
    EXPECT_EQ(stroke.points[1]->time, 2147483647);
}

TEST_F(AnimeLoggerTest, ASecondBeginReplacesTheOpenStroke)
{
    log().stroke_begin(1, 1, 0, 0);
    log().stroke_point(2, 2, 0, 0);
    log().stroke_begin(9, 9, 0, 0);
    log().stroke_point(8, 8, 0, 0);
    log().stroke_end(7, 7, 0, 0);
    ASSERT_EQ(log().records.size(), 1);
    // Only the points 9, 8 and 7 remain; the two from the first begin are dropped, not filed as a
    // stroke of their own.
    EXPECT_EQ(static_cast<cac_stroke*>(log().records[0])->points.size(), 3);
    EXPECT_EQ(static_cast<cac_stroke*>(log().records[0])->points[0]->x, 9.0f);
}

TEST_F(AnimeLoggerTest, OnlyAPictureReplays)
{
    log().begin_paint(3);
    log().replay(nullptr);
    replay_picture_log(nullptr);
    EXPECT_TRUE(engine.calls.empty());
    // The same record does play once a picture is given, so the silence above came from the null
    // target and not from an empty log.
    EXPECT_EQ(replayed(), std::vector<std::string>{"begin 3"});
}

}  // namespace anime_logger_test
