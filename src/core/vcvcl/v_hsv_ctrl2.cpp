/*
 * Draws a hue ring around a saturation and value triangle and turns mouse presses into colour
 * changes. Two cached images share one width: ring holds the visible pixels, triangle_map the
 * value and saturation belonging to the triangle's pixels. A press sets drag_mode, the pick
 * methods write to the colour manager and set redraw, and the next on_paint recolours the triangle
 * for the selected hue, copies the ring image out and draws the marks on top. The ring has to be
 * built before the map, which takes its size from it.
 */
#include "core/vcvcl/v_hsv_ctrl2.h"

#include <algorithm>
#include <cmath>

#include "core/vcvcl/tcanvas.h"
#include "core/vcvcl/toolkit_services.h"
#include "paint/base/geometry.h"

namespace {

// Blends in sixteenths: q 0 gives a, q 16 gives b. Channels 255 and 0 at q 4 give 255 * 12 / 16,
// cut to 191.
paint::Rgb mix(paint::Rgb a, paint::Rgb b, int q) {
    return paint::Rgb{static_cast<uint8_t>((a.r * (16 - q) + b.r * q) / 16),
                      static_cast<uint8_t>((a.g * (16 - q) + b.g * q) / 16),
                      static_cast<uint8_t>((a.b * (16 - q) + b.b * q) / 16)};
}

}  // namespace

// Adds 150 degrees to the angle around the centre o and wraps once, which is enough for angles
// within one turn: 270 degrees gives 420, then 60. draw_marks uses the inverse, so both must
// change together.
int ring_hue(double px, double py, double o) {
    int hue = 150 + static_cast<int>(vector_angle(px - o, py - o) * 180 / kPi);
    if (hue < 0) hue += 360;
    if (hue >= 360) hue -= 360;
    return hue;
}

// The triangle of a ring image n pixels wide.
struct v_hsv_ctrl2::geometry {
    double o, r;
    pos2d p0, p1, p2;
    double left;  // x of the vertical left edge
    // rx and ry turn the point by -30 degrees around the centre, which brings p0 and p2 to the
    // same ry. Value then depends on ry alone, and saturation on rx scaled by the value.
    double rx(pos2d p) const { return (p.x - o) * std::cos(-kPi / 6) - (p.y - o) * std::sin(-kPi / 6) + o; }
    double ry(pos2d p) const { return (p.x - o) * std::sin(-kPi / 6) + (p.y - o) * std::cos(-kPi / 6) + o; }
    bool degenerate() const { return ry(p2) - ry(p1) == 0 || rx(p0) - rx(p2) == 0; }
    // Half the slope at which the top and bottom edges close in per column.
    double closing() const { return (p1.y - p2.y) / (p0.x - left) * 0.5; }
    // Runs from 0 at p1 (black) to 1 along the edge from p2 (white) to p0 (the pure hue).
    double value_at(pos2d p) const { return (ry(p) - ry(p1)) / (ry(p2) - ry(p1)); }
    double saturation_at(pos2d p) const {
        // At p1 the value is 0 and the division below would fail; saturation has no meaning in
        // black, so the middle is returned.
        if (ry(p) == ry(p1)) return 0.5;
        return std::clamp((rx(p) - rx(p1)) / (rx(p0) - rx(p2)) / value_at(p) + 0.5, 0.0, 1.0);
    }
};

v_hsv_ctrl2::geometry v_hsv_ctrl2::shape() const {
    geometry g{};
    // An existing ring image decides the size, so that hit tests and the map agree with the pixels
    // shown.
    const int n = ring ? ring->width : width;
    g.o = n / 2;
    g.r = ring_ratio * g.o;
    g.p0 = pos2d{g.o + g.r, g.o};
    g.p1 = pos2d{g.o + g.r * std::cos(2 * kPi / 3), g.o + g.r * std::sin(2 * kPi / 3)};
    g.p2 = pos2d{g.o + g.r * std::cos(4 * kPi / 3), g.o + g.r * std::sin(4 * kPi / 3)};
    g.left = g.o - g.r / 2;
    return g;
}

v_hsv_ctrl2::v_hsv_ctrl2() {
    focus_on_click = false;
    set_bounds(x, y, 150, 150);
    erase_background = false;
    redraw = true;
}

void v_hsv_ctrl2::set_size(int a) {
    set_bounds(x, y, a, a);
    // A newly built ring has plain background where the triangle belongs; the flag makes the next
    // paint colour it.
    redraw = true;
}

void v_hsv_ctrl2::request_redraw() {
    redraw = true;
    invalidate();
}

void v_hsv_ctrl2::on_resize() {
    ring.reset();
    triangle_map.reset();
}

