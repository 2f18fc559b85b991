#include "paint/tiles/rle_plane.h"

#include "paint/base/cpu_features.h"
#include "paint/tiles/tile_codec_avx512.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace paint {

namespace {

constexpr int kMaxPacket = 127;

// Set by a test to run the 16-byte copies where the processor has AVX-512.
bool g_narrow = false;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

#if defined(__SSE2__)
// Four-pixel steps for planes of interleaved pixels (stride 4): one 16-byte load holds the
// plane's values of four pixels at bytes 0, 4, 8 and 12. A load at value j reads up to byte
// 4j + 15, which lies inside the pixels while j + 5 <= count. Each returns the first j where
// the condition fails, or where it stopped stepping; the scalar loop finishes from there.
constexpr int kValueBits = 0x1111;

__m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

int skip_equal_to(const uint8_t* plane, int j, int count, uint8_t v) {
    const __m128i vv = _mm_set1_epi8(static_cast<char>(v));
    for (; j + 5 <= count; j += 4) {
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(load16(plane + 4 * j), vv)) & kValueBits;
        if (same != kValueBits) return j + __builtin_ctz(~same & kValueBits) / 4;
    }
    return j;
}

int skip_unlike_neighbours(const uint8_t* plane, int j, int count) {
    for (; j + 5 <= count; j += 4) {
        const __m128i cur = load16(plane + 4 * j), prev = load16(plane + 4 * j - 4);
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(cur, prev)) & kValueBits;
        if (same) return j + __builtin_ctz(same) / 4;
    }
    return j;
}
#endif

// Runs and literals are mostly short: the first values are compared one at a time (the
// branches predict well); only a scan that goes on past kScalarHead values switches to steps
// of four pixels.
constexpr int kScalarHead = 8;

// Length of the run of values equal to plane[i] that starts at i.
int run_length(const uint8_t* plane, int i, int count, int stride) {
    const uint8_t v = plane[static_cast<std::size_t>(i) * stride];
    auto scan = [&](int j, int end) {
        for (const uint8_t* p = plane + static_cast<std::size_t>(j) * stride; j < end && *p == v; ++j, p += stride) {
        }
        return j;
    };
    int j = scan(i + 1, std::min(count, i + kScalarHead));
#if defined(__SSE2__)
    if (stride == 4 && j == i + kScalarHead)
        j = wide_tile_codec() ? tile_avx512::skip_equal_to(plane, j, count, v) : skip_equal_to(plane, j, count, v);
#endif
    return scan(j, count) - i;
}

// Number of values of the literal that starts at i: up to (and including) the first value
// whose successor equals it; never the last value of the plane.
int literal_length(const uint8_t* plane, int i, int count, int stride) {
    auto scan = [&](int j, int end) {
        for (const uint8_t* p = plane + static_cast<std::size_t>(j) * stride; j < end && *p != *(p - stride);
             ++j, p += stride) {
        }
        return j;
    };
    int j = scan(i + 1, std::min(count, i + kScalarHead));
#if defined(__SSE2__)
    if (stride == 4 && j == i + kScalarHead)
        j = wide_tile_codec() ? tile_avx512::skip_unlike_neighbours(plane, j, count) : skip_unlike_neighbours(plane, j, count);
#endif
    j = scan(j, count);
    return j < count ? j - i : std::max(0, count - 1 - i);
}

// Copies m values of the plane from value `first` to o; returns the end of what it wrote.
uint8_t* copy_values(uint8_t* o, const uint8_t* plane, int first, int m, int count, int stride) {
    const uint8_t* p = plane + static_cast<std::size_t>(first) * stride;
#if defined(__SSE2__)
    // Sixteen values of interleaved pixels per step: four loads keep each pixel's first byte and
    // pack them. A step at value j reads up to byte 4j + 63, inside the plane while
    // j + 17 <= count; the last step starts at first + m - 16.
    // A tail of fewer than sixteen is done as the last sixteen again, overlapping.
    if (stride == 4 && m >= 16 && first + m + 1 <= count) {
        const __m128i low = _mm_set1_epi32(0xFF);
        auto step = [&](const uint8_t* from, uint8_t* to) {
            const __m128i a = _mm_and_si128(load16(from), low), b = _mm_and_si128(load16(from + 16), low);
            const __m128i c = _mm_and_si128(load16(from + 32), low), d = _mm_and_si128(load16(from + 48), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                             _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
        };
        int q = 0;
        for (; q + 16 <= m; q += 16) step(p + 4 * q, o + q);
        if (q < m) step(p + 4 * (m - 16), o + m - 16);
        return o + m;
    }
#endif
    for (int q = 0; q < m; ++q, p += stride) *o++ = *p;
    return o;
}

int repeat_bytes(int run) { return 2 * ceil_div(run, kMaxPacket); }
int literal_bytes(int k) { return k + ceil_div(k, kMaxPacket); }

}  // namespace

