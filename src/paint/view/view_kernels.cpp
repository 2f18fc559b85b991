#include "paint/view/view_kernels.h"

#include <cstdio>

#include "paint/view/view_geometry.h"
#include "platform/win32_trace.h"

namespace paint {

using namespace view_detail;

void build_weight_table(int32_t table[256], double zoom) {
    if (zoom < 1.2) {
        for (int i = 0; i < 256; ++i) table[i] = (3 * i * i) / 255 - (2 * i * i * i) / 65025;
        return;
    }
    for (int i = 0; i < 256; ++i) table[i] = i < 128 ? 0 : 255;
    const int n = static_cast<int>(256 / zoom), s = (256 - n) / 2;
    for (int k = 0; k < n; ++k) table[s + k] = static_cast<int32_t>(std::min(k * zoom, 255.0));
}

namespace {

// The start of the composite kernels other than the copy and the supersampling ones, advanced
// past the clipped columns and rows.
pos clipped_start(pos start, const steps& st, const clip& c) {
    return {start.x + c.skip_x * st.cx + c.skip_y * st.rx, start.y + c.skip_x * st.cy + c.skip_y * st.ry};
}

// Asks for the sample the next window row reads below this one: a turned view walks across the
// picture's rows, and without it each sample waits for its memory.
inline void prefetch_sample(const image& img, int64_t x, int64_t y) {
    const int64_t u = x >> 16, v = y >> 16;
    if (!img.inside(u, v)) return;
    const uint8_t* p = img.at(u, v);
    __builtin_prefetch(p);
    __builtin_prefetch(p - img.stride);
}

template <bool Tint>
void copy_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const image img(*job.source);
    const int64_t sx = job.mirror_x ? -1 : 1, sy = job.mirror_y ? -1 : 1;
    const int64_t u0 = static_cast<int64_t>(std::floor(job.x0)) + 1 + sx * c.skip_x;
    int64_t v = static_cast<int64_t>(std::floor(job.y0)) + 1 + sy * c.skip_y;
    for (int j = 0; j < c.h; ++j, v += sy) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        int64_t u = u0;
        const bool row_inside = static_cast<uint64_t>(v) < img.v_limit;
        const uint8_t* row = img.at(0, v);
        for (int i = 0; i < c.w; ++i, u += sx, d += 3) {
            if (!row_inside || static_cast<uint64_t>(u) >= img.u_limit) {
                put_outside(d);
                continue;
            }
            const uint8_t* p = row + u * 3;
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            if (Tint) tint_half(d, job, job.mask->at((u - 1) * job.level, (v - 1) * job.level));
        }
    }
}

template <bool Tint>
void nearest_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const image img(*job.source);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    pos r = clipped_start({static_cast<int64_t>((job.x0 + 1) * 65536.0), static_cast<int64_t>((job.y0 + 1) * 65536.0)}, st, c);
    for (int j = 0; j < c.h; ++j, r.x += st.rx, r.y += st.ry) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        int64_t x = r.x, y = r.y;
        for (int i = 0; i < c.w; ++i, x += st.cx, y += st.cy, d += 3) {
            const int64_t u = x >> 16, v = y >> 16;
            if (!img.inside(u, v)) {
                put_outside(d);
                continue;
            }
            const uint8_t* p = img.at(u, v);
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            if (Tint) tint_half(d, job, job.mask->at((u - 1) * job.level, (v - 1) * job.level));
        }
    }
}

template <bool Tint>
void bilinear_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    int32_t w[256];
    std::copy(job.weights, job.weights + 256, w);
    const image img(*job.source);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    pos r = clipped_start({static_cast<int64_t>(job.x0 * 65536.0) + 0x8000, static_cast<int64_t>(job.y0 * 65536.0) + 0x8000}, st, c);
    for (int j = 0; j < c.h; ++j, r.x += st.rx, r.y += st.ry) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        int64_t x = r.x, y = r.y;
        for (int i = 0; i < c.w; ++i, x += st.cx, y += st.cy, d += 3) {
            const int64_t u = x >> 16, v = y >> 16;
            if (!img.inside(u, v)) {
                put_outside(d);
                continue;
            }
            prefetch_sample(img, x + st.rx, y + st.ry);
            const int wx = w[frac_byte(x)], wy = w[frac_byte(y)];
            int out[3];
            bilinear_bytes(img, u, v, wx, wy, out);
            d[0] = static_cast<uint8_t>(out[0]);
            d[1] = static_cast<uint8_t>(out[1]);
            d[2] = static_cast<uint8_t>(out[2]);
            if (Tint) tint_full(d, job, mask_bilinear(*job.mask, (u - 1) * job.level, (v - 1) * job.level, wx, wy));
        }
    }
}

