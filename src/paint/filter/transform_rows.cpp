#include "paint/filter/transform_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace paint {

namespace {

constexpr int64_t kHalfPixel = 32768;

inline uint32_t source_at(const transform_source& src, int64_t x, int64_t y)
{
    uint32_t p;
    std::memcpy(&p, src.pixels + (y + 1) * src.stride + (x + 1), 4);
    return p;
}

// The two 16-bit lanes of a row mix as two 32-bit lanes.
inline uint64_t lanes(uint32_t pair) { return (pair & 0xffffu) | (uint64_t(pair >> 16) << 32); }

// The channels picked by `mask` (0x00ff00ff: blue and red) of the four neighbours, weighted:
// the sum of weight x value over the four, shifted down by 16, returned in the mask's places.
inline uint32_t bilinear_pair(uint32_t s00, uint32_t s10, uint32_t s01, uint32_t s11, int fx, int fy)
{
    // Each row's mix fits 16 bits per channel (255 x 256 at most); the mix of the two rows gets
    // 32-bit lanes.
    const uint32_t top = (s00 & 0x00ff00ffu) * uint32_t(256 - fx) + (s10 & 0x00ff00ffu) * uint32_t(fx);
    const uint32_t bottom = (s01 & 0x00ff00ffu) * uint32_t(256 - fx) + (s11 & 0x00ff00ffu) * uint32_t(fx);
    const uint64_t mixed = lanes(top) * uint64_t(256 - fy) + lanes(bottom) * uint64_t(fy);
    return uint32_t((mixed >> 16) & 0xffu) | uint32_t((mixed >> 48) & 0xffu) << 16;
}

// Whether sample k of the walk lies in the width x height picture.
inline bool sample_inside(const transform_walk& walk, int64_t k, int64_t width, int64_t height)
{
    const int64_t x = (walk.u + k * walk.du) >> 16, y = (walk.v + k * walk.dv) >> 16;
    return uint64_t(x) < uint64_t(width) && uint64_t(y) < uint64_t(height);
}

// a / b rounded down, for b > 0.
inline int64_t floor_div(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return q - (a % b != 0 && a < 0);
}

// The samples k (0 <= k < count) whose position u + k du lies in 0 .. limit - 1: the run
// first .. last - 1, empty when last <= first.
struct sample_run {
    int64_t first, last;
};
sample_run run_within(int64_t u, int64_t du, int64_t limit, int count)
{
    if (du == 0)
        return u >= 0 && u < limit ? sample_run{0, count} : sample_run{0, 0};
    if (du > 0)
        return {-floor_div(u, du), floor_div(limit - 1 - u, du) + 1};
    return {floor_div(u - limit, -du) + 1, floor_div(u, -du) + 1};
}

// The run of the count samples of the walk inside the width x height picture, within 0 .. count.
sample_run samples_inside(int count, const transform_walk& walk, int64_t width, int64_t height)
{
    // The run is one interval: with both ends inside, every sample is.
    if (count > 0 && sample_inside(walk, 0, width, height) && sample_inside(walk, count - 1, width, height))
        return {0, count};
    const sample_run x = run_within(walk.u, walk.du, width << 16, count);
    const sample_run y = run_within(walk.v, walk.dv, height << 16, count);
    const int64_t first = std::clamp<int64_t>(std::max(x.first, y.first), 0, count);
    return {first, std::clamp<int64_t>(std::min(x.last, y.last), first, count)};
}

}  // namespace

int64_t transform_fixed(double value)
{
    constexpr double limit = 70368744177664.0;   // 2^46
    const double fixed = value * 65536.0;
    if (!(fixed > -limit))
        return -static_cast<int64_t>(limit);
    if (fixed > limit)
        return static_cast<int64_t>(limit);
    return static_cast<int64_t>(fixed);
}

void transform_row_nearest(uint32_t* out, int count, const transform_source& src, transform_walk walk)
{
    // The samples inside the picture form one run along the row: find it, clear what lies
    // before and after it, and copy the run without testing each sample.
    const auto [first, last] = samples_inside(count, walk, src.width, src.height);
    std::fill(out, out + first, 0u);
    const uint32_t* pixels = src.pixels + src.stride + 1;
    int64_t u = walk.u + first * walk.du, v = walk.v + first * walk.dv;
    for (int64_t k = first; k < last; ++k, u += walk.du, v += walk.dv)
        out[k] = pixels[(v >> 16) * src.stride + (u >> 16)];
    std::fill(out + last, out + count, 0u);
}

void transform_row_bilinear(uint32_t* out, int count, const transform_source& src, transform_walk walk)
{
    // Samples whose top-left neighbour lies in -1 .. W - 1 and -1 .. H - 1 read the border or
    // the cleared pixels beyond the picture for their outer neighbours.
    const uint64_t w = uint64_t(src.width) + 1, h = uint64_t(src.height) + 1;
    for (int k = 0; k < count; ++k, walk.u += walk.du, walk.v += walk.dv) {
        const int64_t p = walk.u - kHalfPixel, q = walk.v - kHalfPixel;
        const int64_t x = p >> 16, y = q >> 16;
        if (uint64_t(x + 1) >= w || uint64_t(y + 1) >= h) {
            out[k] = 0;
            continue;
        }
        const int fx = int(p >> 8) & 255, fy = int(q >> 8) & 255;
        const uint32_t* row = src.pixels + (y + 1) * src.stride + (x + 1);
        uint32_t s00, s10, s01, s11;
        std::memcpy(&s00, row, 4);
        std::memcpy(&s10, row + 1, 4);
        std::memcpy(&s01, row + src.stride, 4);
        std::memcpy(&s11, row + src.stride + 1, 4);
        out[k] = bilinear_pair(s00, s10, s01, s11, fx, fy) |
                 bilinear_pair(s00 >> 8, s10 >> 8, s01 >> 8, s11 >> 8, fx, fy) << 8;
    }
}

namespace transform_reference {

void transform_row_nearest(uint32_t* out, int count, const transform_source& src, transform_walk walk)
{
    for (int k = 0; k < count; ++k) {
        const int64_t u = walk.u + k * walk.du, v = walk.v + k * walk.dv;
        const int64_t x = u >> 16, y = v >> 16;
        const bool inside = x >= 0 && x < src.width && y >= 0 && y < src.height;
        out[k] = inside ? source_at(src, x, y) : 0;
    }
}

void transform_row_bilinear(uint32_t* out, int count, const transform_source& src, transform_walk walk)
{
    for (int k = 0; k < count; ++k) {
        const int64_t p = walk.u + k * walk.du - kHalfPixel, q = walk.v + k * walk.dv - kHalfPixel;
        const int64_t x = p >> 16, y = q >> 16;
        if (x < -1 || x >= src.width || y < -1 || y >= src.height) {
            out[k] = 0;
            continue;
        }
        const int fx = int(p >> 8) & 255, fy = int(q >> 8) & 255;
        const uint32_t s[4] = {source_at(src, x, y), source_at(src, x + 1, y), source_at(src, x, y + 1),
                               source_at(src, x + 1, y + 1)};
        const int weight[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) {
            int64_t sum = 0;
            for (int n = 0; n < 4; ++n)
                sum += int64_t((s[n] >> (8 * c)) & 0xff) * weight[n];
            pixel |= uint32_t(sum >> 16) << (8 * c);
        }
        out[k] = pixel;
    }
}

}  // namespace transform_reference

}  // namespace paint
