// The perspective grid: its sets, outline and interior lines, the nearest-line pick and the
// cycle of sets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "canvas/canvas_fixture.h"
#include "paint/canvas/perspective_grid.h"

using namespace paint;

namespace {

// The grid's lines of a set as straight lines.
const c_grid_sline& line_of(const Grid& grid, int set, int index)
{
    return *static_cast<const c_grid_sline*>(grid.sets[set]->lines[index]);
}

// Twice the signed area of the triangle a, b, c: 0 when the three lie on one line.
double cross(pos2d a, pos2d b, pos2d c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { divisions(4, 4); }
    void TearDown() override { divisions(4, 4); }
    static void divisions(int n1, int n2)
    {
        params::perspective_division1 = n1;
        params::perspective_division2 = n2;
    }
};

const pos2d A{100, 50}, B{20, 300}, C{380, 320}, D{330, 90};

}  // namespace

TEST_F(GridTest, SetsHoldTheirEdgesFirstThenInteriorLinesWithTheOutlineInMakingOrder)
{
    struct Case {
        int n1, n2;
        int lines_per_set, outline;
    } cases[] = {{1, 1, 2, 4}, {4, 4, 5, 10}, {2, 5, 3 /* set 0 */, 9}};
    for (const Case& c : cases) {
        divisions(c.n1, c.n2);
        for (bool two_point : {false, true}) {
            std::unique_ptr<Grid> grid(two_point ? Grid::make_two_point(A, B, C, D) : Grid::make_one_point(A, B, C, D));
            ASSERT_EQ(grid->sets.size(), 2);
            EXPECT_EQ(grid->sets[0]->lines.size(), c.n1 + 1) << c.n1 << two_point;
            EXPECT_EQ(grid->sets[1]->lines.size(), c.n2 + 1) << c.n2 << two_point;
            EXPECT_EQ(grid->outline->subpaths.size(), c.outline);
            EXPECT_EQ(grid->current_set, 0);
        }
    }
    // Two-point: edges A-D and B-C in set 0, A-B and D-C in set 1; then set 1's interior lines
    // before set 0's in the outline.
    divisions(4, 4);
    std::unique_ptr<Grid> grid(Grid::make_two_point(A, B, C, D));
    const Path& outline = *grid->outline;
    const pos2d edges[4][2] = {{A, D}, {B, C}, {A, B}, {D, C}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline.subpaths[i]->item(0)->anchor.x, edges[i][0].x);
        EXPECT_EQ(outline.subpaths[i]->item(1)->anchor.y, edges[i][1].y);
        EXPECT_EQ(outline.subpaths[i]->item(0)->width, 10);
    }
    for (int i = 0; i < 3; ++i) {
        const c_grid_sline& set1 = line_of(*grid, 1, 2 + i);
        EXPECT_EQ(outline.subpaths[4 + i]->item(0)->anchor.x, set1.p1.x);
        const c_grid_sline& set0 = line_of(*grid, 0, 2 + i);
        EXPECT_EQ(outline.subpaths[7 + i]->item(0)->anchor.x, set0.p1.x);
    }
    // The interior lines run toward their vanishing points and go from edge to edge in order.
    for (int i = 2; i < 5; ++i) {
        const c_grid_sline& l0 = line_of(*grid, 0, i);
        EXPECT_NEAR(cross(l0.p1, l0.p2, grid->vanishing1) / pos2d_distance(l0.p1, l0.p2), 0, 1e-6);
        const c_grid_sline& l1 = line_of(*grid, 1, i);
        EXPECT_NEAR(cross(l1.p1, l1.p2, grid->vanishing2) / pos2d_distance(l1.p1, l1.p2), 0, 1e-6);
    }
    // By increasing fraction, from edge A-D toward edge B-C along A-B.
    EXPECT_GT(line_of(*grid, 0, 2).p1.x, line_of(*grid, 0, 3).p1.x);
    EXPECT_GT(line_of(*grid, 0, 3).p1.x, line_of(*grid, 0, 4).p1.x);
}

TEST_F(GridTest, TheHalfwayLinePassesThroughTheDiagonalsIntersection)
{
    divisions(2, 2);
    std::unique_ptr<Grid> grid(Grid::make_two_point(A, B, C, D));
    const pos2d x = line2d_intersect(line2d_from_points(A, C), line2d_from_points(B, D));
    for (int set : {0, 1}) {
        const c_grid_sline& mid = line_of(*grid, set, 2);
        EXPECT_NEAR(cross(mid.p1, mid.p2, x) / pos2d_distance(mid.p1, mid.p2), 0, 1e-9) << set;
    }
}

