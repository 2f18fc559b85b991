/*
 * Turns pressures, sizes and texture bytes into bounded values by clamping out-of-range input
 * instead of refusing it, and keeps no state of its own.
 */
#include "paint/brush_engine/dab_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/crt_rand.h"

namespace paint {

int c_rand() { return kvplatform::crt_rand(); }

int pressure_index(double pressure) {
    // The negated test also catches NaN.
    if (!(pressure > 0.0)) return 0;
    return pressure >= 4096.0 ? 4096 : static_cast<int>(pressure);
}

double brush_size_for_pressure(double size, double v, double min_percent, bool allow_tiny) {
    const double p = std::isnan(v) ? 0.0 : std::min(std::max(v, 0.0), 4096.0);
    const double low = min_percent / 100.0;
    // Size 20 with a 25 percent minimum at v = 2048 gives 7.5 + 5 = 12.5.
    double s = (1.0 - low) * size * (p / 4096.0) + low * size;
    s = std::min(s, size);
    return allow_tiny || s > 0.5 ? s : 0.5;
}

int texture_ramp_entry(int t, int n6) {
    const int strength = std::min(std::max(n6, 0), 256), byte = std::min(std::max(t, 0), 255);
    return 255 - ((255 - byte) * strength >> 8);
}

}  // namespace paint
