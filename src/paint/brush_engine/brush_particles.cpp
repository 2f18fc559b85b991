// Particles and the stored points of the connecting-line types.
#include "paint/brush_engine/brush_particles.h"

#include <algorithm>
#include <cmath>

#include "paint/base/geometry.h"
#include "paint/seams/color_services.h"

namespace paint {

namespace {

// Steps of one advance at most: a particle farther off than this many quarter pixels jumps.
constexpr int64_t kMaxAdvanceSteps = int64_t{1} << 20;

// Truncates toward zero, so -0.5 gives 0. NaN and magnitudes from 4e9 up give -1, which keeps the
// cast within range.
int64_t cell_index(double v) { return std::fabs(v) < 4e9 ? static_cast<int64_t>(v) : -1; }

}  // namespace

pos2d across_stroke(double x, double y, double direction, double offset, double radius) {
    // With direction 0, offset 1 and radius 10 the angle is a quarter turn and the point lands at
    // (x, y + 10).
    const double a = kPi / 2 - direction;
    return {x + offset * radius * std::cos(a), y + offset * radius * std::sin(a)};
}

void particle_colour(uint16_t out[3], const uint16_t dab[3], const uint16_t running[3], int32_t n14) {
    // The clamp keeps the two weights summing to 256, so the result stays between the two colours:
    // n14 = 64 with dab 65280 over running 0 gives 16320.
    const int64_t w = std::min(std::max(n14, 0), 256);
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint16_t>((w * dab[c] + (256 - w) * running[c]) / 256);
}

void darker_colour(uint16_t out[3], const uint16_t dab[3]) {
    Hsv hsv = rgb_to_hsv(Rgb{static_cast<uint8_t>(dab[2] >> 8), static_cast<uint8_t>(dab[1] >> 8),
                             static_cast<uint8_t>(dab[0] >> 8)});
    // Stops at 0 before the narrowing, since 3 - 5 would wrap to 254 in a byte.
    hsv.value = static_cast<uint8_t>(hsv.value < 6 ? 0 : hsv.value - 5);
    const Rgb rgb = hsv_to_rgb(hsv);
    out[0] = static_cast<uint16_t>(rgb.b * 256);
    out[1] = static_cast<uint16_t>(rgb.g * 256);
    out[2] = static_cast<uint16_t>(rgb.r * 256);
}

void start_drifting_particle(c_particle& p, double x, double y, double r, const uint16_t dab[3], int32_t n14,
                             int random_value) {
    p.x = x;
    p.y = y;
    p.radius = r;
    const double phi = random_value * (2 * kPi) / 32767;
    p.offset = r * std::cos(phi);
    p.vy = r * std::sin(phi);
    // Unlike particle_colour, the remainder is not filled from a running colour: n14 = 128 turns
    // 65280 into 32640.
    const int64_t w = std::min(std::max(n14, 0), 256);
    for (int c = 0; c < 3; ++c) p.color[c] = static_cast<uint16_t>(w * dab[c] / 256);
}

bool particle_strayed(const c_particle& p, double x, double y, double r) {
    // Compares squares, 64 being 8 x 8, to spare the root; a particle at exactly 8 radii has not
    // strayed.
    return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) > 64 * r * r;
}

void advance_particle(c_particle& p, double tx, double ty, const sheet_cells& sheet) {
    const double dx = tx - p.x, dy = ty - p.y, d = std::hypot(dx, dy);
    if (!std::isfinite(d)) return;
    // Whole pixels are counted before the factor 4, so a distance of 2.5 makes 8 steps of 0.3125
    // and one of 0.9 a single step.
    const int64_t steps = std::max<int64_t>(1, 4 * static_cast<int64_t>(std::min<double>(d, kMaxAdvanceSteps)));
    // Reached from 262144 pixels on; the jump looks at no stamps.
    if (steps >= kMaxAdvanceSteps) {
        p.x = tx;
        p.y = ty;
        return;
    }
    const double sx = dx / steps, sy = dy / steps;
    for (int64_t k = 0; k < steps; ++k) {
        const int64_t cx = cell_index(p.x - p.radius + 1 + sx), cy = cell_index(p.y - p.radius + 1 + sy);
        const be_cell& cell = sheet.inside(cx, cy) ? sheet.at(cx, cy) : sheet.at(0, 0);
        // The particle keeps the place reached so far, short of the target.
        if (cell.stamp > 50) return;
        p.x += sx;
        p.y += sy;
    }
    // Lands exactly on the target, dropping the rounding the summed steps gathered.
    p.x = tx;
    p.y = ty;
}

std::vector<size_t> connect_line_point(std::vector<line_point>& points, line_point p, int32_t reach, int32_t density,
                                       int (*next_random)()) {
    const auto distance = [&](const line_point& s) { return std::hypot(s.x - p.x, s.y - p.y); };
    int64_t near = 0;
    // Counted before p is appended, so p is not its own neighbour, and over the full reach
    // whatever the pressure.
    for (const line_point& s : points) near += distance(s) < reach;
    points.push_back(p);
    const double within = reach * p.pressure / 4096, chance = density / 10.0;
    std::vector<size_t> out;
    for (size_t k = 0; k < points.size(); ++k) {
        // Drawn before the distance test, so the generator advances once per stored point even for
        // those out of reach.
        const int random_value = next_random();
        // With near = 8 and density = 20 the chance is 2, so about a quarter of the points within
        // reach pass; when near is below the chance, all of them do.
        if (within > distance(points[k]) && chance > near * static_cast<double>(random_value) / 32767) out.push_back(k);
    }
    return out;
}

bool line_point_on_paint(const sheet_cells& sheet, const line_point& s) {
    const int64_t x = cell_index(s.x), y = cell_index(s.y);
    if (!sheet.inside(x, y)) return true;
    return sheet.at(x, y).alpha > 299;
}

}  // namespace paint
