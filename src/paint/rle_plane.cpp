/*
 * Run-length codes a plane of bytes lying `stride` apart into packets: a signed control byte, then
 * data. A positive control n repeats the next byte n times; a negative one is followed by -n bytes
 * to copy. The capped size and the encoder walk the plane alike, one run and then one literal, so
 * a change to how values are split must reach both. The decoders cut packets that overrun the
 * plane and fill what short input leaves with 0. The tile_reference versions do the same work
 * value by value.
 */
#include "paint/rle_plane.h"

#include <algorithm>
#include <cstring>

namespace paint {

namespace {

// The largest count a positive int8_t holds. The same cap on literals keeps the negated count at
// -127 or above, so the encoder never writes -128, which the decoders skip.
constexpr int kMaxPacket = 127;

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// Length of the run of values equal to plane[i] that starts at i.
int run_length(const uint8_t* plane, int i, int count, int stride) {
    const uint8_t v = plane[static_cast<std::size_t>(i) * stride];
    int j = i + 1;
    const uint8_t* p = plane + static_cast<std::size_t>(j) * stride;
    while (j < count && *p == v) {
        ++j;
        p += stride;
    }
    return j - i;
}

// Number of values of the literal that starts at i: up to (and including) the first value
// whose successor equals it; never the last value of the plane.
int literal_length(const uint8_t* plane, int i, int count, int stride) {
    int j = i + 1;
    const uint8_t* p = plane + static_cast<std::size_t>(j) * stride;
    while (j < count && *p != *(p - stride)) {
        ++j;
        p += stride;
    }
    // The plane's last value is left to a run of 1: 7 8 9 becomes 1 7, -1 8, 1 9. When the run
    // before it ended the plane, i equals count and the max turns -1 into 0.
    return j < count ? j - i : std::max(0, count - 1 - i);
}

// A run of 130 needs packets of 127 and 3, so 4 bytes; a literal of 130 needs 130 + 2 = 132. An
// empty literal costs 0.
int repeat_bytes(int run) { return 2 * ceil_div(run, kMaxPacket); }
int literal_bytes(int k) { return k + ceil_div(k, kMaxPacket); }

}  // namespace

int rle_plane_size_capped(const uint8_t* plane, int count, int stride, int limit) {
    int size = 0;
    int i = 0;
    // Stops once the limit is passed: a result up to the limit is the exact size, a larger one
    // only tells that the limit was exceeded.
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

// The caller provides rle_plane_size bytes at out. The values 5 5 5 1 2 2 2 become 3 5, -2 1 2, 2
// 2: the literal takes the first 2 of the group, and the run after it holds the other two.
int rle_encode_plane(uint8_t* out, const uint8_t* plane, int count, int stride) {
    uint8_t* o = out;
    int i = 0;
    while (i < count) {
        const uint8_t v = plane[static_cast<std::size_t>(i) * stride];
        const int run = run_length(plane, i, count, stride);
        for (int r = run; r > 0; r -= kMaxPacket) {
            *o++ = static_cast<uint8_t>(std::min(r, kMaxPacket));
            *o++ = v;
        }
        i += run;
        const int k = literal_length(plane, i, count, stride);
        for (int done = 0; done < k;) {
            const int m = std::min(k - done, kMaxPacket);
            *o++ = static_cast<uint8_t>(-m);
            const uint8_t* p = plane + static_cast<std::size_t>(i + done) * stride;
            for (int q = 0; q < m; ++q, p += stride) *o++ = *p;
            done += m;
        }
        i += k;
    }
    return static_cast<int>(o - out);
}

namespace tile_reference {

int rle_plane_size(const uint8_t* plane, int count, int stride) {
    auto at = [&](int i) { return plane[static_cast<std::size_t>(i) * stride]; };
    int size = 0;
    int i = 0;
    while (i < count) {
        int r = 1;
        while (i + r < count && at(i + r) == at(i)) ++r;
        size += 2 * ((r + 126) / 127);
        i += r;
        int k = 0;
        // Counts the value before each j, so the break leaves the first of an equal pair in the
        // literal, and reaching the end leaves out the last value.
        for (int j = i + 1; j < count; ++j) {
            ++k;
            if (at(j) == at(j - 1)) break;
        }
        size += k + (k + 126) / 127;
        i += k;
    }
    return size;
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
        // Controls 0 and -128 match neither branch below and use up just this one byte.
        const int n = static_cast<int8_t>(in[pos++]);
        if (n > 0) {
            if (pos >= in_size) break;
            const int m = std::min(n, count - produced);
            put_run(out, stride, produced, m, in[pos++]);
            produced += m;
        } else if (n < 0 && n != -128) {
            // Input that ends inside a literal gives the values it still has.
            const std::size_t avail = std::min(static_cast<std::size_t>(-n), in_size - pos);
            const int m = std::min(static_cast<int>(avail), count - produced);
            put_values(out, stride, produced, m, in + pos);
            produced += m;
            // Steps over the whole literal even when the plane had room for only part of it, so
            // the returned position lies after the packet.
            pos += avail;
        }
    }
    if (produced < count) put_run(out, stride, produced, count - produced, 0);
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
