#pragma once
// Per-pixel layer blend kernels. Pixels are blue, green, red, alpha bytes, not premultiplied.
// Every kernel has a plain reference twin in namespace paint::blend_reference that computes the
// same bits one pixel at a time; the optimised versions are written so that the compiler can
// vectorise them.
#include <cstdint>

namespace paint {

// Normal compositing of top over a backdrop that may itself be transparent. output may be the
// backdrop itself; otherwise the three rows must not overlap.
void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count);

namespace blend_reference {
void blend_normal_row(uint8_t* output, const uint8_t* backdrop, const uint8_t* top, int count);
}  // namespace blend_reference

}  // namespace paint
