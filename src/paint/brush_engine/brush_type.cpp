#include "paint/brush_engine/brush_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/base/geometry.h"
#include "paint/brush/brush.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_values.h"
#include "paint/brush_engine/dab_helpers.h"
#include "paint/brush_engine/dab_placement.h"
#include "paint/layer/pen_points.h"
#include "paint/picture/pic.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// The length of (x, y); the library's hypot guards against overflow at a cost the stroke
// coordinates, well inside the double range, do not need.
double length_of(double x, double y) { return std::sqrt(x * x + y * y); }

// The angle of v in [0, 2 pi): acos of its normalised x, 2 pi minus it below the axis.
double full_angle(pos2d v) {
    const double length = length_of(v.x, v.y);
    if (!(length > 0.0)) return 0.0;
    const double a = std::acos(std::min(1.0, std::max(-1.0, v.x / length)));
    return v.y < 0.0 ? 2.0 * kPi - a : a;
}

// The turn angle between two vectors leaving one point, folded into [0, pi]; 0 when either
// has length 0.
double turn_angle(pos2d a, pos2d b) {
    if (length_of(a.x, a.y) == 0.0 || length_of(b.x, b.y) == 0.0) return 0.0;
    double angle = std::fabs(full_angle(a) - full_angle(b));
    return angle > kPi ? 2.0 * kPi - angle : angle;
}

pos2d unit(pos2d v) {
    const double length = length_of(v.x, v.y);
    return length > 0.0 ? pos2d{v.x / length, v.y / length} : pos2d{0.0, 0.0};
}

window_chord chord_of(pos2d v) {
    const double length = length_of(v.x, v.y);
    return {v, length, length > 0.0 ? pos2d{v.x / length, v.y / length} : pos2d{0.0, 0.0}};
}

