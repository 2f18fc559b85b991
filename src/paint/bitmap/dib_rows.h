#pragma once
// Row kernels between the picture's 32-bit tiles and its 24-bit composite and reduced copies: a
// tile row into the composite, and the 2 x 2 averages of the reduced copies. Each has a plain
// reference twin that must agree bit for bit; the fast copy for AVX2 is chosen at run time.
#include <cstdint>

namespace paint {

// Blue, green and red of n BGRA pixels into n 24-bit pixels; nothing past the n pixels written.
void bgra_to_bgr_row(uint8_t* bgr, const uint8_t* bgra, int n);
// n averaged pixels: each channel of t[x] is (a[2x] + a[2x + 1] + b[2x] + b[2x + 1]) >> 2, from
// the 24-bit rows a and b; nothing past the n pixels written, nothing past 2n read.
void reduce_2x2_row(uint8_t* t, const uint8_t* a, const uint8_t* b, int n);

// Test seam: true runs the baseline copy even where AVX2 is available. Returns the previous
// setting.
bool use_baseline_dib_row_kernels(bool baseline);

namespace dib_reference {
void bgra_to_bgr_row(uint8_t* bgr, const uint8_t* bgra, int n);
void reduce_2x2_row(uint8_t* t, const uint8_t* a, const uint8_t* b, int n);
}  // namespace dib_reference

// The AVX2 copy: each does the leading multiple of 8 pixels and returns how many it did.
namespace dib_avx2 {
int bgra_to_bgr_row(uint8_t* bgr, const uint8_t* bgra, int n);
int reduce_2x2_row(uint8_t* t, const uint8_t* a, const uint8_t* b, int n);
}  // namespace dib_avx2

}  // namespace paint
