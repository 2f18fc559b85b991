// Linear and radial gradients of the brush engine: each row of the picture is built in the row
// buffers and blended into the working sheet with its coverage.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paint/brush/brush_span.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic.h"
#include "paint/settings/config_params.h"
#include "paint/seams/stroke_options.h"

namespace paint {

namespace {

// B, G, R, A, each 0 to 65280.
struct grad_color {
    int64_t v[4] = {0, 0, 0, 0};
};

grad_color with_alpha(Rgb rgb, int64_t alpha) {
    grad_color c;
    c.v[0] = rgb.b * 256, c.v[1] = rgb.g * 256, c.v[2] = rgb.r * 256, c.v[3] = alpha;
    return c;
}

int64_t gradient_opacity_alpha() { return int64_t{std::min(std::max(params::gradient_opacity, 0), 256)} * 255; }

// The far colour: the back colour, or the selected one fully transparent for kind 2.
grad_color far_color() {
    if (params::gradient_kind == 2) return with_alpha(selected_color(), 0);
    return with_alpha(back_color(), gradient_opacity_alpha());
}

brush_kernel gradient_kernel() {
    if (params::gradient_blend == 2) return brush_px_multiply;
    if (params::gradient_blend == 3) return brush_px_screen;
    return brush_px_normal;
}

// A double truncated toward zero into a range that every later difference and product fits.
int64_t trunc_clamped(double v) {
    constexpr double kLimit = 1152921504606846976.0;  // 2^60
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::max(-kLimit, std::min(kLimit, v)));
}

class gradient_rows {
public:
    explicit gradient_rows(BrushEngine& engine) : engine(engine), width(engine.picture->width) {}

    void put(int x, const grad_color& c) {
        uint16_t* p = &engine.gradient_colors[3 * size_t(x)];
        p[0] = uint16_t(c.v[0]), p[1] = uint16_t(c.v[1]), p[2] = uint16_t(c.v[2]);
        engine.gradient_alpha[x] = uint16_t(c.v[3]);
    }

    void fill(const grad_color& c) {
        for (int x = 0; x < width; ++x) put(x, c);
    }

    // From ca at xa to cb at xb in 8.8 fixed point over the whole row; false (row not written)
    // when both ends coincide. Pixels left of xa take ca, from xb on the value reached at xb.
    bool span(int64_t xa, grad_color ca, int64_t xb, grad_color cb) {
        if (xb < xa) std::swap(xa, xb), std::swap(ca, cb);
        if (xa == xb) return false;
        const int64_t d = xb - xa;
        int64_t step[4];
        for (int k = 0; k < 4; ++k) step[k] = (cb.v[k] - ca.v[k]) * 256 / d;
        for (int x = 0; x < width; ++x) {
            const int64_t run = std::min<int64_t>(std::max<int64_t>(x - xa, 0), d);
            grad_color c;
            for (int k = 0; k < 4; ++k) c.v[k] = ((ca.v[k] << 8) + step[k] * run) >> 8;
            put(x, c);
        }
        return true;
    }

