#pragma once
// The dab kernels compiled once per instruction set (the baseline, AVX2 and AVX-512); brush_kernels.cpp
// picks a copy by what the processor supports.
#include <cstdint>

#include "paint/brush/brush_kernels.h"

namespace paint {

// What the kernels read besides the row, gathered once per row.
struct dab_kernel_params {
    uint32_t mix = 0;         // n4, 0 to 256
    uint32_t supplement = 0;  // n5, 0 to 256
    uint32_t border = 140;    // n38, 0 to 256
    uint32_t mask_grey = 255;
    int32_t target_stamp = -1;
    uint32_t const_b = 0, const_g = 0, const_r = 0;  // the row's constant colour
};

using dab_row_kernel = void (*)(brush_span& span, const dab_kernel_params& params);

struct dab_kernel_set {
    dab_row_kernel normal, multiply, screen, add, darken, lighten, difference, linear_burn,
        linear_light, hardlight, overlay, pinlight, beta, alpha_add, mix_normal, mix_multiply,
        mix_screen, erase, erase_marked, mask, border_inner, border;
    void (*pressure_erase)(brush_span& span, uint32_t strength, uint32_t amount);
    void (*tip_coverage)(const uint16_t* tip, uint16_t* out, int count, uint32_t opacity);
    void (*box_rows)(const tip_rows_job& job);
    void (*pass_rows)(const pass_rows_job& job, const pass_columns& columns);
    // The first and one past the last value of a coverage row that is not 0 (equal when none).
    void (*covered)(const uint16_t* coverage, int count, int& first, int& last);
};

// The part of a span from pixel first to pixel last - 1 (brush_kernels.cpp, shared by the copies).
brush_span span_part(const brush_span& span, int first, int last);

namespace dab_baseline {
const dab_kernel_set& kernel_set();
}
namespace dab_avx2 {
const dab_kernel_set& kernel_set();
}
namespace dab_avx512 {
const dab_kernel_set& kernel_set();
}

}  // namespace paint
