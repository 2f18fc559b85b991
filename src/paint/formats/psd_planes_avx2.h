#pragma once
// The AVX2 copy of joining channel rows into BGRA pixels, built in a file of its own with those
// instructions and chosen at run time (when cpu_has_avx2()).
#include <cstdint>

namespace paint {
namespace psd_avx2 {

// Joins the first pixels of the row, thirty-two at a time; how many it did (a multiple of 32).
int64_t join_bgra_row(uint8_t* pixels, const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a,
                      int64_t count);

}  // namespace psd_avx2
}  // namespace paint
