#include "paint/tiles/tile_codec_avx512.h"

// Built with AVX-512: nothing inline from other headers may be used here, so that no copy of
// shared inline code compiled for these instructions can stand in for the plain one.
#include <immintrin.h>

namespace paint {
namespace tile_avx512 {

namespace {

// The mask of the first n bytes of a 64-byte register (n below 64).
__mmask64 first_bytes(int n) { return (__mmask64{1} << n) - 1; }

// Writes n bytes of v (n >= 0) from out on.
void put(uint8_t* out, __m512i v, int n) {
    for (; n >= 64; n -= 64, out += 64) _mm512_storeu_si512(out, v);
    if (n > 0) _mm512_mask_storeu_epi8(out, first_bytes(n), v);
}

// Copies n bytes (n >= 0); reads nothing past in + n.
void copy(uint8_t* out, const uint8_t* in, int n) {
    for (; n >= 64; n -= 64, out += 64, in += 64) _mm512_storeu_si512(out, _mm512_loadu_si512(in));
    if (n > 0) {
        const __mmask64 m = first_bytes(n);
        _mm512_mask_storeu_epi8(out, m, _mm512_maskz_loadu_epi8(m, in));
    }
}

int smaller(int a, int b) { return a < b ? a : b; }

// put and copy with whole 64-byte stores: up to 63 bytes past the n are overwritten.
void put_padded(uint8_t* out, __m512i v, int n) {
    for (int o = 0; o < n; o += 64) _mm512_storeu_si512(out + o, v);
}

void copy_padded(uint8_t* out, const uint8_t* in, int n) {
    for (; n >= 64; n -= 64, out += 64, in += 64) _mm512_storeu_si512(out, _mm512_loadu_si512(in));
    if (n > 0) _mm512_storeu_si512(out, _mm512_maskz_loadu_epi8(first_bytes(n), in));
}

// The decoder's packet walk, writing through Put and Copy.
template <void (*Put)(uint8_t*, __m512i, int), void (*Copy)(uint8_t*, const uint8_t*, int)>
int decode_plane(uint8_t* out, const uint8_t* in, std::size_t in_size, int count) {
    std::size_t pos = 0;
    int produced = 0;
    while (produced < count && pos < in_size) {
        const int n = static_cast<int8_t>(in[pos++]);
        if (n > 0) {
            if (pos >= in_size) break;
            const int m = smaller(n, count - produced);
            Put(out + produced, _mm512_set1_epi8(static_cast<char>(in[pos++])), m);
            produced += m;
        } else if (n < 0 && n != -128) {
            const std::size_t left = in_size - pos;
            const int avail = static_cast<std::size_t>(-n) < left ? -n : static_cast<int>(left);
            const int m = smaller(avail, count - produced);
            Copy(out + produced, in + pos, m);
            produced += m;
            pos += static_cast<std::size_t>(avail);
        }
    }
    Put(out + produced, _mm512_setzero_si512(), count - produced);
    return static_cast<int>(pos);
}

// _mm512_shuffle_i64x2 through its masked form with every lane taken, which leaves no lane
// undefined (the plain form trips the compiler's uninitialised-value warning).
template <int Imm>
__m512i lanes(__m512i a, __m512i b) { return _mm512_mask_shuffle_i64x2(a, 0xFF, a, b, Imm); }

}  // namespace

int rle_decode_plane_packed(uint8_t* out, const uint8_t* in, std::size_t in_size, int count) {
    return decode_plane<put, copy>(out, in, in_size, count);
}

int rle_decode_plane_padded(uint8_t* out, const uint8_t* in, std::size_t in_size, int count) {
    return decode_plane<put_padded, copy_padded>(out, in, in_size, count);
}

namespace {
// The first byte of each of sixteen pixels in a 64-byte load.
constexpr __mmask64 kValueBytes = 0x1111111111111111ull;
}  // namespace

int skip_equal_to(const uint8_t* plane, int j, int count, uint8_t v) {
    const __m512i vv = _mm512_set1_epi8(static_cast<char>(v));
    for (; j + 17 <= count; j += 16) {
        const __mmask64 same = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(plane + 4 * j), vv) & kValueBytes;
        if (same != kValueBytes) return j + __builtin_ctzll(~same & kValueBytes) / 4;
    }
    return j;
}

int skip_unlike_neighbours(const uint8_t* plane, int j, int count) {
    for (; j + 17 <= count; j += 16) {
        const __mmask64 same =
            _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(plane + 4 * j), _mm512_loadu_si512(plane + 4 * j - 4)) & kValueBytes;
        if (same) return j + __builtin_ctzll(same) / 4;
    }
    return j;
}

void interleave_planes(uint8_t* out, const uint8_t* b, const uint8_t* g, const uint8_t* r, const uint8_t* a, int n) {
    for (int i = 0; i < n; i += 64, out += 256) {
        const __m512i vb = _mm512_loadu_si512(b + i), vg = _mm512_loadu_si512(g + i);
        const __m512i vr = _mm512_loadu_si512(r + i), va = _mm512_loadu_si512(a + i);
        // Within each 128-bit lane k: p0 holds pixels 16k .. 16k+3, p1 the next four, and so on.
        const __m512i bg_lo = _mm512_unpacklo_epi8(vb, vg), bg_hi = _mm512_unpackhi_epi8(vb, vg);
        const __m512i ra_lo = _mm512_unpacklo_epi8(vr, va), ra_hi = _mm512_unpackhi_epi8(vr, va);
        const __m512i p0 = _mm512_unpacklo_epi16(bg_lo, ra_lo), p1 = _mm512_unpackhi_epi16(bg_lo, ra_lo);
        const __m512i p2 = _mm512_unpacklo_epi16(bg_hi, ra_hi), p3 = _mm512_unpackhi_epi16(bg_hi, ra_hi);
        // Lane k of p0 .. p3 together are pixels 16k .. 16k+15: transpose the lanes.
        const __m512i t0 = lanes<0x44>(p0, p1), t1 = lanes<0x44>(p2, p3);
        const __m512i t2 = lanes<0xEE>(p0, p1), t3 = lanes<0xEE>(p2, p3);
        _mm512_storeu_si512(out, lanes<0x88>(t0, t1));
        _mm512_storeu_si512(out + 64, lanes<0xDD>(t0, t1));
        _mm512_storeu_si512(out + 128, lanes<0x88>(t2, t3));
        _mm512_storeu_si512(out + 192, lanes<0xDD>(t2, t3));
    }
}

}  // namespace tile_avx512
}  // namespace paint