bool same_vector(pos2d a, pos2d b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The turn angle between a and b (of lengths la and lb) where it can shorten a handle. A turn
// clearly wider than a right angle (the cosine below -1e-6; the arc cosines err by less than
// 1e-7) leaves every handle as it is, as pi does, without the arc cosines.
double handle_turn(pos2d a, double la, pos2d b, double lb) {
    if (la == 0.0 || lb == 0.0) return 0.0;
    if (a.x * b.x + a.y * b.y < -1e-6 * la * lb) return kPi;
    return turn_angle(a, b);
}

// Handle length from the shorter neighbouring chord, shortened in proportion to a turn sharper
// than a right angle.
double handle_length(double la, double lb, double angle) {
    double d = std::min(la, lb) * 0.3889;
    if (angle > 0.0 && angle < kPi / 2) d = d * angle / (kPi / 2);
    return d;
}

pos2d midpoint(pos2d a, pos2d b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

dab_color widened(Rgb rgb) {
    return {uint16_t(rgb.r * 256), uint16_t(rgb.g * 256), uint16_t(rgb.b * 256)};
}

int floor_div64(int v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }

// Halvings beyond which no piece of a curve inside a picture of 30000 pixels can stay wider
// than half a pixel: a million pieces.
constexpr int kMaxBezierHalvings = 20;

bool within_half_pixel(pos2d from, pos2d p) {
    return std::fabs(p.x - from.x) < 0.5 && std::fabs(p.y - from.y) < 0.5;
}

}  // namespace

c_brush_type::~c_brush_type() = default;

dab_color c_brush_type::current_color() { return widened(selected_color()); }

void c_brush_type::mixed_color_at(brush_span& span, dab_color colour) { engine->stroke_color_source(span, colour); }

uint16_t* c_brush_type::color_source() { return engine->stroke_color; }

int c_brush_type::table_value(int k, double pressure) const {
    return engine->pressure_tables.table(k)[pressure_index(pressure)];
}

double c_brush_type::radius_at(double pressure) const {
    const double half = brush->size() / 2.0;
    if (!(brush->prs_flags() & prs_size)) return half;
    return brush_size_for_pressure(half, table_value(0, pressure), brush_value(*brush, 28), brush->aa());
}

double c_brush_type::opacity_at(double pressure) const {
    const int64_t n2 = brush_int(*brush, 2);
    int64_t o = n2;
    if (brush->prs_flags() & prs_opacity) o = std::min<int64_t>(n2, n2 * table_value(1, pressure) / 4095);
    // The floor n2 x n29 / 100 keeps its fraction: n29 (the least opacity, percent) is real.
    return std::max(static_cast<double>(o), static_cast<double>(n2) * brush_value(*brush, 29) / 100);
}

void c_brush_type::begin_stroke() {
    prepared_pic = nullptr;
    brush = engine->stroke_brush();
    pixel_reset = 1;
    kernel = engine->stroke_kernel();
    first_dab = 1;
    dab_count = 0;
}

void c_brush_type::pen_down(double x, double y, double pressure, double time) {
    prepared_pic = nullptr;
    pen_x = x, pen_y = y, pen_pressure = pressure;
    p1 = {x, y};
    p0 = {x - 1, y - 1};
    t1 = time;
    p1_pressure = pressure;
    point_count = 1;
    smoothing = brush && brush_int(*brush, 12) != 0;
    spray = brush && brush_int(*brush, 23) != 0;
    next_spray_time = time;
    kernel = engine->stroke_kernel();
}

void c_brush_type::pen_move(double x, double y, double pressure, double time) {
    pen_x = x, pen_y = y, pen_pressure = pressure;
    if (smoothing) {
        smooth3(x, y, pressure, time);
        return;
    }
    draw_segment(p1.x, p1.y, p1_pressure, x, y, pressure, t1, time);
    p1 = {x, y};
    p1_pressure = pressure;
    t1 = time;
}

void c_brush_type::pen_up(double, double, double, double time) {
    if (!smoothing || point_count < 3) return;
    // Not through smooth3's guard: where p0 and p1 nearly coincide the mirrored point can round
    // onto p2, and the last chord must still be drawn (its end handle is then of length 0).
    const pos2d q = mirror_point_across_bisector(p2, p1, p0);
    window_step(q.x, q.y, 1.0, time);
    point_count = 0;
    // The release's end refreshes what is owed, within a share.
    if (!engine->ending) engine->refresh_picture();
}

void c_brush_type::flush_smoothing(double x, double y, double pressure, double time) {
    pen_up(x, y, pressure, time);
    if (smoothing) point_count = 0;
}

void c_brush_type::smooth3(double x, double y, double pressure, double time) {
    // A sample at the window's newest point (a tablet repeating its position) adds nothing: it
    // would give a chord of length 0 and a bisector that does not exist.
    if ((point_count == 1 && x == p1.x && y == p1.y) || (point_count >= 2 && x == p2.x && y == p2.y)) return;
    window_step(x, y, pressure, time);
}

void c_brush_type::window_step(double x, double y, double pressure, double time) {
    const pos2d n{x, y};
    if (point_count == 1) {
        p2 = n;
        t2 = time;
        point_count = 2;
        return;
    }
    if (point_count == 2) {
        p0 = mirror_point_across_bisector(p1, p2, n);
        point_count = 3;
    }
    if (point_count != 3) return;
    const pos2d v0{p1.x - p0.x, p1.y - p0.y}, v1{p2.x - p1.x, p2.y - p1.y}, v2{n.x - p2.x, n.y - p2.y};
    // When the window moved on by one sample, its first two chords, their tangent and the turn
    // between them are the last call's second two: the same differences of the same points.
    const bool moved_on = window_memo.valid && same_vector(v0, window_memo.chords[0].v) &&
                          same_vector(v1, window_memo.chords[1].v);
    const window_chord c0 = moved_on ? window_memo.chords[0] : chord_of(v0);
    const window_chord c1 = moved_on ? window_memo.chords[1] : chord_of(v1);
    const window_chord c2 = chord_of(v2);
    const pos2d tan1 = moved_on ? window_memo.tangent : unit({c0.unit.x + c1.unit.x, c0.unit.y + c1.unit.y});
    const pos2d tan2 = unit({c1.unit.x + c2.unit.x, c1.unit.y + c2.unit.y});
    const double a1 = moved_on ? window_memo.turn : handle_turn(v1, c1.length, {p0.x - p1.x, p0.y - p1.y}, c0.length);
    const double a2 = handle_turn(v2, c2.length, {p1.x - p2.x, p1.y - p2.y}, c1.length);
    // Field by field: a whole-record copy goes through the stack and stalls on its own stores.
    window_memo.chords[0] = c1;
    window_memo.chords[1] = c2;
    window_memo.tangent = tan2;
    window_memo.turn = a2;
    window_memo.valid = true;
    const double d1 = handle_length(c1.length, c0.length, a1), d2 = handle_length(c2.length, c1.length, a2);
    draw_bezier(p1, {p1.x + tan1.x * d1, p1.y + tan1.y * d1}, {p2.x - tan2.x * d2, p2.y - tan2.y * d2}, p2,
                p1_pressure, pressure, t1, t2);
    p0 = p1;
    p1 = p2;
    t1 = t2;
    p2 = n;
    t2 = time;
    p1_pressure = pressure;
}

void c_brush_type::draw_bezier(const pos2d& a, const pos2d& b, const pos2d& c, const pos2d& d, double pa, double pb,
                               double ta, double tb, int depth) {
    halve_bezier(a, b, c, d, pa, pb, ta, tb, depth, false);
}

// Halves lie within the hull of their piece: once a piece is wholly inside the picture's reach,
// every later piece is too, and they are not checked again.
void c_brush_type::halve_bezier(const pos2d& a, const pos2d& b, const pos2d& c, const pos2d& d, double pa, double pb,
                                double ta, double tb, int depth, bool inside) {
    if (!inside) {
        const Pic* pic = engine->picture;
        if (!pic || !brush) return;
        if (!std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y + d.x + d.y)) return;
        const double r = brush->size();
        const double lo = std::trunc(-r), hi_x = std::trunc(pic->width + r), hi_y = std::trunc(pic->height + r);
        const double min_x = std::min({a.x, b.x, c.x, d.x}), max_x = std::max({a.x, b.x, c.x, d.x});
        const double min_y = std::min({a.y, b.y, c.y, d.y}), max_y = std::max({a.y, b.y, c.y, d.y});
        if (max_x < lo || max_y < lo || min_x > hi_x || min_y > hi_y) return;
        inside = min_x >= lo && min_y >= lo && max_x <= hi_x && max_y <= hi_y;
    }
    if (within_half_pixel(a, b) && within_half_pixel(a, c) && within_half_pixel(a, d)) {
        draw_bezier_piece(a, d, pa, pb, ta, tb);
        return;
    }
    // A piece still wide after every halving a real curve needs has points far outside any
    // picture (damaged data): it draws nothing rather than a chord across the world.
    if (depth >= kMaxBezierHalvings) return;
    const pos2d ab = midpoint(a, b), bc = midpoint(b, c), cd = midpoint(c, d);
    const pos2d abc = midpoint(ab, bc), bcd = midpoint(bc, cd), m = midpoint(abc, bcd);
    const double pm = (pa + pb) / 2.0, tm = (ta + tb) / 2.0;
    halve_bezier(a, ab, abc, m, pa, pm, ta, tm, depth + 1, inside);
    halve_bezier(m, bcd, cd, d, pm, pb, tm, tb, depth + 1, inside);
}

