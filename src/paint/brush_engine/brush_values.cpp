/*
 * Builds a table from parameter number to storage kind on the first call: slots start as doubles,
 * then each in-range descriptor overwrites its own, the last duplicate winning.
 */
#include "paint/brush_engine/brush_values.h"

#include "paint/brush/brush_params.h"

namespace paint {

const std::array<int, brush_param_slots>& brush_slot_kinds() {
    static const std::array<int, brush_param_slots> kinds = [] {
        std::array<int, brush_param_slots> out{};
        out.fill(param_double);
        for (const c_brush_param_info& info : brush_param_info_table)
            if (info.number >= 0 && info.number < brush_param_slots) out[info.number] = info.kind;
        return out;
    }();
    return kinds;
}

}  // namespace paint
