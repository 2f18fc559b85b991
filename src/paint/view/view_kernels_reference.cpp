// The plain forms of the view kernels: every position computed from the start, the row and the
// column, and the supersampling sums gathered in sub-sample order in an accumulator row.
#include <vector>

#include "paint/layer/layer.h"
#include "paint/picture/paper.h"
#include "paint/tiles/tile_views.h"
#include "paint/view/view_geometry.h"
#include "paint/view/view_kernels.h"

namespace paint {
namespace view_reference {

using namespace view_detail;

namespace {

// The 16.16 position of destination pixel (X, Y) of the clipped rectangle.
pos position(pos start, const steps& st, int64_t col, int64_t row) {
    // Integer products give exactly what the fast kernels reach by adding the steps pixel by pixel
    // and row by row, so both forms can be compared bit for bit.
    return {start.x + col * st.cx + row * st.rx, start.y + col * st.cy + row * st.ry};
}

void write(uint8_t* d, const int out[3]) {
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(out[k]);
}

// Nearest and copy: the image pixel at (u, v), tinted about half way.
void sample_pixel(const view_blit& job, const image& img, int64_t u, int64_t v, uint8_t* d) {
    // Leaving here keeps the outside grey untinted and keeps img.at from being asked for a pixel
    // off the image.
    if (!img.inside(u, v)) return put_outside(d);
    const uint8_t* p = img.at(u, v);
    for (int k = 0; k < 3; ++k) d[k] = p[k];
    // Subtracting 1 removes the image's border, then level scales up to picture pixels: u = 5 at
    // level 2 reads mask column 8. Border pixel u = 0 gives a negative column, which the mask
    // counts as unselected.
    if (job.mask) tint_half(d, job, job.mask->at((u - 1) * job.level, (v - 1) * job.level));
}

// Walks the sub-samples of the clipped rectangle row by row, n sub-rows to a destination row. Each
// sub-sample adds to its pixel's sums, and the pixel is written when its last one arrives.
// job.finer must be set.
void supersample(const view_blit& job, int n) {
    const clip c = clip_for(job);
    if (c.empty()) return;
    const image img(*job.finer);
    const sub_start ss = supersample_start(job, n);
    // One row of sums is enough, because the n sub-rows of a destination row follow each other
    // directly.
    std::vector<int32_t> acc(static_cast<size_t>(c.w) * 3);
    for (int64_t f = 0; f < int64_t{n} * c.h; ++f) {
        for (int64_t e = 0; e < int64_t{n} * c.w; ++e) {
            // The steps are sub-steps here, so clipped pixels count n times: skip_x = 3 with n = 4
            // starts at sub-column 12.
            const pos p = position(ss.start, ss.sub, n * c.skip_x + e, n * c.skip_y + f);
            int32_t* a = &acc[static_cast<size_t>(e / n) * 3];
            // The pixel's first sub-sample clears the sums left by the row above, which were
            // written out at that row's last sub-row.
            if (e % n == 0 && f % n == 0) a[0] = a[1] = a[2] = 0;
            const int64_t u = p.x >> 16, v = p.y >> 16;
            const int wx = job.weights[frac_byte(p.x)], wy = job.weights[frac_byte(p.y)];
            // An outside sub-sample still adds grey, so edge pixels blend into it: with n = 2, two
            // samples of 200 and two outside give (400 + 234) >> 2 = 158.
            int out[3] = {kViewOutside, kViewOutside, kViewOutside};
            if (img.inside(u, v)) bilinear_bytes(img, u, v, wx, wy, out);
            for (int k = 0; k < 3; ++k) a[k] += out[k] & 255;
            if (e % n != n - 1 || f % n != n - 1) continue;
            uint8_t* d = dst_at(*job.dst, c.x + e / n, c.y + f / n);
            // The shift divides by n * n, 4 or 16, so n may only be 2 or 4.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(a[k] >> (n == 2 ? 2 : 4));
            // u, v, wx and wy belong to the last sub-sample, which alone decides the tint. If it
            // falls outside, the pixel stays untinted even when others lay on the image.
            if (job.mask && img.inside(u, v))
                tint_full(d, job, mask_bilinear(*job.mask, (u - 1) * job.finer_scale, (v - 1) * job.finer_scale, wx, wy));
        }
    }
}

// The unsigned casts turn negative positions into huge ones, so one comparison per axis covers
// both ends.
bool outside_sheet(const be_bitmap& sheet, int64_t u, int64_t v) {
    return static_cast<uint64_t>(u) >= sheet.width || static_cast<uint64_t>(v) >= static_cast<uint64_t>(sheet.height);
}

// Sheet cell (u, v), or for a stale block what loading it from the layer would make of it.
sheet_sample cell_at(const view_blit& job, const be_bitmap& sheet, int64_t u, int64_t v) {
    const be_cell& cell = sheet.row(static_cast<int32_t>(v))[u];
    // Only the right and lower neighbours of a bilinear sample can be outside here; they are the
    // sheet's border cells and belong to no layer block.
    if (!job.behind || outside_sheet(sheet, u, v)) return sample_of(cell);
    const int col = static_cast<int>(u / 64), row = static_cast<int>(v / 64);
    if (job.behind->paper->holds_cells(col, row)) return sample_of(cell);
    if (!job.behind->layer) return loaded_sample(nullptr);
    c_tile_rgba_read view(job.behind->layer->base_tile(col, row));
    // Pixels take 4 bytes, 64 to a row: cell (130, 65) is (2, 1) in its tile, at byte 4 * 66 =
    // 264. The sample is made while the view still exists.
    return loaded_sample(view.empty() ? nullptr : view.pixels() + 4 * ((v % 64) * 64 + u % 64));
}

}  // namespace

void blit_copy(const view_blit& job) {
    const clip c = clip_for(job);
    const image img(*job.source);
    const int64_t sx = job.mirror_x ? -1 : 1, sy = job.mirror_y ? -1 : 1;
    for (int64_t j = 0; j < c.h; ++j)
        for (int64_t i = 0; i < c.w; ++i) {
            // floor rounds down below zero too, where a cast would not: x0 = -0.5 gives -1, and
            // the border's 1 makes it image column 0.
            const int64_t u = static_cast<int64_t>(std::floor(job.x0)) + 1 + sx * (c.skip_x + i);
            const int64_t v = static_cast<int64_t>(std::floor(job.y0)) + 1 + sy * (c.skip_y + j);
            sample_pixel(job, img, u, v, dst_at(*job.dst, c.x + i, c.y + j));
        }
}

void blit_nearest(const view_blit& job) {
    const clip c = clip_for(job);
    const image img(*job.source);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    // The border's 1 is added before scaling: x0 = 2.5 becomes 3.5 and reads image column 3,
    // picture column 2.
    const pos start{static_cast<int64_t>((job.x0 + 1) * 65536.0), static_cast<int64_t>((job.y0 + 1) * 65536.0)};
    for (int64_t j = 0; j < c.h; ++j)
        for (int64_t i = 0; i < c.w; ++i) {
            const pos p = position(start, st, c.skip_x + i, c.skip_y + j);
            sample_pixel(job, img, p.x >> 16, p.y >> 16, dst_at(*job.dst, c.x + i, c.y + j));
        }
}

void blit_bilinear(const view_blit& job) {
    const clip c = clip_for(job);
    const image img(*job.source);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    // The half pixel is the border's 1 less the 0.5 to a pixel's centre: x0 = 2.5, the centre of
    // picture pixel 2, lands on image pixel 3 with no fraction.
    const pos start{static_cast<int64_t>(job.x0 * 65536.0) + 0x8000, static_cast<int64_t>(job.y0 * 65536.0) + 0x8000};
    for (int64_t j = 0; j < c.h; ++j)
        for (int64_t i = 0; i < c.w; ++i) {
            const pos p = position(start, st, c.skip_x + i, c.skip_y + j);
            uint8_t* d = dst_at(*job.dst, c.x + i, c.y + j);
            const int64_t u = p.x >> 16, v = p.y >> 16;
            if (!img.inside(u, v)) {
                put_outside(d);
                continue;
            }
            const int wx = job.weights[frac_byte(p.x)], wy = job.weights[frac_byte(p.y)];
            int out[3];
            bilinear_bytes(img, u, v, wx, wy, out);
            write(d, out);
            // The tint works on the colour already in d, so it must follow the write; the mask is
            // mixed with the same weights as the image.
            if (job.mask) tint_full(d, job, mask_bilinear(*job.mask, (u - 1) * job.level, (v - 1) * job.level, wx, wy));
        }
}

void blit_supersample2(const view_blit& job) { supersample(job, 2); }
void blit_supersample4(const view_blit& job) { supersample(job, 4); }

void blit_layer_nearest(const view_blit& job, const be_bitmap& sheet) {
    const clip c = clip_for(job);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    // The sheet is read at its own origin, so no border is added: x0 = 2.5 reads column 2.
    const pos start{static_cast<int64_t>(job.x0 * 65536.0), static_cast<int64_t>(job.y0 * 65536.0)};
    for (int64_t j = 0; j < c.h; ++j)
        for (int64_t i = 0; i < c.w; ++i) {
            const pos p = position(start, st, c.skip_x + i, c.skip_y + j);
            uint8_t* d = dst_at(*job.dst, c.x + i, c.y + j);
            const int64_t u = p.x >> 16, v = p.y >> 16;
            // This must come before cell_at, which indexes the sheet's row at once.
            if (outside_sheet(sheet, u, v)) {
                put_outside(d);
                continue;
            }
            const sheet_sample q = cell_at(job, sheet, u, v);
            const int out[3] = {sheet_nearest_byte(q.alpha, q.b), sheet_nearest_byte(q.alpha, q.g),
                                sheet_nearest_byte(q.alpha, q.r)};
            write(d, out);
        }
}

void blit_layer_bilinear(const view_blit& job, const be_bitmap& sheet) {
    const clip c = clip_for(job);
    const steps st = steps_for(job.angle, job.a, job.mirror_x, job.mirror_y);
    const pos start{static_cast<int64_t>(job.x0 * 65536.0), static_cast<int64_t>(job.y0 * 65536.0)};
    for (int64_t j = 0; j < c.h; ++j)
        for (int64_t i = 0; i < c.w; ++i) {
            const pos p = position(start, st, c.skip_x + i, c.skip_y + j);
            uint8_t* d = dst_at(*job.dst, c.x + i, c.y + j);
            const int64_t u = p.x >> 16, v = p.y >> 16;
            if (outside_sheet(sheet, u, v)) {
                put_outside(d);
                continue;
            }
            // The plain fractions serve as weights here; job.weights is not used.
            const int64_t fx = frac_byte(p.x), fy = frac_byte(p.y);
            // Each neighbour is laid over white by its own alpha before mixing, so a transparent
            // one contributes white rather than its stored colour.
            const auto q = [&](int64_t du, int64_t dv, uint16_t sheet_sample::*ch) {
                const sheet_sample cell = cell_at(job, sheet, u + du, v + dv);
                return sheet_over_white(cell.alpha, cell.*ch);
            };
            uint16_t sheet_sample::*const channels[3] = {&sheet_sample::b, &sheet_sample::g, &sheet_sample::r};
            int out[3];
            for (int k = 0; k < 3; ++k) {
                const auto ch = channels[k];
                // The weights sum to 255 * 255 = 65025 for any fractions, while the shift divides
                // by 65536, so four equal values of 1000 give 992. The fast kernel must keep the
                // same rounding.
                out[k] = static_cast<int>((q(0, 0, ch) * (255 - fx) * (255 - fy) + q(1, 0, ch) * fx * (255 - fy) +
                                           q(0, 1, ch) * (255 - fx) * fy + q(1, 1, ch) * fx * fy) >> 16);
            }
            write(d, out);
        }
}

}  // namespace view_reference
}  // namespace paint
