// The baseline copy of the run loops (for the processor the program is built for).
#define KV_VIEW_ISA view_baseline
#include "paint/view/view_run_loops.h"

#include "paint/view/view_kernels.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "paint/base/cpu_features.h"
#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/tiles/tile_views.h"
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

std::atomic<bool> g_baseline_only{false};

const view_run_kernels& run_loops() {
    static const bool avx2 = cpu_has_avx2();
    return *(avx2 && !g_baseline_only.load(std::memory_order_relaxed) ? view_avx2::run_kernels()
                                                                       : view_baseline::run_kernels());
}

// The start of the composite kernels other than the copy and the supersampling ones, advanced
// past the clipped columns and rows.
pos clipped_start(pos start, const steps& st, const clip& c) {
    return {start.x + c.skip_x * st.cx + c.skip_y * st.rx, start.y + c.skip_x * st.cy + c.skip_y * st.ry};
}

// Where the run loops ask ahead: at the sample the kernel takes one window row on, (down_x,
// down_y) away, when the runs cross the image's rows at a slant (their memory is then not read in
// order) and a window row moves 1.75 image pixels or more (|dx| + |dy|). Nearer rows are mostly
// in the cache already, and there the extra work costs more than it saves.
pos ahead_for(const steps& st, int64_t down_x, int64_t down_y) {
    const bool slanted = st.cx != 0 && st.cy != 0;
    return slanted && std::abs(down_x) + std::abs(down_y) >= 0x1c000 ? pos{down_x, down_y} : pos{0, 0};
}

// a / b rounded down, for b > 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); }

// The samples i of [0, n) with 0 <= p + i * step < hi, as [first, last).
struct index_span {
    int64_t first, last;
};

index_span span_below(int64_t p, int64_t step, int64_t hi, int64_t n) {
    if (step == 0) return p >= 0 && p < hi ? index_span{0, n} : index_span{0, 0};
    int64_t first, last;
    if (step > 0) {
        first = -floor_div(p, step);
        last = -floor_div(p - hi, step);
    } else {
        first = floor_div(p - hi, -step) + 1;
        last = floor_div(p, -step) + 1;
    }
    first = std::clamp<int64_t>(first, 0, n);
    return {first, std::clamp<int64_t>(last, first, n)};
}

// Where samples fall, in 16.16: x in [0, image_x) and y in [0, image_y) lie on the image (the
// kernels' inside test), and within that x < run_x and y < run_y where the run loops may read
// without a check (the promises of view_run; empty when they cannot take the image at all).
struct sample_area {
    int64_t image_x = 0, image_y = 0, run_x = 0, run_y = 0;
};

sample_area sample_area_of(const image& img, bool runs) {
    sample_area a{static_cast<int64_t>(img.u_limit) << 16, static_cast<int64_t>(img.v_limit) << 16};
    if (!runs || img.stride <= 0) return a;
    const int64_t u = std::min<int64_t>(static_cast<int64_t>(img.u_limit) - 1, 32767);
    const int64_t v = std::min<int64_t>(static_cast<int64_t>(img.v_limit), ((int64_t{1} << 31) - (int64_t{1} << 18)) / img.stride);
    if (u > 0 && v > 0) {
        a.run_x = u << 16;
        a.run_y = v << 16;
    }
    return a;
}

// The samples of a run with 0 <= x < x_hi and 0 <= y < y_hi, as [first, last) (empty as [0, 0)).
// The region is convex, so a run whose ends lie in it lies in it whole.
index_span span_within(const view_run& run, int64_t x_hi, int64_t y_hi) {
    const auto within = [&](int64_t i) {
        const int64_t x = run.x + i * run.cx, y = run.y + i * run.cy;
        return x >= 0 && x < x_hi && y >= 0 && y < y_hi;
    };
    if (within(0) && within(run.n - 1)) return {0, run.n};
    const index_span sx = span_below(run.x, run.cx, x_hi, run.n), sy = span_below(run.y, run.cy, y_hi, run.n);
    const int64_t first = std::max(sx.first, sy.first), last = std::min(sx.last, sy.last);
    return first < last ? index_span{first, last} : index_span{0, 0};
}