// A piece short enough to be its chord: recorded (when recording, not while a checkpoint is
// held, and 3 pixels or more from the last point) and drawn.
void c_brush_type::draw_bezier_piece(const pos2d& a, const pos2d& d, double pa, double pb, double ta, double tb) {
    c_pen_points* rec = engine->recording.get();
    if (rec && !rec->points.empty() && !checkpoint_held) {
        const c_pen_point* last = rec->points.back();
        const double dx = last->x - a.x, dy = last->y - a.y;
        if (dx * dx + dy * dy > 9.0) rec->points.push_back(new c_pen_point{a.x, a.y, pa, ta, 0});
    }
    draw_segment(a.x, a.y, pa, d.x, d.y, pb, ta, tb);
}

bool c_brush_type::draw_segment(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0,
                                double t1_) {
    if (!brush || !engine->picture) return true;
    const bool by_pressure = brush->prs_flags() & prs_size;
    const double half = brush->size() / 2.0, n28 = brush_value(*brush, 28);
    const double r0 = brush_size_for_pressure(half, by_pressure ? pr0 : 4096.0, n28, brush->aa());
    const double r1 = brush_size_for_pressure(half, by_pressure ? pr1 : 4096.0, n28, brush->aa());
    const int left = static_cast<int>(std::min(x1 - r1, x0 - r0) - 3);
    const int right = static_cast<int>(std::max(x1 + r1, x0 + r0) + 3);
    const int top = static_cast<int>(std::min(y1 - r1, y0 - r0) - 3);
    const int bottom = static_cast<int>(std::max(y1 + r1, y0 + r0) + 3);
    chord = {x1 - x0, y1 - y0};
    direction_known = false;
    prepare_tiles(left, top, right - left, bottom - top);
    segment_rect[0] = left, segment_rect[1] = top, segment_rect[2] = right, segment_rect[3] = bottom;
    if (spray && t0 != 0.0)
        spray_walk(x0, y0, pr0, x1, y1, pr1, t0, t1_);
    else
        spacing_walk(x0, y0, pr0, x1, y1, pr1);
    return true;
}