void v_hsv_ctrl2::build_ring() {
    const int n = width;
    ring = std::make_unique<toolkit_dib>(n, n);
    const double o = n / 2, r = ring_ratio * o;
    double inner[16], outer[16];
    // Squared radii in steps of a sixteenth of a pixel, so that edge coverage can be counted from
    // squared distances without a square root per pixel.
    for (int k = 0; k < 16; ++k) {
        inner[k] = (r + k / 16.0) * (r + k / 16.0);
        outer[k] = (o - 1 + k / 16.0) * (o - 1 + k / 16.0);
    }
    const paint::Rgb background = paint::button_face_color();
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            const double d2 = (px - o) * (px - o) + (py - o) * (py - o);
            paint::Rgb c = background;
            const auto ring_colour = [&] { return paint::hsv_to_rgb(paint::Hsv{ring_hue(px, py, o), 255, 255}); };
            if (d2 >= r * r && d2 < (r + 1) * (r + 1)) {
                // Counts the steps still beyond the pixel: close to r nearly all 16 are, giving
                // mostly background, and close to r + 1 none, giving pure ring colour. The outer
                // edge below counts the other way.
                const int q = static_cast<int>(std::count_if(inner, inner + 16, [&](double t) { return d2 < t; }));
                c = mix(ring_colour(), background, q);
            } else if (d2 >= (o - 1) * (o - 1) && d2 < o * o) {
                const int q = static_cast<int>(std::count_if(outer, outer + 16, [&](double u) { return d2 >= u; }));
                c = mix(ring_colour(), background, q);
            } else if (d2 >= (r + 1) * (r + 1) && d2 < (o - 1) * (o - 1)) {
                c = ring_colour();
            }
            uint8_t* p = ring->at(px, py);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
}

void v_hsv_ctrl2::build_triangle_map() {
    const int n = ring->width;
    triangle_map = std::make_unique<toolkit_dib>(n, n);
    const geometry g = shape();
    if (g.degenerate()) return;
    const double w = g.closing();
    double top = g.p2.y, bottom = g.p1.y;
    // The top and bottom edges start at the left corners and close in by w per column until they
    // meet at p0. They advance in the loop header, so a skipped column moves them too.
    for (int px = static_cast<int>(g.left); px <= g.p0.x && px < n; ++px, top += w, bottom -= w) {
        if (px < 0) continue;
        for (int py = 0; py < n; ++py) {
            if (py < top || py > bottom) continue;
            const pos2d p{static_cast<double>(px), static_cast<double>(py)};
            uint8_t* e = triangle_map->at(px, py);
            // Byte 0 marks a pixel of the triangle, byte 1 is its value and byte 2 its saturation,
            // both rounded to 0..255. None of this depends on the hue, so a hue change leaves the
            // map valid.
            e[0] = 1;
            e[1] = static_cast<uint8_t>(g.value_at(p) * 255 + 0.5);
            e[2] = static_cast<uint8_t>(g.saturation_at(p) * 255 + 0.5);
        }
    }
}

void v_hsv_ctrl2::ensure_images() {
    if (!ring) build_ring();
    if (!triangle_map) build_triangle_map();
}

void v_hsv_ctrl2::colour_triangle() {
    const int n = ring->width;
    const geometry g = shape();
    const int hue = paint::get_select_color_hsv().hue;
    for (int px = std::max(0, static_cast<int>(g.left)); px < g.p0.x && px < n; ++px) {
        for (int py = 0; py < n; ++py) {
            const uint8_t* e = triangle_map->at(px, py);
            if (e[0] != 1) continue;
            const paint::Rgb c = paint::hsv_to_rgb_approx(paint::Hsv{hue, e[2], e[1]});
            // Overwrites the triangle inside the ring image itself; the ring around it does not
            // depend on the selection and is kept.
            uint8_t* p = ring->at(px, py);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
}

void v_hsv_ctrl2::draw_marks() {
    const paint::Hsv active = paint::get_select_color_hsv();
    const int n = triangle_map->width;
    int best_x = 0, best_y = 0, best = -1;
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            const uint8_t* e = triangle_map->at(px, py);
            if (e[0] != 1) continue;
            const int ds = e[2] - active.saturation, dv = e[1] - active.value;
            const int d = ds * ds + dv * dv;
            // Keeps the entry with the smallest squared distance to the selected colour, the first
            // one in row order on a tie. An entry off by 3 in saturation and 4 in value scores 25.
            if (best >= 0 && d >= best) continue;
            best = d;
            best_x = px;
            best_y = py;
        }
    }
    if (best >= 0) {
        canvas->ellipse(best_x - 4, best_y - 4, best_x + 4, best_y + 4);
        canvas->ellipse(best_x - 2, best_y - 2, best_x + 2, best_y + 2);
    }
    const double o = n / 2;
    const double angle = (active.hue - 150) * kPi / 180;
    // The hue mark sits at 0.85 of the outer radius. With n 150 and hue 240 the angle is 90
    // degrees, so the mark is centred at 75, 138.
    const int mx = static_cast<int>(std::cos(angle) * o * 0.85 + o);
    const int my = static_cast<int>(std::sin(angle) * o * 0.85 + o);
    canvas->ellipse(mx - 4, my - 4, mx + 4, my + 4);
    canvas->ellipse(mx - 2, my - 2, mx + 2, my + 2);
}

