// The patterns into which the brush type families turn one dab of the walk.
#include "paint/brush_engine/brush_type_patterns.h"

#include <cmath>

#include "paint/base/geometry.h"

namespace paint {

namespace {
}  // namespace

// Without movement there is no direction to cross, so the list is empty and c_bt_t4 draws nothing.
std::vector<pos2d> cross_line_positions(pos2d last, pos2d p, double radius) {
    if (p.x == last.x && p.y == last.y) return {};
    // The quarter turn sets the line square to the motion. From (0, 0) to (10, 0) with radius 10,
    // e is 4 and the dabs reach 24 to either side of p in y.
    const double theta = std::atan2(last.y - p.y, last.x - p.x) + kPi / 2, e = 0.4 * radius;
    const double dx = e * std::cos(theta), dy = e * std::sin(theta);
    std::vector<pos2d> out;
    for (int k = -6; k <= 6; ++k) out.push_back({p.x + k * dx, p.y + k * dy});
    // The same 13 spots backwards, 26 positions in all.
    for (int k = 6; k >= -6; --k) out.push_back({p.x + k * dx, p.y + k * dy});
    return out;
}

std::vector<pos2d> ring_positions(pos2d last, pos2d p, double size) {
    // Equal points give atan2(0, 0) = 0, so a ring is still returned.
    const double phi0 = std::atan2(last.y - p.y, last.x - p.x);
    std::vector<pos2d> out;
    for (int s = 0; s <= 72; s += 6) {
        // Steps of 30 degrees; s = 72 completes the turn, so the 13th position falls on the first.
        const double phi = s * kPi / 36 + phi0;
        out.push_back({p.x + size * std::cos(phi), p.y + size * std::sin(phi)});
    }
    return out;
}

std::vector<pattern_dab> parallel_copies(const std::vector<pattern_dab>& recorded, double size) {
    if (recorded.empty()) return {};
    const pattern_dab& first = recorded.front();
    const pattern_dab& last = recorded.back();
    // The copies are shifted square to the line from first to last dab; a stroke ending exactly
    // where it began has no such line and gets none.
    if (first.x == last.x && first.y == last.y) return {};
    const double a = std::atan2(last.y - first.y, last.x - first.x) + kPi / 2;
    std::vector<pattern_dab> out;
    for (int i = -3; i <= 3; ++i) {
        if (i == 0) continue;
        // With size 10 the copies lie 7, 14 and 21 away on each side.
        const double dx = std::cos(a) * 0.7 * size * i, dy = std::sin(a) * 0.7 * size * i;
        for (const pattern_dab& d : recorded) out.push_back({d.x + dx, d.y + dy, d.radius, d.opacity});
    }
    return out;
}

pos2d least_painted_point(const sheet_cells& sheet, double x, double y, double radius) {
    pos2d target{x, y};
    if (!std::isfinite(x) || !std::isfinite(y) || !(radius > 0) || radius > 1e6) return target;
    const int64_t g = static_cast<int64_t>(radius);
    const int64_t step = static_cast<int64_t>(std::max(radius / 10, 1.0));
    const double reach = std::trunc(radius * radius);
    int64_t best = 100000000;
    for (int64_t dy = -g; dy < g; dy += step)
        for (int64_t dx = -g; dx < g; dx += step) {
            const double cx = x + dx, cy = y + dy;
            if (std::fabs(cx) > 2e9 || std::fabs(cy) > 2e9) continue;
            const int64_t px = static_cast<int64_t>(cx), py = static_cast<int64_t>(cy);
            if (!sheet.inside(px, py)) continue;
            const int64_t d2 = dx * dx + dy * dy;
            if (static_cast<double>(d2) >= reach) continue;
            // Distance counts against bare paper: with radius 200, alpha 0 at 100 pixels scores
            // 10000 and beats alpha 20000 under the pen. On a tie the earlier candidate stays.
            const int64_t score = sheet.at(px, py).alpha + d2;
            if (score < best) {
                best = score;
                target = {static_cast<double>(px), static_cast<double>(py)};
            }
        }
    return target;
}

std::vector<pos2d> chain_layout(double x, double y) {
    std::vector<pos2d> out;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k <= 10; ++k) out.push_back({x + 10.0 * i * k, y + 10.0 * k});
    return out;
}

}  // namespace paint
