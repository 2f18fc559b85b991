#include "paint/tiles/tile.h"

#include <algorithm>
#include <cstring>

#include "paint/tiles/rle_plane.h"
#include "paint/tiles/tile_codec_avx512.h"
#include "paint/tiles/tile_memory.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace paint {

namespace {
tile_watcher g_tile_watcher = nullptr;
}  // namespace

void set_tile_watcher(tile_watcher watcher) { g_tile_watcher = watcher; }

void tell_tile_watcher(const void* tile) {
    if (g_tile_watcher) g_tile_watcher(tile);
}

template <int N, int BPP>
t_tile<N, BPP>::~t_tile() {
    before_tile_change(*this);
    tile_free(data);
    data = nullptr;
}

template <int N, int BPP>
void t_tile<N, BPP>::compress() {
    static_assert(BPP == 4, "only full-colour tiles are compressed");
    if (kind != TILE_FULL || state != TILE_RAW || !holds(kFullBytes)) return;
    // One pass: the planes are encoded into a scratch buffer until they pass the limit, and
    // only a tile that fits gets a buffer of its own.
    alignas(16) uint8_t scratch[kRleLimit + kRleEncodeOvershoot(kPixels)];
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        total += rle_encode_plane_capped(scratch + total, data + k, kPixels, 4, kRleLimit - total);
        if (total > kRleLimit) {
            state = TILE_INCOMPRESSIBLE;
            return;
        }
    }
    // Without memory the tile simply stays raw and may be offered again later.
    auto* out = static_cast<uint8_t*>(tile_malloc(static_cast<std::size_t>(total)));
    if (!out) return;
    std::memcpy(out, scratch, static_cast<std::size_t>(total));
    tile_free(data);
    data = out;
    size = static_cast<uint32_t>(total);
    state = TILE_RLE;
}

namespace {

// Interleaves four planes of n bytes (n a multiple of 16) into n BGRA pixels.
void interleave_planes(uint8_t* out, const uint8_t* b, const uint8_t* g, const uint8_t* r,
                       const uint8_t* a, int n) {
#if defined(__SSE2__)
    for (int i = 0; i < n; i += 16) {
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
        const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i bg_lo = _mm_unpacklo_epi8(vb, vg), bg_hi = _mm_unpackhi_epi8(vb, vg);
        const __m128i ra_lo = _mm_unpacklo_epi8(vr, va), ra_hi = _mm_unpackhi_epi8(vr, va);
        auto* o = reinterpret_cast<__m128i*>(out + 4 * i);
        _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bg_lo, ra_lo));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_lo, ra_lo));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_hi, ra_hi));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_hi, ra_hi));
    }
#else
    for (int i = 0; i < n; ++i) {
        out[4 * i + 0] = b[i];
        out[4 * i + 1] = g[i];
        out[4 * i + 2] = r[i];
        out[4 * i + 3] = a[i];
    }
#endif
}

// State 3: one colour for the whole tile, one alpha byte per pixel. A short buffer gives
// alpha 0 where its bytes are missing.
void decode_color_alpha(uint8_t* out, const uint8_t* in, std::size_t size, int pixels) {
    if (size < 3) {
        std::memset(out, 0, static_cast<std::size_t>(pixels) * 4);
        return;
    }
    const std::size_t alphas = std::min(size - 3, static_cast<std::size_t>(pixels));
    for (int i = 0; i < pixels; ++i) {
        out[4 * i + 0] = in[0];
        out[4 * i + 1] = in[1];
        out[4 * i + 2] = in[2];
        out[4 * i + 3] = static_cast<std::size_t>(i) < alphas ? in[3 + i] : 0;
    }
}

}  // namespace

template <int N, int BPP>
void t_tile<N, BPP>::decode_rgba(uint8_t* out) const {
    static_assert(BPP == 4 && kPixels % 16 == 0, "decoding yields BGRA pixels");
    if (!data) return;
    if (state == TILE_COLOR_ALPHA) {
        decode_color_alpha(out, data, size, kPixels);
        return;
    }
    if (state != TILE_RLE) return;
    // Each plane is decoded packed, 16 bytes at a time, then the planes are interleaved.
    alignas(64) uint8_t planes[4][kPixels + tile_avx512::kPadding];
    static_assert(tile_avx512::kPadding >= kRleDecodeSlack, "room for either decoder");
    std::size_t pos = 0;
    if (kPixels % 64 == 0 && wide_tile_codec()) {
        for (int k = 0; k < 4; ++k)
            pos += tile_avx512::rle_decode_plane_padded(planes[k], data + pos, size - pos, kPixels);
        tile_avx512::interleave_planes(out, planes[0], planes[1], planes[2], planes[3], kPixels);
        return;
    }
    for (int k = 0; k < 4; ++k) pos += rle_decode_plane_packed(planes[k], data + pos, size - pos, kPixels);
    interleave_planes(out, planes[0], planes[1], planes[2], planes[3], kPixels);
}