double c_brush_type::direction() {
    if (!direction_known) {
        // -atan2(dy, dx), worked out as the arc cosine of dx / L with the sign of -dy, so that
        // a dab turns by the last bit the stroke's brush and samples describe.
        const double length = length_of(chord.x, chord.y);
        if (!(length > 0.0)) {
            chord_direction = 0.0;
        } else {
            const double angle = std::acos(std::clamp(chord.x / length, -1.0, 1.0));
            chord_direction = chord.y < 0 ? angle : -angle;
        }
        direction_known = true;
    }
    return chord_direction;
}

void c_brush_type::spacing_walk(double x0, double y0, double pr0, double x1, double y1, double pr1) {
    const dab_color col_a = current_color(), col_b = widened(back_color());
    const double dx = x1 - x0, dy = y1 - y0, length = length_of(dx, dy);
    if (!(length > 0.0)) return;
    const double s = std::trunc(brush_value(*brush, 3));
    const bool pressure_spacing = brush_int(*brush, 42) != 0;
    double r = radius_at(pr0);
    double step = s * r / 128, sub = 0, ix = 0, iy = 0, ip = 0;
    const auto increments = [&] {
        sub = std::max(step / 32, 0.02);
        ix = sub * dx / length, iy = sub * dy / length, ip = sub * (pr1 - pr0) / length;
    };
    if (!(step > 0.0)) return;
    increments();
    // The distance since the last dab stays in a register between dabs: the walk takes many small
    // steps a dab, and the member is written where a dab or the end can see it.
    double walked = 0, x = x0, y = y0, p = pr0, since_dab = carry;
    while (walked < length) {
        if (stamp_first_dab && engine->first_chord) {
            since_dab = step;
            engine->first_chord = 0;
            p = pr1;
        }
        if (since_dab >= step) {
            r = radius_at(p);
            dab_opacity = opacity_at(p);
            dab_pressure = p;
            const int w = table_value(3, p);
            const dab_color colour{uint16_t((col_b.r * w + col_a.r * (4096 - w)) / 4096),
                                   uint16_t((col_b.g * w + col_a.g * (4096 - w)) / 4096),
                                   uint16_t((col_b.b * w + col_a.b * (4096 - w)) / 4096)};
            carry = since_dab;
            place_dab(x, y, r, colour);
            since_dab = carry = 0;
            step = s * r / 128;
            if (!(step > 0.0)) return;
            increments();
        }
        const double reach = pressure_spacing ? p * sub / 4096 : sub;
        const double adv = std::min(reach, length - walked);
        walked += sub;
        x += ix, y += iy, p += ip;
        since_dab += adv;
    }
    carry = since_dab;
}

