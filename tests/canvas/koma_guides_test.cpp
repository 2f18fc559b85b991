// The manga-panel guides: their intersections, the guide tool through the canvas window, the
// guides a script adds and clearing them, and the line and shape tools snapping to the nearest
// intersection.
#include <cmath>

#include "canvas/window_tool_fixture.h"
#include "paint/canvas/app_commands.h"
#include "paint/canvas/ctools.h"
#include "paint/canvas/koma_guide_data.h"
#include "paint/layer/path.h"

namespace {

using namespace paint;

// One set of guides with the crossings expected from it, in the order in which the data must list
// them.
struct guide_case {
    const char* name;
    std::vector<ck_line> lines;
    std::vector<Pos2d> points;
};

// Guides count as endless lines, so segments that stop short of each other still cross. A new
// guide's crossings follow the existing ones, in the order of the older guides: y = x + 10 meets y
// = 50 at (40, 50), then x = 50 at (50, 60). Parallel pairs add nothing.
TEST(KomaGuideData, IntersectionsOfEveryPairInOrder)
{
    const guide_case cases[] = {
        {"crossing", {{0, 50, 100, 50}, {50, 0, 50, 100}}, {{50, 50}}},
        {"a third crossing both", {{0, 50, 100, 50}, {50, 0, 50, 100}, {0, 10, 100, 110}}, {{50, 50}, {40, 50}, {50, 60}}},
        {"slanted", {{0, 0, 100, 100}, {0, 100, 100, 0}, {0, 10, 100, 10}}, {{50, 50}, {10, 10}, {90, 10}}},
        {"parallel vertical", {{10, 0, 10, 100}, {60, 5, 60, 50}}, {}},
        {"parallel horizontal", {{0, 10, 100, 10}, {5, 60, 50, 60}}, {}},
        {"parallel oblique", {{0, 0, 100, 50}, {0, 30, 100, 80}}, {}},
        {"segments apart", {{0, 0, 100, 0}, {50, 10, 50, 20}}, {{50, 0}}},
        {"horizontal then vertical", {{50, 10, 50, 20}, {0, 0, 100, 0}}, {{50, 0}}},
        {"vertical and oblique", {{30, 0, 30, 10}, {0, 0, 10, 20}}, {{30, 60}}},
    };
    c_koma_guide_data data(nullptr);
    for (const guide_case& c : cases) {
        // The same object serves every case, so each must start without the guides of the one
        // before.
        data.clear();
        for (const ck_line& l : c.lines)
            data.add_line(l.x1, l.y1, l.x2, l.y2);
        // A wrong count ends the test here, before the loop could index past the stored points.
        ASSERT_EQ(data.intersections.size(), static_cast<int>(c.points.size())) << c.name;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(data.intersections[static_cast<int>(i)]->x, c.points[i].x) << c.name;
            EXPECT_DOUBLE_EQ(data.intersections[static_cast<int>(i)]->y, c.points[i].y) << c.name;
        }
    }
    data.clear();
    EXPECT_EQ(data.lines.size(), 0);
    EXPECT_EQ(data.intersections.size(), 0);
}

class KomaGuidesTest : public WindowToolTest {
protected:
    c_koma_guide_data& guides() { return *cv->tools->koma_guides; }
    // Counts the guides on the overlay; an overlay path that does not exist counts as none.
    int guide_subpaths() const { return cv->guide_path ? cv->guide_path->subpaths.size() : 0; }
};

TEST_F(KomaGuidesTest, TheGuideToolAddsADraggedGuideAndAClickAddsNone)
{
    select_tool(TOOL_KOMA_GUIDE);
    const std::vector<uint8_t> blank = layer_pixels();
    wclick(100, 100);
    EXPECT_EQ(guides().lines.size(), 0);
    EXPECT_EQ(guide_subpaths(), 0);
    EXPECT_EQ(cv->rubber_band_shown, 0);
    // The guide ends where the last drag left it; shift keeps it to the eight directions.
    wpress(100, 100);
    wmove(300, 120);
    // The release lies far from the last move, which shows that its position is ignored: the guide
    // still ends at (300, 120).
    wrelease(400, 400);
    hold_key(VK_SHIFT);
    wpress(100, 300);
    wmove(300, 310);
    wrelease(50, 50);
    ASSERT_EQ(guides().lines.size(), 2);
    const ck_line& first = *guides().lines[0];
    EXPECT_EQ(first.x2, 300);
    EXPECT_EQ(first.y2, 120);
    const ck_line& second = *guides().lines[1];
    EXPECT_EQ(second.y2, 300);
    // Shift keeps the drag's length and changes its direction: hypot(200, 10) is about 200.25, cut
    // to 200, so the guide runs level from x = 100 to 300.
    EXPECT_EQ(second.x2, 100 + static_cast<int>(std::hypot(200.0, 10.0)));
    ASSERT_EQ(guide_subpaths(), 2);
    const SubPath& shown = *cv->guide_path->subpaths[0];
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.item(0)->width, 3);
    EXPECT_EQ(shown.item(1)->anchor.x, 300);
    // The first guide falls 20 in 200 pixels, so it reaches the second one's y of 300 only at x =
    // 2100.
    EXPECT_EQ(guides().intersections.size(), 1);  // the two meet, if only far beyond their ends
    EXPECT_EQ(layer_pixels(), blank);
}

