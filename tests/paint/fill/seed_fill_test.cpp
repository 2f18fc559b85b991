// The scanline seed fill: contiguous and global fills, the size square, colour ranges, the span
// stack growing and failing, and seeds outside small pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "paint/base/kv_bad_alloc.h"
#include "paint/fill/fill_regions.h"
#include "paint/fill/seed_fill.h"

namespace {

using namespace paint;
using mask = c_bitmap<unsigned char>;

// Counts the non-zero pixels whatever their value, so a target preset to a non-zero value would be
// counted as filled.
int count_set(const mask& m)
{
    int n = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            n += m.row(y)[x] != 0;
    return n;
}

// Pairs a boundary map with a target of the same size. Both are cleared first, so a test draws its
// walls in the map before calling run(), and each non-zero pixel of the target afterwards was
// written by the fill.
struct BoundaryFill {
    BoundaryFill(int w, int h) : map(w, h), out(w, h)
    {
        map.fill_rect(0, 0, w, h, 0);
        out.fill_rect(0, 0, w, h, 0);
    }
    bool run(int x, int y, bool use_size = false, int size = 0, bool contiguous = true)
    {
        options.use_size = use_size;
        options.size = size;
        options.contiguous = contiguous;
        return run_bitmap_seed_fill(nullptr, map, out, x, y, options);
    }
    // The box comes from the options because the fill writes its result there. The upper ends are
    // exclusive: a full 100 x 100 fill gives 0, 100, 0, 100.
    std::vector<int> box() const { return {options.x0, options.x1, options.y0, options.y1}; }
    mask map, out;
    seed_fill_options options;
};

TEST(SeedFill, AnEmptyAreaFillsEveryPixelWithItsBox)
{
    BoundaryFill f(100, 100);
    EXPECT_TRUE(f.run(50, 50));
    EXPECT_EQ(count_set(f.out), 10000);
    EXPECT_EQ(f.box(), (std::vector<int>{0, 100, 0, 100}));
}

TEST(SeedFill, TheSizeSquareAndBoundaries)
{
    BoundaryFill f(100, 100);
    f.run(50, 50, true, 30);
    // A size of 30 reaches 30 pixels before the seed and 29 after it: 50 - 30 = 20 up to, but not
    // including, 50 + 30 = 80. That makes 60 pixels a side, with row 20 inside and row 80 outside.
    EXPECT_EQ(count_set(f.out), 60 * 60);
    EXPECT_EQ(f.box(), (std::vector<int>{20, 80, 20, 80}));
    EXPECT_EQ(f.out.row(20)[20], 255);
    EXPECT_EQ(f.out.row(80)[50], 0);

    BoundaryFill ring(40, 40);
    // A 20 x 20 block hollowed out by one pixel on each side leaves a closed wall around columns
    // and rows 11 to 28, so the fill must stop at 18 x 18 pixels.
    ring.map.fill_rect(10, 10, 20, 20, 255);
    ring.map.fill_rect(11, 11, 18, 18, 0);
    ring.run(20, 20);
    EXPECT_EQ(count_set(ring.out), 18 * 18);
    EXPECT_EQ(ring.box(), (std::vector<int>{11, 29, 11, 29}));
}

TEST(SeedFill, GlobalFillOfACheckerboardWritesEveryPixelOfTheSeedsColour)
{
    be_bitmap sheet(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            be_cell& c = sheet.row(y)[x];
            const uint16_t v = (x + y) % 2 ? 200 * 256 : 10 * 256;
            c.alpha = 65280;
            c.r = c.g = c.b = v;
        }
    c_src_color_bitmap source{&sheet, {}};
    make_col_range(source.range, 65280, 10 * 256, 10 * 256, 10 * 256, 0);
    mask out(16, 8);
    out.fill_rect(0, 0, 16, 8, 0);
    c_seed_fill<c_src_color_bitmap, c_fill_bitmap_obj> fill(source, {&out}, 16, 8);
    // Cells of one colour touch only at their corners here. Reaching all 64 of them, half of 16 x
    // 8, therefore needs the global mode chosen by the last argument. Pixel (1, 3) has the even
    // sum of the seed and is written; (2, 3) is odd and is not.
    fill.fill(nullptr, 0, 0, false, 0, false);
    EXPECT_EQ(count_set(out), 64);
    EXPECT_EQ(out.row(3)[1], 255);
    EXPECT_EQ(out.row(3)[2], 0);
    EXPECT_EQ(std::vector<int>({fill.x0, fill.x1, fill.y0, fill.y1}), (std::vector<int>{0, 16, 0, 8}));
}

TEST(SeedFill, ColourRangesOfTransparentAndOpaqueSeeds)
{
    int32_t r[8];
    make_col_range(r, 0, 100, 100, 100, 2);
    // With a seed of alpha 0 the colour limits open completely and only alpha is bounded: a
    // tolerance of 2 becomes 2 * 256 = 512.
    EXPECT_EQ(std::vector<int32_t>(r, r + 8), (std::vector<int32_t>{0, INT32_MAX, 0, INT32_MAX, 0, INT32_MAX, 0, 512}));
    make_col_range(r, 65280, 25600, 0, 65280, 0);
    // The pairs are stored in the reverse order of the colour arguments, with alpha last: 65280
    // comes first, then 0, then 25600.
    EXPECT_EQ(std::vector<int32_t>(r, r + 8),
              (std::vector<int32_t>{65280, 65280, 0, 0, 25600, 25600, 65280, 65280}));
    make_col_range(r, 256, 0, 0, 0, 3);
    // 256 - 3 * 256 would go below zero; the lower limit stops at 1 instead.
    EXPECT_EQ(r[6], 1) << "an opaque seed never matches alpha 0";
}

TEST(SeedFill, MoreThanTenThousandPendingSpansGrowTheStack)
{
    // A comb: row 0 open, then every other column open below it.
    const int w = 20002;
    BoundaryFill f(w, 3);
    for (int x = 1; x < w; x += 2)
        f.map.fill_rect(x, 1, 1, 2, 255);
    f.run(0, 0);
    // Row 0 gives w pixels, and the 10001 even columns give two more each: 20002 + 20002 = 40004.
    // Each of those columns is a separate span below row 0, which is what pushes the stack past
    // 10000.
    EXPECT_EQ(count_set(f.out), w + 2 * (w / 2));
}

void* fail_growth(size_t bytes)
{
    // Requests of up to 10000 spans still succeed, so the fill starts normally and fails only when
    // it asks for a larger stack.
    return bytes > sizeof(seed_span) * 10000 ? nullptr : std::malloc(bytes);
}

TEST(SeedFill, AStackThatCannotGrowFailsTheFillAndLeavesTheTarget)
{
    const int w = 20002;
    BoundaryFill f(w, 3);
    for (int x = 1; x < w; x += 2)
        f.map.fill_rect(x, 1, 1, 2, 255);
    // The value 9 is neither the cleared 0 nor the filled 255, so a write of either kind before
    // the failure would show.
    f.out.fill_rect(0, 0, w, 3, 9);
    const span_stack_alloc_fn old = set_span_stack_allocator(&fail_growth);
    EXPECT_THROW(f.run(0, 0), kv_bad_alloc);
    // The allocator is shared by later fills, so it is put back before the pixel checks, whose
    // ASSERT can leave the test early.
    set_span_stack_allocator(old);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(f.out.row(y)[x], 9);
}

TEST(SeedFill, SeedsOutsideThePictureAndOnePixelPictures)
{
    // Indices run from 0 to 4, so 5 is the first one outside on either axis.
    for (auto seed : {std::pair<int, int>{-1, 0}, {0, -1}, {5, 0}, {0, 5}}) {
        BoundaryFill f(5, 5);
        EXPECT_FALSE(f.run(seed.first, seed.second));
        EXPECT_EQ(count_set(f.out), 0);
    }
    BoundaryFill one(1, 1);
    EXPECT_TRUE(one.run(0, 0));
    EXPECT_EQ(count_set(one.out), 1);
    BoundaryFill blocked(1, 1);
    // A seed that sits on a boundary pixel fills nothing, not even itself.
    blocked.map.row(0)[0] = 255;
    blocked.run(0, 0);
    EXPECT_EQ(count_set(blocked.out), 0);
    BoundaryFill global(1, 1);
    global.run(3, 3, false, 0, false);
    EXPECT_EQ(count_set(global.out), 0);
}

}  // namespace