// One row of samples: those the run loops may take go to `inner` as one run, those off the image
// get the outside grey, and the rest (along the image's edges) go one by one to `edge`, which
// checks the edges itself.
template <class Edge, class Inner>
void split_run(const view_run& run, const sample_area& area, uint8_t* out, Edge edge, Inner inner) {
    index_span s = span_within(run, area.run_x, area.run_y);
    if (s.first == 0 && s.last == run.n) return inner(run, out);
    const index_span on = span_within(run, area.image_x, area.image_y);
    if (s.first == s.last) s = {on.last, on.last};
    std::memset(out, kViewOutside, static_cast<size_t>(on.first) * 3);
    for (int64_t i = on.first; i < s.first; ++i) edge(run.x + i * run.cx, run.y + i * run.cy, out + 3 * i);
    if (s.first < s.last) {
        view_run part = run;
        part.x += s.first * run.cx;
        part.y += s.first * run.cy;
        part.n = static_cast<int32_t>(s.last - s.first);
        inner(part, out + 3 * s.first);
    }
    for (int64_t i = s.last; i < on.last; ++i) edge(run.x + i * run.cx, run.y + i * run.cy, out + 3 * i);
    std::memset(out + 3 * on.last, kViewOutside, static_cast<size_t>(run.n - on.last) * 3);
}

void nearest_edge(const image& img, int64_t x, int64_t y, uint8_t* d) {
    const int64_t u = x >> 16, v = y >> 16;
    if (!img.inside(u, v)) return put_outside(d);
    const uint8_t* p = img.at(u, v);
    d[0] = p[0];
    d[1] = p[1];
    d[2] = p[2];
}

void bilinear_edge(const image& img, const int32_t* w, int64_t x, int64_t y, uint8_t* d) {
    const int64_t u = x >> 16, v = y >> 16;
    if (!img.inside(u, v)) return put_outside(d);
    int out[3];
    bilinear_bytes(img, u, v, w[frac_byte(x)], w[frac_byte(y)], out);
    d[0] = static_cast<uint8_t>(out[0]);
    d[1] = static_cast<uint8_t>(out[1]);
    d[2] = static_cast<uint8_t>(out[2]);
}

// The weights as the run loops take them; false when a weight lies outside 0..255, which no view's
// table does (such a table leaves every sample to the checked path).
bool run_weights(const int32_t* w, view_weights& out) {
    for (int i = 0; i < 256; ++i) {
        if (w[i] < 0 || w[i] > 255) return false;
        out.across[i] = (255 - w[i]) | (w[i] << 16);
        for (int k = 0; k < 4; ++k) {
            out.down[i][k] = 255 - w[i];
            out.down[i][4 + k] = w[i];
        }
    }
    return true;
}

// The copy's walk: each clipped destination row with the image row v it shows, the image column
// u0 of its first pixel, the column step sx (1, or -1 mirrored) and its width.
template <class Row>
void copy_walk(const view_blit& job, Row row) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const int64_t sx = job.mirror_x ? -1 : 1, sy = job.mirror_y ? -1 : 1;
    const int64_t u0 = static_cast<int64_t>(std::floor(job.x0)) + 1 + sx * c.skip_x;
    int64_t v = static_cast<int64_t>(std::floor(job.y0)) + 1 + sy * c.skip_y;
    for (int j = 0; j < c.h; ++j, v += sy) row(dst_at(*job.dst, c.x, c.y + j), u0, v, sx, int64_t{c.w});
}

// The part of each row on the image is copied whole, the rest is the outside grey.
void copy_rows(const view_blit& job) {
    const image img(*job.source);
    copy_walk(job, [&](uint8_t* d, int64_t u0, int64_t v, int64_t sx, int64_t w) {
        const index_span s = static_cast<uint64_t>(v) < img.v_limit ? span_below(u0, sx, static_cast<int64_t>(img.u_limit), w)
                                                                     : index_span{w, w};
        std::memset(d, kViewOutside, static_cast<size_t>(s.first) * 3);
        const uint8_t* row = img.at(0, v);
        if (sx > 0) {
            std::memcpy(d + 3 * s.first, row + 3 * (u0 + s.first), static_cast<size_t>(s.last - s.first) * 3);
        } else {
            for (int64_t i = s.first; i < s.last; ++i) std::memcpy(d + 3 * i, row + 3 * (u0 - i), 3);
        }
        std::memset(d + 3 * s.last, kViewOutside, static_cast<size_t>(w - s.last) * 3);
    });
}

void nearest_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const image img(*job.source);
    const view_rows rows{img.top, img.stride};
    const sample_area area = sample_area_of(img, true);
    const view_run_kernels& loops = run_loops();
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    pos r = clipped_start({static_cast<int64_t>((job.x0 + 1) * 65536.0), static_cast<int64_t>((job.y0 + 1) * 65536.0)}, st, c);
    const pos ahead = ahead_for(st, st.rx, st.ry);
    for (int j = 0; j < c.h; ++j, r.x += st.rx, r.y += st.ry)
        split_run({r.x, r.y, st.cx, st.cy, c.w, ahead.x, ahead.y}, area, dst_at(*job.dst, c.x, c.y + j),
                  [&](int64_t x, int64_t y, uint8_t* d) { nearest_edge(img, x, y, d); },
                  [&](const view_run& run, uint8_t* d) { loops.nearest(rows, run, d); });
}

