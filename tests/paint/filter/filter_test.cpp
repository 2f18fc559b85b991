// The tone-curve filters: the saved copies, the preview in budgeted idle steps, the selection
// blend, restore and commit with its undo step, and the row kernels against their plain twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "common/fake_clock.h"
#include "paint/filter/filter.h"
#include "paint/filter/filter_rows.h"
#include "paint/filter/filter_fixture.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/test_hooks.h"

namespace {

using paint::Filter;
using paint::c_filter_hsv;

// The integer colour conversions written out again, independently of the program's: RGB to HSV, and
// the approximate HSV to RGB.
void reference_rgb_to_hsv(int r, int g, int b, int& h, int& s, int& v)
{
    // Grey has no difference between its channels and returns with h and s at 0. This also covers
    // black, so the division by max further down never sees zero.
    const int max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    v = max;
    h = s = 0;
    if (d == 0)
        return;
    s = d * 255 / max;
    if (g == max)
        h = (b - r) * 60 / d + 120;
    else if (b == max)
        h = (r - g) * 60 / d + 240;
    else
        h = (g - b) * 60 / d + (g < b ? 360 : 0);
    // Truncation can bring a hue just below red up to a full turn: for r = 200, g = 0, b = 1 the
    // quotient -60 / 200 is 0, and adding 360 gives 360. Wrapping it keeps h in 0..359, which the
    // six-row table of the reverse conversion relies on.
    if (h == 360)
        h = 0;
}

void reference_hsv_to_rgb(int h, int s, int v, int rgb[3])
{
    // Without this exit a grey would darken, since the general formula scales by 255 / 256: v =
    // 200 would come back as 199.
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    // The position inside the 60-degree sector, in 256ths; 1092 / 256 approximates 256 / 60. For h
    // = 90 it is 98408 / 256 = 384, and modulo 256 that leaves 128, half way through sector 1.
    const int f = ((h * 1092 + 128) / 256) % 256;
    // The point at which each product is truncated is part of the expected result. Rearranging
    // these terms can change a channel by one and break the exact comparison.
    const int p = (255 - s) * v / 256, q = (255 - ((s * f) >> 8)) * v / 256, t = (255 - (255 - f) * s / 256) * v / 256;
    // One row for each sector of 60 degrees, in the order red, green, blue. Sector 0 starts at
    // red, with v in the first place.
    const int table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    std::copy(table[h / 60], table[h / 60] + 3, rgb);
}

class FilterTest : public FilterPictureTest {
protected:
    void SetUp() override { paint_random(7); }
    // A test may install the fake clock and does not remove it itself, so the time source is reset
    // here, which also happens after a failed ASSERT.
    void TearDown() override { kvplatform::set_time_source(nullptr); }

