#pragma once
// The perspective guide grid of the two perspective ruler kinds, built from four clicked points:
// two sets of straight lines (one-point: the lines toward the vanishing point and the lines
// parallel to the near edge; two-point: the lines toward each vanishing point). Interior lines
// are spaced in perspective by halving the quadrilateral through its diagonals. While the
// pointer moves, the nearest line of the current set becomes the brush engine's straight ruler.
#include <cstdint>
#include <memory>

#include "paint/base/geometry.h"
#include "paint/base/ptrvector.h"
#include "paint/layer/path.h"
#include "paint/picture/pic_paths.h"

namespace paint {

class BrushEngine;
class CCanvasUI;
class Pic;

class c_grid_line {
public:
    virtual ~c_grid_line() = default;
    // Distance from the point to the line.
    virtual double distance(pos2d point) const = 0;
    // Makes the line the engine's ruler, the picture's ruler sub-path and the overlay's line.
    virtual void make_ruler(Pic* picture, BrushEngine* ruler, CCanvasUI* overlay) const = 0;

    int32_t tag = 0;
};

// A straight grid line from p1 to p2.
class c_grid_sline : public c_grid_line {
public:
    c_grid_sline(pos2d a, pos2d b) : p1(a), p2(b) {}
    // To the infinite line through p1 and p2 (a vertical line when the two x are equal).
    double distance(pos2d point) const override;
    void make_ruler(Pic* picture, BrushEngine* ruler, CCanvasUI* overlay) const override;

    pos2d p1;
    pos2d p2;
};

class c_grid_lines {
public:
    c_grid_lines() = default;
    virtual ~c_grid_lines();
    c_grid_lines(const c_grid_lines&) = delete;
    c_grid_lines& operator=(const c_grid_lines&) = delete;

    ptrvector<c_grid_line> lines;  // owned, in making order
};

class Grid : public GridBase {
public:
    Grid();
    ~Grid() override;
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // One vanishing point: A the vanishing point, B and C the near edge, D on the far edge.
    static Grid* make_one_point(pos2d a, pos2d b, pos2d c, pos2d d);
    // Two vanishing points: A, B, C, D the corners in order.
    static Grid* make_two_point(pos2d a, pos2d b, pos2d c, pos2d d);
    // The line of the current set nearest to the point becomes the ruler (ties keep the line
    // made first); nothing for an empty set.
    void pick_line(Pic* picture, CCanvasUI* overlay, BrushEngine* ruler, pos2d point) const;
    // The next set, back to 0 after the last.
    void cycle_set();

    ptrvector<c_grid_lines> sets;  // owned, always two
    int32_t current_set = 0;
    std::unique_ptr<Path> outline;  // every line as a two-node sub-path of width 10
    pos2d corner0{0, 0}, corner1{0, 0}, corner2{0, 0}, corner3{0, 0};
    pos2d vanishing1{0, 0}, vanishing2{0, 0};
    // A pair of parallel sides puts the vanishing point at infinity: its lines run parallel.
    bool vanishing1_at_infinity = false;
    bool vanishing2_at_infinity = false;

private:
    enum class split { toward_vanishing1, toward_vanishing2, parallel };
    // Adds the line at fraction t of the quadrilateral (p, q, r, s) to the set and the outline.
    void add_perspective_line(int set, split kind, double t, pos2d p, pos2d q, pos2d r, pos2d s);
    void add_edge(int set, pos2d a, pos2d b);
    // The quad p0 p1 p2 p3 (in order around it) as the grid's corners, its sides p0-p3 and
    // p1-p2 in set 0 and p0-p1 and p3-p2 in set 1, and the division lines between them: set 1's
    // split as given, set 0's toward the first vanishing point.
    void set_quad(pos2d p0, pos2d p1, pos2d p2, pos2d p3, split second_split);
};

// The picture's grid, or null.
Grid* picture_grid(const Pic* picture);

}  // namespace paint
