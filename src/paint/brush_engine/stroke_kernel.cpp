#include "paint/brush_engine/stroke_kernel.h"

#include "paint/brush/brush.h"
#include "paint/brush/stroke_stamps.h"
#include "paint/seams/color_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/settings/config_params.h"

namespace paint {

namespace {

// Steps shared by both choices: erasing, then the brush's own kernel, which a stroke of reduced
// stroke opacity paints as normal when it multiplies or screens (the picture blends the stroke).
brush_kernel erase_or_brush_kernel(int tool, const c_brush* brush, bool shift_held, brush_kernel own) {
    if (tool == 3 || is_transparent_color()) {
        stamping_on = 0;
        if (!shift_held || !params::stroke_eraser) return brush_px_erase;
        if (erase_target_stamp == -2) erase_target_stamp = -1;
        return brush_px_erase_marked;
    }
    if (!brush || !own) return brush_px_normal;
    if (brush->param(48).as_unsigned != 256 && (own == brush_px_multiply || own == brush_px_screen))
        return brush_px_normal;
    return own;
}

}  // namespace

brush_kernel stroke_kernel(int tool, const c_brush* brush, bool shift_held) {
    if (layer_mask_edit_mode && (tool == 2 || tool == 8))
        return get_layer_mask_color() != 0 && !is_transparent_color() ? brush_px_mask : brush_px_erase;
    return erase_or_brush_kernel(tool, brush, shift_held, brush ? brush->mix_kernel() : nullptr);
}

brush_kernel plain_kernel(int tool, const c_brush* brush, bool shift_held) {
    return erase_or_brush_kernel(tool, brush, shift_held, brush ? brush->blend_kernel() : nullptr);
}

}  // namespace paint
