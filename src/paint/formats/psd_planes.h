#pragma once
// Taking the channels out of a row of BGRA pixels, as the document writer stores each channel
// as its own plane. split_bgra_row works sixteen pixels at a time; split_bgra_row_reference is
// the plain loop it must equal byte for byte.
#include <cstdint>

namespace paint {

// Writes byte 0, 1, 2 and 3 of each of count pixels to b, g, r and a.
void split_bgra_row(const uint8_t* pixels, int64_t count, uint8_t* b, uint8_t* g, uint8_t* r, uint8_t* a);
void split_bgra_row_reference(const uint8_t* pixels, int64_t count, uint8_t* b, uint8_t* g, uint8_t* r,
                              uint8_t* a);

}  // namespace paint