void c_brush_type::spray_walk(double x0, double y0, double pr0, double x1, double y1, double pr1, double t0,
                              double t1_) {
    const dab_color colour = current_color();
    const double span = std::trunc(t1_ - t0);
    if (!std::isfinite(span)) return;
    const double ix = span != 0 ? (x1 - x0) / span : 0, iy = span != 0 ? (y1 - y0) / span : 0;
    const double ip = span != 0 ? (pr1 - pr0) / span : 0;
    const double s = std::trunc(brush_value(*brush, 3));
    double x = x0, y = y0, p = pr0;
    for (double t = t0; t < t1_; t += 1.0) {
        if (t < next_spray_time) continue;
        const double r = radius_at(p);
        dab_opacity = opacity_at(p);
        dab_pressure = p;
        place_dab(x, y, r, colour);
        next_spray_time = t + std::max(s * r / 100, 1.0);
        x += ix, y += iy, p += ip;
    }
}

void c_brush_type::place_dab(double x, double y, double radius, dab_color colour) {
    const double cell = std::trunc(brush_value(*brush, 35) * 0.5);
    const double e = brush_int(*brush, 40) ? std::trunc(dab_pressure / 4096 * cell) : cell;
    double sx = x, sy = y;
    if (e >= 1) {
        const double h = e / 2, k = std::cos(kPi / 4), v = brush_value(*brush, 36);
        const double i = std::floor((k * (x + h) - k * (y + h)) / e), j = std::floor((k * (x + h) + k * (y + h)) / e);
        sx = e * k * (i + j) * v + (1 - v) * (x + h);
        sy = e * k * (j - i) * v + (1 - v) * (y + h);
    }
    if (brush->aa() || radius > 0.5) {
        symmetry_copies(sx, sy, radius, colour);
        pixel_reset = 1;
        return;
    }
    one_pixel_dab(x, y, radius, colour);
}

void c_brush_type::one_pixel_dab(double x, double y, double radius, dab_color colour) {
    const pos2d px{std::trunc(x), std::trunc(y)};
    if (pixel_reset) {
        symmetry_copies(px.x, px.y, radius, colour);
        last_pixel = pending_pixel = px;
        last_pixel_radius = pending_radius = radius;
        pixel_reset = 0;
        return;
    }
    if (px.x == pending_pixel.x && px.y == pending_pixel.y) return;
    const bool diagonal_to_last = std::fabs(px.x - last_pixel.x) == 1 && std::fabs(px.y - last_pixel.y) == 1;
    const bool shares_line = px.x == pending_pixel.x || px.y == pending_pixel.y;
    if (!(diagonal_to_last && shares_line)) {
        symmetry_copies(pending_pixel.x, pending_pixel.y, pending_radius, colour);
        last_pixel = pending_pixel;
        last_pixel_radius = pending_radius;
    }
    pending_pixel = px;
    pending_radius = radius;
}

void c_brush_type::end_stroke() {
    if (pixel_reset || get_stroke_mode() == kFreehandStrokeMode || !brush) return;
    symmetry_copies(pending_pixel.x, pending_pixel.y, pending_radius, current_color());
}

void c_brush_type::symmetry_copies(double x, double y, double radius, dab_color colour) {
    symmetry_settings settings;
    settings.mirror_on = params::mirror_on;
    settings.rot_symmetry = std::min(std::max(params::rot_symmetry, 1), 60);
    // Without symmetry the dab is its only copy: no list of one is made for every dab.
    if (!settings.mirror_on && settings.rot_symmetry == 1) {
        dispatch_dab(x, y, radius, colour);
        return;
    }
    double axis[2], centre[2];
    current_mirror_axis_point(axis);
    settings.mirror_axis_point = {axis[0], axis[1]};
    settings.mirror_axis_angle = current_mirror_axis_angle();
    current_rot_symmetry_center(centre);
    settings.rot_center = {centre[0], centre[1]};
    for (const pos2d& p : symmetry_positions({x, y}, settings)) dispatch_dab(p.x, p.y, radius, colour);
}

void c_brush_type::dispatch_dab(double x, double y, double radius, dab_color colour) {
    const Pic* pic = engine->picture;
    // Undivided, the dab goes alone (a picture's none at a non-finite position), with no list.
    if (!pic || division_mode == 0) {
        if (!pic || (std::isfinite(x) && std::isfinite(y))) draw_dab_and_border(x, y, radius, colour);
        return;
    }
    for (const pos2d& p : division_positions({x, y}, division_mode, pic->width, pic->height))
        draw_dab_and_border(p.x, p.y, radius, colour);
}

