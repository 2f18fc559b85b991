/*
 * Compares the view's drawing kernels byte for byte with the plain versions in view_reference, and
 * pins chosen results to worked numbers. The twin tests fill a view_blit from a table of
 * geometries, run both versions of a kernel into two separate bitmaps and compare the rows without
 * padding. The parameterised suite does this with the baseline loops switched on and off through a
 * global setting, which it restores afterwards. The later tests go through render_composite_rect
 * and render_layer_rect on small images whose pixels can be calculated by hand. A view_blit holds
 * plain pointers to its bitmaps, weights and mask, so those must outlive each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "paint/bitmap/be_bitmap.h"
#include "paint/bitmap/dib.h"
#include "paint/picture/paper.h"
#include "paint/view/view_kernels.h"
#include "view/view/view_fixture.h"

namespace paint {
namespace {

std::unique_ptr<c_dib24> make_dib(int w, int h) {
    auto dib = std::make_unique<c_dib24>();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(dib->create(w, h));
    return dib;
}

// Spends one 32-bit draw on each pixel and keeps three of its bytes. The same seed gives the same
// image, so a failing case can be repeated.
std::unique_ptr<c_dib24> random_dib(int w, int h, uint32_t seed) {
    auto dib = make_dib(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = rng();
            std::memcpy(dib->pixel_ptr(x, y), &v, 3);
        }
    return dib;
}

// Rows of a DIB without the padding.
std::vector<uint8_t> pixels(const c_dib24_base& dib) {
    std::vector<uint8_t> out;
    for (int y = 0; y < dib.height; ++y) out.insert(out.end(), dib.pixel_ptr(0, y), dib.pixel_ptr(0, y) + dib.width * 3);
    return out;
}

// Returns the channels red first, although the bitmap stores them blue first, so expected colours
// can be written in RGB order.
std::vector<uint8_t> rgb_at(const c_dib24_base& dib, int x, int y) {
    const uint8_t* p = dib.pixel_ptr(x, y);
    return {p[2], p[1], p[0]};
}

// One geometry for a twin run: the angle in radians, `a` as source pixels per window pixel, x0 and
// y0 as the start in the source, and dx, dy, dw and dh as the rectangle to draw. The rectangle may
// reach outside the 40 x 30 destination, and the kernels have to clip it. The layer test below
// does not use tint.
struct twin_case {
    double angle, a, x0, y0;
    bool mirror_x, mirror_y;
    int dx, dy, dw, dh;
    bool tint;
};

// The fixed cases, then random ones: any angle, scales from a quarter to four source pixels a
// window pixel, starts inside and outside the source, clipped rectangles, runs long and short.
std::vector<twin_case> twin_cases() {
    // The second case shows the clipping: starting at (-5, -3) with size 60 x 40 it spans columns
    // -5 to 54 and rows -3 to 36, past all four sides of a 40 x 30 destination.
    std::vector<twin_case> cases = {
        {0, 1, 3.4, 2.7, false, false, 0, 0, 48, 40, false},
        {0, 1, 3.4, 2.7, true, true, -5, -3, 60, 40, true},
        {0.52, 0.37, -4.2, 10.5, false, false, 0, 0, 48, 40, true},
        {0.52, 2.7, 12.2, -3.5, true, false, 10, 5, 100, 100, false},
        {4.1, 0.8, 50.6, 40.1, false, true, -20, -10, 50, 50, true},
        {3.0, 1.6, 30, 30, true, true, 7, 9, 30, 20, false},
        {0, 0.5, 2, 3, false, false, 0, 0, 40, 30, false},
        {M_PI / 2, 0.75, 20, 5, false, false, 0, 0, 40, 30, false},
        {M_PI, 1.25, 60, 45, false, false, 3, 0, 37, 30, false},
    };
    std::mt19937 rng(5);
    // The standard fixes the sequence of mt19937 but not the algorithm of this distribution, so
    // the cases repeat with one standard library and may differ with another. Each draw has its
    // own statement below, so adding or moving one changes all the cases after it.
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 60; ++k) {
        twin_case t;
        t.angle = unit(rng) * 2 * M_PI;
        // Spreads the scales evenly by ratio, not by difference: a draw of 0 gives 0.25, 0.5 gives
        // 1 and a draw near 1 gives almost 4, so shrinking and enlarging are met equally often.
        t.a = 0.25 * std::pow(16.0, unit(rng));
        // Starts run from -20 up to 70 across and from -20 up to 50 down, that is from outside the
        // 70 x 50 source on the left and top to its far edges.
        t.x0 = unit(rng) * 90 - 20;
        t.y0 = unit(rng) * 70 - 20;
        t.mirror_x = rng() & 1;
        t.mirror_y = rng() & 1;
        // The cast comes before the subtraction because the generator's result is unsigned and
        // could not go below zero. dx runs from -10 to 19 and dy from -5 to 14.
        t.dx = static_cast<int>(rng() % 30) - 10;
        t.dy = static_cast<int>(rng() % 20) - 5;
        t.dw = 1 + static_cast<int>(rng() % 50);
        t.dh = 1 + static_cast<int>(rng() % 35);
        t.tint = rng() % 4 == 0;
        cases.push_back(t);
    }
    return cases;
}

// Every kernel against its plain twin over rotations, scales, mirrors, clipped rectangles and
// the tint, on sources whose right and bottom parts lie outside the window's reach and inside it,
// with the kernels' baseline loops and with those the processor chooses.
class ViewKernelTwinsTest : public ::testing::TestWithParam<bool> {
protected:
    // The setting is global and the call returns the former value, which TearDown puts back so
    // that tests outside this suite run with the loops they would otherwise have.
    void SetUp() override { previous_ = use_baseline_view_kernels(GetParam()); }
    void TearDown() override { use_baseline_view_kernels(previous_); }

private:
    bool previous_ = false;
};

TEST_P(ViewKernelTwinsTest, KernelsMatchTheirReferenceBitForBit) {
    // The three sizes suit one picture of 268 x 188 pixels with three extra columns and rows: 271
    // x 191 at full size, 137 x 97 at half (134 + 3, 94 + 3) and 70 x 50 at a quarter (67 + 3, 47
    // + 3). The mask has exactly the picture's size, without the extra ones.
    const auto source = random_dib(70, 50, 1);
    const auto finer2 = random_dib(137, 97, 2);
    const auto finer4 = random_dib(271, 191, 3);
    std::vector<uint8_t> mask_bytes(268 * 188);
    std::mt19937 rng(4);
    for (auto& m : mask_bytes) m = static_cast<uint8_t>(rng());
    const view_mask mask{mask_bytes.data(), 268, 268, 188};
    const auto sheet = std::make_unique<be_bitmap>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            be_cell& c = sheet->row(y)[x];
            c.alpha = static_cast<uint16_t>(rng());
            c.b = static_cast<uint16_t>(rng());
            c.g = static_cast<uint16_t>(rng());
            c.r = static_cast<uint16_t>(rng());
        }
    int32_t weights[256];
    // The zoom enters this test only through the weight table. The scale drawn comes from t.a, so
    // a table is also tried with scales that do not belong to its zoom.
    for (double zoom : {0.7, 3.0}) {
        build_weight_table(weights, zoom);
        for (const twin_case& t : twin_cases()) {
            view_blit job;
            job.source = source.get();
            job.angle = t.angle;
            job.a = t.a;
            job.x0 = t.x0;
            job.y0 = t.y0;
            job.dx = t.dx;
            job.dy = t.dy;
            job.dw = t.dw;
            job.dh = t.dh;
            job.mirror_x = t.mirror_x;
            job.mirror_y = t.mirror_y;
            job.weights = weights;
            job.level = 2;
            job.mask = t.tint ? &mask : nullptr;
            using kernel = void (*)(const view_blit&);
            using sheet_kernel = void (*)(const view_blit&, const be_bitmap&);
            // blit_supersample2 is listed twice, once with a separate finer image and once with
            // the source itself in that role.
            const struct {
                kernel fast, plain;
                const c_dib24* finer;
            } kernels[] = {
                {blit_copy, view_reference::blit_copy, nullptr},
                {blit_nearest, view_reference::blit_nearest, nullptr},
                {blit_bilinear, view_reference::blit_bilinear, nullptr},
                {blit_supersample2, view_reference::blit_supersample2, finer2.get()},
                {blit_supersample2, view_reference::blit_supersample2, source.get()},
                {blit_supersample4, view_reference::blit_supersample4, finer4.get()},
            };
            for (const auto& k : kernels) {
                job.finer = k.finer;
                // Scale 2 goes with the source serving as its own finer image, and 1 with the
                // others. For the kernels without a finer image the pointer is null, which also
                // gives 1.
                job.finer_scale = k.finer == source.get() ? 2 : 1;
                const auto fast = make_dib(40, 30), plain = make_dib(40, 30);
                // Both destinations start with the same colour, so pixels outside the clipped
                // rectangle compare equal if left alone, and a kernel that writes beyond its
                // rectangle is caught.
                fast->fill_rgb(1, 2, 3);
                plain->fill_rgb(1, 2, 3);
                job.dst = fast.get();
                k.fast(job);
                job.dst = plain.get();
                k.plain(job);
                ASSERT_EQ(pixels(*fast), pixels(*plain)) << "angle " << t.angle << " a " << t.a << " zoom " << zoom;
            }
            const sheet_kernel sheet_fast[] = {blit_layer_nearest, blit_layer_bilinear};
            const sheet_kernel sheet_plain[] = {view_reference::blit_layer_nearest, view_reference::blit_layer_bilinear};
            // The job still carries the mask and the last finer image from the loop above. Both
            // versions receive the same values, as only dst changes between the two calls.
            for (int k = 0; k < 2; ++k) {
                const auto fast = make_dib(40, 30), plain = make_dib(40, 30);
                job.dst = fast.get();
                sheet_fast[k](job, *sheet);
                job.dst = plain.get();
                sheet_plain[k](job, *sheet);
                ASSERT_EQ(pixels(*fast), pixels(*plain)) << "sheet kernel " << k << " angle " << t.angle;
            }
        }
    }
}

// With the layer behind the sheet: loaded blocks read the sheet, stale ones the layer's raw,
// compressed, partly transparent and empty tiles, or nothing without a layer.
TEST(ViewKernelsTest, LayerKernelsReadingStaleBlocksMatchTheirReference) {
    random_picture picture(150, 110, 7);  // 3 x 2 blocks
    Tiles& tiles = *picture.layer->image->base;
    std::mt19937 rng(8);
    uint8_t* holes = tiles.tile(1, 0)->data;
    // Byte 3 of a pixel is its alpha. Every third pixel becomes fully transparent and the others
    // get a random alpha, so both cases meet within one run of pixels.
    for (int i = 0; i < 64 * 64; ++i) holes[4 * i + 3] = static_cast<uint8_t>(i % 3 ? rng() : 0);
    tiles.mgr()->free_tile_buffer(tiles.tile(2, 0));
    Tile& packed = *tiles.tile(0, 1);
    // The integer division comes first, so the tile holds runs of 700 equal pixels with the values
    // 0, 40, 80, 120, 160 and 200 in all four bytes. Such long runs suit run-length packing.
    for (int i = 0; i < 64 * 64; ++i) std::memset(packed.data + 4 * i, i / 700 * 40, 4);
    packed.compress();
    // Guards the setup: if the tile were not packed, the comparison below could pass without ever
    // reading a compressed tile.
    ASSERT_EQ(packed.state, TILE_RLE);
    c_paper& paper = *picture.pic.paper;
    be_bitmap& sheet = *picture.pic.sheet_bitmap();
    // A braced list is evaluated from left to right, so the four draws land in the same fields on
    // every run.
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < static_cast<int>(sheet.width); ++x)
            sheet.row(y)[x] = be_cell{static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
                                      static_cast<uint16_t>(rng()), 0, 0, 0, 0};
    // Two of the six blocks are then taken out of the stale state and read from the sheet. The
    // four left stale cover the kinds of tile: (1, 0) partly transparent, (2, 0) empty, (0, 1)
    // compressed and (1, 1) raw.
    paper.set_all_tile_states(SHEET_TILE_STALE);
    paper.tile_info(0, 0).state = SHEET_TILE_WRITTEN;
    paper.tile_info(2, 1).state = SHEET_TILE_MODIFIED;
    int32_t weights[256];
    build_weight_table(weights, 0.7);
    using sheet_kernel = void (*)(const view_blit&, const be_bitmap&);
    const std::pair<sheet_kernel, sheet_kernel> kernels[] = {{blit_layer_nearest, view_reference::blit_layer_nearest},
                                                             {blit_layer_bilinear, view_reference::blit_layer_bilinear}};
    for (const Layer* layer : {static_cast<const Layer*>(picture.layer), static_cast<const Layer*>(nullptr)}) {
        const view_sheet_layer behind{&paper, layer};
        for (twin_case t : twin_cases()) {
            view_blit job;
            job.angle = t.angle;
            // The sheet's picture is 150 x 110, about twice the 70 x 50 source that the cases were
            // made for. Doubling the scale and the start lets the same cases reach all its blocks:
            // random starts now run from -40 up to 140 across and 100 down.
            job.a = t.a * 2;
            job.x0 = t.x0 * 2;
            job.y0 = t.y0 * 2;
            job.dx = t.dx;
            job.dy = t.dy;
            job.dw = t.dw;
            job.dh = t.dh;
            job.mirror_x = t.mirror_x;
            job.mirror_y = t.mirror_y;
            job.weights = weights;
            job.behind = &behind;
            for (const auto& k : kernels) {
                const auto fast = make_dib(40, 30), plain = make_dib(40, 30);
                job.dst = fast.get();
                k.first(job, sheet);
                job.dst = plain.get();
                k.second(job, sheet);
                ASSERT_EQ(pixels(*fast), pixels(*plain)) << "angle " << t.angle << " a " << job.a << " layer " << layer;
            }
        }
    }
}

// Positions past 2^31 in 16.16 (an image more than 32768 pixels wide) are sampled by the checked
// path and still match.
TEST_P(ViewKernelTwinsTest, ImagesWiderThanTheRunLoopsReachMatch) {
    const auto source = random_dib(32800, 3, 6);
    int32_t weights[256];
    build_weight_table(weights, 0.9);
    // Column 32768 is where 16.16 passes 2^31. With about 0.9 source pixels a step, the row from
    // 32700.3 crosses it near window pixel 75, and the row from 32760 near pixel 9 before it
    // leaves the 32800-wide image near pixel 44. Both therefore change sampling conditions within
    // a run.
    for (double x0 : {32700.3, 32760.0}) {
        view_blit job;
        job.source = source.get();
        job.finer = source.get();
        job.angle = 0.01;
        job.a = 0.9;
        job.x0 = x0;
        job.y0 = 0.2;
        job.dw = 100;
        job.dh = 2;
        job.weights = weights;
        for (auto k : {std::pair{&blit_nearest, &view_reference::blit_nearest}, std::pair{&blit_bilinear, &view_reference::blit_bilinear},
                       std::pair{&blit_supersample2, &view_reference::blit_supersample2}}) {
            const auto fast = make_dib(100, 2), plain = make_dib(100, 2);
            job.dst = fast.get();
            k.first(job);
            job.dst = plain.get();
            k.second(job);
            ASSERT_EQ(pixels(*fast), pixels(*plain)) << x0;
        }
    }
}

// The parameter goes straight to use_baseline_view_kernels, so true is the baseline run and false
// the run with the loops chosen for the processor.
INSTANTIATE_TEST_SUITE_P(Loops, ViewKernelTwinsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Baseline" : "Chosen"; });

TEST(ViewKernelsTest, WeightTableFollowsTheZoom) {
    int32_t t[256];
    build_weight_table(t, 1.0);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[128], 128);
    EXPECT_EQ(t[255], 255);
    build_weight_table(t, 4.0);
    EXPECT_EQ(t[95], 0);
    // At zoom 4 the ramp is 256 / 4 = 64 entries wide and centred on 128, so it runs from 96 to
    // 159 in steps of 4. Entries below it are 0, and the next one, which would reach 256, is held
    // at 255.
    for (int k = 0; k < 64; ++k) EXPECT_EQ(t[96 + k], 4 * k);
    EXPECT_EQ(t[160], 255);
}

// A composite of a picture w x h: white inside, grey border as the picture keeps it.
std::unique_ptr<c_dib24> bordered(int w, int h, uint8_t inside) {
    // The border takes one column and row before the picture and two after it, so picture pixel
    // (x, y) lies at image position (x + 1, y + 1). The tests below rely on this offset.
    auto dib = make_dib(w + 3, h + 3);
    dib->fill_rgb(117, 117, 117);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) std::memset(dib->pixel_ptr(x, y), inside, 3);
    return dib;
}

// Covers the whole destination and leaves angle, scale, start and mirrors at their defaults for
// the caller to change. The source may be null when the job draws a sheet instead.
view_blit job_for(c_dib24_base* dst, const c_dib24_base* source, const int32_t* weights) {
    view_blit job;
    job.dst = dst;
    job.source = source;
    job.weights = weights;
    job.dw = dst->width;
    job.dh = dst->height;
    return job;
}

TEST(ViewKernelsTest, CopyAtZoomOneAndItsMirror) {
    // 13 x 11 is a 10 x 8 picture with its three border columns and rows, so the window shows
    // exactly the picture.
    const auto source = random_dib(13, 11, 7);
    const auto dst = make_dib(10, 8);
    int32_t w[256];
    build_weight_table(w, 1);
    view_blit job = job_for(dst.get(), source.get(), w);
    render_composite_rect(job, 2, false, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(rgb_at(*dst, x, y), rgb_at(*source, x + 1, y + 1));
    // Mirrored, the copy starts at the picture point of the window's right edge and walks left.
    job.mirror_x = true;
    // Start 10 lies at image column 11 once the border column is added, so window columns 0 to 9
    // read image columns 11 down to 2.
    job.x0 = 10;
    render_composite_rect(job, 2, false, true);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(rgb_at(*dst, x, 0), rgb_at(*source, 11 - x, 1));
}

TEST(ViewKernelsTest, ZoomThreeBlocksWhiteAtZoomPointSevenAndTheOutside) {
    int32_t w[256];
    // Zoom 3: a black pixel between white ones becomes a black block with one blended pixel on
    // each side (the weight ramp); the sample sits half a source pixel in, so the first column
    // blends the grey border.
    build_weight_table(w, 3);
    auto source = bordered(5, 5, 255);
    std::memset(source->pixel_ptr(3, 3), 0, 3);
    const auto dst = make_dib(15, 15);
    view_blit job = job_for(dst.get(), source.get(), w);
    job.a = 1.0 / 3;
    render_composite_rect(job, 0, false, true);
    // Image row 3 is picture row 2, which covers window rows 6 to 8 at zoom 3.
    const int row = 7;  // the middle row of the black pixel's block
    // The first value, 185, is halfway between the border's 117 and the 253 that white becomes.
    // 127 and 125 lie at about half of 253, on either side of the black block.
    const std::vector<int> expected_row = {185, 253, 253, 253, 253, 253, 127, 0, 0, 125, 253};
    for (int x = 0; x < 11; ++x) EXPECT_EQ(rgb_at(*dst, x, row)[0], expected_row[x]) << x;
    // White at 0.7 with smoothing is 253, outside the picture 117.
    build_weight_table(w, 0.7);
    const auto white = bordered(40, 40, 255);
    job = job_for(dst.get(), white.get(), w);
    job.a = 1 / 0.7;
    job.x0 = 10;
    job.y0 = 10;
    render_composite_rect(job, 0, false, true);
    EXPECT_EQ(rgb_at(*dst, 5, 5), (std::vector<uint8_t>{253, 253, 253}));
    job.x0 = -20;
    render_composite_rect(job, 0, false, true);
    EXPECT_EQ(rgb_at(*dst, 0, 5), (std::vector<uint8_t>{117, 117, 117}));
    // The last image column and row are outside too.
    job = job_for(dst.get(), white.get(), w);
    // Window column 9 shows picture column 30 + 9 = 39, the last one, which is still white. Column
    // 11 falls on image column 30 + 11 + 1 = 42, the last of the 43 in the image, and has to be
    // grey.
    job.x0 = 30;
    job.y0 = 30;
    render_composite_rect(job, 0, true, true);
    EXPECT_EQ(rgb_at(*dst, 9, 0), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(rgb_at(*dst, 11, 0), (std::vector<uint8_t>{117, 117, 117}));
}

TEST(ViewKernelsTest, HalfCopyIsCopiedPixelForPixel) {
    const auto half = random_dib(23, 19, 9);
    const auto dst = make_dib(16, 12);
    int32_t w[256];
    build_weight_table(w, 0.5);
    view_blit job = job_for(dst.get(), half.get(), w);
    job.level = 2;
    // The start counts pixels of the reduced copy, not of the full picture. With the border
    // offset, start (2, 3) reads from image position (3, 4), and no blending may alter the bytes.
    job.x0 = 2;
    job.y0 = 3;
    render_composite_rect(job, 2, false, true);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(rgb_at(*dst, x, y), rgb_at(*half, x + 3, y + 4));
}

// The tint reads the mask at the picture position of the pixel drawn; a one-pixel selection in the
// picture's last column and row, in a mask of exactly the picture's size, tints exactly that pixel.
TEST(ViewKernelsTest, SelectionTintAtThePicturesLastPixel) {
    const int pw = 20, ph = 15;
    const auto source = bordered(pw, ph, 255);
    std::vector<uint8_t> bytes(pw * ph, 0);
    // The last byte is index 14 * 20 + 19 = 299, which is picture pixel (19, 14). An offset of one
    // from the image's border would tint a neighbour or read past the mask.
    bytes.back() = 255;
    const view_mask mask{bytes.data(), pw, pw, ph};
    // Six pixels larger than the picture each way, so the kernel also draws positions for which
    // the mask has no entry.
    const auto dst = make_dib(pw + 6, ph + 6);
    int32_t w[256];
    build_weight_table(w, 1);
    view_blit job = job_for(dst.get(), source.get(), w);
    job.mask = &mask;
    render_composite_rect(job, 0, false, true);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const auto expected = x == pw - 1 && y == ph - 1 ? std::vector<uint8_t>{227, 137, 142}
                                                             : std::vector<uint8_t>{255, 255, 255};
            ASSERT_EQ(rgb_at(*dst, x, y), expected) << x << "," << y;
        }
    // Every other kernel reads the same mask over and beyond the picture's edges without leaving it.
    const auto finer = bordered(pw * 2, ph * 2, 255);
    // No pixels are compared here. The calls run the kernels with a rotated view starting above
    // the picture, and a read outside the 300-byte mask could show only as a crash or in a memory
    // checker.
    for (int kind : {0, 2, 4}) {
        job.a = 0.9;
        job.angle = 0.3;
        job.x0 = pw / 2.0;
        job.y0 = -2;
        job.finer = finer.get();
        job.finer_scale = 1;
        render_composite_rect(job, kind, false, true);
        render_composite_rect(job, kind, true, true);
    }
}

TEST(ViewKernelsTest, SingleLayerViewShowsTheSheetAtItsOwnOrigin) {
    be_bitmap sheet(64, 64);
    std::mt19937 rng(11);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            be_cell& c = sheet.row(y)[x];
            c.alpha = static_cast<uint16_t>(rng());
            c.b = static_cast<uint16_t>(rng());
            c.g = static_cast<uint16_t>(rng());
            c.r = static_cast<uint16_t>(rng());
        }
    // Black with alpha 128 gives a result that can be worked out by hand: (255 - 128) * 255 =
    // 32385, and 32385 >> 8 = 126. The sheet has no border, so cell (7, 5) appears at window pixel
    // (7, 5) without an offset.
    sheet.row(5)[7] = be_cell{128 * 256, 0, 0, 0, 0, 0, 0, 0};
    const auto dst = make_dib(64, 64);
    int32_t w[256];
    build_weight_table(w, 1);
    view_blit job = job_for(dst.get(), nullptr, w);
    render_layer_rect(job, sheet, false, false);
    EXPECT_EQ(rgb_at(*dst, 7, 5), (std::vector<uint8_t>{126, 126, 126}));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const be_cell& c = sheet.row(y)[x];
            const int a = c.alpha >> 8;
            // Blends at 8 bits and divides by 256 instead of 255, so white over white gives 65025
            // >> 8 = 254 and never the full 255.
            const auto over_white = [a](int v) { return static_cast<uint8_t>(((255 - a) * 255 + (v >> 8) * a) >> 8); };
            ASSERT_EQ(rgb_at(*dst, x, y), (std::vector<uint8_t>{over_white(c.r), over_white(c.g), over_white(c.b)}));
        }
    // Smoothing at zoom 1 does not blur: each pixel is its own cell over white at 16 bits.
    render_layer_rect(job, sheet, false, true);
    const be_cell& c = sheet.row(9)[9];
    const int64_t a = c.alpha >> 8;
    // 65280 is 255 * 256, white in the cells' 16-bit range. The second factor darkens the result a
    // little more: a cell with alpha 0 gives 254 after the first shift and 252 after the second.
    EXPECT_EQ(rgb_at(*dst, 9, 9)[0], static_cast<uint8_t>((((a * c.r + (255 - a) * 65280) >> 16) * 65025) >> 16));
}

}  // namespace
}  // namespace paint
