#pragma once
// Natural cubic spline through user-edited control points: the response curves of the brush
// pressure settings and the tone curve. Points are kept in ascending x by the editors; the
// curve is solved once per edit (compute) and then sampled (evaluate). In settings a curve is
// a line of integers "x0 y0 x1 y1 ..." in units of 1/4096.
#include "paint/base/ptrvector.h"

#include <memory>
#include <string>
#include <vector>

struct c_spline_point {
    double x;
    double y;
};

class c_spline {
public:
    c_spline() = default;
    virtual ~c_spline();
    c_spline(const c_spline&) = delete;
    c_spline& operator=(const c_spline&) = delete;

    // Solves for the second derivatives after the points changed.
    virtual void compute();
    // The curve's value at x; left and right of the points the end cubics extrapolate.
    virtual double evaluate(double x) const;

    // Reads the text form and computes the curve; an empty text is the identity. Throws
    // boost::bad_lexical_cast on text that is not pairs of unsigned integers and the text
    // "error" when the x values do not strictly increase.
    static std::unique_ptr<c_spline> from_text(const std::string& text);

    void add_point(double x, double y);
    void insert_point(double x, double y, int index);
    // The first and the last point are permanent.
    void remove_point(int index);
    // Moves point index (an index outside the list is ignored); compute follows.
    void set_point(int index, double x, double y);

    int point_count() const { return points.size(); }
    const c_spline_point& point(int i) const { return *points.at(i); }
    // One sixth of the second derivative at point i, as of the last compute.
    double moment(int i) const { return m[static_cast<size_t>(i)]; }

private:
    ptrvector<c_spline_point> points;
    std::vector<double> x, y, m, diagonal, h;
    int count = 0;
    // False when the last compute met x values that do not strictly increase; the curve is then
    // evaluated piecewise linearly so that no division by a zero width happens.
    bool increasing = true;
};

// Reads one unsigned decimal integer surrounded by spaces or tabs and advances the cursor.
int parse_spline_int(const char*& cursor, const char* end);

// The text form, each coordinate times 4096 truncated toward zero; empty for no spline.
std::string spline_to_text(const c_spline* spline);