    // Idle steps until every tile is filtered.
    static void run_preview(Filter& filter)
    {
        // The budget is in milliseconds and far larger than twelve tiles need, so a single step is
        // meant to reach the last of them.
        int budget = 1000000;
        bool more = true;
        filter.idle_step(budget, more);
    }
    // Each curve leaves its own trace: master reverses, red halves and alpha becomes odd, so a
    // transparent pixel ends with alpha 1. Green and blue keep the curves they had.
    static void invert_curves(Filter& filter)
    {
        for (int i = 0; i < 256; ++i) {
            filter.master[i] = uint8_t(255 - i);
            filter.red[i] = uint8_t(i / 2);
            filter.alpha[i] = uint8_t(i | 1);
        }
        // Tiles filtered with the earlier curves are out of date once the tables change, so this
        // has to follow the edits and precede the next idle step.
        filter.invalidate();
    }
    // The ranges exclude x1 and y1 and must lie inside the mask, since memset checks nothing.
    // Calls add up, and a later one overwrites the weights of an earlier one where they overlap.
    void select(int x0, int y0, int x1, int y1, uint8_t value)
    {
        for (int y = y0; y < y1; ++y)
            std::memset(pic.selection_mask()->row(y) + x0, value, size_t(x1 - x0));
        pic.has_selection = 1;
    }
};

TEST_F(FilterTest, ALayerWithoutContentSavesNothingAndCommitsARecordWithoutTiles)
{
    paint::Layer* empty = pic.new_layer(1);
    pic.set_current_layer(empty);
    Filter filter(empty);
    for (int64_t i = 0; i < filter.saved_tiles->tile_count(); ++i)
        EXPECT_FALSE(filter.saved_tiles->tile_at(i)->has_data());
    invert_curves(filter);
    // The filter works on the empty layer, so the revision is taken from the other layer, whose
    // tiles must not be written by mistake.
    const int before = layer->base_tile(0, 0)->revision;
    run_preview(filter);
    EXPECT_EQ(layer->base_tile(0, 0)->revision, before);
    const int undo_depth = pic.stacks.undo.size();
    filter.commit();
    // A commit adds a step even when no tile had data; the record then holds no saved tile at any
    // position.
    ASSERT_EQ(pic.stacks.undo.size(), undo_depth + 1);
    auto* record = dynamic_cast<paint::UndoPaintData*>(pic.stacks.top());
    ASSERT_NE(record, nullptr);
    for (int row = 0; row < pic.rows; ++row)
        for (int col = 0; col < pic.cols; ++col)
            EXPECT_FALSE(record->saved(col, row));
}

TEST_F(FilterTest, IdentityCurvesLeaveEveryPixelAndHsvFollowsTheIntegerConversions)
{
    const std::vector<uint32_t> original = pixels();
    {
        Filter filter(layer);
        run_preview(filter);
        EXPECT_EQ(pixels(), original);
        // The second filter saves its copies from the layer as it stands, so the first one has to
        // give the original back before it goes.
        filter.restore();
    }
    c_filter_hsv hsv(layer);
    run_preview(hsv);
    const std::vector<uint32_t> filtered = pixels();
    for (size_t i = 0; i < original.size(); ++i) {
        // pixels() lists 4096 pixels for each tile, so i / 4096 is the tile's number. The
        // alpha-plane tile is number 1 * 4 + 1 = 5.
        if (i / 4096 == size_t(kAlphaRow * pic.cols + kAlphaCol))
            continue;   // only the alpha of a colour with an alpha plane can change
        const uint32_t o = original[i];
        int h, s, v, rgb[3];
        // A word holds alpha in its top byte, then red, green and blue, which is why red is taken
        // from bit 16.
        reference_rgb_to_hsv(o >> 16 & 255, o >> 8 & 255, o & 255, h, s, v);
        reference_hsv_to_rgb(h, s, v, rgb);
        const uint32_t expected = (o & 0xff000000u) | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
        ASSERT_EQ(filtered[i], expected) << i;
    }
    hsv.restore();
}

TEST_F(FilterTest, TheSelectionBlendsByItsWeightAndLeavesEmptyBlocksUnwritten)
{
    const std::vector<uint32_t> original = pixels();
    // The result without a selection serves as the filtered side of the blend that is checked
    // below.
    std::vector<uint32_t> pure;
    {
        Filter filter(layer);
        invert_curves(filter);
        run_preview(filter);
        pure = pixels();
        filter.restore();
    }
    select(0, 0, 64, 64, 255);
    select(64, 0, 128, 64, 128);   // tile (1, 0): half
    select(70, 10, 80, 20, 0);     // ... with a hole
    // Tile (0, 1) lies outside the selection. Its revision must stay the same, which shows that it
    // was not written at all, rather than rewritten with equal pixels.
    const int untouched = revision(0, 1);
    Filter filter(layer);
    invert_curves(filter);
    run_preview(filter);
    const std::vector<uint32_t> got = pixels();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint32_t p = at(got, x, y), f = at(pure, x, y), o = at(original, x, y);
            const bool hole = x >= 70 && x < 80 && y >= 10 && y < 20;
            // Three cases: weight 255 must give the filtered pixel exactly, weight 0 the original
            // exactly, and weight 128 the blend of the two for each of the four channels, alpha
            // included.
            if (x < 64)
                ASSERT_EQ(p, f);
            else if (hole)
                ASSERT_EQ(p, o);
            else
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(int(p >> 8 * k & 255),
                              paint::blend_by_selection(int(f >> 8 * k & 255), int(o >> 8 * k & 255), 128));
        }
    EXPECT_EQ(revision(0, 1), untouched);
    EXPECT_EQ(at(got, 10, 100), at(original, 10, 100));
    filter.restore();
    EXPECT_EQ(pixels(), original);
}

TEST_F(FilterTest, TheIdleStepBringsTheCompositeUpToDate)
{
    // The compressed tile is opaque black at its first pixel.
    uint8_t rgb[3];
    pic.composite_pixel(rgb, 128, 128);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    Filter filter(layer);
    invert_curves(filter);
    run_preview(filter);
    pic.composite_pixel(rgb, 128, 128);
    // Black turns white only if the red curve runs before master: 0 / 2 = 0, then 255 - 0 = 255.
    // In the other order red would stop at 255 / 2 = 127 and the sum at 637.
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
    filter.restore();
    pic.composite_pixel(rgb, 128, 128);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
}

