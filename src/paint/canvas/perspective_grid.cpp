/*
 * Builds a guide grid from four points and hands the line nearest a given point to the brush
 * engine, the picture and the overlay as a ruler. A make function finds the vanishing points
 * first, because the splitting started by set_quad reads them; set_quad then adds the four sides
 * and the inner lines. Each line is stored twice, as an object for picking and as a sub-path of
 * the outline. Picking searches just the current set, which cycle_set changes.
 */
#include "paint/canvas/perspective_grid.h"

#include <cmath>

#include "paint/brush_engine/brush_engine.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/settings/config_params.h"
#include "paint/view/pic_view.h"

namespace paint {

namespace {

// The interval of fractions is found once the line's fraction lies this close to its start.
constexpr double kFractionTolerance = 1e-5;

// A vertical line has no slope to compare, so the flags decide first. Slopes must match exactly;
// nearly parallel lines still count as meeting.
bool parallel_lines(const line2d& a, const line2d& b)
{
    if (a.vertical || b.vertical)
        return a.vertical && b.vertical;
    return a.slope == b.slope;
}

// The meeting point of lines a-b and c-d; `parallel` tells whether they have none.
pos2d meet(pos2d a, pos2d b, pos2d c, pos2d d, bool* parallel)
{
    const line2d first = line2d_from_points(a, b);
    const line2d second = line2d_from_points(c, d);
    *parallel = parallel_lines(first, second);
    return line2d_intersect(first, second);
}

pos2d meet(const line2d& line, pos2d a, pos2d b) { return line2d_intersect(line, line2d_from_points(a, b)); }

}  // namespace

double c_grid_sline::distance(pos2d point) const
{
    const line2d line = line2d_from_points(p1, p2);
    const pos2d foot = line2d_intersect(line, line2d_perpendicular_through(line, point));
    return pos2d_distance(point, foot);
}

void c_grid_sline::make_ruler(Pic* picture, BrushEngine* ruler, CCanvasUI* overlay) const
{
    // Ruler, picture and overlay are independent targets, and a null one is skipped.
    if (ruler) {
        ruler->ruler_kind = 1;
        ruler->ruler_p0[0] = p1.x;
        ruler->ruler_p0[1] = p1.y;
        ruler->ruler_p1[0] = p2.x;
        ruler->ruler_p1[1] = p2.y;
    }
    if (picture) {
        PicPaths& paths = *picture->paths;
        if (paths.ruler_subpath) {
            paths.show_subpath(paths.ruler_subpath, -2, false);
            picture->drop_ruler_subpath();
        }
        // This temporary is deleted when the block ends, so the line shown below is the one
        // reached through ruler_subpath, not this pointer.
        std::unique_ptr<SubPath> line(new_line_subpath(p2, p1, 3));
        picture->add_ruler_subpath(line.get());
        paths.show_subpath(paths.ruler_subpath, 2, true);
    }
    if (overlay) {
        overlay->clear_canvas_path();
        overlay->add_canvas_subpath(new_line_subpath(p1, p2, 3));
        overlay->mark_all_cells_for_blit();
    }
}

c_grid_lines::~c_grid_lines()
{
    for (int i = 0; i < lines.size(); ++i)
        delete lines[i];
    lines.resize(0);
}

Grid::Grid() : outline(std::make_unique<Path>())
{
    // add_edge indexes sets 0 and 1 without a check, so both must exist before a line is added.
    sets.push_back(new c_grid_lines);
    sets.push_back(new c_grid_lines);
}

Grid::~Grid()
{
    for (int i = 0; i < sets.size(); ++i)
        delete sets[i];
    sets.resize(0);
}

void Grid::add_edge(int set, pos2d a, pos2d b)
{
    sets[set]->lines.push_back(new c_grid_sline(a, b));
    outline->subpaths.push_back(new_line_subpath(a, b, 10));
}

// Halves the quadrilateral until its starting side lies at t. The diagonals meet at the
// perspective middle, and the line through that point separates the halves. For t = 0.25 the range
// 0..1 becomes 0..0.5 and then, as a tie takes the upper half, 0.25..0.5, whose starting side is
// the line. With t between 0 and 1 at most 17 halvings are needed, since 2^-17 is below the
// tolerance.
void Grid::add_perspective_line(int set, split kind, double t, pos2d p, pos2d q, pos2d r, pos2d s)
{
    double a = 0, b = 1;
    for (;;) {
        if (std::fabs(t - a) < kFractionTolerance) {
            if (kind == split::toward_vanishing1)
                add_edge(set, p, s);
            else
                add_edge(set, p, q);
            return;
        }
        const pos2d x = line2d_intersect(line2d_from_points(p, r), line2d_from_points(q, s));
        pos2d m1, m2;
        if (kind == split::toward_vanishing1) {
            const line2d through = vanishing1_at_infinity ? line2d_parallel_through(line2d_from_points(p, s), x)
                                                          : line2d_from_points(vanishing1, x);
            m1 = meet(through, p, q);
            m2 = meet(through, s, r);
        } else {
            const bool along = kind == split::parallel || vanishing2_at_infinity;
            const line2d through = along ? line2d_parallel_through(line2d_from_points(p, q), x)
                                         : line2d_from_points(vanishing2, x);
            m1 = meet(through, q, r);
            m2 = meet(through, p, s);
        }
        const double mid = (a + b) / 2;
        // The end farther from t moves to the middle, and the corners below shrink the same way,
        // so a and b keep describing the current quadrilateral.
        const bool lower = std::fabs(b - t) > std::fabs(a - t);
        if (lower)
            b = mid;
        else
            a = mid;
        if (kind == split::toward_vanishing1) {
            if (lower) {
                q = m1;
                r = m2;
            } else {
                p = m1;
                s = m2;
            }
        } else if (lower) {
            r = m1;
            s = m2;
        } else {
            p = m2;
            q = m1;
        }
    }
}

Grid* Grid::make_one_point(pos2d a, pos2d b, pos2d c, pos2d d)
{
    auto grid = std::make_unique<Grid>();
    // Only the far edge's distance comes from d: with a (50, 0), b (0, 100), c (100, 100) and d
    // (30, 50), the edge is y = 50, e is (75, 50) and f is (25, 50). The caller owns the grid
    // returned.
    const line2d far_edge = line2d_parallel_through(line2d_from_points(b, c), d);
    const pos2d e = meet(far_edge, a, c);
    const pos2d f = meet(far_edge, a, b);
    grid->vanishing1 = a;
    grid->set_quad(b, c, e, f, split::parallel);
    return grid.release();
}

Grid* Grid::make_two_point(pos2d a, pos2d b, pos2d c, pos2d d)
{
    auto grid = std::make_unique<Grid>();
    // Opposite sides are extended until they meet; for a parallel pair the flag is set, and
    // splitting then draws parallels instead of using the point.
    grid->vanishing1 = meet(a, d, b, c, &grid->vanishing1_at_infinity);
    grid->vanishing2 = meet(a, b, c, d, &grid->vanishing2_at_infinity);
    grid->set_quad(a, b, c, d, split::toward_vanishing2);
    return grid.release();
}

void Grid::set_quad(pos2d p0, pos2d p1, pos2d p2, pos2d p3, split second_split)
{
    corner0 = p0;
    corner1 = p1;
    corner2 = p2;
    corner3 = p3;
    add_edge(0, p0, p3);
    add_edge(0, p1, p2);
    add_edge(1, p0, p1);
    add_edge(1, p3, p2);
    // Four divisions give inner lines at 0.25, 0.5 and 0.75; a value of 1 or less adds none.
    const int n1 = params::perspective_division1, n2 = params::perspective_division2;
    for (int i = 1; i < n2; ++i)
        add_perspective_line(1, second_split, double(i) / n2, p0, p1, p2, p3);
    for (int i = 1; i < n1; ++i)
        add_perspective_line(0, split::toward_vanishing1, double(i) / n1, p0, p1, p2, p3);
}

void Grid::pick_line(Pic* picture, CCanvasUI* overlay, BrushEngine* ruler, pos2d point) const
{
    const c_grid_lines& set = *sets[current_set];
    const c_grid_line* best = nullptr;
    double best_distance = 0;
    for (int i = 0; i < set.lines.size(); ++i) {
        const double d = set.lines[i]->distance(point);
        if (!best || d < best_distance) {
            best = set.lines[i];
            best_distance = d;
        }
    }
    if (best)
        best->make_ruler(picture, ruler, overlay);
}

void Grid::cycle_set()
{
    if (++current_set >= sets.size())
        current_set = 0;
}

Grid* picture_grid(const Pic* picture)
{
    // Only the drawing tools set the picture's grid, and they set only grids.
    return picture ? static_cast<Grid*>(picture->paths->grid.get()) : nullptr;
}

}  // namespace paint
