#pragma once
// The recording of a vector-layer stroke. The brush engine fills it; a layer owns the recordings
// of its strokes, finds the one nearest a point and regenerates their points from the bezier
// path kept beside them.
#include <cstdint>
#include <memory>
#include <vector>

#include "paint/base/ptrvector.h"

class c_read_stream;
class c_write_stream;

namespace vec {

struct Point {
    double x = 0;
    double y = 0;
};

// One item of a stroke's bezier path: its handles and anchor, the pressures at t = 0, 0.25,
// 0.5 and 0.75 of the segment leaving it, and whether the segment is drawn.
struct PathItem {
    Point in;
    Point out;
    Point anchor;
    double pressure[4] = {0, 0, 0, 0};
    uint8_t draw = 1;
};

class Path {
public:
    std::vector<PathItem> items;
};

}  // namespace vec

namespace paint {

class c_brush;
class c_vec_object;
class Layer;

// One recorded sample: position, pressure (0 .. 4096), a fourth value (the time when the engine
// records it) and a flag byte.
struct c_pen_point {
    double x = 0;
    double y = 0;
    double pressure = 0;
    double time = 0;
    uint8_t flag = 0;
};

// What a stroke started from beyond its points, brush and colour: the state the brush engine
// carries from stroke to stroke. The engine fills it in and reads it back; the stroke only keeps
// it, so that a replay or a rendering of the stroke starts where the stroke did.
class c_stroke_start {
public:
    virtual ~c_stroke_start() = default;
};

class c_pen_points {
public:
    // What distance_to answers for a stroke without recorded points.
    static constexpr double kNoPointDistance = 10000000.0;

    c_pen_points() = default;
    // Deletes every point of both lists, the brush clone and the path.
    virtual ~c_pen_points();
    // Widens the bounds over every working point; they are not reset first, so they only grow.
    virtual void update_bounds();
    c_pen_points(const c_pen_points&) = delete;
    c_pen_points& operator=(const c_pen_points&) = delete;

    // Appends (x, y, pressure, fourth, flag 0) to both point lists.
    void add_point(double x, double y, double pressure, double fourth);
    // The smallest distance from the point to a recorded point; kNoPointDistance without any.
    double distance_to(const vec::Point& point) const;
    // The working point nearest to the point (a later one replaces the best only when strictly
    // nearer); null without points.
    c_pen_point* nearest_point(const vec::Point& point) const;
    // Regenerates both point lists from the bezier path, at most 3 pixels apart in each axis;
    // nothing without a path, no points from a path of one item.
    void rebuild_from_path();
    // Exchanges the whole content with the other stroke: rendered object, point lists, path,
    // brush, bounds, colour, the state it started from and the re-render flag.
    void swap(c_pen_points& other);

    // The stroke record of a vector-stroke file (pen_points_nv.cpp): both point lists, the colour,
    // the brush against the previous stroke's (null for the first) and the bezier path.
    void write_nv_stroke(const c_brush* previous, c_write_stream& out) const;
    // Reads one record into this new stroke, positions scaled by x_scale and y_scale. Throws
    // "error" for a count beyond the bytes left, a value that is not finite, or a damaged brush.
    // The brush size is scaled by the caller, once every stroke is read.
    void read_nv_stroke(const c_brush* previous, double x_scale, double y_scale, c_read_stream& in);

    ptrvector<c_pen_point> points;     // the working points; owned
    ptrvector<c_pen_point> recorded;   // the recorded points; owned
    vec::Path* path = nullptr;         // owned
    c_brush* brush = nullptr;          // owned clone of the brush that drew the stroke
    c_vec_object* rendered = nullptr;  // the stroke's pixels in its layer; not owned
    double bounds[4] = {1e12, 1e10, -1e7, -1e7};
    uint16_t color[3] = {0, 0, 0};     // B, G, R of the stroke colour, each a byte x 256
    std::unique_ptr<c_stroke_start> start;  // null until the engine draws the stroke
    // Set when the stroke's pixels are rendered from its bezier path: bringing the stroke back
    // renders it from the path again rather than from its points.
    uint8_t rerender = 0;

private:
    void clear_points();
};

// Flattens the cubic (x0, y0) .. (x3, y3) with pressure going from pressure0 to pressure3 into
// the stroke's point lists: halves it until its ends lie closer than 3 in both axes and appends
// the start point of every piece. Coordinates that are not finite, or pieces split more often
// than any picture needs, end the halving at once.
void subdivide_stroke_cubic(c_pen_points& stroke, double x0, double y0, double x1, double y1, double x2, double y2,
                            double x3, double y3, double pressure0, double pressure3);

// The smallest distance between a point of the list and a recorded point of the stroke: 1e11
// when there is no such pair, -1 when either argument is null.
double stroke_distance(const c_pen_points* stroke, const ptrvector<c_pen_point>* points);

// One 13-byte point record (x, y, pressure as little-endian float32, flag), the position
// scaled; "error" when a value is not finite or the pressure lies outside 0 .. 4096.
std::unique_ptr<c_pen_point> read_nv_point(const char* record, double x_scale, double y_scale);
// A count of records of item_bytes each; "error" when it is negative or more records than the
// bytes left in the stream could hold.
int32_t read_nv_count(c_read_stream& in, int64_t item_bytes);

// Whether the layer's strokes list holds the stroke; false for a null layer.
bool layer_owns_stroke(const Layer* layer, const c_pen_points* stroke);

}  // namespace paint