TEST_F(FilterTest, ACurveEditedAfterThePreviewRefiltersFromTheSavedTiles)
{
    std::vector<uint32_t> fresh;
    {
        Filter filter(layer);
        for (int i = 0; i < 256; ++i)
            filter.green[i] = uint8_t(i * i / 255);
        run_preview(filter);
        fresh = pixels();
        filter.restore();
    }
    Filter filter(layer);
    invert_curves(filter);
    run_preview(filter);
    for (int i = 0; i < 256; ++i) {
        // The other curves return to identity, leaving the green one that produced the fresh
        // result. The match fails if the second pass starts from the pixels already inverted in
        // the layer instead of the saved ones.
        filter.master[i] = filter.red[i] = filter.alpha[i] = uint8_t(i);
        filter.green[i] = uint8_t(i * i / 255);
    }
    filter.invalidate();
    run_preview(filter);
    EXPECT_EQ(pixels(), fresh);
    filter.restore();
}

TEST_F(FilterTest, CancelAfterAPartialPreviewRestoresTheWrittenTilesOnly)
{
    const std::vector<uint32_t> original = pixels();
    Filter filter(layer);
    invert_curves(filter);
    // Each clock reading moves 35 ms: the first row ends past 40 - 10 ms.
    fake_clock_step = 35;
    kvplatform::set_time_source(fake_clock);
    int budget = 40;
    bool more = true;
    filter.idle_step(budget, more);
    // The step reports a spent budget and clears the flag although rows are still unfiltered.
    EXPECT_FALSE(more);
    EXPECT_EQ(budget, 0);
    EXPECT_NE(pixels(), original);
    EXPECT_EQ(filter.tiles_info->item(0, 1).filtered, 0);
    // Both revisions are read before the restore. Afterwards the first row's must have risen,
    // because its tile was written back, while the second row's stays, because there was nothing
    // to put back.
    const int second_row = revision(0, 1), first_row = revision(0, 0);
    filter.restore();
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(revision(0, 1), second_row);
    EXPECT_GT(revision(0, 0), first_row);
}

TEST_F(FilterTest, AnAlphaPlaneTileTakesTheAlphaCurveAndKeepsItsColour)
{
    const std::vector<uint32_t> original = pixels();
    Filter filter(layer);
    invert_curves(filter);
    run_preview(filter);
    const paint::Tile* t = layer->base_tile(kAlphaCol, kAlphaRow);
    EXPECT_EQ(t->kind, paint::TILE_ALPHA);
    const std::vector<uint32_t> got = pixels();
    for (int i = 0; i < 4096; ++i) {
        const int x = kAlphaCol * 64 + i % 64, y = kAlphaRow * 64 + i / 64;
        const uint32_t p = at(got, x, y), o = at(original, x, y);
        // The tile's single colour stays although the red curve would halve it. Only the plane
        // goes through a curve, where alpha 100 becomes 100 | 1 = 101.
        ASSERT_EQ(p & 0xffffffu, o & 0xffffffu);
        ASSERT_EQ(p >> 24, filter.alpha[o >> 24]);
    }
    filter.restore();
}

TEST_F(FilterTest, TheHsvFilterNeverChangesAlpha)
{
    const std::vector<uint32_t> original = pixels();
    c_filter_hsv filter(layer);
    for (int i = 0; i < 256; ++i)
        filter.value[i] = uint8_t(255 - i), filter.saturation[i] = uint8_t(i / 3);
    // Turns the hues by 100 degrees and wraps them, so 300 becomes 40 and the entries stay within
    // 0..359.
    for (int j = 0; j < 360; ++j)
        filter.hue[j] = (j + 100) % 360;
    filter.invalidate();
    run_preview(filter);
    const std::vector<uint32_t> got = pixels();
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i] >> 24, original[i] >> 24);
    // Guards against a filter that did nothing, which would pass the alpha check as well.
    EXPECT_NE(got, original);
    filter.restore();
}

