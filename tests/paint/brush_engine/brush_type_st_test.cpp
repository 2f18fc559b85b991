// The connecting types: which kept samples a pen sample connects to, and when the samples of
// earlier strokes are forgotten.
#include "paint/brush_engine/brush_type_st.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "engine_fixture.h"
#include "paint/brush_engine/brush_type_families.h"
#include "paint/seams/app_listener.h"
#include "paint/seams/paint_modes.h"
#include "paint/undo/undo_data.h"

namespace {

using namespace paint;

struct Segment {
    double x0, y0, x1, y1;
};

// A connecting type that remembers the lines it draws from pen samples.
template <class Base>
class Recording : public Base {
public:
    bool draw_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0, double t1) override {
        if (t0 == 0 && t1 == 0) lines.push_back({x0, y0, x1, y1});
        return Base::draw_segment(x0, y0, p0, x1, y1, p1, t0, t1);
    }
    std::vector<Segment> lines;
};

class ConnectingTypeTest : public EngineTest {
protected:
    ConnectingTypeTest() {
        set(18, 0);
        set(60, 50);
        set(61, 100);
        brush().set_size(4, false);
        st = replace<Recording<c_bt_ST>>(300);
        st_line = replace<Recording<c_bt_ST_line>>(301);
        notify_app_current_pic_changed(&pic);
    }
    ~ConnectingTypeTest() override {
        notify_app_current_pic_changed(nullptr);
        transparent_color_mode = 0;
    }

    template <class T>
    T* replace(int id) {
        for (auto& type : engine.brush_types)
            if (type->type_id == id) {
                auto made = std::make_unique<T>();
                made->engine = &engine;
                T* out = made.get();
                type = std::move(made);
                return out;
            }
        return nullptr;
    }

    // The lines drawn to points other than the sample itself.
    static std::vector<Segment> to_others(const std::vector<Segment>& lines) {
        std::vector<Segment> out;
        for (const Segment& s : lines)
            if (s.x0 != s.x1 || s.y0 != s.y1) out.push_back(s);
        return out;
    }

    Recording<c_bt_ST>* st = nullptr;
    Recording<c_bt_ST_line>* st_line = nullptr;
};

// With reach 50: at full pressure a sample connects to kept points closer than 50 pixels that
// lie on paint or outside the sheet; at half pressure only to those closer than 25.
TEST_F(ConnectingTypeTest, ReachFollowsPressureAndPaint) {
    stroke({{30, 100, 4096}, {100, 100, 4096}});  // paint under (40, 100) and (55, 100)
    set(22, 300);
    for (double pressure : {4096.0, 2048.0}) {
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        st->points = {{40, 100, 4096}, {55, 100, 4096}, {20, 120, 4096}, {-10, 100, 4096}, {90, 100, 4096}};
        st->lines.clear();
        engine.pen_down(20, 100, pressure, 1);
        engine.pen_move(20, 100, pressure, 2);
        engine.end_stroke();
        std::vector<std::pair<double, double>> ends;
        for (const Segment& s : to_others(st->lines)) ends.push_back({s.x1, s.y1});
        if (pressure == 4096) {
            // (20, 120) lies on no paint, (90, 100) out of reach.
            EXPECT_EQ(ends, (std::vector<std::pair<double, double>>{{40, 100}, {55, 100}, {-10, 100}}));
        } else {
            EXPECT_EQ(ends, (std::vector<std::pair<double, double>>{{40, 100}}));
        }
    }
}

