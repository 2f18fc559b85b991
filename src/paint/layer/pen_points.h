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

    // Splits the segment from this item to `next` at t by de Casteljau, filling `added`, which
    // the caller has already placed between them. The pressure samples are halved as if t were
    // 1/2, whatever t is.
    void split_segment(PathItem& added, PathItem& next, double t);
};

// A new node of a fitted or edited path: the pressures of its segment at 0, 1/4, 1/2 and 3/4
// start at 0, 1, 1, 1 and the segment is drawn.
PathItem make_path_item(Point anchor);

class Path {
public:
    // The point of the path nearest to (x, y) and the first item of the segment holding it
    // (null when the path has no segment).
    struct nearest {
        PathItem* item = nullptr;
        Point point;
    };

    Path* clone() const;
    // Segments with a coordinate that is not a finite number are skipped; the halving stops at
    // the bezier depth limit.
    nearest nearest_point(double x, double y);
    // Removes the item at the index; an interior node's two segments are first refitted as one
    // (its neighbours keep their anchors and get new handles). End nodes go without a refit.
    void remove_item_refit(size_t index);
    // Bounds of every anchor, every `in` but the first item's and every `out` but the last
    // item's; 0 for an empty path.
    double min_x() const;
    double max_x() const;
    double min_y() const;
    double max_y() const;

    std::vector<PathItem> items;
};

// Deletes end nodes lying less than 5 window pixels (at `scale` window pixels per picture pixel)
// from their neighbour, never leaving fewer than 3 items; a null path is ignored.
void trim_path_ends(Path* path, double scale);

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

// The start of a stroke read from a file, which keeps no such state: the engine starts the stroke
// from none carried (as the first stroke after the program starts would), not from whatever the
// strokes drawn before left, so that a file and the program's own export of it draw the same.
class c_fresh_stroke_start final : public c_stroke_start {};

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
    // The recorded points fitted into a new bezier path (the caller owns it), its ends trimmed at
    // the view's zoom; null for fewer than four points or when nothing fits.
    vec::Path* pen_points_to_path(double zoom) const;
    // Bounds of a stroke's working points, each truncated toward zero; 0 for a null stroke or
    // one without points.
    static int min_x(const c_pen_points* stroke);
    static int max_x(const c_pen_points* stroke);
    static int min_y(const c_pen_points* stroke);
    static int max_y(const c_pen_points* stroke);
    // Exchanges the whole content with the other stroke: rendered object, point lists, path,
    // brush, bounds, colour, the state it started from and the re-render flag.
    void swap(c_pen_points& other);

    // The stroke record of a vector-stroke file (pen_points_nv.cpp): both point lists, the colour,
    // the brush against the previous stroke's (null for the first) and the bezier path.
    void write_nv_stroke(const c_brush* previous, c_write_stream& out) const;
    // Reads one record into this new stroke, positions scaled by x_scale and y_scale; the stroke
    // starts fresh (c_fresh_stroke_start). Throws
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
// scaled; "error" when a value is not finite, a scaled position lies beyond float32's range (the
// writer could not store it) or the pressure lies outside 0 .. 4096.
std::unique_ptr<c_pen_point> read_nv_point(const char* record, double x_scale, double y_scale);
// A count of records of item_bytes each; "error" when it is negative or more records than the
// bytes left in the stream could hold.
int32_t read_nv_count(c_read_stream& in, int64_t item_bytes);

// Whether the layer's strokes list holds the stroke; false for a null layer.
bool layer_owns_stroke(const Layer* layer, const c_pen_points* stroke);

}  // namespace paint
