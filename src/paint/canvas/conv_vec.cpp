/*
 * Turns a freehand trail into a chain of cubic Bezier pieces. fit() gives every stored point a
 * tangent, then moves range_start and range_end over the points and asks fit_span() for the best
 * cubic on each span. fit_span() tries pairs of handle lengths through try_candidate(), which
 * ranks them by the points still inside the boxes after halving. Pieces borrow their points, so
 * those lists hold only until clear(). fit() appends to beziers, so an earlier result stays unless
 * clear() runs first.
 */
#include "paint/canvas/conv_vec.h"

#include <algorithm>
#include <cmath>

namespace paint {

namespace {

constexpr int kCvRefineLevels = 6;
constexpr int kCvFirstHandle = 100;
constexpr int kCvHandleStep = 5;

void cv_unit(double& x, double& y)
{
    const double length = std::sqrt(x * x + y * y);
    // A zero vector stays zero, so a handle built on such a tangent has no length.
    if (length == 0)
        return;
    x /= length;
    y /= length;
}

// The 64-bit sum keeps two large coordinates from overflowing; the division rounds toward zero, so
// -3 and 0 give -1.
int32_t cv_half(int32_t u, int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(u) + v) / 2); }

int32_t cv_fixed(double v)
{
    constexpr double kLimit = 8.0e6;  // far outside any picture, where the halving cannot overflow
    // The negated test also catches NaN, which fails every comparison and becomes 0. The limit
    // times 256 is 2.048e9, still within int32_t; 1.5 becomes 384.
    if (!(v > -kLimit))
        v = std::isnan(v) ? 0 : -kLimit;
    return static_cast<int32_t>(std::min(v, kLimit) * 256);
}

}  // namespace

c_cv_bezier::c_cv_bezier(const int32_t control[8], int32_t a_, int32_t b_) : a(a_), b(b_)
{
    p0[0] = control[0], p0[1] = control[1], c1[0] = control[2], c1[1] = control[3];
    c2[0] = control[4], c2[1] = control[5], p3[0] = control[6], p3[1] = control[7];
}

c_cv_bezier::~c_cv_bezier()
{
    delete left;
    delete right;
    points.resize(0);
}

void c_cv_bezier::refine(int levels)
{
    // Each pass reuses the halves of the last and goes deeper. Since split() passes on one level
    // less and this loop stops one short, six levels give at most three halvings, or eight end
    // pieces.
    for (int i = 1; i < levels; ++i) {
        split(i);
        if (covered_count() < points.size() / 2)
            return;
    }
}

void c_cv_bezier::split(int levels)
{
    if (levels == 0)
        return;
    if (std::abs(p3[0] - p0[0]) <= 2 && std::abs(p3[1] - p0[1]) <= 2)
        return;
    if (!left) {
        // De Casteljau at the midpoint: x controls 0, 100, 200, 300 give a left half 0, 50, 100,
        // 150 and a right half 150, 200, 250, 300.
        int32_t m01[2], m12[2], m23[2], m012[2], m123[2], mid[2];
        for (int k = 0; k < 2; ++k) {
            m01[k] = cv_half(p0[k], c1[k]);
            m12[k] = cv_half(c1[k], c2[k]);
            m23[k] = cv_half(c2[k], p3[k]);
            m012[k] = cv_half(m01[k], m12[k]);
            m123[k] = cv_half(m12[k], m23[k]);
            mid[k] = cv_half(m012[k], m123[k]);
        }
        const int32_t l[8] = {p0[0], p0[1], m01[0], m01[1], m012[0], m012[1], mid[0], mid[1]};
        const int32_t r[8] = {mid[0], mid[1], m123[0], m123[1], m23[0], m23[1], p3[0], p3[1]};
        left = new c_cv_bezier(l, a, b);
        right = new c_cv_bezier(r, a, b);
        // The halves choose from this piece's points only, so a point outside both boxes is lost
        // to the count.
        left->gather_points(points);
        right->gather_points(points);
    }
    left->refine(levels - 1);
    right->refine(levels - 1);
}