template <int N, int BPP>
void t_tile<N, BPP>::unpack_bits_to_u8(uint8_t* out) const {
    if (!holds(kBitsBytes)) return;
    for (int i = 0; i < kPixels; ++i) out[i] = (data[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
}

template <int N, int BPP>
void t_tile<N, BPP>::unpack_bits_to_rgba(uint8_t* out) const {
    static_assert(BPP == 4, "BGRA pixels");
    if (!holds(kBitsBytes)) return;
    for (int i = 0; i < kPixels; ++i, out += 4) {
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = (data[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    }
}

template <int N, int BPP>
void t_tile<N, BPP>::unpack_alpha_to_rgba(uint8_t* out) const {
    static_assert(BPP == 4, "BGRA pixels");
    if (!holds(kAlphaBytes)) return;
    for (int i = 0; i < kPixels; ++i, out += 4) {
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = data[i];
    }
}

namespace {

// Packs one bit per pixel, most significant bit first; `step` is the distance between the
// bytes tested, which are set when not 0.
void pack_bits(uint8_t* out, const uint8_t* in, int pixels, int step) {
    for (int byte = 0; byte < pixels / 8; ++byte) {
        uint8_t bits = 0;
        for (int k = 0; k < 8; ++k, in += step) bits = static_cast<uint8_t>(bits << 1 | (*in != 0));
        out[byte] = bits;
    }
}

}  // namespace

template <int N, int BPP>
void t_tile<N, BPP>::pack_bits_from_u8(const uint8_t* in) {
    if (!holds(kBitsBytes)) return;
    pack_bits(data, in, kPixels, 1);
}

template <int N, int BPP>
void t_tile<N, BPP>::pack_bits_from_rgba(const uint8_t* in) {
    static_assert(BPP == 4, "BGRA pixels");
    if (!holds(kBitsBytes)) return;
    pack_bits(data, in + 3, kPixels, 4);
}

template <int N, int BPP>
void t_tile<N, BPP>::pack_alpha_from_rgba(const uint8_t* in) {
    static_assert(BPP == 4, "BGRA pixels");
    if (!holds(kAlphaBytes)) return;
    for (int i = 0; i < kPixels; ++i) data[i] = in[4 * i + 3];
}

template class t_tile<64, 4>;
// The 8-bit record shares the layout and the one-bit conversions; it is never compressed.
template t_tile<64, 1>::~t_tile();
template void t_tile<64, 1>::unpack_bits_to_u8(uint8_t*) const;
template void t_tile<64, 1>::pack_bits_from_u8(const uint8_t*);

namespace tile_reference {

void decode_rgba(const Tile* t, uint8_t* out) {
    if (!t->data) return;
    if (t->state == TILE_COLOR_ALPHA) {
        decode_color_alpha(out, t->data, t->size, Tile::kPixels);
        return;
    }
    if (t->state != TILE_RLE) return;
    std::size_t pos = 0;
    for (int k = 0; k < 4; ++k) pos += rle_decode_plane(out + k, t->data + pos, t->size - pos, Tile::kPixels, 4);
}

}  // namespace tile_reference

void expand_tile_rgba(Tile* t) {
    if (!t || !t->data || (t->state != TILE_COLOR_ALPHA && t->state != TILE_RLE)) return;
    auto* raw = static_cast<uint8_t*>(tile_malloc_or_throw(Tile::kFullBytes + Tile::kAllocPad));
    t->decode_rgba(raw);
    // An encoded buffer never goes into a pool: the manager's release rule hands it straight
    // back to the C allocator, which is what happens here.
    tile_free(t->data);
    t->data = raw;
    t->size = Tile::kFullBytes;
    t->state = TILE_RAW;
}

}  // namespace paint
