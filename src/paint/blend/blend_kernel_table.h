#pragma once
// The kernels of each blend key, compiled once per instruction set (the baseline, AVX2 and
// AVX-512); the dispatcher in blend_kernels.cpp picks a copy by what the processor supports.
#include <cstdint>

namespace paint {

using blend_row_kernel = void (*)(uint8_t* backdrop, const uint8_t* source, const uint8_t* weights,
                                  int step, int count);
using blend_row_by_alpha_kernel = void (*)(uint8_t* backdrop, const uint8_t* source, int opacity, int count);
using blend_tile_kernel = void (*)(uint8_t* output, const uint8_t* backdrop, const uint8_t* top,
                                   int count, const uint8_t* backdrop_table, const uint8_t* top_table);

// Row kernels for weight step 1, 4 and any, and weighed by the source alphas scaled by an
// opacity; tile kernels with identity tables and with lookups.
struct blend_mode_kernels {
    uint32_t key;
    blend_row_kernel row[3];
    blend_row_by_alpha_kernel row_by_alpha;
    blend_tile_kernel tile[2];
};

constexpr int blend_mode_count = 18;  // normal first, in the order of blend_function_keys

// Each copy also has scale_alphas: output[i] = input[i * step] * opacity / 255, truncated, for
// step 1 or 4 (a row of alphas through an opacity's table, computed).
namespace blend_baseline {
const blend_mode_kernels* mode_table();
void scale_alphas(uint8_t* output, const uint8_t* input, int step, int opacity, int count);
}
namespace blend_avx2 {
const blend_mode_kernels* mode_table();
void scale_alphas(uint8_t* output, const uint8_t* input, int step, int opacity, int count);
}
namespace blend_avx512 {
const blend_mode_kernels* mode_table();
void scale_alphas(uint8_t* output, const uint8_t* input, int step, int opacity, int count);
}

}  // namespace paint
