/*
 * Keeps the guide lines and, derived from them, the points where they meet. Adding a line rebuilds
 * the whole point list, so the points follow the order of the line pairs. Both lists hold bare
 * pointers, so objects are deleted before a list is emptied.
 */
#include "paint/canvas/koma_guide_data.h"

namespace paint {

c_koma_guide_data::c_koma_guide_data(c_ctools* owner_) : owner(owner_) {}

c_koma_guide_data::~c_koma_guide_data() { clear(); }

// A point added directly lasts until the next recompute, which discards the list.
void c_koma_guide_data::add_intersection(double x, double y) { intersections.push_back(new Pos2d{x, y}); }

void c_koma_guide_data::add_line(double x1, double y1, double x2, double y2)
{
    lines.push_back(new ck_line{x1, y1, x2, y2});
    recompute();
}

namespace {

bool guide_is_vertical(const ck_line& l) { return l.x1 == l.x2; }
bool guide_is_horizontal(const ck_line& l) { return l.y1 == l.y2; }

}  // namespace

void c_koma_guide_data::recompute()
{
    for (int i = 0; i < intersections.size(); ++i)
        delete intersections[i];
    intersections.resize(0);
    for (int i = 0; i < lines.size(); ++i)
        for (int j = i + 1; j < lines.size(); ++j) {
            const ck_line& q = *lines[i];
            const ck_line& p = *lines[j];
            if ((guide_is_vertical(q) && guide_is_vertical(p)) || (guide_is_horizontal(q) && guide_is_horizontal(p)))
                continue;
            // Square pairs are read straight from the coordinates, without slopes or rounding: x =
            // 40 and y = 90 meet at exactly (40, 90).
            if (guide_is_vertical(q) && guide_is_horizontal(p)) {
                add_intersection(q.x1, p.y1);
                continue;
            }
            if (guide_is_horizontal(q) && guide_is_vertical(p)) {
                add_intersection(p.x1, q.y1);
                continue;
            }
            const line2d a = line2d_from_points({q.x1, q.y1}, {q.x2, q.y2});
            const line2d b = line2d_from_points({p.x1, p.y1}, {p.x2, p.y2});
            // Parallel slanted guides (the gutters of a slanted page) never meet: a point made up
            // for them would draw every snapped point to it.
            if (!a.vertical && !b.vertical && a.slope == b.slope)
                continue;
            const pos2d m = line2d_intersect(a, b);
            add_intersection(m.x, m.y);
        }
}

// Emptying the lists after the deletes leaves the object reusable and lets the destructor clear it
// again.
void c_koma_guide_data::clear()
{
    for (int i = 0; i < lines.size(); ++i)
        delete lines[i];
    lines.resize(0);
    for (int i = 0; i < intersections.size(); ++i)
        delete intersections[i];
    intersections.resize(0);
}

}  // namespace paint
