#pragma once
// The inner loops of the view kernels: runs of samples along a straight line through a bordered
// 24-bit image, every sample of a run lying where the loop may read without a check (the kernels
// handle the samples near and beyond the edges themselves). The loops are compiled twice, for the
// baseline instruction set and for AVX2 (view_run_loops.h), and the kernels pick a copy by what
// the processor runs. Only the plain structs below pass between the copies: they share no inline
// code, so neither copy's instructions can end up in the other's callers.
#include <cstdint>

namespace paint {

// An image read top-down: row v starts at top - v * stride.
struct view_rows {
    const uint8_t* top;
    int64_t stride;
};

// n samples, the k-th at the 16.16 position (x + k * cx, y + k * cy). Every position of a run
// lies in [0, 2^31), its pixel and the two pixels right of it lie in the image, and so do the
// three pixels below them; the byte offset v * stride of each of its rows stays below 2^31.
// The loops also ask for the memory of the sample (x + ahead_x, y + ahead_y) on: the kernels point
// it at the sample they take next row, since a turned view walks across the image's rows.
struct view_run {
    int64_t x, y, cx, cy;
    int32_t n;
    int64_t ahead_x = 0, ahead_y = 0;
};

// A view's table weights as the bilinear loops take them: for the fraction byte f of a position,
// whose table weight is w (0..255), across[f] = (255 - w) | w << 16, and down[f] holds 255 - w
// four times, then w four times.
struct view_weights {
    int32_t across[256];
    alignas(32) int32_t down[256][8];
};

// The longest line of samples the supersampling kernels average at once.
constexpr int view_line_pixels = 64;

struct view_run_kernels {
    // The image pixel under each sample, three bytes a sample.
    void (*nearest)(const view_rows& image, const view_run& run, uint8_t* out);
    // Bilinear with the table weights: three bytes a sample, each (the four pixels' weighted
    // sum) >> 16.
    void (*bilinear)(const view_rows& image, const view_weights& weights, const view_run& run, uint8_t* out);
    // out[k] = (lines[k] + lines[stride + k] + ...) >> 2 over 4 lines, and >> 4 over 16 lines,
    // for k below bytes, at most the bytes of view_line_pixels.
    void (*average4)(const uint8_t* lines, int stride, int bytes, uint8_t* out);
    void (*average16)(const uint8_t* lines, int stride, int bytes, uint8_t* out);
};

namespace view_baseline {
const view_run_kernels* run_kernels();
}
namespace view_avx2 {
const view_run_kernels* run_kernels();
}

}  // namespace paint
