#include "paint/base/packbits_avx512.h"

// Built with AVX-512: nothing inline from other headers may be used here, so that no copy of
// shared inline code compiled for these instructions can stand in for the plain one.
#include <immintrin.h>

namespace paint {
namespace packbits_avx512 {

int64_t skip_to_triple(const unsigned char* data, int64_t from, int64_t length) {
    int64_t i = from;
    for (; i + 66 <= length; i += 64) {
        const __m512i a = _mm512_loadu_si512(data + i), b = _mm512_loadu_si512(data + i + 1);
        const __m512i c = _mm512_loadu_si512(data + i + 2);
        const __mmask64 starts = _mm512_cmpeq_epi8_mask(a, b) & _mm512_cmpeq_epi8_mask(b, c);
        if (starts) return i + __builtin_ctzll(starts);
    }
    return i;
}

}  // namespace packbits_avx512
}  // namespace paint