TEST_F(KomaGuidesTest, ScriptGuidesAndClearingTakeTheLinesAndTheOverlayTogether)
{
    cv->add_koma_guide_line(0, 50, 500, 50);
    cv->add_koma_guide_line(70, 0, 70, 500);
    cv->add_koma_guide_line(5, 5, 5, 5);  // a point is a guide too
    // The point guide counts as a line and has its own sub-path, but it adds no crossing: the only
    // one is (70, 50).
    EXPECT_EQ(guides().lines.size(), 3);
    EXPECT_EQ(guide_subpaths(), 3);
    EXPECT_EQ(guides().intersections.size(), 1);
    paint::run_command(kClearKomaGuidesCommand);
    EXPECT_EQ(guides().lines.size(), 0);
    EXPECT_EQ(guides().intersections.size(), 0);
    // Clearing drops the overlay path itself, not just its sub-paths.
    EXPECT_FALSE(cv->guide_path);
}

// The crossings are (100, 100) and (300, 100), the two vertical guides being parallel. From (260,
// 0) the second is nearer; (200, 7) is equally far from both and takes the first.
TEST_F(KomaGuidesTest, SnappingTakesTheNearestIntersectionOnTheScreenTheEarlierOfTwoAsNear)
{
    int x = 10, y = 20;
    cv->tools->snap_to_koma_intersection(x, y);
    EXPECT_EQ(x, 10);  // no guides: the point stays
    cv->add_koma_guide_line(0, 100, 500, 100);
    cv->add_koma_guide_line(100, 0, 100, 500);
    cv->add_koma_guide_line(300, 0, 300, 500);
    ASSERT_EQ(guides().intersections.size(), 2);
    for (const auto& c : std::vector<std::array<int, 4>>{{150, 480, 100, 100}, {260, 0, 300, 100}, {200, 7, 100, 100}}) {
        x = c[0], y = c[1];
        cv->tools->snap_to_koma_intersection(x, y);
        EXPECT_EQ(x, c[2]) << c[0] << "," << c[1];
        EXPECT_EQ(y, c[3]) << c[0] << "," << c[1];
    }
    // Parallel slanted gutters add no point to snap to.
    cv->tools->clear_koma_guides();
    // Both guides have a slope of 0.2, so there is no crossing and the point must stay where it
    // is.
    cv->add_koma_guide_line(0, 0, 500, 100);
    cv->add_koma_guide_line(0, 200, 500, 300);
    x = 400, y = 450;
    cv->tools->snap_to_koma_intersection(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 450);
}

// The short guides cross only when extended, at (450, 400). Being the only crossing, it draws
// every point however distant, so the line's two ends coincide and nothing is painted.
TEST_F(KomaGuidesTest, WithOneIntersectionALineFarAwayCollapsesAndARectangleCornerJumps)
{
    cv->add_koma_guide_line(0, 400, 10, 400);
    cv->add_koma_guide_line(450, 0, 450, 10);
    const std::vector<uint8_t> blank = layer_pixels();
    select_tool(TOOL_BRUSH, 2);
    wdrag({{50, 50}, {120, 80}, {150, 90}});
    EXPECT_TRUE(recorder().beziers.empty());
    EXPECT_EQ(layer_pixels(), blank);
    // A rectangle's press snaps too; its release corner goes to the same point: nothing.
    select_tool(TOOL_SHAPE);
    tool_modes::shape = 4;
    // Both corners land on (450, 400), which leaves a rectangle without width or height.
    wdrag({{50, 50}, {120, 80}});
    EXPECT_EQ(layer_pixels(), blank);
}

// Guides with huge, infinite or NaN coordinates are kept as guides, but a crossing that is not
// finite must not win the search for the nearest.
TEST_F(KomaGuidesTest, GuidesFarAwayOrNotFiniteAreDrawnAndSnappedWithoutHarm)
{
    const double nan = std::nan("");
    cv->add_koma_guide_line(0, 0, 1e300, 1e300);
    cv->add_koma_guide_line(-1e300, 5, 1e300, 7);
    cv->add_koma_guide_line(nan, 0, 10, nan);
    cv->add_koma_guide_line(0, INFINITY, 10, -INFINITY);
    // The repaint and the timed update make the view draw while these guides are present, so
    // drawing is covered as well as snapping.
    cv->repaint();
    int budget = 100;
    bool done = true;
    cv->timed_update(&budget, &done);
    int x = 100, y = 100;
    cv->tools->snap_to_koma_intersection(x, y);
    EXPECT_EQ(guides().lines.size(), 4);
    // The two long guides meet at (6, 6); the points made of what is not finite are passed over.
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 6);
}

}  // namespace
