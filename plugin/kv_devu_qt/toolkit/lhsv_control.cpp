/*
 * Computes the picker's picture on the CPU, shows it as one bitmap and turns mouse positions into
 * colours. Geometry derives the triangle from the side, and its scan fills both the saturation and
 * value table and the triangle's pixels, so the two agree. Painting creates the surface and ring
 * when absent, refreshes a dirty triangle, uploads the pixels and then draws two markers over
 * them. A press fixes the drag mode, and drag_to stores the new colour, marks the triangle dirty
 * and asks for a repaint. A resize drops the surface, bitmap and table together, because all three
 * depend on the side.
 */
#include "kv_devu_qt/toolkit/lhsv_control.h"

#include <cmath>

#include "kv_devu_qt/toolkit/lgraphics.h"

namespace kvdevu {

namespace {

constexpr double sqrt3 = 1.7320508075688772;
constexpr double pi = 3.14159265358979323846;
// Used both for the background and for blending the ring's edges, so the edges fade into their
// surroundings without a seam.
constexpr int grey = 178;
// The largest side a surface is made for (64 MiB of pixels); a wider control draws nothing.
constexpr int max_side = 4096;

// Truncates, so callers wanting the nearest byte add 0.5 first. fmax prefers a number over NaN,
// which makes NaN come out as 0.
uint8_t unit_byte(double x) { return static_cast<uint8_t>(std::fmin(std::fmax(x, 0.0), 255.0)); }

// The size of the angle of (dx, dy) from the +x direction in whole degrees, truncated: 0 to 180,
// 0 at the centre. The angle itself is negative above the centre (dy < 0), and the truncation
// is towards zero, so the angle of the mirror image (dx, -dy) is exactly the negated one.
int angle_degrees(double dx, double dy) {
    const double d = std::sqrt(dx * dx + dy * dy);
    // Keeps acos within its domain: a quotient rounded past 1, or a NaN, gives 0 instead of an
    // undefined conversion to int.
    if (d == 0 || !(dx / d >= -1 && dx / d <= 1)) return 0;
    return int(std::acos(dx / d) * 180 / pi);
}

// One correction is enough, because callers pass 150 plus or minus an angle of at most 180, which
// is -30 to 330.
int wrap_hue(int hue) {
    if (hue < 0) hue += 360;
    if (hue >= 360) hue -= 360;
    return hue;
}

}  // namespace

Image32::Image32(int w, int h) : width(w), height(h), stride(w * 4), pixels(size_t(h) * size_t(w) * 4) {}

// Side 200 with ratio 0.75 gives half 100, c 75, xL 62.5, xA 175, yT about 35, yB about 165 and k
// about 0.577. The initialisers rely on side, half and c being declared in that order.
LHsvControl::Geometry::Geometry(int s, double ring_ratio) : side(s), half(s * 0.5), c(half * ring_ratio) {
    xL = half - c / 2;
    xA = half + c;
    yT = half - c * sqrt3 / 2;
    yB = half + c * sqrt3 / 2;
    k = (yB - yT) / (xA - xL) * 0.5;
}

// Turns the axes by 30 degrees so that v falls linearly along Y, from 1 on the edge between the
// white and pure hue corners to 0 at the black one. X divided by the triangle's width at that v
// gives s. The right corner yields s 1 and v 1, the upper left s 0 and v 1. Only s is limited
// here; v can leave 0 to 1 for points outside.
void LHsvControl::Geometry::sv(double px, double py, double& s, double& v) const {
    const double dx = px - half, dy = py - half;
    const double X = dx * sqrt3 / 2 + dy / 2;
    const double Y = -dx / 2 + dy * sqrt3 / 2;
    v = (c - Y) / (1.5 * c);
    // At the black corner the width is zero and every saturation looks the same, so a middle value
    // replaces the division by zero.
    if (c - Y == 0) {
        s = 0.5;
        return;
    }
    s = std::fmin(std::fmax(X / (c * sqrt3 * v) + 0.5, 0.0), 1.0);
}

template <class Within, class F>
void LHsvControl::Geometry::scan(Within within_apex, F f) const {
    double top = yT, bottom = yB;
    for (int x = int(xL); within_apex(x); ++x, top += k, bottom -= k) {
        // Skipping a column still runs the loop's step, so top and bottom stay in line with x.
        if (x < 0 || x >= side) continue;
        for (int y = std::max(0, int(std::ceil(top))); y < side && y <= bottom; ++y) f(x, y);
    }
}

int LHsvControl::side() const {
    // An existing surface decides the side, so geometry and table always match its pixels even if
    // the width field changes without on_resized.
    if (surface) return surface->width;
    // Written as a negated comparison so that a NaN width is refused as well as a negative one.
    if (!(width >= 0) || width > max_side) return 0;
    return int(width);
}

LHsvControl::Geometry LHsvControl::geometry() const { return Geometry(side(), ring_ratio); }

void LHsvControl::arrange_width(LLayoutContext*, float w) {
    width = w;
    height = w;
    on_resized({w, w});
}

void LHsvControl::on_resized(LSize) {
    surface.reset();
    surface_bitmap.reset();
    sv_table.reset();
    triangle_dirty = true;
}

int LHsvControl::hue_at(double px, double py) const {
    const double half = side() * 0.5;
    const double dy = py - half;
    const int t = angle_degrees(px - half, dy);
    // Rows above the centre take the negated angle: a point straight up has t 90 and hue 60, one
    // straight down hue 240.
    return wrap_hue(150 + (dy < 0 ? -t : t));
}

void LHsvControl::build_sv_table() {
    if (sv_table) return;
    const Geometry geo = geometry();
    sv_table = std::make_shared<SvData>(geo.side, geo.side);
    // The empty table is still stored, so code that dereferences sv_table after this call works at
    // side 0.
    if (geo.side == 0) return;
    SvData& table = *sv_table;
    // Includes a column lying exactly on xA, which draw_triangle leaves out, so every pixel
    // painted there has a filled cell.
    geo.scan([&](int x) { return x <= geo.xA; },
             [&](int x, int y) {
                 double s, v;
                 geo.sv(x, y, s, v);
                 table.at(x, y) = {unit_byte(s * 255 + 0.5), unit_byte(v * 255 + 0.5), 1};
             });
}

void LHsvControl::draw_ring() {
    if (!surface) return;
    const Geometry geo = geometry();
    const double half = geo.half, c = geo.c;
    const double inner2 = c * c, inner_edge2 = (c + 1) * (c + 1);
    const double outer_edge2 = (half - 1) * (half - 1), outer2 = half * half;
    double inner_steps[16], outer_steps[16];
    for (int k = 0; k < 16; ++k) {
        inner_steps[k] = (c + k / 16.0) * (c + k / 16.0);
        outer_steps[k] = (half - 1 + k / 16.0) * (half - 1 + k / 16.0);
    }
    auto put = [](uint8_t* p, int n, int hue) {
        if (n < 0) {
            p[0] = p[1] = p[2] = grey;
        } else {
            const LRgb8 rgb = hsv_to_rgb_approx({hue, 255, 255});
            p[0] = uint8_t((n * grey + rgb.r * (16 - n)) >> 4);
            p[1] = uint8_t((n * grey + rgb.g * (16 - n)) >> 4);
            p[2] = uint8_t((n * grey + rgb.b * (16 - n)) >> 4);
        }
        p[3] = 255;
    };
    // The picture is symmetric about the centre's row: row S - y mirrors row y (same distances,
    // negated angles), so each pair of rows takes one arc cosine a pixel.
    const int s = surface->width;
    for (int y = 0; y <= int(half) && y < s; ++y) {
        const int mirror = s - y;
        const size_t stride = size_t(surface->stride);
        uint8_t* row = &surface->pixels[size_t(y) * stride];
        // Row 0 has no partner, and the centre row of an even side is its own: at side 200, rows 1
        // and 199 pair up while 0 and 100 stand alone.
        uint8_t* mirror_row = mirror < s && mirror != y ? &surface->pixels[size_t(mirror) * stride] : nullptr;
        const double dy = y - half;
        for (int x = 0; x < s; ++x) {
            const double u = (x - half) * (x - half) + dy * dy;
            int n = -1;  // sixteenths of grey; -1 for grey alone
            if (u >= inner2 && u < inner_edge2) {
                // Counts the sixteenth-pixel steps still beyond the point, so grey fades out going
                // into the ring. At distance c + 0.5, n is 7 and a channel of 255 becomes (7 * 178
                // + 255 * 9) >> 4 = 221.
                n = 0;
                for (int k = 0; k < 16; ++k) n += u < inner_steps[k];
            } else if (u >= outer_edge2 && u < outer2) {
                // The outer edge runs the other way, from 1 just inside it to 16, which is pure
                // grey, at the rim.
                n = 16;
                for (int k = 0; k < 16; ++k) n -= u < outer_steps[k];
            } else if (u >= inner_edge2 && u < outer_edge2) {
                n = 0;
            }
            const int t = n < 0 ? 0 : angle_degrees(x - half, dy);
            put(row + size_t(x) * 4, n, wrap_hue(150 + (dy < 0 ? -t : t)));
            if (mirror_row) put(mirror_row + size_t(x) * 4, n, wrap_hue(150 + t));
        }
    }
}

void LHsvControl::draw_triangle() {
    triangle_dirty = false;
    build_sv_table();
    if (!surface) return;
    const Geometry geo = geometry();
    const int h = get_hsv().h;
    SvData& table = *sv_table;
    Image32& image = *surface;
    // The set of pixels depends only on the side, so a redraw covers the former triangle
    // completely and the ring can stay.
    geo.scan([&](int x) { return x < geo.xA; },
             [&](int x, int y) {
                 const SvData::Cell& cell = table.at(x, y);
                 const LRgb8 rgb = hsv_to_rgb_approx({h, cell.s, cell.v});
                 uint8_t* p = &image.pixels[size_t(y) * size_t(image.stride) + size_t(x) * 4];
                 p[0] = rgb.r;
                 p[1] = rgb.g;
                 p[2] = rgb.b;
                 p[3] = 255;
             });
}

void LHsvControl::on_paint(LGraphics* g) {
    if (!surface) {
        const int s = side();
        if (s <= 0) return;
        surface = std::make_shared<Image32>(s, s);
        surface_bitmap = g->create_bitmap(unsigned(s), unsigned(s));
        draw_ring();
    }
    if (triangle_dirty) draw_triangle();
    if (surface_bitmap) {
        surface_bitmap->copy_pixels(
            KvPixelDesc{surface->pixels.data(), surface->width, surface->height, surface->stride, 0});
        g->draw_bitmap(surface_bitmap, {0, 0, width, height}, 1);
    }

    // The triangle's marker is placed by searching the table for the cell with the smallest
    // squared distance to the current colour.
    const LHsv c = get_hsv();
    build_sv_table();
    const SvData& table = *sv_table;
    // Rows from the top, each from the left, a later cell winning only when strictly nearer;
    // cells outside the triangle's bounding box are never inside, so the walk skips them.
    const Geometry geo = geometry();
    const int x0 = std::max(0, int(geo.xL)), x1 = std::min(table.width, int(geo.xA) + 1);
    const int y0 = std::max(0, int(geo.yT)), y1 = std::min(table.height, int(geo.yB) + 1);
    int best = -1, best_x = 0, best_y = 0;
    for (int y = y0; y < y1; ++y) {
        const SvData::Cell* row = &table.cells[size_t(y) * size_t(table.width)];
        for (int x = x0; x < x1; ++x) {
            if (!row[x].inside) continue;
            const int ds = row[x].s - c.s, dv = row[x].v - c.v;
            const int d = ds * ds + dv * dv;
            if (best < 0 || d < best) {
                best = d;
                best_x = x;
                best_y = y;
            }
        }
    }
    if (best >= 0) draw_marker(g, float(best_x), float(best_y));

    const double half = side() * 0.5;
    // Undoes hue_at: hue 240 is a quarter turn, which at side 200 puts the marker near (100, 185),
    // below the centre. The factor 0.85 keeps it within the ring at the default ratio of 0.75.
    const double a = (c.h - 150) * pi / 180;
    draw_marker(g, float(int(std::cos(a) * half * 0.85 + half)), float(int(std::sin(a) * half * 0.85 + half)));
}

void LHsvControl::draw_marker(LGraphics* g, float cx, float cy) {
    // A white circle around a black one keeps the marker visible on light and dark colours alike.
    g->draw_ellipse({cx, cy}, 4, 4, {1, 1, 1, 1}, 1);
    g->draw_ellipse({cx, cy}, 2, 2, {0, 0, 0, 1}, 1);
}

void LHsvControl::sv_at(int px, int py, int& s, int& v) {
    build_sv_table();
    const Geometry geo = geometry();
    double x = px;
    if (x < geo.xL) {
        if (py >= geo.yB) {
            s = v = 0;
            return;
        }
        // Other points left of the triangle slide horizontally onto its left edge, where the
        // vertical limits below still apply.
        x = geo.xL;
    }
    if (x > geo.xA) {
        s = v = 255;
        return;
    }
    const double shift = (x - geo.xL) * geo.k;
    const double bottom = geo.yB - shift, top = geo.yT + shift;
    const double yc = std::fmin(bottom, std::fmax(top, double(py)));
    const int cx = int(x), cy = int(yc);
    SvData& table = *sv_table;
    // The table is preferred so that a pick returns the values the pixel was painted with.
    // Truncating the clamped point can land just outside the filled cells, and then the formula
    // answers instead.
    if (cx >= 0 && cy >= 0 && cx < table.width && cy < table.height && table.at(cx, cy).inside) {
        s = table.at(cx, cy).s;
        v = table.at(cx, cy).v;
    } else {
        double fs, fv;
        geo.sv(x, yc, fs, fv);
        s = unit_byte(fs * 255);
        v = unit_byte(fv * 255);
    }
    // The lower edge is full saturation throughout, so points on or under it get exactly 255
    // whatever the rounding gave.
    if (py >= bottom) s = 255;
}

void LHsvControl::on_left_down(LMouseEvent* e) {
    drag_mode = 0;  // a corner of the square picks nothing, and neither does its drag
    if (side() == 0) return;
    const double half = side() * 0.5;
    const double d2 = (e->y - half) * (e->y - half) + (e->x - half) * (e->x - half);
    // Squared radii avoid a root. At side 200 the ring takes distances between 75 and 100, the
    // disc up to 75 picks saturation and value, and anything farther leaves the mode at 0.
    const double c2 = ring_ratio * half * half * ring_ratio;
    if (d2 > c2 && d2 < half * half) {
        drag_mode = 1;
        drag_to(e->x, e->y);
    } else if (d2 <= c2) {
        drag_mode = 2;
        drag_to(e->x, e->y);
    }
}

void LHsvControl::on_mouse_move(LMouseEvent* e) {
    if (e->left_down) drag_to(e->x, e->y);
}

void LHsvControl::on_left_up(LMouseEvent*) { drag_mode = 0; }

void LHsvControl::drag_to(float px, float py) {
    const LHsv c = get_hsv();
    // The mode from the press decides, not the pointer's present place, so a hue drag may cross
    // the triangle without changing s or v.
    if (drag_mode == 1) {
        set_hsv({hue_at(px, py), c.s, c.v});
    } else if (drag_mode == 2) {
        int s = 0, v = 0;
        sv_at(int(px), int(py), s, v);
        set_hsv({c.h, uint8_t(s), uint8_t(v)});
    } else {
        return;
    }
    // on_paint reuses the old triangle unless this is set, so a repaint alone would keep showing
    // the previous hue.
    triangle_dirty = true;
    invalidate();
}

}  // namespace kvdevu