// A source as the untinted bilinear kernels read it: the image with its weights, a row of samples
// at a time.
struct bilinear_reader {
    int32_t w[256];
    view_weights weights;
    image img;
    view_rows rows;
    sample_area area;
    const view_run_kernels& loops = run_loops();

    bilinear_reader(const c_dib24_base& source, const int32_t* table) : img(source), rows{img.top, img.stride} {
        std::copy(table, table + 256, w);
        area = sample_area_of(img, run_weights(w, weights));
    }

    void samples(const view_run& run, uint8_t* out) const {
        split_run(run, area, out, [&](int64_t x, int64_t y, uint8_t* o) { bilinear_edge(img, w, x, y, o); },
                  [&](const view_run& part, uint8_t* o) { loops.bilinear(rows, weights, part, o); });
    }
};

void bilinear_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const bilinear_reader reader(*job.source, job.weights);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    pos r = clipped_start({static_cast<int64_t>(job.x0 * 65536.0) + 0x8000, static_cast<int64_t>(job.y0 * 65536.0) + 0x8000}, st, c);
    const pos ahead = ahead_for(st, st.rx, st.ry);
    for (int j = 0; j < c.h; ++j, r.x += st.rx, r.y += st.ry)
        reader.samples({r.x, r.y, st.cx, st.cy, c.w, ahead.x, ahead.y}, dst_at(*job.dst, c.x, c.y + j));
}

// Each destination row is sampled as N x N runs, one for every sub-sample place (e, f) of its
// pixels, each stepping N sub-steps; the runs are then averaged into the row, 64 pixels at a time.
// Of the runs of one sub-row only the first asks ahead: the others read the same lines.
template <int N>
void supersample_rows(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const bilinear_reader reader(*job.finer, job.weights);
    const auto average = N == 2 ? reader.loops.average4 : reader.loops.average16;
    const sub_start ss = supersample_start(job, N);
    const steps& st = ss.sub;
    pos r{ss.start.x + N * (c.skip_x * st.cx + c.skip_y * st.rx), ss.start.y + N * (c.skip_x * st.cy + c.skip_y * st.ry)};
    const pos ahead = ahead_for(st, N * st.rx, N * st.ry);
    constexpr int chunk = view_line_pixels, line_bytes = 3 * chunk;
    uint8_t lines[N * N][line_bytes];
    for (int j = 0; j < c.h; ++j, r.x += N * st.rx, r.y += N * st.ry) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        for (int i0 = 0; i0 < c.w; i0 += chunk) {
            const int n = std::min(chunk, c.w - i0);
            for (int f = 0; f < N; ++f)
                for (int e = 0; e < N; ++e) {
                    const int64_t x = r.x + N * int64_t{i0} * st.cx + f * st.rx + e * st.cx;
                    const int64_t y = r.y + N * int64_t{i0} * st.cy + f * st.ry + e * st.cy;
                    const pos asked = e == 0 ? ahead : pos{0, 0};
                    reader.samples({x, y, N * st.cx, N * st.cy, n, asked.x, asked.y}, lines[f * N + e]);
                }
            average(lines[0], line_bytes, 3 * n, d + 3 * i0);
        }
    }
}

// The tint variants, pixel by pixel.

void copy_tinted(const view_blit& job) {
    const image img(*job.source);
    copy_walk(job, [&](uint8_t* d, int64_t u, int64_t v, int64_t sx, int64_t w) {
        for (int64_t i = 0; i < w; ++i, u += sx, d += 3) {
            if (!img.inside(u, v)) {
                put_outside(d);
                continue;
            }
            std::memcpy(d, img.at(u, v), 3);
            tint_half(d, job, job.mask->at((u - 1) * job.level, (v - 1) * job.level));
        }
    });
}

void nearest_tinted(const view_blit& job) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const image img(*job.source);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    pos r = clipped_start({static_cast<int64_t>((job.x0 + 1) * 65536.0), static_cast<int64_t>((job.y0 + 1) * 65536.0)}, st, c);
    for (int j = 0; j < c.h; ++j, r.x += st.rx, r.y += st.ry) {
        uint8_t* d = dst_at(*job.dst, c.x, c.y + j);
        int64_t x = r.x, y = r.y;
        for (int i = 0; i < c.w; ++i, x += st.cx, y += st.cy, d += 3) {
            nearest_edge(img, x, y, d);
            const int64_t u = x >> 16, v = y >> 16;
            if (img.inside(u, v)) tint_half(d, job, job.mask->at((u - 1) * job.level, (v - 1) * job.level));
        }
    }
}

