#include "paint/brush_engine/dab_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/crt_rand.h"

namespace paint {

int c_rand() { return kvplatform::crt_rand(); }

int pressure_index(double pressure) {
    if (!(pressure > 0.0)) return 0;
    return pressure >= 4096.0 ? 4096 : static_cast<int>(pressure);
}

double brush_size_for_pressure(double size, double v, double min_percent, bool allow_tiny) {
    const double p = std::isnan(v) ? 0.0 : std::min(std::max(v, 0.0), 4096.0);
    const double low = min_percent / 100.0;
    double s = (1.0 - low) * size * (p / 4096.0) + low * size;
    s = std::min(s, size);
    return allow_tiny || s > 0.5 ? s : 0.5;
}

int texture_ramp_entry(int t, int n6) {
    const int strength = std::min(std::max(n6, 0), 256), byte = std::min(std::max(t, 0), 255);
    return 255 - ((255 - byte) * strength >> 8);
}

pos2d mirror_point_across_bisector(pos2d p0, pos2d p1, pos2d q) {
    const pos2d m{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    const double dx = p1.x - m.x, dy = p1.y - m.y, length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length)) return q;
    double theta = std::acos(std::min(1.0, std::max(-1.0, dx / length)));
    if (dy < 0.0) theta = -theta;
    const double c = std::cos(theta), s = std::sin(theta);
    const double qx = q.x - m.x, qy = q.y - m.y;
    const double u = -(qx * c + qy * s), v = -qx * s + qy * c;
    return pos2d{u * c - v * s + m.x, u * s + v * c + m.y};
}

}  // namespace paint
