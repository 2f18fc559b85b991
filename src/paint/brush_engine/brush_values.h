#pragma once
// A brush parameter read by its number in the view its storage kind names (doubles for numbers
// outside the descriptor table), as the brush types use them.
#include <cstdint>

namespace paint {

class c_brush;

double brush_value(const c_brush& brush, int n);
// The value truncated toward zero, NaN and out-of-range values clamped into 32 bits.
int32_t brush_int(const c_brush& brush, int n);

}  // namespace paint
