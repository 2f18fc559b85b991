/*
 * Spreads the largest or smallest bytes of a mask over a disc. Both entry points check and cap the
 * radius, then run a template with Expand or Contract, which supply the neutral value, the
 * comparison and the choice between two bytes. The stamping form fills the result with the neutral
 * value and lets source bytes write their clipped discs, while the plain form gathers each result
 * from its neighbourhood. Source and target must not overlap, because results are written while
 * source bytes are still to be read.
 */
#include "paint/bitmap/disc_filter.h"

#include <algorithm>
#include <cmath>

#include "paint/bitmap/bitmap.h"

namespace paint {

namespace {

struct Expand {
    // Picking between identity and another byte gives that other byte, so identity can fill the
    // result before stamping.
    static constexpr uint8_t identity = 0;
    // True when a neighbour holding n makes stamping v beyond it needless.
    static bool covers(uint8_t n, uint8_t v) { return n >= v; }
    static uint8_t pick(uint8_t a, uint8_t b) { return std::max(a, b); }
};

struct Contract {
    static constexpr uint8_t identity = 255;
    static bool covers(uint8_t n, uint8_t v) { return n <= v; }
    static uint8_t pick(uint8_t a, uint8_t b) { return std::min(a, b); }
};

// Checks the arguments and gives the radius that acts the same: beyond width + height every
// disc reaches the whole area.
int effective_radius(int width, int height, int radius)
{
    if (radius < 0 || width < 0 || height < 0)
        throw "error";
    // The sum is taken in 64 bits, and the minimum never exceeds radius, so the cast back to int
    // loses nothing.
    return static_cast<int>(std::min<int64_t>(radius, int64_t{width} + height));
}

void fill_area(uint8_t* dst, int64_t stride, int width, int height, uint8_t value)
{
    for (int y = 0; y < height; ++y)
        std::fill(dst + y * stride, dst + y * stride + width, value);
}

// The box of the source byte at (x, y) with value v, inclusive on every side.
struct Box {
    int left, right, top, bottom;
};

// Walks from the byte along its row and column until the radius, the area's edge or a covering
// neighbour stops it. A position outside the box past such a neighbour lies nearer to it than to
// (x, y), so the neighbour's disc reaches it with a value at least as strong. When expanding the
// row 5, 9, 3 with radius 2, the 9 gets columns 0 to 2 and the 3 only its own.
template <class Op>
Box stamp_box(const uint8_t* src, int64_t stride, int width, int height, int radius, int x, int y)
{
    const uint8_t* row = src + y * stride;
    const uint8_t v = row[x];
    Box box{x, x, y, y};
    const int left_end = std::max(0, x - radius), right_end = std::min(width - 1, x + radius);
    while (box.left > left_end && !Op::covers(row[box.left - 1], v))
        --box.left;
    while (box.right < right_end && !Op::covers(row[box.right + 1], v))
        ++box.right;
    const int top_end = std::max(0, y - radius), bottom_end = std::min(height - 1, y + radius);
    while (box.top > top_end && !Op::covers(src[(box.top - 1) * stride + x], v))
        --box.top;
    while (box.bottom < bottom_end && !Op::covers(src[(box.bottom + 1) * stride + x], v))
        ++box.bottom;
    return box;
}

template <class Op>
void stamp_filter(const uint8_t* src, int64_t src_stride, uint8_t* dst, int64_t dst_stride, int width, int height,
                  int radius)
{
    fill_area(dst, dst_stride, width, height, Op::identity);
    const std::vector<int> half = disc_half_widths(radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t v = src[y * src_stride + x];
            if (v == Op::identity)
                continue;
            const Box box = stamp_box<Op>(src, src_stride, width, height, radius, x, y);
            for (int yy = box.top; yy <= box.bottom; ++yy) {
                // For radius 2 the half widths are 2, 1 and 0, so the rows next to the centre get
                // at most three pixels.
                const int reach = half[static_cast<size_t>(std::abs(yy - y))];
                const int x0 = std::max(box.left, x - reach), x1 = std::min(box.right, x + reach);
                uint8_t* out = dst + yy * dst_stride;
                for (int xx = x0; xx <= x1; ++xx)
                    out[xx] = Op::pick(out[xx], v);
            }
        }
}

template <class Op>
void plain_filter(const uint8_t* src, int64_t src_stride, uint8_t* dst, int64_t dst_stride, int width, int height,
                  int radius)
{
    c_bitmap<unsigned char> disc(2 * radius + 1, 2 * radius + 1);
    disc.fill_disc(radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t acc = Op::identity;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // The area test comes before the read, so src is never indexed outside the
                    // area.
                    if (disc.row(dy + radius)[dx + radius] && sx >= 0 && sx < width && sy >= 0 && sy < height)
                        acc = Op::pick(acc, src[sy * src_stride + sx]);
                }
            dst[y * dst_stride + x] = acc;
        }
}

}  // namespace

std::vector<int> disc_half_widths(int radius)
{
    if (radius < 0)
        throw "error";
    const int64_t rr = int64_t{radius} * radius;
    std::vector<int> half(static_cast<size_t>(radius) + 1);
    for (int d = 0; d <= radius; ++d) {
        const int64_t left = rr - int64_t{d} * d;
        // The root in double may land beside the exact integer for large values, so the two loops
        // settle it in integers: with radius 5, d = 3 leaves 16 and gives 4, and d = 1 leaves 24
        // and also gives 4.
        int64_t x = static_cast<int64_t>(std::sqrt(static_cast<double>(left)));
        while (x * x > left)
            --x;
        while ((x + 1) * (x + 1) <= left)
            ++x;
        half[static_cast<size_t>(d)] = static_cast<int>(x);
    }
    return half;
}

void disc_filter(const uint8_t* src, int64_t src_stride, uint8_t* dst, int64_t dst_stride, int width, int height,
                 int radius, DiscMorph op)
{
    const int r = effective_radius(width, height, radius);
    if (op == DiscMorph::expand)
        stamp_filter<Expand>(src, src_stride, dst, dst_stride, width, height, r);
    else
        stamp_filter<Contract>(src, src_stride, dst, dst_stride, width, height, r);
}

void disc_filter_reference(const uint8_t* src, int64_t src_stride, uint8_t* dst, int64_t dst_stride, int width,
                           int height, int radius, DiscMorph op)
{
    const int r = effective_radius(width, height, radius);
    if (op == DiscMorph::expand)
        plain_filter<Expand>(src, src_stride, dst, dst_stride, width, height, r);
    else
        plain_filter<Contract>(src, src_stride, dst, dst_stride, width, height, r);
}

}  // namespace paint