int rle_plane_size_capped(const uint8_t* plane, int count, int stride, int limit) {
    int size = 0;
    int i = 0;
    while (i < count && size <= limit) {
        const int run = run_length(plane, i, count, stride);
        size += repeat_bytes(run);
        i += run;
        const int k = literal_length(plane, i, count, stride);
        size += literal_bytes(k);
        i += k;
    }
    return size;
}

int rle_plane_size(const uint8_t* plane, int count, int stride) {
    return rle_plane_size_capped(plane, count, stride, 0x7fffffff);
}

int rle_encode_plane(uint8_t* out, const uint8_t* plane, int count, int stride) {
    return rle_encode_plane_capped(out, plane, count, stride, 0x7fffffff);
}

int rle_encode_plane_capped(uint8_t* out, const uint8_t* plane, int count, int stride, int limit) {
    uint8_t* o = out;
    int i = 0;
    while (i < count && o - out <= limit) {
        const uint8_t v = plane[static_cast<std::size_t>(i) * stride];
        const int run = run_length(plane, i, count, stride);
        for (int r = run; r > 0; r -= kMaxPacket) {
            *o++ = static_cast<uint8_t>(std::min(r, kMaxPacket));
            *o++ = v;
        }
        i += run;
        const int k = literal_length(plane, i, count, stride);
        // A literal that would pass the budget is not written: the size alone says no.
        if (o - out + literal_bytes(k) > limit) return static_cast<int>(o - out) + literal_bytes(k);
        for (int done = 0; done < k;) {
            const int m = std::min(k - done, kMaxPacket);
            *o++ = static_cast<uint8_t>(-m);
            o = copy_values(o, plane, i + done, m, count, stride);
            done += m;
        }
        i += k;
    }
    return static_cast<int>(o - out);
}

namespace tile_reference {

int rle_encode_plane(uint8_t* out, const uint8_t* plane, int count, int stride) {
    auto at = [&](int i) { return plane[static_cast<std::size_t>(i) * stride]; };
    int size = 0;
    auto put_byte = [&](uint8_t byte) {
        if (out) out[size] = byte;
        ++size;
    };
    int i = 0;
    while (i < count) {
        int r = 1;
        while (i + r < count && at(i + r) == at(i)) ++r;
        for (int left = r; left > 0; left -= 127) {
            put_byte(static_cast<uint8_t>(std::min(left, 127)));
            put_byte(at(i));
        }
        i += r;
        int k = 0;
        for (int j = i + 1; j < count; ++j) {
            ++k;
            if (at(j) == at(j - 1)) break;
        }
        for (int q = 0; q < k; ++q) {
            if (q % 127 == 0) put_byte(static_cast<uint8_t>(-std::min(k - q, 127)));
            put_byte(at(i + q));
        }
        i += k;
    }
    return size;
}

int rle_plane_size(const uint8_t* plane, int count, int stride) {
    return rle_encode_plane(nullptr, plane, count, stride);
}

}  // namespace tile_reference

namespace {

// Strided writers used by both decoders; the packed form (stride 1) uses memset and memcpy.
void put_run(uint8_t* out, int stride, int first, int n, uint8_t v) {
    uint8_t* p = out + static_cast<std::size_t>(first) * stride;
    if (stride == 1) {
        std::memset(p, v, static_cast<std::size_t>(n));
        return;
    }
    for (int q = 0; q < n; ++q, p += stride) *p = v;
}

void put_values(uint8_t* out, int stride, int first, int n, const uint8_t* src) {
    uint8_t* p = out + static_cast<std::size_t>(first) * stride;
    if (stride == 1) {
        std::memcpy(p, src, static_cast<std::size_t>(n));
        return;
    }
    for (int q = 0; q < n; ++q, p += stride) *p = src[q];
}

}  // namespace

