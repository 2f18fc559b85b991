#include "paint/bitmap/tile_exchange.h"

#include <algorithm>
#include <climits>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "paint/bitmap/dib.h"
#include "paint/tiles/tile_views.h"
#include "paint/tiles/tiles.h"
#include "platform/win32_dib_layout.h"

namespace paint {

void import24_row_reference(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
    }
}

void import24_row(uint8_t* d, const uint8_t* s, int n) {
    // Four bytes at a time: the fourth is the next pixel's blue, replaced by alpha. The last
    // pixel is read by bytes so that nothing past the row is touched.
    int i = 0;
    for (; i + 1 < n; ++i) {
        uint32_t v;
        std::memcpy(&v, s + 3 * i, 4);
        v |= 0xFF000000u;
        std::memcpy(d + 4 * i, &v, 4);
    }
    import24_row_reference(d + 4 * i, s + 3 * i, n - i);
}

void import32_row(uint8_t* d, const uint8_t* s, int n, bool with_alpha) {
    std::memcpy(d, s, static_cast<size_t>(n) * 4);
    if (with_alpha) return;
    for (int i = 0; i < n; ++i) d[4 * i + 3] = 255;
}

void import8_row(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 4) {
        d[0] = d[1] = d[2] = s[i];
        d[3] = 255;
    }
}

void on_white_row_reference(uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i, d += 3, s += 4) {
        const int a = s[3];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(((s[c] - 255) * a + 65025) / 255);
    }
}

namespace {

// t / 255 for 0 <= t <= 65025, exact.
inline uint8_t div255(uint32_t t) { return static_cast<uint8_t>((t + 1 + (t >> 8)) >> 8); }

void on_white_pixels(uint8_t* __restrict d, const uint8_t* __restrict s, int n) {
    // (c - 255) * a + 65025 equals 65025 - (255 - c) * a and is never negative.
    for (int i = 0; i < n; ++i, d += 3, s += 4) {
        const uint32_t a = s[3];
        d[0] = div255(65025 - (255u - s[0]) * a);
        d[1] = div255(65025 - (255u - s[1]) * a);
        d[2] = div255(65025 - (255u - s[2]) * a);
    }
}

}  // namespace

void on_white_row(uint8_t* __restrict d, const uint8_t* __restrict s, int n) {
    int i = 0;
#ifdef __SSE2__
    // Four pixels at a time in 16-bit lanes: (255 - c) * a fits, and so does t + 1 + (t >> 8).
    // Each result is stored as four bytes whose last one is the next pixel's blue, rewritten
    // later; so the loop stops while a fifth pixel remains.
    const __m128i k255 = _mm_set1_epi16(255), k65025 = _mm_set1_epi16(static_cast<short>(65025));
    const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    for (; i + 5 <= n; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        __m128i half[2] = {_mm_unpacklo_epi8(px, zero), _mm_unpackhi_epi8(px, zero)};
        for (__m128i& c : half) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
            const __m128i t = _mm_sub_epi16(k65025, _mm_mullo_epi16(_mm_sub_epi16(k255, c), a));
            c = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        }
        alignas(16) uint32_t out[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(half[0], half[1]));
        for (int k = 0; k < 4; ++k) std::memcpy(d + 3 * (i + k), &out[k], 4);
    }
#endif
    on_white_pixels(d + 3 * i, s + 4 * i, n - i);
}

