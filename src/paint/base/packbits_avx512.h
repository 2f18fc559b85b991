#pragma once
// The PackBits encoder's scan for three equal bytes, 64 bytes a step, for processors with
// AVX-512 (F and BW): built in a file of its own with those instructions and chosen at run time (when cpu_has_avx512bw()).
#include <cstdint>

namespace paint {
namespace packbits_avx512 {

// From `from` on, the first position where three equal bytes start, or where the 64-byte steps
// stopped (no step reads at or past data + length): the caller's own scan goes on from there.
int64_t skip_to_triple(const unsigned char* data, int64_t from, int64_t length);

}  // namespace packbits_avx512
}  // namespace paint