TEST_F(GridTest, TheOnePointGridsSetOneIsParallelToTheNearEdgeAndSetZeroMeetsAtTheVanishingPoint)
{
    std::unique_ptr<Grid> grid(Grid::make_one_point(A, B, C, D));
    const double near_slope = (C.y - B.y) / (C.x - B.x);
    for (int i = 0; i < grid->sets[1]->lines.size(); ++i) {
        const c_grid_sline& l = line_of(*grid, 1, i);
        EXPECT_NEAR((l.p2.y - l.p1.y) / (l.p2.x - l.p1.x), near_slope, 1e-9) << i;
    }
    for (int i = 0; i < grid->sets[0]->lines.size(); ++i) {
        const c_grid_sline& l = line_of(*grid, 0, i);
        EXPECT_NEAR(cross(l.p1, l.p2, A) / pos2d_distance(l.p1, l.p2), 0, 1e-6) << i;
    }
    // The far edge runs through D.
    const c_grid_sline& far = line_of(*grid, 1, 1);
    EXPECT_NEAR(cross(far.p1, far.p2, D), 0, 1e-6);
}

TEST_F(GridTest, ParallelSidesPutTheirVanishingPointAtInfinity)
{
    // A-D and B-C both vertical: set 0 runs vertical, its middle line through the diagonals'
    // intersection (62.5, 50).
    const pos2d a{0, 0}, b{100, 20}, c{100, 80}, d{0, 100};
    std::unique_ptr<Grid> grid(Grid::make_two_point(a, b, c, d));
    EXPECT_TRUE(grid->vanishing1_at_infinity);
    ASSERT_EQ(grid->sets[0]->lines.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const c_grid_sline& l = line_of(*grid, 0, i);
        EXPECT_NEAR(l.p1.x, l.p2.x, 1e-9) << i;
        EXPECT_TRUE(std::isfinite(l.p1.y) && std::isfinite(l.p2.y)) << i;
    }
    EXPECT_NEAR(line_of(*grid, 0, 3).p1.x, 62.5, 1e-9);
    // Set 1 still converges (A-B and D-C meet to the right).
    EXPECT_FALSE(grid->vanishing2_at_infinity);
    // Equal slopes that are not vertical: A-B parallel to D-C.
    std::unique_ptr<Grid> slanted(Grid::make_two_point({0, 0}, {100, 50}, {120, 150}, {20, 100}));
    EXPECT_TRUE(slanted->vanishing2_at_infinity);
    for (int i = 0; i < 5; ++i) {
        const c_grid_sline& l = line_of(*slanted, 1, i);
        EXPECT_NEAR((l.p2.y - l.p1.y) / (l.p2.x - l.p1.x), 0.5, 1e-9) << i;
    }
}

TEST_F(GridTest, PickingTakesTheNearestLineOfTheCurrentSetAndTiesGoToTheFirst)
{
    std::unique_ptr<Grid> grid(Grid::make_two_point({0, 0}, {100, 0}, {100, 100}, {0, 100}));
    // The square's sets are parallel families; x = 50 lies as far from x = 25 as from x = 75.
    BrushEngine engine;
    grid->pick_line(nullptr, nullptr, &engine, {50, 10});
    EXPECT_EQ(engine.ruler_kind, 1);
    EXPECT_DOUBLE_EQ(engine.ruler_p0[0], 50);
    grid->pick_line(nullptr, nullptr, &engine, {37.5, 10});  // 12.5 from x = 25 and from x = 50
    const c_grid_lines& set0 = *grid->sets[0];
    double first_tie = -1;
    for (int i = 0; i < set0.lines.size(); ++i) {
        const auto* l = static_cast<const c_grid_sline*>(set0.lines[i]);
        if (std::fabs(l->p1.x - 25) < 1e-9 || std::fabs(l->p1.x - 50) < 1e-9) {
            first_tie = l->p1.x;
            break;
        }
    }
    EXPECT_DOUBLE_EQ(engine.ruler_p0[0], first_tie);
    grid->cycle_set();
    EXPECT_EQ(grid->current_set, 1);
    grid->pick_line(nullptr, nullptr, &engine, {10, 74});
    EXPECT_DOUBLE_EQ(engine.ruler_p0[1], 75);
    grid->cycle_set();
    EXPECT_EQ(grid->current_set, 0);
}
