/*
 * Compares the fast disc filter, which shrinks or grows a mask by a radius, with its plain
 * reference. Both run on the same generated mask through run, which hands back the whole oversized
 * destination so that writes outside the area show too. The last test pins the disc's row widths
 * and the refusal of bad arguments.
 */
#include "paint/bitmap/disc_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using paint::DiscMorph;
using paint::disc_filter;
using paint::disc_filter_reference;

namespace {

// A mask with solid blocks, soft ramps and scattered single values, as selections have.
std::vector<uint8_t> sample_mask(int width, int height, uint32_t seed)
{
    // The seed is fixed per case, so a failing mask can be produced again.
    std::mt19937 rng(seed);
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& v = mask[static_cast<size_t>(y) * width + x];
            if ((x / 7 + y / 5) % 3 == 0)
                v = 255;
            else if (x % 11 < 4)
                v = static_cast<uint8_t>(x * 23 + y * 5);
            // This step comes last so that stray values also land inside the solid blocks and
            // ramps.
            if (rng() % 13 == 0)
                v = static_cast<uint8_t>(rng());
        }
    return mask;
}

constexpr uint8_t kUntouched = 77;

// Filters into a destination wider and taller than the area and returns it whole.
std::vector<uint8_t> run(bool reference, const std::vector<uint8_t>& src, int width, int height, int radius,
                         DiscMorph op)
{
    // Three spare columns and two spare rows keep the kUntouched value unless a filter writes
    // outside its area.
    const int stride = width + 3;
    std::vector<uint8_t> dst(static_cast<size_t>(stride) * (height + 2), kUntouched);
    auto filter = reference ? disc_filter_reference : disc_filter;
    filter(src.data(), width, dst.data(), stride, width, height, radius, op);
    return dst;
}

}  // namespace

TEST(DiscFilter, StampingMatchesThePlainFilterAndWritesOnlyTheArea)
{
    struct Case {
        int width, height, radius;
    };
    // The edge cases are radius 0, masks one pixel wide or high, and a radius of 100 that reaches
    // far past a 9 x 7 mask.
    const Case cases[] = {{37, 23, 0}, {37, 23, 1}, {37, 23, 2}, {64, 64, 3}, {50, 41, 5},
                          {70, 33, 9}, {1, 40, 4},  {40, 1, 4},  {9, 7, 100}};
    for (const Case& c : cases)
        for (DiscMorph op : {DiscMorph::contract, DiscMorph::expand}) {
            const auto src = sample_mask(c.width, c.height, static_cast<uint32_t>(c.width * 31 + c.radius));
            const auto fast = run(false, src, c.width, c.height, c.radius, op);
            EXPECT_EQ(fast, run(true, src, c.width, c.height, c.radius, op))
                << c.width << " x " << c.height << " r " << c.radius
                << (op == DiscMorph::expand ? " expand" : " contract");
            const int stride = c.width + 3;
            for (int y = 0; y < c.height + 2; ++y)
                for (int x = 0; x < stride; ++x) {
                    if (x < c.width && y < c.height)
                        continue;
                    // Equality with the reference would miss both filters overrunning in the same
                    // way, so the border is checked by itself.
                    ASSERT_EQ(fast[static_cast<size_t>(y) * stride + x], kUntouched) << x << ", " << y;
                }
        }
}

TEST(DiscFilter, HalfWidthsAreTheDiscRowsAndBadArgumentsAreRefused)
{
    EXPECT_EQ(paint::disc_half_widths(0), std::vector<int>({0}));
    EXPECT_EQ(paint::disc_half_widths(2), std::vector<int>({2, 1, 0}));
    // Entry d is the whole part of sqrt(r * r - d * d): for radius 5, row 3 gives sqrt(16) = 4 and
    // row 4 gives sqrt(9) = 3.
    EXPECT_EQ(paint::disc_half_widths(5), std::vector<int>({5, 4, 4, 4, 3, 0}));
    uint8_t byte = 0;
    // The first call has a negative radius, the second a negative width.
    EXPECT_THROW(disc_filter(&byte, 1, &byte, 1, 1, 1, -1, DiscMorph::expand), const char*);
    EXPECT_THROW(disc_filter_reference(&byte, 1, &byte, 1, -1, 1, 1, DiscMorph::expand), const char*);
}