// ST connects to the samples of earlier strokes until something the stroke depends on changes;
// ST Line never does.
TEST_F(ConnectingTypeTest, StKeepsEarlierStrokesUntilAChange) {
    const std::vector<std::array<double, 3>> across = {{60, 60, 4096}, {70, 60, 4096}, {80, 60, 4096}, {90, 60, 4096},
                                                       {100, 60, 4096}, {110, 60, 4096}, {120, 60, 4096}};
    set(22, 300);
    const std::function<void()> keep[] = {
        [] {},
        [&] { set(60, 40); },  // a change of the connecting brush itself
    };
    c_brush* other = mgr->tool_brush(tool_eraser);
    ASSERT_NE(other, mgr->current_brush());
    const std::function<void()> forget[] = {
        [] { set_selected_color(Rgb{1, 2, 3}); },
        [] { transparent_color_mode = 1; },
        [&] { notify_app_current_pic_changed(&pic); },
        [] { notify_app_tool_changed(tool_brush); },
        [&] {
            Layer* second = pic.layers.insert_new_layer(1);
            pic.rebuild_tree();
            pic.set_current_layer(second);
        },
        [&] { mgr->set_param(other, 2, 100); },
        [&] {
            c_brush* st_brush = mgr->current_brush();
            mgr->set_current_brush(other, true);
            mgr->set_current_brush(st_brush, true);
        },
    };
    const auto kept_after = [&](const std::function<void()>& change) {
        set_selected_color(Rgb{200, 100, 50});
        transparent_color_mode = 0;
        stroke(across);
        EXPECT_FALSE(st->points.empty());
        EXPECT_FALSE(st->records_points());
        change();
        engine.begin_stroke(&pic, nullptr, PAINT_BRUSH);
        const bool kept = !st->points.empty();
        engine.end_stroke();
        return kept;
    };
    for (size_t k = 0; k < std::size(keep); ++k) EXPECT_TRUE(kept_after(keep[k])) << k;
    for (size_t k = 0; k < std::size(forget); ++k) EXPECT_FALSE(kept_after(forget[k])) << k;

    // A second stroke across the first connects to its samples.
    set(22, 300);
    set(60, 50);
    set_selected_color(Rgb{200, 100, 50});
    stroke(across);
    const std::vector<line_point> first = st->points;
    st->lines.clear();
    stroke({{90, 50, 4096}, {90, 70, 4096}});
    const auto reaches_first = [&first](const std::vector<Segment>& lines) {
        for (const Segment& s : lines)
            for (const line_point& p : first)
                if (s.x1 == p.x && s.y1 == p.y) return true;
        return false;
    };
    EXPECT_TRUE(reaches_first(st->lines));
    st->cancel();
    EXPECT_TRUE(st->records_points());

    set(22, 301);
    stroke(across);
    const std::vector<line_point> first_line = st_line->points;
    st_line->lines.clear();
    stroke({{90, 50, 4096}, {90, 70, 4096}});
    for (const Segment& s : st_line->lines)
        for (const line_point& p : first_line) EXPECT_FALSE(s.x1 == p.x && s.y1 == p.y);
}

// An undone stroke's points lie on sheet cells that still show its paint until a stroke loads
// them again: ST connects to them only while the layer holds that paint.
TEST_F(ConnectingTypeTest, StLooksAtTheLayerUnderPointsOfAnUndoneStroke) {
    set(22, 300);
    stroke({{60, 60, 4096}, {70, 60, 4096}, {80, 60, 4096}, {90, 60, 4096}, {100, 60, 4096}, {110, 60, 4096},
            {120, 60, 4096}});
    const std::vector<line_point> first = st->points;
    const auto reaches_first = [&first](const std::vector<Segment>& lines) {
        for (const Segment& s : lines)
            for (const line_point& p : first)
                if (s.x1 == p.x && s.y1 == p.y) return true;
        return false;
    };
    // Below the first stroke, within reach of its points, on no paint of its own.
    const std::vector<std::array<double, 3>> below = {{95, 85, 4096}, {95, 75, 4096}};
    st->lines.clear();
    stroke(below);
    EXPECT_TRUE(reaches_first(st->lines));

    ASSERT_EQ(pic.undo(), UNDO_PAINT);
    ASSERT_EQ(pic.undo(), UNDO_PAINT);
    ASSERT_EQ(st->points.size(), first.size() + 1);
    st->lines.clear();
    stroke(below);
    EXPECT_FALSE(reaches_first(st->lines));
}

}  // namespace
