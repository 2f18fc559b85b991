// Where the copies of one dab go and how each copy is varied.
#include "paint/brush_engine/dab_placement.h"

#include <algorithm>
#include <cmath>

#include "paint/base/geometry.h"

namespace paint {

namespace {

pos2d rotate(pos2d v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// v brought into (0, step] by whole steps, as repeatedly taking step off while v > step would.
double reduce_above(double v, double step) {
    if (v <= step) return v;
    const double r = std::fmod(v, step);
    // An exact multiple ends on step, not 0: v = 200 with step 100 stops at 100, since the loop it
    // mirrors runs only while v > step.
    return r == 0 ? step : r;
}

// The number of steps taken off by reduce_above.
double steps_above(double v, double step) {
    // For v = 250 and step 100 this is 2, leaving 50; for v = 200 it is 1, leaving 100. It must
    // agree with reduce_above, because the callers use the count to undo the reduction.
    return v <= step ? 0 : std::ceil(v / step) - 1;
}

// v brought into [0, step) by adding whole steps to a negative v.
double raise_to_zero(double v, double step) {
    if (v >= 0) return v;
    const double r = std::fmod(v, step);
    // With step 100, -30 becomes 70 and -200 becomes 0.
    return r < 0 ? r + step : 0;
}

bool odd(double count) { return std::fmod(count, 2.0) != 0; }

std::vector<pos2d> divide_2x2(double x, double y, int32_t w, int32_t h) {
    const int32_t cw = w / 2, ch = h / 2;
    // The dab is first moved into the top left cell and then repeated from there: at width 200, x
    // = 130 becomes 30 and yields 30 and 130. Coordinates at or below 0 are not reduced.
    if (x > 0) x = reduce_above(x, cw);
    if (y > 0) y = reduce_above(y, ch);
    std::vector<pos2d> out;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            double px = x + i * cw;
            if (px > w) px -= w;
            out.push_back({px, y + j * ch});
        }
    return out;
}

std::vector<pos2d> divide_4x4(double x, double y, int32_t w, int32_t h) {
    const int32_t q = w / 4, m = h / 4;
    if (x > 0) x = reduce_above(x, q);
    if (y > 0) {
        // Row j is later shifted right by j half cells, so every row taken off y must shift x left
        // by half a cell, or the dab itself would not be among the results. In a 400 x 400 picture
        // (120, 130) reduces to x = 20 - 50 = -30, raised to 70, and y = 30; row 1 then gives 70 +
        // 50 = 120 again.
        x -= steps_above(y, m) * (w / 8);
        y = reduce_above(y, m);
    }
    x = raise_to_zero(x, q);
    std::vector<pos2d> out;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            double px = i * q + x + (j * q) / 2;
            if (px > w) px -= w;
            out.push_back({px, y + j * m});
        }
    return out;
}

// Folds a coordinate of the mirrored division: the second cell and the fourth (up to the size
// with its two lowest bits cleared) are turned around.
double fold_cell(double v, int32_t cell, int32_t size) {
    const int32_t size4 = size & ~3;
    // With cells of 100, 130 in the second cell turns into 170, and 330 in the fourth into 370.
    if (v > cell && v < 2 * cell) return 2 * cell - v + cell;
    if (v > 3 * cell && v < size4) return size4 - v + 3 * cell;
    return v;
}

std::vector<pos2d> divide_4x4_mirrored(double x, double y, int32_t w, int32_t h) {
    const int32_t o = w / 4, u = h / 4;
    double ci = 0, cj = 0;
    if (x > 0) {
        ci = steps_above(x, o);
        x = reduce_above(x, o);
    }
    if (y > 0) {
        cj = steps_above(y, u);
        y = reduce_above(y, u);
    }
    x = raise_to_zero(x, o);
    y = raise_to_zero(y, u);
    // A dab from an odd cell is turned around beforehand, so that the later fold brings it back to
    // where it was. At width 400, x = 130 reduces to 30 and becomes 270; the four columns then
    // come out as 270, 330, 70 and 130, the last being the original.
    if (odd(ci)) x = 2 * o - x + o;
    const double y0 = odd(cj) ? 2 * u - y + u : y;
    std::vector<pos2d> out;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            double px = i * o + x, py = j * u + y0;
            if (px > w) px -= w;
            if (py > h) py -= h;
            out.push_back({fold_cell(px, o, w), fold_cell(py, u, h)});
        }
    return out;
}

}  // namespace

int32_t division_mode = 0;

std::vector<pos2d> symmetry_positions(pos2d p, const symmetry_settings& s) {
    std::vector<pos2d> out;
    // Rotation takes precedence: in this branch the mirror axis settings are not read, and
    // mirroring doubles the count, so 4 rotations give 8 positions.
    if (s.rot_symmetry > 1) {
        const pos2d z = s.rot_center;
        for (int k = 0; k < s.rot_symmetry; ++k) {
            const pos2d v = rotate({p.x - z.x, p.y - z.y}, 2 * k * kPi / s.rot_symmetry);
            const pos2d q{z.x + v.x, z.y + v.y};
            out.push_back(q);
            if (s.mirror_on) out.push_back({2 * z.x - q.x, q.y});
        }
        return out;
    }
    out.push_back(p);
    if (!s.mirror_on) return out;
    const pos2d a = s.mirror_axis_point;
    // The point is turned into the axis's frame, its x is negated, and it is turned back. For a
    // vertical axis through (100, 0), (130, 40) maps to (70, 40).
    const pos2d uv = rotate({p.x - a.x, p.y - a.y}, s.mirror_axis_angle);
    const pos2d back = rotate({-uv.x, uv.y}, -s.mirror_axis_angle);
    out.push_back({a.x + back.x, a.y + back.y});
    return out;
}

