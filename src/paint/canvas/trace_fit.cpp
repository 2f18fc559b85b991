/*
 * Bends the segments of a path toward dark pixels by trying many candidate curves. fit_trace
 * clones the path and lets fit_trace_segment read each segment from the original and write to the
 * clone, so one fit does not influence the next. Each candidate is an m_bezier, whose score is the
 * sum of pixel scores from trace_darkness gathered by repeated halving. trace_darkness_at stands
 * apart from the search and turns the mean darkness around a point into a pressure.
 */
#include "paint/canvas/trace_fit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/bitmap/be_bitmap.h"
#include "paint/bitmap/dib.h"
#include "paint/layer/path.h"
#include "paint/picture/pic.h"

namespace paint {

namespace {

int score_levels(const trace_darkness& source, const bezier_fixed& c, int levels)
{
    // A piece is sampled at its start only, so the curve's very end point is not scored.
    if (levels <= 0)
        return source.sample_score(c.x0 / 256, c.y0 / 256);
    bezier_fixed left, right;
    bezier_fixed_halve(c, left, right);
    int sum = score_levels(source, left, levels - 1) + score_levels(source, right, levels - 1);
    // The two tests run in sequence: -150 becomes -250, while -201 becomes -401 and then -501.
    // Since this happens at each level, a long pale stretch costs far more than scattered pale
    // samples.
    if (sum < -200)
        sum -= 200;
    if (sum < -100)
        sum -= 100;
    return sum;
}

double trace_length(pos2d a, pos2d b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// Whether a channel is edited and the picture's size are read once, here; an object kept across a
// change of either would go on using the old values.
trace_darkness::trace_darkness(Pic& pic_)
    : pic(pic_), channel(pic_.current_channel_layer() != nullptr), width(pic_.width), height(pic_.height)
{
}

int trace_darkness::darkness(int x, int y) const
{
    if (channel) {
        // The block of 64 x 64 pixels that holds the pixel is loaded before the sheet is read.
        pic.load_sheet_block_for_reading(x / 64, y / 64);
        const be_bitmap* sheet = pic.sheet_bitmap();
        return sheet ? sheet->row(y)[x].stamp : 0;
    }
    if (!pic.composite)
        return 0;
    const unsigned char* p = pic.composite->pixel_ptr(x + 1, y + 1);   // blue, green, red
    // The weights add up to 256, so white gives 0 and black 255.
    return 255 - ((77 * p[2] + 150 * p[1] + 29 * p[0]) >> 8);
}

int trace_darkness::sample_score(int x, int y) const
{
    // darkness() does not check its coordinates, so this test must come first.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const int d = darkness(x, y);
    if (channel)
        return d > 50 ? 50 : d == 0 ? -1 : d;
    return d > 100 ? 100 : d == 0 ? -51 : d;
}

int bezier_fixed_darkness(const trace_darkness& source, const bezier_fixed& curve, int levels)
{
    return score_levels(source, curve, levels);
}

m_bezier::m_bezier(const trace_darkness& source, pos2d p0_, pos2d c1_, pos2d c2_, pos2d p3_)
    : p0(p0_), c1(c1_), c2(c2_), p3(p3_)
{
    fixed.x0 = to_fixed(p0.x), fixed.y0 = to_fixed(p0.y);
    fixed.x1 = to_fixed(c1.x), fixed.y1 = to_fixed(c1.y);
    fixed.x2 = to_fixed(c2.x), fixed.y2 = to_fixed(c2.y);
    fixed.x3 = to_fixed(p3.x), fixed.y3 = to_fixed(p3.y);
    score = bezier_fixed_darkness(source, fixed, kTraceScoreLevels);
    fixed.count = score;
}

void fit_trace_segment(const trace_darkness& source, c_path_item& a_fit, c_path_item& b_fit, const c_path_item& a,
                       const c_path_item& b, int range)
{
    const pos2d a0 = a.anchor, a1 = b.anchor, h0 = a.out, h1 = b.in;
    const double chord = trace_length(a0, a1);
    // A handle of zero length has no direction to search along.
    if (chord == 0 || trace_length(a0, h0) == 0 || trace_length(a1, h1) == 0)
        return;
    const double r = std::atan2(h0.y - a0.y, h0.x - a0.x) * 180 / M_PI;
    // The user's own curve is scored first and a candidate must beat it strictly, so a tie keeps
    // the user's handles.
    const m_bezier unchanged(source, a0, h0, h1, a1);
    int best_score = kTraceScoreFloor;
    pos2d best_c1 = h0, best_c2 = h1;
    if (unchanged.score > best_score) {
        best_score = unchanged.score;
        best_c1 = unchanged.c1;
        best_c2 = unchanged.c2;
    }
    // A chord of 200 gives steps of 5, with handle lengths from 5 to 195.
    const double step = chord / kTraceHandleSteps;
    // A range of 2 tries 5 directions x 39 lengths = 195 candidates; a range of 0 tries 39.
    for (int k = -range; k <= range; ++k) {
        const double theta = (r + k) * M_PI / 180;
        const double dx = std::cos(theta), dy = std::sin(theta);
        for (int j = 1; j < kTraceHandleSteps; ++j) {
            const m_bezier candidate(source, a0, {a0.x + j * step * dx, a0.y + j * step * dy}, h1, a1);
            if (candidate.score > best_score) {
                best_score = candidate.score;
                best_c1 = candidate.c1;
                best_c2 = candidate.c2;
            }
        }
    }
    // The copies then keep the handles they were cloned with.
    if (best_score <= 0)
        return;
    a_fit.out = best_c1;
    b_fit.in = best_c2;
}

SubPath* fit_trace(const trace_darkness& source, const SubPath& path)
{
    std::unique_ptr<SubPath> fitted(path.clone());
    for (int i = 0; i + 1 < path.size(); ++i)
        fit_trace_segment(source, *fitted->item(i), *fitted->item(i + 1), *path.item(i), *path.item(i + 1),
                          i == 0 ? 2 : 0);
    return fitted.release();
}

double trace_darkness_at(const trace_darkness& source, pos2d point, double brush_size, int shape_pressure_percent)
{
    const double radius = brush_size * 0.5;
    const int x0 = std::max(0, static_cast<int>(point.x - radius));
    const int x1 = std::min(source.width - 1, static_cast<int>(point.x + radius));
    const int y0 = std::max(0, static_cast<int>(point.y - radius));
    const int y1 = std::min(source.height - 1, static_cast<int>(point.y + radius));
    // The box lies wholly outside the picture; this 1 is not scaled by the shape pressure.
    if (x0 > x1 || y0 > y1)
        return 1;
    double sum = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            sum += source.darkness(x, y);
    const double mean = sum / (double(x1 - x0 + 1) * (y1 - y0 + 1));
    // A mean of 31.5 gives 0.5, and with a shape pressure of 80 percent the result is 0.4.
    const double m = std::min(1.0, mean / 63);
    return std::max(0.4, m) * shape_pressure_percent / 100;
}

}  // namespace paint
