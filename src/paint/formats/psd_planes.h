#pragma once
// Taking the channels out of a row of BGRA pixels, as the document writer stores each channel
// as its own plane, and putting them back together, as the reader does. split_bgra_row and
// join_bgra_row work sixteen pixels at a time (join_bgra_row thirty-two with AVX2); the
// _reference functions are the plain loops they must equal byte for byte.
#include <cstdint>

namespace paint {

// Writes byte 0, 1, 2 and 3 of each of count pixels to b, g, r and a.
void split_bgra_row(const uint8_t* pixels, int64_t count, uint8_t* b, uint8_t* g, uint8_t* r, uint8_t* a);
void split_bgra_row_reference(const uint8_t* pixels, int64_t count, uint8_t* b, uint8_t* g, uint8_t* r,
                              uint8_t* a);

// Writes count pixels of blue, green, red and alpha bytes from the four channels' rows; a null
// colour channel gives 0, a null alpha channel 255.
void join_bgra_row(uint8_t* pixels, const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a,
                   int64_t count);
void join_bgra_row_reference(uint8_t* pixels, const uint8_t* b, const uint8_t* g, const uint8_t* r,
                             const uint8_t* a, int64_t count);

// Keeps join_bgra_row to its baseline copy even where AVX2 runs (so that tests compare every
// copy with the plain loop); returns the previous setting.
bool use_baseline_psd_plane_kernels(bool baseline);

}  // namespace paint
