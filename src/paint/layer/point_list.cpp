/*
 * Builds one polyline out of several strokes. add_stroke copies a stroke's working points, evens
 * out their pressure at the ends to be joined and passes them one by one to merge_point, which
 * blends, appends or drops each. smooth runs once the strokes are in, and finds the seams by
 * comparing the source each point carries.
 */
#include "paint/layer/point_list.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "paint/layer/pen_points.h"

namespace paint {

namespace {

constexpr int kJoinSmoothPasses = 30;

double join_distance(const c_points::c_point& a, const c_points::c_point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

c_points::~c_points()
{
    for (int i = 0; i < points.size(); ++i)
        delete points[i];
    points.resize(0);
}

void c_points::add_stroke(const c_pen_points* stroke, bool keep_head, bool keep_tail, double zoom)
{
    if (!stroke)
        return;
    const int n = stroke->points.size();
    // The pressures are changed in a copy, so the stroke itself keeps its tapers.
    std::vector<double> pressure(static_cast<size_t>(n));
    double max_pressure = 0;
    for (int i = 0; i < n; ++i) {
        pressure[i] = stroke->points[i]->pressure;
        max_pressure = std::max(max_pressure, pressure[i]);
    }
    if (!keep_head) {
        for (int j = 0; j + 1 < n; ++j) {
            if (pressure[j] >= pressure[j + 1]) {
                // Pressures 100, 300, 500, 400 become 500, 500, 500, 400. When the pressure rises
                // all the way to the last point no peak is found and nothing changes.
                std::fill(pressure.begin(), pressure.begin() + j, pressure[j]);
                break;
            }
        }
    }
    if (!keep_tail) {
        for (int t = n - 1; t >= 1; --t) {
            if (pressure[t] >= pressure[t - 1]) {
                // Searched backwards: 300, 500, 400, 100 becomes 300, 500, 500, 500.
                std::fill(pressure.begin() + t, pressure.end(), pressure[t]);
                break;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const c_pen_point& p = *stroke->points[i];
        auto point = std::make_unique<c_point>();
        *point = {p.x, p.y, pressure[i], p.time, stroke};
        merge_point(point.release(), max_pressure, zoom);
    }
}

void c_points::merge_point(c_point* point, double max_pressure, double zoom)
{
    std::unique_ptr<c_point> owned(point);
    const int count = points.size();
    if (count > 0) {
        const double last = join_distance(*point, *points[count - 1]);
        double best = last;
        // Starting from the distance to the last point makes appending the default: a segment wins
        // only if the distances to its two ends add up to less. With points at x = 0, 10 and 20, a
        // new one at 4 has sum 10 against 16 and joins the first segment, while one at 25 has sum
        // 20 against 5 and is appended.
        int chosen = -1;
        for (int i = 0; i + 1 < count; ++i) {
            const double u = join_distance(*point, *points[i]), a = join_distance(*point, *points[i + 1]);
            const double s = join_distance(*points[i], *points[i + 1]);
            const bool candidate = a < s || u < s || (last > u && last > a);
            if (candidate && a + u < best) {
                best = a + u;
                chosen = i;
            }
        }
        if (chosen >= 0) {
            c_point& q = *points[chosen];
            q.x = 0.8 * point->x + 0.19999999999999996 * q.x;
            q.y = 0.8 * point->y + 0.19999999999999996 * q.y;
            // The target leans on the added stroke's peak, so a light point does not thin the
            // line: pressure 1000 with peak 3000 on a point of 2000 gives 0.6 * 2600 + 800 = 2360.
            // The kept point's source and fourth stay as they were.
            q.pressure = 0.6 * (0.2 * point->pressure + 0.8 * max_pressure) + 0.4 * q.pressure;
            return;
        }
        if (count == 1 && join_distance(*point, *points[0]) * zoom < 2)
            return;
    }
    points.push_back(owned.release());
}

void c_points::smooth()
{
    const int count = points.size();
    if (count < 3)
        return;
    // These weights carry over from call to call and between passes. At a seam they jump to the
    // reset values, then shrink by a tenth per point, 0.2, 0.18, 0.162, so the smoothing fades
    // away from the seam; a stops at 0.03 while b goes on towards 0.
    double a = 0.05, b = 0.02;
    auto blend = [&](int m, double reset_a, double reset_b) {
        const c_point& p = *points[m - 1];
        c_point& q = *points[m];
        const c_point& r = *points[m + 1];
        if (p.source == q.source && q.source == r.source) {
            a = std::max(0.03, 0.9 * a);
            b = 0.9 * b;
        } else {
            a = reset_a;
            b = reset_b;
        }
        q.x = (1 - 2 * a) * q.x + a * p.x + a * r.x;
        q.y = (1 - 2 * a) * q.y + a * p.y + a * r.y;
        q.pressure = (1 - 2 * b) * q.pressure + b * p.pressure + b * r.pressure;
    };
    for (int pass = 0; pass < kJoinSmoothPasses; ++pass) {
        // The first and last points are never moved. Points change in place, so each pass carries
        // its effect in its own direction, and the second runs backwards to reach the other side
        // of the seam.
        for (int m = 1; m <= count - 2; ++m)
            blend(m, 0.2, 0.1);
        for (int m = count - 2; m >= 1; --m)
            blend(m, 0.2, 0.05);
    }
}

}  // namespace paint
