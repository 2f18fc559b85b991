#include "paint/codec/area_average.h"

#include <algorithm>
#include <vector>

namespace paint {

namespace {

// One source column (or row) of the walk: the output cell it starts in, the thousandths it
// gives that cell and the next one.
struct Share {
    int32_t cell;
    int32_t near_weight;
    int32_t far_weight;
    bool ends_cell;
};

// Source index i against cells of size / cells each: exact, no drift.
std::vector<Share> shares(int32_t size, int32_t cells) {
    std::vector<Share> out(static_cast<size_t>(size));
    int64_t cell = 0;
    for (int64_t i = 0; i < size; ++i) {
        int64_t overshoot = (i + 1) * cells - (cell + 1) * size;  // in 1/cells of a source pixel
        Share& s = out[static_cast<size_t>(i)];
        s.cell = static_cast<int32_t>(cell);
        s.ends_cell = overshoot >= 0;
        s.far_weight = s.ends_cell ? static_cast<int32_t>(1000 * overshoot / cells) : 0;
        s.near_weight = 1000 - s.far_weight;
        if (s.ends_cell) ++cell;
    }
    return out;
}

// The thousandths source index i gives cell c, from the two intervals alone: [i, i + 1) against
// [c · size / cells, (c + 1) · size / cells), both scaled by cells.
int64_t weight_in(int64_t i, int64_t c, int64_t size, int64_t cells) {
    int64_t left = i * cells, right = (i + 1) * cells;
    int64_t start = c * size, end = (c + 1) * size;
    if (right <= start || left >= end) return 0;
    if (left < start) return 1000 * (right - start) / cells;  // the far part of a split pixel
    if (right > end) return 1000 - 1000 * (right - end) / cells;
    return 1000;
}

void write_pixel(uint8_t* p, const int64_t* sum, int64_t weight) {
    for (int j = 0; j < 3; ++j) p[j] = static_cast<uint8_t>(weight ? sum[j] / weight : 0);
}

}  // namespace

void area_average_24(const uint8_t* src, int32_t width, int32_t height, uint32_t src_stride, uint8_t* dst,
                     int32_t new_width, int32_t new_height, uint32_t dst_stride) {
    std::vector<Share> xs = shares(width, new_width);
    std::vector<Share> ys = shares(height, new_height);
    // Sums and weights of the output row being filled and of the next one, one spare cell each
    // so that a pixel's far share never needs a test.
    size_t cells = static_cast<size_t>(new_width) + 1;
    std::vector<int64_t> sum(3 * cells), next_sum(3 * cells), weight(cells), next_weight(cells);
    int32_t v = 0;
    for (int32_t y = 0; y < height; ++y) {
        const Share& sy = ys[static_cast<size_t>(y)];
        const uint8_t* row = src + static_cast<int64_t>(y) * src_stride;
        for (int32_t x = 0; x < width; ++x) {
            const Share& sx = xs[static_cast<size_t>(x)];
            size_t u = static_cast<size_t>(sx.cell);
            const uint8_t* p = row + 3 * static_cast<int64_t>(x);
            int64_t w[4] = {int64_t{sy.near_weight} * sx.near_weight, int64_t{sy.near_weight} * sx.far_weight,
                            int64_t{sy.far_weight} * sx.near_weight, int64_t{sy.far_weight} * sx.far_weight};
            if ((sx.far_weight | sy.far_weight) == 0) {  // the pixel lies in one cell: most do
                for (int j = 0; j < 3; ++j) sum[3 * u + j] += w[0] * p[j];
                weight[u] += w[0];
                continue;
            }
            for (int j = 0; j < 3; ++j) {
                sum[3 * u + j] += w[0] * p[j];
                sum[3 * u + 3 + j] += w[1] * p[j];
                next_sum[3 * u + j] += w[2] * p[j];
                next_sum[3 * u + 3 + j] += w[3] * p[j];
            }
            weight[u] += w[0];
            weight[u + 1] += w[1];
            next_weight[u] += w[2];
            next_weight[u + 1] += w[3];
        }
        if (!sy.ends_cell) continue;
        uint8_t* out = dst + static_cast<int64_t>(v) * dst_stride;
        for (int32_t u = 0; u < new_width; ++u) write_pixel(out + 3 * u, &sum[3 * static_cast<size_t>(u)], weight[static_cast<size_t>(u)]);
        sum.swap(next_sum);
        weight.swap(next_weight);
        std::fill(next_sum.begin(), next_sum.end(), 0);
        std::fill(next_weight.begin(), next_weight.end(), 0);
        ++v;
    }
}

void area_average_24_reference(const uint8_t* src, int32_t width, int32_t height, uint32_t src_stride, uint8_t* dst,
                               int32_t new_width, int32_t new_height, uint32_t dst_stride) {
    for (int32_t v = 0; v < new_height; ++v) {
        for (int32_t u = 0; u < new_width; ++u) {
            int64_t sum[3] = {0, 0, 0};
            int64_t total = 0;
            // Only the source pixels within one of the cell's edges can touch it.
            int64_t y0 = std::max<int64_t>(0, int64_t{v} * height / new_height - 1);
            int64_t y1 = std::min<int64_t>(height, (int64_t{v} + 1) * height / new_height + 2);
            int64_t x0 = std::max<int64_t>(0, int64_t{u} * width / new_width - 1);
            int64_t x1 = std::min<int64_t>(width, (int64_t{u} + 1) * width / new_width + 2);
            for (int64_t y = y0; y < y1; ++y) {
                int64_t wy = weight_in(y, v, height, new_height);
                if (wy == 0) continue;
                for (int64_t x = x0; x < x1; ++x) {
                    int64_t w = wy * weight_in(x, u, width, new_width);
                    const uint8_t* p = src + static_cast<int64_t>(y) * src_stride + 3 * static_cast<int64_t>(x);
                    for (int j = 0; j < 3; ++j) sum[j] += w * p[j];
                    total += w;
                }
            }
            write_pixel(dst + static_cast<int64_t>(v) * dst_stride + 3 * static_cast<int64_t>(u), sum, total);
        }
    }
}

}  // namespace paint