TEST_F(FilterTest, CommitThenUndoGivesTheLayerBackAndRedoTheFilteredOne)
{
    const std::vector<uint32_t> original = bytes();
    std::vector<uint32_t> filtered;
    {
        Filter filter(layer);
        invert_curves(filter);
        // This runs on the real clock, so the preview may or may not finish within 40 ms. The test
        // holds either way, because it compares redo with what the commit left.
        int budget = 40;
        bool more = true;
        filter.idle_step(budget, more);
        filter.commit();
        filtered = bytes();
    }
    EXPECT_NE(filtered, original);
    EXPECT_EQ(pic.undo(), paint::UNDO_PAINT);
    // bytes() also covers tile kinds, tile colours and data flags, so undo has to bring those back
    // along with the pixels.
    EXPECT_EQ(bytes(), original);
    pic.redo();
    EXPECT_EQ(bytes(), filtered);
}

// The fast rows (the baseline copy and the AVX2 one where the processor has it) give the bytes of
// their plain twins, for random curves, with and without a selection, over every red and green and
// most blues, in rows whose length is no multiple of eight.
TEST(FilterRows, TheRowsMatchTheirPlainTwins)
{
    // The switch applies to the whole process. Its previous setting is kept and put back at the
    // end of each round so that later tests run with the rows they expect.
    for (bool baseline : {true, false}) {
        const bool previous = paint::use_baseline_filter_rows(baseline);
        std::mt19937 rng(3);
        uint8_t curves[5][256];
        for (auto& curve : curves)
            for (uint8_t& v : curve)
                v = uint8_t(rng());
        uint8_t saturation[256], value[256];
        int32_t hue[360];
        for (int i = 0; i < 256; ++i)
            saturation[i] = uint8_t(rng()), value[i] = uint8_t(rng());
        for (int j = 0; j < 360; ++j)
            hue[j] = int32_t(rng() % 360);
        hue[0] = -5, hue[1] = 400;   // clamped into the hues
        const paint::filter_hsv_tables hsv = paint::prepare_hsv_tables(hue, saturation, value);
        // The plain twins read the raw curves while the fast rows read tables prepared from them,
        // so a mistake in preparing the tables shows up here as well.
        const paint::filter_reference::hsv_curves hsv_plain{hue, saturation, value};
        const paint::filter_reference::rgb_curves plain{curves[0], curves[1], curves[2], curves[3], curves[4]};
        const paint::filter_rgb_tables rgb =
            paint::compose_rgb_tables(curves[0], curves[1], curves[2], curves[3], curves[4]);
        std::vector<uint8_t> src(256 * 4), mask(256), fast(src.size()), slow(src.size());
        for (int r = 0; r < 256; ++r)
            for (int b = 0; b < 256; b += 13) {
                for (int g = 0; g < 256; ++g) {
                    uint8_t* p = &src[4 * g];
                    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = uint8_t(rng());
                    // Every third weight is 0, so a group of eight mixes pixels to keep with
                    // pixels to blend.
                    mask[g] = uint8_t(g % 3 ? rng() : 0);
                }
                const uint8_t* const masks[] = {nullptr, mask.data()};
                for (const uint8_t* m : masks) {
                    // Both targets start as the source, so a pixel that a masked row leaves
                    // unwritten still has a defined value to compare.
                    fast = src, slow = src;
                    if (m)
                        paint::filter_hsv_row_masked(fast.data(), src.data(), m, 256, hsv);
                    else
                        paint::filter_hsv_row(fast.data(), src.data(), 256, hsv);
                    paint::filter_reference::filter_hsv_row(slow.data(), src.data(), m, 256, hsv_plain);
                    ASSERT_EQ(fast, slow) << r << " " << b;
                    if (m)
                        paint::filter_rgb_row_masked(fast.data(), src.data(), m, 256, rgb);
                    else
                        paint::filter_rgb_row(fast.data(), src.data(), 256, rgb);
                    paint::filter_reference::filter_rgb_row(slow.data(), src.data(), m, 256, plain);
                    ASSERT_EQ(fast, slow) << r << " " << b;
                    // A row that ends part-way through a group of eight.
                    fast = src, slow = src;
                    // 251 is 31 * 8 + 3, which leaves three pixels after the last full group. The
                    // whole buffers are compared, so a write past pixel 250 would be caught too.
                    paint::filter_hsv_row_masked(fast.data(), src.data(), mask.data(), 251, hsv);
                    paint::filter_reference::filter_hsv_row(slow.data(), src.data(), mask.data(), 251, hsv_plain);
                    ASSERT_EQ(fast, slow) << r << " " << b;
                }
            }
        paint::use_baseline_filter_rows(previous);
    }
}

}  // namespace