void c_brush_type::draw_dab_and_border(double x, double y, double radius, dab_color colour) {
    if (kernel == brush_px_border) {
        double bw = brush_value(*brush, 37);
        if (brush_int(*brush, 43)) bw = bw * dab_pressure / 4096;
        draw_dab(x, y, std::max(radius - bw, 0.4 * radius), colour, brush_px_border_inner);
    }
    draw_dab(x, y, radius, colour, nullptr);
}

void c_brush_type::save_checkpoint() {
    if (checkpoint_held) return;
    checkpoint = {point_count, p0, p1, p2, t1, t2, carry, p1_pressure};
    checkpoint_held = 1;
    // The last chord's rectangle was prepared before the checkpoint and so not saved: the next
    // dab prepares its own square unless a chord drawn from now on covers it.
    std::fill(std::begin(segment_rect), std::end(segment_rect), 0);
}

void c_brush_type::restore_checkpoint() {
    if (!checkpoint_held) return;
    draw_held_tail();
    put_back_checkpoint();
}

void c_brush_type::put_back_checkpoint() {
    point_count = checkpoint.point_count;
    p0 = checkpoint.p0, p1 = checkpoint.p1, p2 = checkpoint.p2;
    t1 = checkpoint.t1, t2 = checkpoint.t2;
    carry = checkpoint.carry;
    p1_pressure = checkpoint.p1_pressure;
    checkpoint_held = 0;
}

bool c_brush_type::dabs_leave_no_trace() const {
    // Spray keeps a clock, an aliased dab may wait as the one-pixel filter's pending pixel.
    if (!draws_plain_dabs() || !brush || spray || !brush->aa()) return false;
    // Mix mode 1 with neither the canvas (n4, n13) nor the pen (n5) let in keeps the running
    // colour exactly as it is.
    const int mode = brush->mix_mode();
    const bool colour_stays =
        mode == 0 || (mode == 1 && brush_int(*brush, 4) == 0 && brush_int(*brush, 13) == 0 && brush_int(*brush, 5) == 0);
    if (!colour_stays || engine->alpha_mix.a2 > 0) return false;
    // Position, size, angle and colour jitter draw from the random generator.
    if (brush_value(*brush, 24) != 0 || brush_int(*brush, 26) != 100) return false;
    if (brush_int(*brush, 25) != 0 && brush_value(*brush, 27) != 0) return false;
    if (brush_int(*brush, 53) >= 1 || brush_int(*brush, 54) >= 1 || brush_int(*brush, 55) >= 1) return false;
    const tip_angle_inputs steps = spin_inputs();
    if (steps.spin_step != 0 || steps.sin_step != 0 || steps.cos_step != 0 || spin.step_seen != 0) return false;
    // The paint-scaled jitter's probes and the blur's neighbours bring cells in beside the dab.
    if (brush_int(*brush, 46) != 0 || brush_int(*brush, 18) != 0) return false;
    return !(stamp_first_dab && engine->first_chord) && erase_target_stamp != -1;
}

void c_brush_type::draw_held_tail() {
    // One point holds no tail: its p2 is what an earlier stroke left there.
    if (!smoothing || engine->ending || point_count < 2) return;
    // Three steps with the newest point repeated: the first draws the curve into p2 (mirroring
    // p2 across p1-p2 first when the window has two points), the others pieces of length 0.
    for (int i = 0; i < 3; ++i) window_step(p2.x, p2.y, p1_pressure, t2);
}

