/*
 * Builds, copies, halves, measures and moves chains of cubic segments. Nodes enter a sub-path
 * through insert_item, directly or by way of add_item, except in the copy constructor, which
 * clones them whole. A new node or sub-path is held by a unique_ptr until its list or the caller
 * has taken it, so a throw on the way does not leak it. After that the raw pointers in the lists
 * are the owners, and the clearing functions and destructors delete through them.
 */
#include "paint/layer/path.h"

#include <algorithm>
#include <memory>

namespace paint {

namespace {

pos2d mid(pos2d a, pos2d b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// A cubic as its four control points.
struct cubic {
    pos2d p0, c1, c2, p3;
};

// Halves the cubic at t = 1/2 (de Casteljau).
void halve(const cubic& c, cubic& left, cubic& right)
{
    // Along one axis, the points 0, 0, 8, 8 give a = 0, b = 4, d = 8, e = 2, f = 6 and m = 4. The
    // left half is 0, 0, 2, 4 and the right 4, 6, 8, 8, joined at m.
    const pos2d a = mid(c.p0, c.c1), b = mid(c.c1, c.c2), d = mid(c.c2, c.p3);
    const pos2d e = mid(a, b), f = mid(b, d), m = mid(e, f);
    left = {c.p0, a, e, m};
    right = {m, f, d, c.p3};
}

// Appends the pieces of the cubic halved `levels` times, left to right: each piece sets the
// last node's out handle and adds its end node.
void append_pieces(SubPath& out, cubic c, int levels)
{
    // Each pass hands the left half to a recursion with the levels that remain and goes on with
    // the right half. For two levels that gives 2 + 1 pieces from the loop and the last one below,
    // 4 in all.
    for (int r = 0; r < levels; ++r) {
        cubic left, right;
        halve(c, left, right);
        append_pieces(out, left, levels - r - 1);
        c = right;
    }
    // Needs a node in the list already, the start of this piece. The new node's out handle rests
    // on its anchor until the next piece sets it here.
    out.items[out.size() - 1]->out = c.c1;
    out.add_item(c.c2, c.p3, c.p3, 1.0, 2.0);
}

}  // namespace

SubPath::SubPath(const SubPath& other)
{
    for (int i = 0; i < other.items.size(); ++i) {
        // Copies the node whole, with its smooth and anchor flags. The sub-path's own flag is not
        // taken over and keeps its initial 1.
        auto copy = std::make_unique<c_path_item>(*other.items[i]);
        items.push_back(copy.get());
        copy.release();
    }
}

SubPath::~SubPath()
{
    clear_items();
}

c_path_item* SubPath::add_item(pos2d in, pos2d anchor, pos2d out, double pressure, double width)
{
    // The size as index appends; the width that insert_item leaves at its default is then
    // replaced.
    c_path_item* item = insert_item(items.size(), in, anchor, out, pressure);
    item->width = width;
    return item;
}

c_path_item* SubPath::insert_item(int index, pos2d in, pos2d anchor, pos2d out, double pressure)
{
    auto item = std::make_unique<c_path_item>();
    item->in = in;
    item->out = out;
    item->anchor = anchor;
    item->pressure = pressure;
    items.insert(index, item.get());
    return item.release();
}

void SubPath::clear_items()
{
    for (int i = 0; i < items.size(); ++i)
        delete items[i];
    // Emptying the list drops the deleted pointers, so the sub-path can be filled again, as
    // set_ellipse does.
    items.resize(0);
}

void SubPath::set_ellipse(pos2d p, pos2d q)
{
    const double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
    // Applied to the full width and height, not to the radii. For a box from 0 to 100, hx is about
    // 27.6, so the top node at x = 50 has its handles at about 77.6 and 22.4.
    const double k = 0.2761423749153968;
    const double hx = (x1 - x0) * k, hy = (y1 - y0) * k;
    const double pressure = kFullPressure - 1;
    // Whatever nodes the sub-path had are replaced, not added to.
    clear_items();
    add_item({cx + hx, y0}, {cx, y0}, {cx - hx, y0}, pressure, 2.0);
    add_item({x0, cy - hy}, {x0, cy}, {x0, cy + hy}, pressure, 2.0);
    add_item({cx - hx, y1}, {cx, y1}, {cx + hx, y1}, pressure, 2.0);
    add_item({x1, cy + hy}, {x1, cy}, {x1, cy - hy}, pressure, 2.0);
    // The outline closes on the top node again, handles and all, so its last quarter is an arc.
    add_item({cx + hx, y0}, {cx, y0}, {cx - hx, y0}, pressure, 2.0);
}

SubPath* SubPath::subdivided(int levels) const
{
    if (levels < 0 || levels > 16)
        throw "error";
    // Without a segment there is nothing to halve; the copy keeps the pressure and width of a lone
    // node.
    if (items.size() <= 1)
        return new SubPath(*this);
    auto out = std::make_unique<SubPath>();
    const pos2d first = items[0]->anchor;
    // Gives append_pieces the start node it needs. Later segments start at the end node of the one
    // before, so shared anchors are not doubled: five nodes at two levels become 4 * 4 + 1 = 17.
    out->add_item(first, first, first, 1.0, 2.0);
    for (int i = 0; i + 1 < items.size(); ++i) {
        const c_path_item& a = *items[i];
        const c_path_item& b = *items[i + 1];
        append_pieces(*out, {a.anchor, a.out, b.in, b.anchor}, levels);
    }
    return out.release();
}

Path::~Path()
{
    for (int i = 0; i < subpaths.size(); ++i)
        delete subpaths[i];
    subpaths.resize(0);
}

void Path::append_copies(const Path& other)
{
    for (int i = 0; i < other.subpaths.size(); ++i) {
        // The virtual clone lets a derived sub-path copy itself as its own type; the flag is set
        // again in case such a clone brings another value.
        std::unique_ptr<SubPath> copy(other.subpaths[i]->clone());
        copy->flag = 1;
        subpaths.push_back(copy.get());
        copy.release();
    }
}

Path* new_path()
{
    return new Path;
}

void delete_paths(ptrvector<Path>& paths)
{
    for (int i = 0; i < paths.size(); ++i)
        delete paths[i];
    paths.resize(0);
}

SubPath* new_line_subpath(pos2d p, pos2d q, double width)
{
    auto line = std::make_unique<SubPath>();
    line->add_item(p, p, p, kFullPressure - 1, width);
    line->add_item(q, q, q, kFullPressure - 1, width);
    return line.release();
}

namespace {

// The least of key(point) over the three points of every node (`sign` -1 makes it the greatest).
template <class Key>
double node_bound(const SubPath& sub_path, Key key, double sign)
{
    // Negating the values turns the minimum into a maximum: 3 and 7 with sign -1 give min(-3, -7)
    // = -7, returned as 7. Coordinates must stay within 1e8 either way. Handles count too, so the
    // bounds enclose the curve but can be wider than it.
    double best = 1e8;
    for (int i = 0; i < sub_path.size(); ++i) {
        const c_path_item* item = sub_path.item(i);
        for (const pos2d& p : {item->in, item->anchor, item->out})
            best = std::min(best, sign * key(p));
    }
    return sign * best;
}

}  // namespace

double SubPath::min_x() const { return node_bound(*this, [](pos2d p) { return p.x; }, 1); }
double SubPath::max_x() const { return node_bound(*this, [](pos2d p) { return p.x; }, -1); }
double SubPath::min_y() const { return node_bound(*this, [](pos2d p) { return p.y; }, 1); }
double SubPath::max_y() const { return node_bound(*this, [](pos2d p) { return p.y; }, -1); }

void SubPath::translate(double dx, double dy)
{
    for (int i = 0; i < size(); ++i) {
        c_path_item* item = this->item(i);
        // Handles are absolute positions, so they must move with their anchor or the curve would
        // change shape.
        for (pos2d* p : {&item->in, &item->anchor, &item->out}) {
            p->x += dx;
            p->y += dy;
        }
    }
}

}  // namespace paint