void bilinear_tinted(const view_blit& job) {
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
            bilinear_edge(img, w, x, y, d);
            const int64_t u = x >> 16, v = y >> 16;
            if (img.inside(u, v))
                tint_full(d, job, mask_bilinear(*job.mask, (u - 1) * job.level, (v - 1) * job.level, w[frac_byte(x)], w[frac_byte(y)]));
        }
    }
}

// Each destination pixel sums its n x n sub-samples at once and is tinted at its last one.
template <int N>
void supersample_tinted(const view_blit& job) {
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
                    uint8_t sample[3];
                    bilinear_edge(img, w, x, y, sample);
                    for (int k = 0; k < 3; ++k) sum[k] += sample[k];
                }
            }
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(sum[k] >> shift);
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

bool use_baseline_view_kernels(bool baseline) { return g_baseline_only.exchange(baseline); }

void blit_copy(const view_blit& job) { job.mask ? copy_tinted(job) : copy_rows(job); }
void blit_nearest(const view_blit& job) { job.mask ? nearest_tinted(job) : nearest_rows(job); }
void blit_bilinear(const view_blit& job) { job.mask ? bilinear_tinted(job) : bilinear_rows(job); }
void blit_supersample2(const view_blit& job) { job.mask ? supersample_tinted<2>(job) : supersample_rows<2>(job); }
void blit_supersample4(const view_blit& job) { job.mask ? supersample_tinted<4>(job) : supersample_rows<4>(job); }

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

namespace {

// The sheet's cells as they are.
struct sheet_cells {
    const be_bitmap& sheet;
    sheet_sample at(int64_t u, int64_t v) const { return sample_of(sheet.row(static_cast<int32_t>(v))[u]); }
    // (u, v) and its right, lower and lower-right neighbours.
    void quad(int64_t u, int64_t v, sheet_sample q[4]) const {
        q[0] = at(u, v);
        q[1] = at(u + 1, v);
        q[2] = at(u, v + 1);
        q[3] = at(u + 1, v + 1);
    }
};

// The sheet's cells with stale blocks read from the layer. Four blocks are kept decoded, one for
// each parity of column and row, so a bilinear neighbourhood never decodes a block twice. Tile
// reads allocate nothing and take no lock; raw tiles are read in place.
class layer_cells {
public:
    layer_cells(const be_bitmap& sheet, const view_sheet_layer& behind) : sheet_(sheet), behind_(behind) {}
    layer_cells(const layer_cells&) = delete;
    layer_cells& operator=(const layer_cells&) = delete;

    sheet_sample at(int64_t u, int64_t v) {
        if (u >= sheet_.width || v >= sheet_.height) return sample_of(sheet_.row(static_cast<int32_t>(v))[u]);
        const slot& s = lookup(u, v);
        if (s.loaded) return sample_of(sheet_.row(static_cast<int32_t>(v))[u]);
        return loaded_sample(s.pixels ? s.pixels + 4 * ((v & 63) * 64 + (u & 63)) : nullptr);
    }

    // As sheet_cells::quad; (u, v) lies on the sheet. A neighbourhood inside one block of the
    // layer looks the block up once.
    void quad(int64_t u, int64_t v, sheet_sample q[4]) {
        const slot* s = (u & 63) != 63 && (v & 63) != 63 ? &lookup(u, v) : nullptr;
        if (!s || s->loaded) {
            q[0] = at(u, v);
            q[1] = at(u + 1, v);
            q[2] = at(u, v + 1);
            q[3] = at(u + 1, v + 1);
            return;
        }
        const uint8_t* p = s->pixels ? s->pixels + 4 * ((v & 63) * 64 + (u & 63)) : nullptr;
        q[0] = loaded_sample(p);
        q[1] = loaded_sample(p ? p + 4 : nullptr);
        q[2] = loaded_sample(p ? p + 4 * 64 : nullptr);
        q[3] = loaded_sample(p ? p + 4 * 65 : nullptr);
    }

private:
    struct slot {
        int64_t col = -1, row = -1;
        bool loaded = false;
        const uint8_t* pixels = nullptr;
        alignas(16) uint8_t buffer[Tile::kFullBytes];
    };