void c_brush_type::prepare_tiles(int x, int y, int w, int h) {
    Pic* pic = engine->picture;
    if (!pic) return;
    const tile_range tiles = pic->tiles_of_rect(x, y, w, h);
    if (pic != prepared_pic || pic->stroke_count != prepared_stroke || !prepared.contains(tiles)) {
        prepared_pic = nullptr;
        pic->touch_rect(x, y, w, h);
        prepared_pic = pic;
        prepared_stroke = pic->stroke_count;
        prepared = tiles;
    }
    if (!checkpoint_held) return;
    be_bitmap* sheet = pic->sheet_bitmap();
    if (!sheet) return;
    const int col0 = std::max(floor_div64(std::max(x, 0)), 0), row0 = std::max(floor_div64(std::max(y, 0)), 0);
    const int col1 = std::min(floor_div64(std::min(x + w - 1, pic->width - 1)), pic->cols - 1);
    const int row1 = std::min(floor_div64(std::min(y + h - 1, pic->height - 1)), pic->rows - 1);
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col) {
            const int64_t bx = int64_t{col} * 64, by = int64_t{row} * 64;
            block_part want;
            want.x0 = static_cast<int>(std::max<int64_t>(x - bx, 0));
            want.y0 = static_cast<int>(std::max<int64_t>(y - by, 0));
            want.x1 = static_cast<int>(std::min<int64_t>({int64_t{x} + w - bx, 64, int64_t{sheet->width} - bx}));
            want.y1 = static_cast<int>(std::min<int64_t>({int64_t{y} + h - by, 64, int64_t{sheet->height} - by}));
            if (want.x0 >= want.x1 || want.y0 >= want.y1) continue;
            saved_block& saved = saved_blocks[{col, row}];
            if (!saved.cells) {
                // Only the cells copied here are ever put back: the storage needs no clearing.
                if (spare_blocks.empty()) {
                    saved.cells.reset(new be_cell[64 * 64]);
                } else {
                    saved.cells = std::move(spare_blocks.back());
                    spare_blocks.pop_back();
                }
                saved.part = want;
                copy_block_part(*sheet, col, row, saved.cells.get(), want, false);
                continue;
            }
            save_more_of_block(*sheet, col, row, saved, want);
        }
}

// Grows the saved part of a block to the bounding box of it and `want`, copying the cells it
// gains: the strips above and below the part, and those beside it.
void c_brush_type::save_more_of_block(be_bitmap& sheet, int col, int row, saved_block& saved, const block_part& want) {
    const block_part& old = saved.part;
    if (want.x0 >= old.x0 && want.y0 >= old.y0 && want.x1 <= old.x1 && want.y1 <= old.y1) return;
    const block_part grown{std::min(old.x0, want.x0), std::min(old.y0, want.y0), std::max(old.x1, want.x1),
                           std::max(old.y1, want.y1)};
    const block_part strips[] = {{grown.x0, grown.y0, grown.x1, old.y0},
                                 {grown.x0, old.y1, grown.x1, grown.y1},
                                 {grown.x0, old.y0, old.x0, old.y1},
                                 {old.x1, old.y0, grown.x1, old.y1}};
    for (const block_part& strip : strips) copy_block_part(sheet, col, row, saved.cells.get(), strip, false);
    saved.part = grown;
}

// Copies a part of sheet block (col, row) into its saved cells, or back when to_sheet is set.
void c_brush_type::copy_block_part(be_bitmap& sheet, int col, int row, be_cell* cells, const block_part& part,
                                   bool to_sheet) {
    if (part.x0 >= part.x1 || part.y0 >= part.y1) return;
    const int n = part.x1 - part.x0;
    for (int j = part.y0; j < part.y1; ++j) {
        be_cell* on_sheet = sheet.row(row * 64 + j) + col * 64 + part.x0;
        be_cell* kept = cells + j * 64 + part.x0;
        if (to_sheet)
            std::copy_n(kept, n, on_sheet);
        else
            std::copy_n(on_sheet, n, kept);
    }
}

void c_brush_type::flush_tiles() {
    Pic* pic = engine->picture;
    be_bitmap* sheet = pic ? pic->sheet_bitmap() : nullptr;
    for (auto& [pos, saved] : saved_blocks) {
        if (!sheet) break;
        pic->touch_rect(pos.first * 64, pos.second * 64, 64, 64);
        copy_block_part(*sheet, pos.first, pos.second, saved.cells.get(), saved.part, true);
    }
    for (auto& entry : saved_blocks) spare_blocks.push_back(std::move(entry.second.cells));
    saved_blocks.clear();
}

}  // namespace paint
