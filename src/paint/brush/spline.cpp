/*
 * Fits a natural cubic spline through control points, evaluates it, and converts curves from and
 * to text holding x y pairs of integers in units of 1/4096. The editing methods change only the
 * points; compute copies them into x and y and solves for the curvature terms m. Since evaluate
 * reads only what compute left behind, compute must run after an edit for it to take effect;
 * from_text runs it itself.
 */
#include "paint/brush/spline.h"

#include "paint/base/utility.h"

#include <climits>
#include <cmath>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(const char*& cursor, const char* end) {
    while (cursor != end && is_blank(*cursor)) ++cursor;
}

// Coordinates of editor-made points may lie anywhere; the text keeps them within int.
int to_fixed_4096(double v) {
    // NaN fails the first comparison and becomes INT_MIN. The limits are tested before the cast
    // because converting a double outside the int range is undefined.
    const double scaled = std::trunc(v * 4096.0);
    if (!(scaled > INT_MIN)) return INT_MIN;
    if (scaled > INT_MAX) return INT_MAX;
    return static_cast<int>(scaled);
}

}  // namespace

c_spline::~c_spline() {
    for (int i = 0; i < points.size(); ++i) delete points.at(i);
    points.resize(0);
}

void c_spline::add_point(double px, double py) { points.push_back(new c_spline_point{px, py}); }

void c_spline::insert_point(double px, double py, int index) {
    points.insert(index, new c_spline_point{px, py});
}

void c_spline::remove_point(int index) {
    // The first and last points cannot be removed, so their indices are ignored just like those
    // out of range.
    if (index <= 0 || index >= points.size() - 1) return;
    delete points.at(index);
    points.erase_range(index, index + 1);
}

void c_spline::set_point(int index, double px, double py) {
    if (index < 0 || index >= points.size()) return;
    *points.at(index) = c_spline_point{px, py};
}

void c_spline::compute() {
    const int n = points.size();
    if (n != count) {
        const size_t size = static_cast<size_t>(n);
        x.assign(size, 0.0);
        y.assign(size, 0.0);
        m.assign(size, 0.0);
        diagonal.assign(size, 0.0);
        h.assign(size, 0.0);
        count = n;
    }
    increasing = true;
    for (int i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = points.at(i)->x;
        y[static_cast<size_t>(i)] = points.at(i)->y;
        m[static_cast<size_t>(i)] = 0.0;
        if (i > 0 && !(x[static_cast<size_t>(i)] > x[static_cast<size_t>(i - 1)])) increasing = false;
    }
    // With every m left at 0 the curved terms in evaluate vanish and the curve is straight between
    // neighbouring points. Leaving here also keeps zero widths out of the divisions below.
    if (n < 3 || !increasing) return;

    // Slopes of the intervals, slope[i + 1] for interval i.
    std::vector<double> slope(static_cast<size_t>(n), 0.0);
    for (size_t i = 0; i + 1 < static_cast<size_t>(n); ++i) {
        h[i] = x[i + 1] - x[i];
        slope[i + 1] = (y[i + 1] - y[i]) / h[i];
    }
    // Forward elimination of the tridiagonal system; m holds the right side meanwhile.
    const size_t last = static_cast<size_t>(n) - 1;
    // There is one equation per inner point, and m is a sixth of the second derivative. For (0,
    // 0), (0.5, 1), (1, 1) the slopes are 2 and 0, so diagonal[1] = 2, the right side is -2 and
    // m[1] ends as -1; evaluate(0.25) then gives 0.59375.
    diagonal[1] = 2.0 * (x[2] - x[0]);
    m[1] = slope[2] - slope[1];
    for (size_t i = 1; i + 2 <= last; ++i) {
        const double a = h[i] / diagonal[i];
        m[i + 1] = slope[i + 2] - slope[i + 1] - a * m[i];
        diagonal[i + 1] = 2.0 * (x[i + 2] - x[i]) - a * h[i];
    }
    // Back substitution; m[last] stays 0 (natural end).
    for (size_t i = last - 1; i >= 1; --i) m[i] = (m[i] - h[i] * m[i + 1]) / diagonal[i];
}

double c_spline::evaluate(double xv) const {
    const int n = count;
    if (n < 2) return xv;
    // Two points give a straight line with xv itself as the fraction of the way from y[0] to y[1];
    // x is not read.
    if (n == 2) return y[0] + (y[1] - y[0]) * xv;

    int lo = 0;
    int hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (x[static_cast<size_t>(mid)] < xv) lo = mid + 1;
        else hi = mid;
    }
    // The search ends at n when xv lies beyond the last x, and this brings it back to the last
    // interval. Values before the first x use interval 0, so the end cubics simply continue
    // outside the points.
    const int j = lo == n ? n - 1 : lo;
    const size_t k = j == 0 ? 0 : static_cast<size_t>(j - 1);

    const double t = xv - x[k];
    const double w = x[k + 1] - x[k];
    if (!increasing && w == 0.0) return y[k + 1];
    return y[k] + t * ((y[k + 1] - y[k]) / w - (2.0 * m[k] + m[k + 1]) * w +
                       t * (3.0 * m[k] + t * (m[k + 1] - m[k]) / w));
}

int parse_spline_int(const char*& cursor, const char* end) {
    skip_blanks(cursor, end);
    const char* start = cursor;
    while (cursor != end && is_digit(*cursor)) ++cursor;
    // A sign or any other character that is not a digit ends the number, so digits may be empty
    // here.
    std::string digits(start, cursor);
    skip_blanks(cursor, end);
    return string_to_int(digits);
}

std::unique_ptr<c_spline> c_spline::from_text(const std::string& text) {
    auto spline = std::make_unique<c_spline>();
    if (text.empty()) {
        spline->add_point(0.0, 0.0);
        spline->add_point(1.0, 1.0);
    }
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    // Starting at -1 lets the first point have x = 0.
    int previous_x = -1;
    while (cursor != end) {
        const int px = parse_spline_int(cursor, end);
        const int py = parse_spline_int(cursor, end);
        // A repeated or decreasing x would make an interval of zero or negative width.
        if (px <= previous_x) throw "error";
        previous_x = px;
        spline->add_point(px / 4096.0, py / 4096.0);
    }
    spline->compute();
    return spline;
}

std::string spline_to_text(const c_spline* spline) {
    if (!spline) return std::string();
    std::string text;
    for (int i = 0; i < spline->point_count(); ++i) {
        const c_spline_point& p = spline->point(i);
        if (i > 0) text += ' ';
        text += int_to_string(to_fixed_4096(p.x));
        text += ' ';
        text += int_to_string(to_fixed_4096(p.y));
    }
    return text;
}
