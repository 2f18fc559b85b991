#pragma once
// A brush parameter read by its number in the view its storage kind names (doubles for numbers
// outside the descriptor table), as the brush types use them. Every dab reads dozens of them, so
// the reads are inline.
#include <array>
#include <cstdint>

#include "paint/brush/brush.h"

namespace paint {

// The storage kind of every slot, from the descriptor table.
const std::array<int, brush_param_slots>& brush_slot_kinds();

inline double brush_value(const c_brush& brush, int n) {
    static const std::array<int, brush_param_slots>& kinds = brush_slot_kinds();
    if (n < 0 || n >= brush_param_slots) return 0.0;
    return brush.param(n).get(kinds[n]);
}

// The value truncated toward zero, NaN and out-of-range values clamped into 32 bits.
inline int32_t brush_int(const c_brush& brush, int n) {
    // The conversion truncates toward zero; the bounds hold for the value as for its truncation.
    const double v = brush_value(brush, n);
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace paint