void c_cv_bezier::gather_points(const ptrvector<c_cv_point>& list)
{
    // A Bezier curve stays within the hull of its control points, so their box bounds it cheaply.
    // Borders count as inside: a point in the boxes of both halves is listed, and counted, twice.
    const int32_t x0 = std::min({p0[0], c1[0], c2[0], p3[0]}), x1 = std::max({p0[0], c1[0], c2[0], p3[0]});
    const int32_t y0 = std::min({p0[1], c1[1], c2[1], p3[1]}), y1 = std::max({p0[1], c1[1], c2[1], p3[1]});
    for (int i = 0; i < list.size(); ++i) {
        c_cv_point* p = list[i];
        if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1)
            points.push_back(p);
    }
}

int c_cv_bezier::covered_count()
{
    covered = left ? left->covered_count() + right->covered_count() : points.size();
    return covered;
}

c_conv_vec::~c_conv_vec() { clear(); }

void c_conv_vec::clear()
{
    for (int i = 0; i < points.size(); ++i)
        delete points[i];
    points.resize(0);
    for (int i = 0; i < beziers.size(); ++i)
        delete beziers[i];
    beziers.resize(0);
}

void c_conv_vec::add_point(double x, double y, double pressure)
{
    const int32_t fx = cv_fixed(x), fy = cv_fixed(y);
    // Compared after conversion, so 10.001 and 10.002, both 2560, are equal. Neighbours thus
    // always differ, which gives fit() a direction between them.
    if (!points.empty() && points.back()->x == fx && points.back()->y == fy)
        return;
    auto* p = new c_cv_point;
    p->x = fx, p->y = fy, p->pressure = pressure;
    points.push_back(p);
}

void c_conv_vec::fit()
{
    const int n = points.size();
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        c_cv_point& p = *points[i];
        if (i == 0 || i == n - 1) {
            const c_cv_point& u = *points[i == 0 ? 0 : n - 2];
            const c_cv_point& v = *points[i == 0 ? 1 : n - 1];
            p.tx = static_cast<double>(v.x) - u.x, p.ty = static_cast<double>(v.y) - u.y;
            cv_unit(p.tx, p.ty);
            continue;
        }
        double ax = static_cast<double>(p.x) - points[i - 1]->x, ay = static_cast<double>(p.y) - points[i - 1]->y;
        double bx = static_cast<double>(points[i + 1]->x) - p.x, by = static_cast<double>(points[i + 1]->y) - p.y;
        // Unit lengths keep the longer step from outweighing the shorter: (1, 0) and (0, 1) give
        // about (0.71, 0.71). An exact reversal sums to zero.
        cv_unit(ax, ay);
        cv_unit(bx, by);
        p.tx = ax + bx, p.ty = ay + by;
        cv_unit(p.tx, p.ty);
    }
    range_start = 0;
    range_end = n;
    while (range_start < n - 1) {
        c_cv_bezier* piece = fit_span(kCvFirstHandle);
        if (!piece)
            return;
        // A piece whose ends meet (a closed loop) cannot be split, so its count says nothing of
        // the fit: it is halved like one that covers too little.
        const bool closed = std::abs(piece->p3[0] - piece->p0[0]) <= 2 && std::abs(piece->p3[1] - piece->p0[1]) <= 2;
        // Forty points need 38 covered. Spans of five points or fewer pass as they are, and
        // halving six or more leaves at least three, so the halving ends before fit_span() runs
        // short of points.
        if (piece->points.size() > 5 && (closed || piece->covered < piece->points.size() * 19 / 20)) {
            delete piece;
            range_end = (range_end + range_start) / 2;
            continue;
        }
        beziers.push_back(piece);
        // The next span starts on this one's last point, so the cubics join there and share its
        // tangent.
        range_start = range_end - 1;
        range_end = n;
    }
}