int rle_decode_plane(uint8_t* out, const uint8_t* in, std::size_t in_size, int count, int stride) {
    std::size_t pos = 0;
    int produced = 0;
    while (produced < count && pos < in_size) {
        const int n = static_cast<int8_t>(in[pos++]);
        if (n > 0) {
            if (pos >= in_size) break;
            const int m = std::min(n, count - produced);
            put_run(out, stride, produced, m, in[pos++]);
            produced += m;
        } else if (n < 0 && n != -128) {
            const std::size_t avail = std::min(static_cast<std::size_t>(-n), in_size - pos);
            const int m = std::min(static_cast<int>(avail), count - produced);
            put_values(out, stride, produced, m, in + pos);
            produced += m;
            pos += avail;
        }
    }
    if (produced < count) put_run(out, stride, produced, count - produced, 0);
    return static_cast<int>(pos);
}

namespace {

constexpr int kChunk = 16;

// Fills [out, out + n) with v in whole 16-byte chunks.
void fill_chunks(uint8_t* out, int n, uint8_t v) {
    uint8_t chunk[kChunk];
    std::memset(chunk, v, kChunk);
    for (int o = 0; o < n; o += kChunk) std::memcpy(out + o, chunk, kChunk);
}

}  // namespace

bool wide_tile_codec() { return !g_narrow && cpu_has_avx512bw(); }

bool use_wide_tile_codec(bool wide) {
    const bool previous = !g_narrow;
    g_narrow = !wide;
    return previous;
}

int rle_decode_plane_packed(uint8_t* out, const uint8_t* in, std::size_t in_size, int count) {
    if (wide_tile_codec()) return tile_avx512::rle_decode_plane_packed(out, in, in_size, count);
    return rle_decode_plane_packed_16(out, in, in_size, count);
}

int rle_decode_plane_packed_16(uint8_t* out, const uint8_t* in, std::size_t in_size, int count) {
    std::size_t pos = 0;
    int produced = 0;
    while (produced < count && pos < in_size) {
        const int n = static_cast<int8_t>(in[pos++]);
        if (n > 0) {
            if (pos >= in_size) break;
            const int m = std::min(n, count - produced);
            fill_chunks(out + produced, m, in[pos++]);
            produced += m;
        } else if (n < 0 && n != -128) {
            const std::size_t avail = std::min(static_cast<std::size_t>(-n), in_size - pos);
            const int m = std::min(static_cast<int>(avail), count - produced);
            // Whole chunks only while they stay inside the input.
            const std::size_t chunked = (static_cast<std::size_t>(m) + kChunk - 1) / kChunk * kChunk;
            if (pos + chunked <= in_size) {
                for (int o = 0; o < m; o += kChunk) std::memcpy(out + produced + o, in + pos + o, kChunk);
            } else {
                std::memcpy(out + produced, in + pos, static_cast<std::size_t>(m));
            }
            produced += m;
            pos += avail;
        }
    }
    if (produced < count) std::memset(out + produced, 0, static_cast<std::size_t>(count - produced));
    return static_cast<int>(pos);
}

namespace tile_reference {

int rle_decode_plane(uint8_t* out, const uint8_t* in, std::size_t in_size, int count, int stride) {
    std::size_t pos = 0;
    int produced = 0;
    auto put = [&](uint8_t v) { out[static_cast<std::size_t>(produced++) * stride] = v; };
    while (produced < count && pos < in_size) {
        const int n = static_cast<int8_t>(in[pos++]);
        if (n > 0 && pos < in_size) {
            const uint8_t v = in[pos++];
            for (int q = 0; q < n && produced < count; ++q) put(v);
        } else if (n < 0 && n != -128) {
            for (int q = 0; q < -n && pos < in_size; ++q) {
                const uint8_t v = in[pos++];
                if (produced < count) put(v);
            }
        }
    }
    while (produced < count) put(0);
    return static_cast<int>(pos);
}

}  // namespace tile_reference
}  // namespace paint