    const slot& lookup(int64_t u, int64_t v) {
        const int64_t col = u >> 6, row = v >> 6;
        slot& s = slots_[(col & 1) | (row & 1) << 1];
        if (s.col != col || s.row != row) fill(s, col, row);
        return s;
    }

    void fill(slot& s, int64_t col, int64_t row) {
        s.col = col;
        s.row = row;
        const int c = static_cast<int>(col), r = static_cast<int>(row);
        s.loaded = behind_.paper->holds_cells(c, r);
        s.pixels = s.loaded || !behind_.layer ? nullptr : read_tile_rgba(behind_.layer->base_tile(c, r), s.buffer);
    }

    const be_bitmap& sheet_;
    const view_sheet_layer& behind_;
    slot slots_[4];
};

// True when every block the job can sample (with a bilinear neighbour) is loaded.
bool blocks_loaded(const view_blit& job, const be_bitmap& sheet, const c_paper& paper) {
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    const int64_t x = static_cast<int64_t>(job.x0 * 65536.0), y = static_cast<int64_t>(job.y0 * 65536.0);
    int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {INT64_MIN, INT64_MIN};
    for (const int64_t i : {int64_t{0}, int64_t{job.dw}})
        for (const int64_t j : {int64_t{0}, int64_t{job.dh}}) {
            const int64_t p[2] = {(x + i * st.cx + j * st.rx) >> 16, (y + i * st.cy + j * st.ry) >> 16};
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k] - 1);
                hi[k] = std::max(hi[k], p[k] + 1);
            }
        }
    const int64_t c0 = std::max<int64_t>(lo[0], 0) >> 6, r0 = std::max<int64_t>(lo[1], 0) >> 6;
    const int64_t c1 = std::min<int64_t>(hi[0], int64_t{sheet.width} - 1) >> 6;
    const int64_t r1 = std::min<int64_t>(hi[1], int64_t{sheet.height} - 1) >> 6;
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c)
            if (!paper.holds_cells(static_cast<int>(c), static_cast<int>(r))) return false;
    return true;
}

template <class Cells>
void layer_nearest(const view_blit& job, const be_bitmap& sheet, Cells& cells) {
    walk_sheet(job, sheet, [&](uint8_t* d, int64_t, int64_t, int64_t u, int64_t v) {
        const sheet_sample p = cells.at(u, v);
        d[0] = static_cast<uint8_t>(sheet_nearest_byte(p.alpha, p.b));
        d[1] = static_cast<uint8_t>(sheet_nearest_byte(p.alpha, p.g));
        d[2] = static_cast<uint8_t>(sheet_nearest_byte(p.alpha, p.r));
    });
}

template <class Cells>
void layer_bilinear(const view_blit& job, const be_bitmap& sheet, Cells& cells) {
    walk_sheet(job, sheet, [&](uint8_t* d, int64_t x, int64_t y, int64_t u, int64_t v) {
        const int64_t fx = frac_byte(x), fy = frac_byte(y);
        sheet_sample q[4];
        cells.quad(u, v, q);
        const sheet_sample &p00 = q[0], &p10 = q[1], &p01 = q[2], &p11 = q[3];
        const int64_t w00 = (255 - fx) * (255 - fy), w10 = fx * (255 - fy), w01 = (255 - fx) * fy, w11 = fx * fy;
        const auto mix = [&](uint16_t sheet_sample::*ch) {
            return static_cast<uint8_t>((sheet_over_white(p00.alpha, p00.*ch) * w00 + sheet_over_white(p10.alpha, p10.*ch) * w10 +
                                         sheet_over_white(p01.alpha, p01.*ch) * w01 +
                                         sheet_over_white(p11.alpha, p11.*ch) * w11) >> 16);
        };
        d[0] = mix(&sheet_sample::b);
        d[1] = mix(&sheet_sample::g);
        d[2] = mix(&sheet_sample::r);
    });
}

// Runs the kernel on the sheet alone when nothing it samples is stale, else through the layer.
template <class Kernel>
void with_cells(const view_blit& job, const be_bitmap& sheet, Kernel kernel) {
    if (!job.behind || blocks_loaded(job, sheet, *job.behind->paper)) {
        sheet_cells cells{sheet};
        return kernel(cells);
    }
    layer_cells cells(sheet, *job.behind);
    kernel(cells);
}

}  // namespace

void blit_layer_nearest(const view_blit& job, const be_bitmap& sheet) {
    with_cells(job, sheet, [&](auto& cells) { layer_nearest(job, sheet, cells); });
}

void blit_layer_bilinear(const view_blit& job, const be_bitmap& sheet) {
    with_cells(job, sheet, [&](auto& cells) { layer_bilinear(job, sheet, cells); });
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