void v_hsv_ctrl2::on_paint() {
    if (width <= 0) return;
    c_canvas guard(canvas);
    if (!ring) build_ring();
    if (redraw) {
        redraw = false;
        if (!triangle_map) build_triangle_map();
        colour_triangle();
    }
    if (!triangle_map) build_triangle_map();
    const BITMAPINFO info = ring->info();
    StretchDIBits(canvas->get_dc(), 0, 0, width, width, 0, 0, ring->width, ring->height, ring->bits.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    // The marks go onto the canvas and not into the ring image, so moving them leaves nothing to
    // repair there.
    draw_marks();
}

paint::Hsv v_hsv_ctrl2::triangle_lookup(double px, double py) {
    ensure_images();
    const geometry g = shape();
    if (px < g.left) {
        // Left of the triangle, points level with or below the lower corner count as black; the
        // others slide onto the left edge.
        if (py >= g.p1.y) return paint::Hsv{0, 0, 0};
        px = g.left;
    }
    if (px > g.p0.x) return paint::Hsv{0, 255, 255};
    const double k = g.closing();
    const double bottom = g.p1.y - (px - g.left) * k, top = g.p2.y + (px - g.left) * k;
    // Points above or below the triangle move straight up or down to the nearest edge, so a drag
    // that leaves it still gives a colour.
    const double cy = std::clamp(py, top, bottom);
    paint::Hsv result{0, 0, 0};
    const int mx = static_cast<int>(px), my = static_cast<int>(cy);
    const int n = triangle_map->width;
    if (mx >= 0 && my >= 0 && mx < n && my < n && triangle_map->at(mx, my)[0] == 1) {
        result.value = triangle_map->at(mx, my)[1];
        // The result's hue stays 0 in each branch; pick_triangle takes only saturation and value
        // from it.
        result.saturation = triangle_map->at(mx, my)[2];
    } else if (!g.degenerate()) {
        // Reached when the truncated pixel is not marked in the map, as can happen along the
        // edges; the formula is then used directly.
        const pos2d p{px, cy};
        result.saturation = static_cast<uint8_t>(g.saturation_at(p) * 255);
        result.value = static_cast<uint8_t>(std::clamp(g.value_at(p), 0.0, 1.0) * 255);
    }
    // The bottom edge runs from black to the pure hue at full saturation, which also settles the
    // undefined saturation near the black corner.
    if (py >= bottom) result.saturation = 255;
    return result;
}

void v_hsv_ctrl2::pick_hue(int px, int py) {
    paint::ColorMgr* manager = paint::get_color_mgr();
    if (!manager) return;
    paint::Hsv colour = manager->get_select_hsv();
    // Only the hue is replaced, so saturation and value survive a turn around the ring;
    // pick_triangle does the reverse.
    colour.hue = ring_hue(px, py, shape().o);
    manager->set_select_hsv(colour);
    redraw = true;
    invalidate();
}

void v_hsv_ctrl2::pick_triangle(int px, int py) {
    paint::ColorMgr* manager = paint::get_color_mgr();
    if (!manager) return;
    paint::Hsv colour = manager->get_select_hsv();
    const paint::Hsv picked = triangle_lookup(px, py);
    colour.saturation = picked.saturation;
    colour.value = picked.value;
    manager->set_select_hsv(colour);
    redraw = true;
    invalidate();
}

void v_hsv_ctrl2::on_left_down(int px, int py, WPARAM) {
    if (width <= 0) return;
    ensure_images();
    const geometry g = shape();
    const double d2 = (px - g.o) * (px - g.o) + (py - g.o) * (py - g.o);
    // The press alone chooses the mode, and a drag keeps it wherever the pointer goes. The whole
    // disc inside the ring counts as triangle, because triangle_lookup brings outside points to an
    // edge or corner.
    if (d2 > g.r * g.r && d2 < g.o * g.o) {
        drag_mode = 1;
        pick_hue(px, py);
    } else if (d2 <= g.r * g.r) {
        drag_mode = 2;
        pick_triangle(px, py);
    }
}

void v_hsv_ctrl2::on_left_drag(int px, int py, WPARAM) {
    if (drag_mode == 1) pick_hue(px, py);
    else if (drag_mode == 2) pick_triangle(px, py);
}

void v_hsv_ctrl2::on_left_up(int, int, WPARAM) { drag_mode = 0; }