// Each destination pixel sums its n x n sub-samples at once, so no accumulator is shared.
template <bool Tint, int N>
void supersample_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    int32_t w[256];
    std::copy(job.weights, job.weights + 256, w);
    const image img(*job.finer);
    const sub_start ss = supersample_start(job, N);
    const steps& st = ss.sub;
    pos r{ss.start.x + N * (c.skip_x * st.cx + c.skip_y * st.rx), ss.start.y + N * (c.skip_x * st.cy + c.skip_y * st.ry)};
    constexpr int shift = N == 2 ? 2 : 4;
    for (int j = 0; j < c.h; ++j, r.x += N * st.rx, r.y += N * st.ry) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        int64_t px = r.x, py = r.y;
        for (int i = 0; i < c.w; ++i, px += N * st.cx, py += N * st.cy, d += 3) {
            int sum[3] = {0, 0, 0};
            int64_t last_x = 0, last_y = 0;
            for (int f = 0; f < N; ++f) {
                int64_t x = px + f * st.rx, y = py + f * st.ry;
                for (int e = 0; e < N; ++e, x += st.cx, y += st.cy) {
                    last_x = x;
                    last_y = y;
                    const int64_t u = x >> 16, v = y >> 16;
                    if (!img.inside(u, v)) {
                        sum[0] += kViewOutside;
                        sum[1] += kViewOutside;
                        sum[2] += kViewOutside;
                        continue;
                    }
                    int out[3];
                    bilinear_bytes(img, u, v, w[frac_byte(x)], w[frac_byte(y)], out);
                    sum[0] += out[0] & 255;
                    sum[1] += out[1] & 255;
                    sum[2] += out[2] & 255;
                }
            }
            d[0] = static_cast<uint8_t>(sum[0] >> shift);
            d[1] = static_cast<uint8_t>(sum[1] >> shift);
            d[2] = static_cast<uint8_t>(sum[2] >> shift);
            if (!Tint) continue;
            const int64_t u = last_x >> 16, v = last_y >> 16;
            if (!img.inside(u, v)) continue;
            const int m = mask_bilinear(*job.mask, (u - 1) * job.finer_scale, (v - 1) * job.finer_scale,
                                        w[frac_byte(last_x)], w[frac_byte(last_y)]);
            tint_full(d, job, m);
        }
    }
}

void trace_tall_buffer(const c_dib24_base& dst) {
    if (dst.height > 10000) OutputDebugStringA("error\n");
}

}  // namespace

void blit_copy(const view_blit& job) { job.mask ? copy_rows<true>(job) : copy_rows<false>(job); }
void blit_nearest(const view_blit& job) { job.mask ? nearest_rows<true>(job) : nearest_rows<false>(job); }
void blit_bilinear(const view_blit& job) { job.mask ? bilinear_rows<true>(job) : bilinear_rows<false>(job); }
void blit_supersample2(const view_blit& job) {
    job.mask ? supersample_rows<true, 2>(job) : supersample_rows<false, 2>(job);
}
void blit_supersample4(const view_blit& job) {
    job.mask ? supersample_rows<true, 4>(job) : supersample_rows<false, 4>(job);
}

// Walks the window's clipped rectangle over the working sheet, giving every pixel whose sheet
// position (u, v) lies on the sheet to `pixel` (with the 16.16 position) and the rest the
// outside grey.
template <class Pixel>
void walk_sheet(const view_blit& job, const be_bitmap& sheet, Pixel pixel) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    pos r = clipped_start({static_cast<int64_t>(job.x0 * 65536.0), static_cast<int64_t>(job.y0 * 65536.0)}, st, c);
    for (int j = 0; j < c.h; ++j, r.x += st.rx, r.y += st.ry) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        int64_t x = r.x, y = r.y;
        for (int i = 0; i < c.w; ++i, x += st.cx, y += st.cy, d += 3) {
            const int64_t u = x >> 16, v = y >> 16;
            if (static_cast<uint64_t>(u) >= sheet.width || static_cast<uint64_t>(v) >= static_cast<uint64_t>(sheet.height)) {
                put_outside(d);
                continue;
            }
            pixel(d, x, y, u, v);
        }
    }
}

void blit_layer_nearest(const view_blit& job, const be_bitmap& sheet) {
    walk_sheet(job, sheet, [&](uint8_t* d, int64_t, int64_t, int64_t u, int64_t v) {
        const be_cell& p = sheet.row(static_cast<int32_t>(v))[u];
        d[0] = static_cast<uint8_t>(sheet_nearest_byte(p.alpha, p.b));
        d[1] = static_cast<uint8_t>(sheet_nearest_byte(p.alpha, p.g));
        d[2] = static_cast<uint8_t>(sheet_nearest_byte(p.alpha, p.r));
    });
}

void blit_layer_bilinear(const view_blit& job, const be_bitmap& sheet) {
    walk_sheet(job, sheet, [&](uint8_t* d, int64_t x, int64_t y, int64_t u, int64_t v) {
        const int64_t fx = frac_byte(x), fy = frac_byte(y);
        const be_cell* p0 = sheet.row(static_cast<int32_t>(v)) + u;
        const be_cell* p1 = sheet.row(static_cast<int32_t>(v) + 1) + u;
        const int64_t w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy), w01 = (255 - fx) * fy, w11 = fx * fy;
        const auto mix = [&](uint16_t be_cell::*ch) {
            return static_cast<uint8_t>((sheet_over_white(p0[0].alpha, p0[0].*ch) * w00 +
                                         sheet_over_white(p0[1].alpha, p0[1].*ch) * w10 +
                                         sheet_over_white(p1[0].alpha, p1[0].*ch) * w01 +
                                         sheet_over_white(p1[1].alpha, p1[1].*ch) * w11) >> 16);
        };
        d[0] = mix(&be_cell::b);
        d[1] = mix(&be_cell::g);
        d[2] = mix(&be_cell::r);
    });
}

void render_composite_rect(const view_blit& job, int kind, bool navigating, bool smoothing) {
    if (!job.dst || !job.source) return;
    trace_tall_buffer(*job.dst);
    const double limit = 2 * M_PI / 1024;
    if (job.angle > -limit && job.angle < limit && job.a == 1) return blit_copy(job);
    if (!navigating && smoothing) {
        if (kind == 4 && job.finer) return blit_supersample4(job);
        if (kind == 2 && job.finer) return blit_supersample2(job);
        return blit_bilinear(job);
    }
    blit_nearest(job);
}

void render_layer_rect(const view_blit& job, const be_bitmap& sheet, bool navigating, bool smoothing) {
    if (!job.dst) return;
    trace_tall_buffer(*job.dst);
    if (navigating || !smoothing) return blit_layer_nearest(job, sheet);
    blit_layer_bilinear(job, sheet);
}

}  // namespace paint
