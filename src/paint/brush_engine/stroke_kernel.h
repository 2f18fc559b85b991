#pragma once
// The choice of the dab kernel for a stroke, from the painting tool, the colour manager's
// modes, the stroke brush and the stroke eraser's key.
#include "paint/brush/brush_kernels.h"

namespace paint {

class c_brush;

// The kernel of a stroke with the tool (2 brush, 3 eraser, 8 bucket), the stroke brush (may be
// null) and whether Shift is held. Erasing turns stamping off; the stroke eraser (Shift with the
// option "線消しゴム" on) also moves erase_target_stamp from -2 to -1, so that the first dab
// chooses it.
brush_kernel stroke_kernel(int tool, const c_brush* brush, bool shift_held);
// The same without the layer-mask case and with the brush's blend kernel in place of its mix
// kernel: the kernel for fills with the brush.
brush_kernel plain_kernel(int tool, const c_brush* brush, bool shift_held);

}  // namespace paint