    BrushEngine& engine;
    int width;
};

grad_color mix(const grad_color& inner, const grad_color& outer, double t) {
    grad_color c;
    for (int k = 0; k < 4; ++k) c.v[k] = static_cast<int64_t>(inner.v[k] * (1.0 - t) + outer.v[k] * t);
    return c;
}

// One row of a radial gradient: distances from the true centre, written outward from its column
// (clamped into the row) in both directions until the circle's edge, the outer colour beyond.
void radial_row(gradient_rows& rows, int y, double cx, double cy, double r, const grad_color& inner,
                const grad_color& outer) {
    const int64_t centre = trunc_clamped(cx);
    const double dy = y - cy;
    const auto colour_at = [&](int x, bool& outside) {
        const double d = std::hypot(x - cx, dy);
        outside = outside || d >= r;
        rows.put(x, outside ? outer : mix(inner, outer, d / r));
    };
    bool outside = false;
    for (int64_t x = std::max<int64_t>(centre, 0); x < rows.width; ++x) colour_at(int(x), outside);
    outside = false;
    for (int64_t x = std::min<int64_t>(centre - 1, rows.width - 1); x >= 0; --x) colour_at(int(x), outside);
}

bool usable(pos2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void BrushEngine::gradient_write_row(int y, int x0, int x1, brush_kernel kernel) {
    Pic& pic = *picture;
    if (pic.has_selection && pic.paper && pic.paper->selection) {
        // A full selection leaves the coverage as it is.
        const unsigned char* sel = pic.paper->selection->row(y);
        for (int x = x0; x < x1; ++x) gradient_alpha[x] = static_cast<uint16_t>(gradient_alpha[x] * sel[x] / 255);
    }
    const Rgb s = selected_color();
    brush_span span;
    span.coverage = gradient_alpha.data() + x0;
    span.cells = pic.sheet_bitmap()->row(y) + x0;
    span.count = x1 - x0;
    span.x = x0;
    span.y = y;
    span.const_r = uint16_t(s.r * 256), span.const_g = uint16_t(s.g * 256), span.const_b = uint16_t(s.b * 256);
    span.colors = gradient_colors.data() + 3 * size_t(x0);
    span.color_stride = 3;
    span.brush = stroke_brush();
    kernel(span);
}

void BrushEngine::fill_linear_gradient(pos2d p0, pos2d p1) {
    if (!picture || !picture->sheet_bitmap() || !usable(p0) || !usable(p1)) return;
    if (p0.x == p1.x && p0.y == p1.y) return;
    Pic& pic = *picture;
    const grad_color start = with_alpha(selected_color(), gradient_opacity_alpha()), end = far_color();
    const brush_kernel kernel = gradient_kernel();
    pic.touch_rect(0, 0, pic.width, pic.height);
    gradient_colors.assign(3 * size_t(pic.width), 0);
    gradient_alpha.assign(size_t(pic.width), 0);
    gradient_rows rows(*this);
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    if (x0 != x1 && y0 != y1) {
        const double m = -1.0 / ((y1 - y0) / (x1 - x0));
        for (int y = 0; y < pic.height; ++y)
            if (rows.span(trunc_clamped((y - (y0 - m * x0)) / m), start, trunc_clamped((y - (y1 - m * x1)) / m), end))
                gradient_write_row(y, 0, pic.width, kernel);
    } else if (y0 == y1) {
        if (rows.span(trunc_clamped(x0), start, trunc_clamped(x1), end))
            for (int y = 0; y < pic.height; ++y) gradient_write_row(y, 0, pic.width, kernel);
    } else {
        int64_t ya = trunc_clamped(y0), yb = trunc_clamped(y1);
        grad_color ca = start, cb = end;
        if (yb < ya) std::swap(ya, yb), std::swap(ca, cb);
        // Both ends on one row: above it the start colour, from it on the end colour.
        int64_t step[4] = {0, 0, 0, 0};
        if (yb > ya)
            for (int k = 0; k < 4; ++k) step[k] = (cb.v[k] - ca.v[k]) * 256 / (yb - ya);
        for (int y = 0; y < pic.height; ++y) {
            if (y < ya) rows.fill(ca);
            else if (y >= yb) rows.fill(cb);
            else {
                grad_color c;
                for (int k = 0; k < 4; ++k) c.v[k] = ((ca.v[k] << 8) + step[k] * (y - ya)) >> 8;
                rows.fill(c);
            }
            gradient_write_row(y, 0, pic.width, kernel);
        }
    }
    gradient_colors = {};
    gradient_alpha = {};
}

void BrushEngine::fill_radial_gradient(pos2d centre, pos2d edge) {
    if (!picture || !picture->sheet_bitmap() || !usable(centre) || !usable(edge)) return;
    if (centre.x == edge.x && centre.y == edge.y) return;
    Pic& pic = *picture;
    const double r = std::hypot(edge.x - centre.x, edge.y - centre.y);
    if (!std::isfinite(r) || r <= 0) return;
    const grad_color inner = with_alpha(selected_color(), gradient_opacity_alpha()), outer = far_color();
    const brush_kernel kernel = gradient_kernel();
    const int64_t band0 = trunc_clamped(std::floor(centre.y - r)), band1 = trunc_clamped(std::ceil(centre.y + r));
    int64_t first = 0, last = pic.height;
    // A transparent outside changes nothing: only the circle's rows are written.
    if (outer.v[3] == 0) first = std::max<int64_t>(band0, 0), last = std::min<int64_t>(band1, pic.height);
    if (first >= last) return;
    pic.touch_rect(0, int(first), pic.width, int(last - first));
    gradient_colors.assign(3 * size_t(pic.width), 0);
    gradient_alpha.assign(size_t(pic.width), 0);
    gradient_rows rows(*this);
    for (int64_t y = first; y < last; ++y) {
        if (y < band0 || y >= band1) rows.fill(outer);
        else radial_row(rows, int(y), centre.x, centre.y, r, inner, outer);
        gradient_write_row(int(y), 0, pic.width, kernel);
    }
    gradient_colors = {};
    gradient_alpha = {};
}

}  // namespace paint