namespace {

// A rectangle copy between picture position (gx, gy) of a grid and (bx, by) of a bitmap.
struct exchange_rect {
    int gx, gy, bx, by, w, h;
};

// Pixels across a number of tiles, capped at the largest int.
int grid_span(int tiles) { return static_cast<int>(std::min<int64_t>(int64_t{tiles} * kTileSide, INT32_MAX)); }

// Cuts the rectangle to the grid's whole tile extent and to the bitmap; false when empty.
bool clip_exchange(exchange_rect& r, const Tiles& grid, const c_dib24_base& bitmap) {
    if (bitmap.height <= 0) return false;
    return kv_clip_copy(r.gx, r.gy, r.bx, r.by, r.w, r.h, grid_span(grid.cols()), grid_span(grid.rows()), bitmap.width,
                        bitmap.height);
}

// Calls fn(tile column, tile row, first x, first y, width, height) for the part of the
// rectangle inside every tile it touches, tile rows outer, columns inner, picture coordinates.
template <class Fn>
void for_each_tile_part(const exchange_rect& r, Fn fn) {
    const int64_t x1 = int64_t{r.gx} + r.w, y1 = int64_t{r.gy} + r.h;
    for (int row = r.gy / kTileSide; row <= (y1 - 1) / kTileSide; ++row) {
        const int64_t top = std::max<int64_t>(r.gy, int64_t{row} * kTileSide);
        const int64_t bottom = std::min<int64_t>(y1, int64_t{row} * kTileSide + kTileSide);
        for (int col = r.gx / kTileSide; col <= (x1 - 1) / kTileSide; ++col) {
            const int64_t left = std::max<int64_t>(r.gx, int64_t{col} * kTileSide);
            const int64_t right = std::min<int64_t>(x1, int64_t{col} * kTileSide + kTileSide);
            fn(col, row, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
        }
    }
}

// Byte offset of picture pixel (x, y) inside tile (col, row).
inline size_t tile_offset(int col, int row, int x, int y) {
    return (static_cast<size_t>(y - row * kTileSide) * kTileSide + static_cast<size_t>(x - col * kTileSide)) * 4;
}

template <class RowFn>
void import_rect(Tiles& grid, exchange_rect r, const c_dib24_base& bitmap, RowFn row_fn) {
    if (!clip_exchange(r, grid, bitmap)) return;
    for_each_tile_part(r, [&](int col, int row, int x, int y, int w, int h) {
        Tile* t = grid.tile(col, row);
        if (!t->has_data()) grid.alloc_tile(col, row);
        c_tile_rgba_view view(t);
        if (view.empty()) return;
        for (int i = 0; i < h; ++i)
            row_fn(view.pixels() + tile_offset(col, row, x, y + i), bitmap.pixel_ptr(r.bx + x - r.gx, r.by + y + i - r.gy), w);
    });
}

template <class RowFn>
void export_rect(c_dib24_base& bitmap, exchange_rect r, const Tiles& grid, uint8_t missing, RowFn row_fn) {
    if (!clip_exchange(r, grid, bitmap)) return;
    const int bpp = bitmap.bytes_per_pixel;
    for_each_tile_part(r, [&](int col, int row, int x, int y, int w, int h) {
        const int tx = r.bx + x - r.gx, ty = r.by + y - r.gy;
        if (tx < 0 || ty < 0 || tx + w > bitmap.width || ty + h > bitmap.height) throw "error";
        const c_tile_rgba_read view(grid.tile(col, row));
        for (int i = 0; i < h; ++i) {
            uint8_t* d = bitmap.pixel_ptr(tx, ty + i);
            if (view.empty()) std::memset(d, missing, static_cast<size_t>(w) * bpp);
            else row_fn(d, view.pixels() + tile_offset(col, row, x, y + i), w);
        }
    });
}

void require_depth(const c_dib24_base& bitmap, int bytes_per_pixel) {
    if (bitmap.bytes_per_pixel != bytes_per_pixel) throw "error";
}

}  // namespace

void TileMgr::import_dib24(Tiles& grid, int x, int y, int w, int h, const c_dib24_base& bitmap, int sx, int sy) {
    require_depth(bitmap, 3);
    import_rect(grid, {x, y, sx, sy, w, h}, bitmap, import24_row);
}

void TileMgr::import_dib32(Tiles& grid, int x, int y, int w, int h, const c_dib32b_base& bitmap, int sx, int sy,
                           bool with_alpha) {
    import_rect(grid, {x, y, sx, sy, w, h}, bitmap,
                [with_alpha](uint8_t* d, const uint8_t* s, int n) { import32_row(d, s, n, with_alpha); });
}

void TileMgr::import_dib8(Tiles& grid, int x, int y, int w, int h, const c_dib8b_base& bitmap, int sx, int sy) {
    import_rect(grid, {x, y, sx, sy, w, h}, bitmap, import8_row);
}

void c_dib24_base::put_tiles_on_white(int x, int y, int w, int h, const Tiles& grid, int sx, int sy) {
    require_depth(*this, 3);
    export_rect(*this, {sx, sy, x, y, w, h}, grid, 255, on_white_row);
}

void c_dib32b_base::put_tiles_raw(int x, int y, int w, int h, const Tiles& grid, int sx, int sy) {
    export_rect(*this, {sx, sy, x, y, w, h}, grid, 0,
                [](uint8_t* d, const uint8_t* s, int n) { std::memcpy(d, s, static_cast<size_t>(n) * 4); });
}

}  // namespace paint