c_cv_bezier* c_conv_vec::fit_span(int start)
{
    const int count = range_end - range_start;
    if (count < 3)
        return nullptr;
    const c_cv_point& q = *points[range_start];
    const c_cv_point& r = *points[range_end - 1];
    const double chord = std::hypot(static_cast<double>(r.x) - q.x, static_cast<double>(r.y) - q.y);
    c_cv_bezier* best = nullptr;
    // Starting from 100 this visits at most 441 pairs, and a tie keeps the earlier one.
    for (int k = start; k >= 0; k -= kCvHandleStep) {
        try_candidate(q, r, chord, k, k, kCvRefineLevels, best);
        // Shorter handles can only shrink the control box. Once the equal pair just tried leads
        // and its box holds under nine tenths of the points, the rest of the search is skipped.
        if (best && best->a == k && best->b == k &&
            count_in_box(range_start, range_end, q, r, chord, k, k) < count * 9 / 10)
            return best;
        for (int off = 0; off < k; off += kCvHandleStep) {
            try_candidate(q, r, chord, k, off, kCvRefineLevels, best);
            try_candidate(q, r, chord, off, k, kCvRefineLevels, best);
        }
    }
    return best;
}

namespace {

// The candidate's control points as doubles: handles along the end tangents, a and b percent of
// the chord long.
void candidate_controls(const c_cv_point& q, const c_cv_point& r, double chord, int a, int b, double out[8])
{
    out[0] = q.x, out[1] = q.y;
    out[2] = q.x + a * chord * q.tx / 100, out[3] = q.y + a * chord * q.ty / 100;
    // Subtracted because the tangent at r points onward, out of the span. A chord of 2560 and b of
    // 50 give a handle of 1280 units, or 5 pixels.
    out[4] = r.x - b * chord * r.tx / 100, out[5] = r.y - b * chord * r.ty / 100;
    out[6] = r.x, out[7] = r.y;
}

// The input is already in fixed point, so it is only clamped: converting a double beyond int32_t's
// range is undefined.
int32_t cv_truncate(double v)
{
    constexpr double kLimit = 2.0e9;
    if (!(v > -kLimit))
        return std::isnan(v) ? 0 : static_cast<int32_t>(-kLimit);
    return static_cast<int32_t>(std::min(v, kLimit));
}

}  // namespace

void c_conv_vec::try_candidate(const c_cv_point& first, const c_cv_point& last, double chord, int a, int b,
                               int levels, c_cv_bezier*& best)
{
    double c[8];
    candidate_controls(first, last, chord, a, b, c);
    int32_t control[8];
    for (int k = 0; k < 8; ++k)
        control[k] = cv_truncate(c[k]);
    auto* piece = new c_cv_bezier(control, a, b);
    const int end = std::min(points.size(), static_cast<int>(range_end));
    for (int i = range_start; i < end; ++i)
        piece->points.push_back(points[i]);
    piece->refine(levels);
    piece->covered_count();
    // best owns the leading piece, so whichever of the two loses is freed here.
    if (best && best->covered >= piece->covered) {
        delete piece;
        return;
    }
    delete best;
    best = piece;
}

int c_conv_vec::count_in_box(int first_index, int end_index, const c_cv_point& first, const c_cv_point& last,
                             double chord, int a, int b) const
{
    double c[8];
    candidate_controls(first, last, chord, a, b, c);
    // Truncation keeps order, so this equals the box of the truncated control points that
    // try_candidate() uses.
    const int32_t x0 = cv_truncate(std::min({c[0], c[2], c[4], c[6]}));
    const int32_t x1 = cv_truncate(std::max({c[0], c[2], c[4], c[6]}));
    const int32_t y0 = cv_truncate(std::min({c[1], c[3], c[5], c[7]}));
    const int32_t y1 = cv_truncate(std::max({c[1], c[3], c[5], c[7]}));
    int n = 0;
    for (int i = first_index; i < end_index && i < points.size(); ++i) {
        const c_cv_point& p = *points[i];
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
            ++n;
    }
    return n;
}

}  // namespace paint
