#pragma once
// Bezier paths as the picture keeps them for the drawing tools: a named, ordered list of owned
// sub-paths, each a chain of cubic segments through owned nodes. Segment i of a sub-path runs
// from anchor[i] through out[i] and in[i + 1] to anchor[i + 1]; a closed outline repeats its
// first node as its last.
#include <string>

#include "paint/base/geometry.h"
#include "paint/base/ptrvector.h"

namespace paint {

// Full pen pressure; the line and ellipse builders store one less.
constexpr double kFullPressure = 4096.0;

struct c_path_item {
    pos2d in;       // second control point of the segment that ends here
    pos2d out;      // first control point of the segment that starts here
    pos2d anchor;   // the node itself
    double pressure = 1.0;         // fraction of full pressure (the builders store 4095)
    unsigned char smooth = 0;      // 1: the curve tools recompute the handles from the neighbours
    unsigned char anchor_flag = 1;
    double width = 2.0;
};

class SubPath {
public:
    SubPath() = default;
    virtual ~SubPath();   // deletes the items
    SubPath& operator=(const SubPath&) = delete;

    // A deep copy, owned by the caller; its flag is 1.
    virtual SubPath* clone() const { return new SubPath(*this); }

    // Appends a node (note the order: in, anchor, out) with smooth 0 and anchor_flag 1.
    c_path_item* add_item(pos2d in, pos2d anchor, pos2d out, double pressure, double width);
    // Inserts a node before the index (the size appends) with width 2.
    c_path_item* insert_item(int index, pos2d in, pos2d anchor, pos2d out, double pressure);
    void clear_items();
    int size() const { return items.size(); }
    c_path_item* item(int index) const { return items[index]; }

    // The ellipse inscribed in the rectangle the two corners span (either order): five nodes
    // top, left, bottom, right, top with the circle's handle factor.
    void set_ellipse(pos2d p, pos2d q);
    // The same curve with every segment halved `levels` times (2^levels pieces each); the new
    // nodes have pressure 1 and width 2. "error" for levels outside 0..16.
    SubPath* subdivided(int levels) const;
    // Bounds over the three points of every node; an empty sub-path gives 1e8 for the minima
    // and -1e8 for the maxima.
    double min_x() const;
    double max_x() const;
    double min_y() const;
    double max_y() const;
    // Moves the three points of every node by (dx, dy).
    void translate(double dx, double dy);

    ptrvector<c_path_item> items;   // owned
    int32_t flag = 1;

protected:
    SubPath(const SubPath& other);   // deep copy
};

class Path {
public:
    Path() = default;
    virtual ~Path();   // deletes the sub-paths
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // Appends a deep copy of each of the other path's sub-paths; the name stays.
    void append_copies(const Path& other);

    ptrvector<SubPath> subpaths;   // owned, in drawing order
    std::string name;
};

// A new empty path, owned by the caller.
Path* new_path();
// Deletes every path of the list (null entries skipped) and empties it.
void delete_paths(ptrvector<Path>& paths);
// A two-node straight line from p to q, every point of a node on its anchor, pressure 4095.
SubPath* new_line_subpath(pos2d p, pos2d q, double width);

}  // namespace paint