std::vector<pos2d> division_positions(pos2d p, int mode, int32_t width, int32_t height) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    if (mode == 1 && width / 2 > 0 && height / 2 > 0) return divide_2x2(p.x, p.y, width, height);
    if (mode == 2 && width / 4 > 0 && height / 4 > 0) return divide_4x4(p.x, p.y, width, height);
    if (mode == 3 && width / 4 > 0 && height / 4 > 0) return divide_4x4_mirrored(p.x, p.y, width, height);
    return {p};
}

std::array<pos2d, 21> erase_probe_points(double x, double y, double zoom) {
    const double d = std::max(1.0, zoom);
    std::array<pos2d, 21> out{};
    // Only these neighbours spread with the zoom: at zoom 4 they lie 4 away, while the circle
    // points below stay at distance 1.
    const double near[9][2] = {{0, 0}, {-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {-d, d}, {d, -d}, {d, d}};
    for (int k = 0; k < 9; ++k) out[k] = {x + near[k][0], y + near[k][1]};
    for (int k = 0; k < 12; ++k) out[9 + k] = {x + std::cos(k * kPi / 6), y + std::sin(k * kPi / 6)};
    return out;
}

double paint_scaled_jitter(double j, const sheet_cells& sheet, double x, double y, double r) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return 0;
    const double h = std::trunc(r / 2);
    const double probes[5][2] = {{x, y}, {x - h, y}, {x + h, y}, {x, y - h}, {x, y + h}};
    int64_t sum = 0, found = 0;
    for (const auto& p : probes) {
        // The bound comes before the casts, since converting a double too large for 64 bits is
        // undefined.
        if (std::fabs(p[0]) > 1e9 || std::fabs(p[1]) > 1e9) continue;
        const int64_t cx = static_cast<int64_t>(p[0]), cy = static_cast<int64_t>(p[1]);
        // Probes outside are left out of the count too, so a dab at the border is averaged over
        // fewer cells instead of being thinned.
        if (!sheet.inside(cx, cy)) continue;
        sum += sheet.at(cx, cy).alpha;
        ++found;
    }
    if (found == 0) return 0;
    // The mean is an integer division: alphas 65535, 0 and 0 give 21845, about a third of j. Even
    // full paint stays just under j.
    return j * static_cast<double>(sum / found) / 65536;
}

pos2d jitter_offset(double j, double r) {
    const double reach = j * r;
    pos2d offset{0, 0};
    // A reach of 0 passes on the first try but still draws two table values, so the read position
    // moves on regardless.
    for (int attempt = 0; attempt < 11; ++attempt) {
        const int ra = brush_jitter_random(), rb = brush_jitter_random();
        offset = {2 * reach * (32768 - ra) / 65536, 2 * reach * (32768 - rb) / 65536};
        if (offset.x * offset.x + offset.y * offset.y <= reach * reach) break;
    }
    return offset;
}

double random_dab_radius(double r, int32_t n26) {
    if (n26 == 100) return r;
    const double v = brush_jitter_random() / 65536.0;
    // With n26 = 50, r = 20 and v = 0.5 this is 5 + 10 = 15.
    return std::max(0.5, n26 * r / 100 * (1 - v) + v * r);
}

double dab_tip_angle(const tip_angle_inputs& in, dab_spin& spin) {
    double a = in.angle * kPi / 180;
    if (in.rotation_mode == 1) a += in.direction;
    if (in.rotation_mode == 2) a -= in.direction;
    // A zero step makes its oscillation term exactly zero: most brushes skip the trigonometry.
    const double s = spin.sin_phase, c = spin.cos_phase;
    // This is the wave's change over the last step, not its height, so it is largest where the
    // sine is steepest.
    const double wave_sin = in.sin_step != 0 ? (std::sin(s) - std::sin(s - in.sin_step)) * in.sin_amount * kPi : 0.0;
    const double wave_cos = in.cos_step != 0 ? (std::cos(c) - std::cos(c - in.cos_step)) * in.cos_amount * kPi : 0.0;
    a += wave_sin + wave_cos + spin.angle;
    // The state advances after its values are used, so this dab gets the angle accumulated by the
    // dabs before it.
    advance_dab_spin(in, spin);
    if (in.rotation_mode != 0) {
        if (in.angle_jitter != 0) a += (0.5 - brush_jitter_random() / 65536.0) * in.angle_jitter * 2 * kPi / 360;
        // Pen tilt replaces everything summed so far, including direction, spin and jitter, though
        // the jitter value has already been drawn. A tilt of 900 contributes a quarter turn
        // backwards.
        if (in.rotation_mode == 4) {
            a = in.pen_tilt * (-2 * kPi / 3600) + in.angle * kPi / 180;
            if (in.view_mirrored) a = 2 * kPi - a;
        }
    }
    return a - in.view_rotation;
}

void advance_dab_spin(const tip_angle_inputs& in, dab_spin& spin) {
    spin.sin_phase += in.sin_step;
    spin.cos_phase += in.cos_step;
    spin.angle += in.spin_step * kPi / 180;
    // A new step restarts the spin from 0 but leaves both phases running. Starting from fresh
    // state with step 10, the first two dabs get 0 degrees and the third 10.
    if (in.spin_step != spin.step_seen) {
        spin.angle = 0;
        spin.step_seen = in.spin_step;
    }
}

}  // namespace paint
