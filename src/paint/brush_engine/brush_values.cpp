#include "paint/brush_engine/brush_values.h"

#include <array>

#include "paint/brush/brush.h"
#include "paint/brush/brush_params.h"

namespace paint {

namespace {

// The storage kind of every slot, from the descriptor table (doubles elsewhere).
std::array<int, brush_param_slots> make_slot_kinds() {
    std::array<int, brush_param_slots> out{};
    out.fill(param_double);
    for (const c_brush_param_info& info : brush_param_info_table)
        if (info.number >= 0 && info.number < brush_param_slots) out[info.number] = info.kind;
    return out;
}

}  // namespace

double brush_value(const c_brush& brush, int n) {
    static const std::array<int, brush_param_slots> slot_kinds = make_slot_kinds();
    if (n < 0 || n >= brush_param_slots) return 0.0;
    return brush.param(n).get(slot_kinds[n]);
}

int32_t brush_int(const c_brush& brush, int n) {
    // The conversion truncates toward zero; the bounds hold for the value as for its truncation.
    const double v = brush_value(brush, n);
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace paint
