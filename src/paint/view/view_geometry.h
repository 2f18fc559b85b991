#pragma once
// What the view kernels and their plain twins share: the 16.16 steps, the clipped rectangle with
// its start position, the image and sheet readers and the per-pixel formulas.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paint/bitmap/be_bitmap.h"
#include "paint/bitmap/dib.h"
#include "paint/view/view_kernels.h"

namespace paint {
namespace view_detail {

// 16.16 steps along a window row (per column) and down a window column (per row).
struct steps {
    int64_t cx, cy, rx, ry;
};

// The steps for a source pixels per window pixel, signed by the mirror flags.
inline steps steps_for(double angle, double a, bool mirror_x, bool mirror_y) {
    const int64_t sx = mirror_x ? -1 : 1, sy = mirror_y ? -1 : 1;
    const double rot = angle + M_PI / 2;
    return {sx * static_cast<int64_t>(std::cos(angle) * a * 65536.0),
            sx * static_cast<int64_t>(std::sin(angle) * a * 65536.0),
            sy * static_cast<int64_t>(std::cos(rot) * a * 65536.0),
            sy * static_cast<int64_t>(std::sin(rot) * a * 65536.0)};
}

// The destination rectangle clipped to the buffer, with the columns and rows skipped on the left
// and top.
struct clip {
    int32_t x, y, w, h;
    int64_t skip_x, skip_y;
    bool empty() const { return w <= 0 || h <= 0; }
};

inline clip clip_for(const view_blit& job) {
    const int64_t x0 = std::max<int64_t>(job.dx, 0), y0 = std::max<int64_t>(job.dy, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{job.dx} + job.dw, job.dst->width);
    const int64_t y1 = std::min<int64_t>(int64_t{job.dy} + job.dh, job.dst->height);
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
            static_cast<int32_t>(y1 - y0), x0 - job.dx, y0 - job.dy};
}

// A 16.16 position (64 bits).
struct pos {
    int64_t x, y;
};

// A bordered 24-bit image read top-down; a sample must leave room for its right and lower
// neighbour.
struct image {
    const uint8_t* top;
    int64_t stride;
    uint64_t u_limit, v_limit;

    explicit image(const c_dib24_base& dib)
        : top(dib.bits + int64_t{dib.height - 1} * dib.stride), stride(dib.stride),
          u_limit(static_cast<uint64_t>(int64_t{dib.width} - 1)),
          v_limit(static_cast<uint64_t>(int64_t{dib.height} - 1)) {}
    bool inside(int64_t u, int64_t v) const {
        return static_cast<uint64_t>(u) < u_limit && static_cast<uint64_t>(v) < v_limit;
    }
    const uint8_t* at(int64_t u, int64_t v) const { return top - v * stride + u * 3; }
};

inline uint8_t* dst_at(const c_dib24_base& dib, int64_t x, int64_t y) {
    return dib.bits + x * 3 + (int64_t{dib.height} - 1 - y) * dib.stride;
}

inline void put_outside(uint8_t* d) { d[0] = d[1] = d[2] = kViewOutside; }

// The tint colour byte for blue, green, red index k.
inline int tint_byte(const view_blit& job, int k) { return job.tint[2 - k]; }

// Copy and nearest: about half way towards the tint for a full mask.
inline void tint_half(uint8_t* d, const view_blit& job, int m) {
    for (int k = 0; k < 3; ++k) {
        const int c = d[k];
        d[k] = static_cast<uint8_t>((c * 256 + ((tint_byte(job, k) - c) * m) / 2) / 256);
    }
}

inline void tint_full(uint8_t* d, const view_blit& job, int m) {
    for (int k = 0; k < 3; ++k) {
        const int c = d[k];
        d[k] = static_cast<uint8_t>((c * 256 + (tint_byte(job, k) - c) * m) / 256);
    }
}

// The mask bilinear around picture pixel (mx, my), each byte halved first.
inline int mask_bilinear(const view_mask& mask, int64_t mx, int64_t my, int wx, int wy) {
    const int m00 = mask.at(mx, my) / 2, m10 = mask.at(mx + 1, my) / 2;
    const int m01 = mask.at(mx, my + 1) / 2, m11 = mask.at(mx + 1, my + 1) / 2;
    return (m00 * (255 - wx) * (255 - wy) + m10 * wx * (255 - wy) + m01 * (255 - wx) * wy +
            m11 * wx * wy) >> 16;
}

// One bilinear sample with the table weights wx, wy, per byte.
inline void bilinear_bytes(const image& img, int64_t u, int64_t v, int wx, int wy, int out[3]) {
    const uint8_t* p00 = img.at(u, v);
    const uint8_t* p01 = p00 - img.stride;
    const int w00 = (255 - wx) * (255 - wy), w10 = wx * (255 - wy);
    const int w01 = (255 - wx) * wy, w11 = wx * wy;
    for (int k = 0; k < 3; ++k)
        out[k] = (p00[k] * w00 + p00[3 + k] * w10 + p01[k] * w01 + p01[3 + k] * w11) >> 16;
}

inline int frac_byte(int64_t p) { return static_cast<int>((p >> 8) & 255); }

// The start of the supersampling kernels in the finer source, with the sub-steps.
struct sub_start {
    pos start;
    steps sub;
};

inline sub_start supersample_start(const view_blit& job, int n) {
    const double c = std::cos(job.angle), s = std::sin(job.angle);
    double sub_a = job.a, fx = job.x0 * n, fy = job.y0 * n;
    if (n == 2 && job.finer->width == job.source->width) {
        sub_a = job.a / 2;
        fx = job.x0;
        fy = job.y0;
    }
    const double back = (n == 2 ? 0.5 : 1.5) * sub_a * 65536.0;
    const double mirror = (n == 2 ? 32768.0 : 196608.0) * job.a;
    double x = fx * 65536.0 - back * c + back * s;
    double y = fy * 65536.0 - back * s - back * c;
    if (job.mirror_x) {
        x += mirror * c;
        y += mirror * s;
    }
    if (job.mirror_y) {
        x -= mirror * s;
        y += mirror * c;
    }
    return {{static_cast<int64_t>(x) + 0x8000, static_cast<int64_t>(y) + 0x8000},
            steps_for(job.angle, sub_a, job.mirror_x, job.mirror_y)};
}

// The working sheet over white.
inline int sheet_nearest_byte(int alpha16, int c16) {
    const int a = alpha16 >> 8;
    return ((255 - a) * 255 + (c16 >> 8) * a) >> 8;
}

inline int64_t sheet_over_white(int alpha16, int c16) {
    const int64_t a = alpha16 >> 8;
    return (a * c16 + (255 - a) * 65280) >> 16;
}

// A sheet cell's colour and alpha.
struct sheet_sample {
    uint16_t alpha, b, g, r;
};

inline sheet_sample sample_of(const be_cell& c) { return {c.alpha, c.b, c.g, c.r}; }

// The cell a block load makes of a BGRA layer pixel; null (no data) is transparent.
inline sheet_sample loaded_sample(const uint8_t* p) {
    if (!p || !p[3]) return {0, 65535, 65535, 65535};
    return {static_cast<uint16_t>(p[3] << 8), static_cast<uint16_t>(p[0] << 8), static_cast<uint16_t>(p[1] << 8),
            static_cast<uint16_t>(p[2] << 8)};
}

}  // namespace view_detail
}  // namespace paint
