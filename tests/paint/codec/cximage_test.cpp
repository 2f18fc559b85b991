// The codec layer's image record: creation and its limits, resolution, palette, depth raising,
// resampling and the dispatch by image type.
#include <gtest/gtest.h>

#include <cstring>

#include "common/temp_dir.h"
#include "paint/codec/cximage.h"
#include "paint/codec/area_average.h"
#include "paint/codec/codec_samples.h"

using namespace codec_samples;

namespace {

// Writes a 24-bit picture only: it steps three bytes a pixel, stored blue, green, red. The pixel
// loop leaves the padding at the end of each row alone, while the grey shortcut fills it too.
void fill_24(CxImage& image, uint8_t b, uint8_t g, uint8_t r) {
    // Equal channels make every byte the same, so one memset serves. It matters for the large
    // cases below: 12000 x 6000 is 216,000,000 bytes.
    if (b == g && g == r) {
        memset(image.GetBits(), b, image.GetImageSize());
        return;
    }
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        uint8_t* row = image.GetRow(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
}

// Reads through PixelColorAt rather than the rows, so it does not depend on the writer's view of
// the layout. Alpha is not compared, and a picture without pixels would pass, so callers check the
// operation's own result first.
bool all_pixels(const CxImage& image, uint8_t b, uint8_t g, uint8_t r) {
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            RGBQUAD c = image.PixelColorAt(x, y);
            if (c.rgbBlue != b || c.rgbGreen != g || c.rgbRed != r) return false;
        }
    return true;
}

}  // namespace

TEST(CxImageCreate, SizesDepthsAndLimits) {
    CxImage image(4, 4, 24, CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    // The picture was valid a moment ago: a refused Create does not keep the old pixels, it leaves
    // the record invalid.
    EXPECT_EQ(image.Create(0, 10, 24, 0), nullptr);
    EXPECT_STREQ(image.GetLastError(), "CxImage::Create : width and height must be greater than zero");
    EXPECT_FALSE(image.IsValid());

    // The depth asked for rises to the next one the record holds: 0 to 1, 2 to 4, 16 to 24, while
    // 32 comes down to 24. The palette has two to the power of the depth entries up to 8 bits, and
    // none at 24.
    struct Case { uint32_t asked, depth, colours; } cases[] = {{0, 1, 2}, {2, 4, 16}, {8, 8, 256}, {16, 24, 0}, {32, 24, 0}};
    for (const Case& c : cases) {
        ASSERT_NE(image.Create(3, 2, c.asked, 0), nullptr) << c.asked;
        EXPECT_EQ(image.GetBpp(), c.depth);
        EXPECT_EQ(image.GetNumColors(), c.colours);
        for (uint32_t i = 0; i < c.colours; ++i) EXPECT_EQ(image.GetPaletteColor(static_cast<uint8_t>(i)).rgbRed, 0);
    }
    // Rows are padded to four bytes: one 24-bit pixel takes 3 bytes and gets 4, and 33 one-bit
    // pixels take 5 bytes and get 8.
    EXPECT_EQ(CxImage(1, 1, 24, 0).GetRowStride(), 4u);
    EXPECT_EQ(CxImage(33, 1, 1, 0).GetRowStride(), 8u);

    // 16384 x 16384 at one byte a pixel is 268,435,456 bytes, which is still accepted.
    EXPECT_NE(image.Create(16384, 16384, 8, 0), nullptr);
    // Each size is refused for another reason. 16385 wide pads to 16388 bytes a row, just over the
    // accepted block. 65536 x 65537 at 24 bits is 3 x 2^32 + 196608 bytes, which would look like a
    // small 196608 in 32-bit arithmetic. 9460 x 9460 at 24 bits is 268,474,800 bytes, 39,344 more
    // than the accepted block.
    for (auto size : {std::pair<int32_t, int32_t>{16385, 16384}, {65536, 65537}, {9460, 9460}}) {
        EXPECT_EQ(image.Create(size.first, size.second, size.first == 16385 ? 8 : 24, 0), nullptr);
        EXPECT_STREQ(image.GetLastError(), "CXIMAGE_MAX_MEMORY exceeded");
    }
    // One bit a pixel but four bytes a row: the padded block is what counts.
    EXPECT_EQ(image.Create(1, 1 << 30, 1, 0), nullptr);
    // 2^30 rows of four bytes make 2^32, which is zero in 32 bits, whereas the bare pixel bits
    // would take only 2^27 bytes.
    EXPECT_STREQ(image.GetLastError(), "CXIMAGE_MAX_MEMORY exceeded");
}

TEST(CxImageCreate, ResolutionInDotsAndPixelsPerMetre) {
    CxImage image;
    // 96 / 0.0254 is 3779.5, rounded to 3780. 72 dpi gives 2834.6 and so 2835 below, where
    // truncation would give 2834.
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 3780);
    // Zero is no usable resolution and is replaced by the default of 96.
    image.SetXDpi(0);
    EXPECT_EQ(image.GetXDpi(), 96);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 3780);
    image.SetYDpi(72);
    EXPECT_EQ(image.GetHeader().biYPelsPerMeter, 2835);
    // A resolution from a file past what the header field holds is kept to its largest value.
    image.SetXDpi(109092169);
    // The dpi value itself is not limited, only the header field derived from it, which would need
    // about 4.29 thousand million.
    EXPECT_EQ(image.GetXDpi(), 109092169);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, INT32_MAX);
}

TEST(CxImagePalette, GreyRampsAndNearestColour) {
    CxImage image(2, 2, 4, 0);
    image.MakeGrayPalette();
    // Sixteen entries spread over 0 to 255 lie 255 / 15 = 17 apart.
    EXPECT_EQ(image.GetPaletteColor(1).rgbGreen, 17);
    // An evenly spaced grey ramp is not enough: the 4-bit and 1-bit ramps are both refused here,
    // and only the 8-bit one, where the index is the grey level, is accepted.
    EXPECT_FALSE(image.IsGrayPalette());
    image.Create(2, 2, 8, 0);
    image.MakeGrayPalette();
    EXPECT_TRUE(image.IsGrayPalette());
    image.Create(2, 2, 1, 0);
    image.MakeGrayPalette();
    EXPECT_EQ(image.GetPaletteColor(1).rgbBlue, 255);
    EXPECT_FALSE(image.IsGrayPalette());
    // The entries are 0 and 255: 200 is 55 away from white and 200 from black, while 100 is nearer
    // to black.
    EXPECT_EQ(image.FindNearestIndex(RGBQUAD{200, 200, 200, 0}), 1);
    EXPECT_EQ(image.FindNearestIndex(RGBQUAD{100, 100, 100, 0}), 0);
    image.SetPaletteColor(1, RGBQUAD{0, 0, 0, 0});
    EXPECT_EQ(image.FindNearestIndex(RGBQUAD{100, 100, 100, 0}), 0);  // a tie keeps the lower index
}

TEST(CxImageRaise, PaletteColoursAndAlphaBecomePixels) {
    CxImage image(3, 1, 8, 0);
    image.MakeGrayPalette();
    // Pixels get the indices 0, 40 and 80, which on the 8-bit ramp are also their greys.
    for (int x = 0; x < 3; ++x) image.SetPixelIndexAt(x, 0, static_cast<uint8_t>(40 * x));
    // The reserved byte of a palette entry carries its alpha. The colour stays 40, so only the
    // transparency of pixel 1 changes.
    image.SetPaletteColor(40, RGBQUAD{40, 40, 40, 128});
    // RaiseBpp never lowers the depth: 8 to 4 fails here and 24 to 8 fails below, while asking for
    // the present depth succeeds.
    EXPECT_FALSE(image.RaiseBpp(4));
    ASSERT_TRUE(image.RaiseBpp(24));
    EXPECT_EQ(image.GetBpp(), 24);
    RGBQUAD c = image.PixelColorAt(2, 0);
    EXPECT_EQ(c.rgbBlue, 80);
    EXPECT_EQ(c.rgbRed, 80);
    ASSERT_TRUE(image.HasAlpha());
    // Each pixel takes the alpha of its own entry. Entries left at zero give zero, not opaque,
    // once the palette carries alpha.
    EXPECT_EQ(*image.GetAlphaPointer(1, 0), 128);
    EXPECT_EQ(*image.GetAlphaPointer(0, 0), 0);
    EXPECT_FALSE(image.RaiseBpp(8));
    EXPECT_TRUE(image.RaiseBpp(24));
}

TEST(CxImageResample, SameSizeZeroSideAndEmpty) {
    CxImage image(4, 4, 24, 0), target;
    fill_24(image, 1, 2, 3);
    // With a target the result goes there, and an unchanged size still has to fill it.
    EXPECT_TRUE(image.Resample(4, 4, 0, &target));
    EXPECT_TRUE(all_pixels(target, 1, 2, 3));
    EXPECT_FALSE(image.Resample(0, 3));
    CxImage empty;
    // An invalid source fails both with a target and in place.
    EXPECT_FALSE(empty.Resample(2, 2, 0, &target));
    EXPECT_FALSE(empty.Resample(2, 2, 1));
}

TEST(CxImageResample, KernelsAndModes) {
    // The weights at whole distances are 1/6, 2/3 and 1/6, which sum to 1, so a uniform picture
    // keeps its brightness. At distance 2 the weight is exactly zero and the sample drops out.
    EXPECT_NEAR(CxImage::BSplineKernel(0), 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(CxImage::BSplineKernel(1), 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(CxImage::BSplineKernel(-1), 1.0f / 6.0f, 1e-6);
    EXPECT_EQ(CxImage::BSplineKernel(2), 0.0f);
    EXPECT_EQ(CxImage::BSplineKernel(-2), 0.0f);
    for (int mode : {0, 1, 2}) {
        CxImage image(4, 4, 24, 0);
        fill_24(image, 10, 20, 30);
        image.CreateAlpha();
        // Mode 0 is tried shrinking to 2 x 2, the other modes enlarging to 7 x 5 with unequal
        // scales on the two axes.
        ASSERT_TRUE(image.Resample(mode == 0 ? 2 : 7, mode == 0 ? 2 : 5, mode)) << mode;
        // Bicubic sums its weights in single precision and truncates: it may land one below.
        RGBQUAD c = image.PixelColorAt(image.GetWidth() - 1, image.GetHeight() - 1);
        // The far corner is read because source neighbours run out at the last row and column,
        // where missing weight would darken the result.
        EXPECT_NEAR(c.rgbBlue, 10, mode == 2 ? 1 : 0) << mode;
        EXPECT_NEAR(c.rgbRed, 30, mode == 2 ? 1 : 0) << mode;
        EXPECT_TRUE(image.HasAlpha());
    }
}

// A uniform picture keeps its colour at any scale; the sums cannot overflow however far it
// shrinks.
TEST(CxImageResample, AreaAverageOfUniformPictures) {
    // 300 to 77 and 200 to 51 split source pixels between outputs; the other ratios are whole.
    // 2048 x 2048 into one pixel adds 4,194,304 samples, or 1,069,547,520 a channel at 255 before
    // any weighting.
    struct Case { int32_t w, h, nw, nh; } cases[] = {{300, 200, 77, 51}, {1200, 600, 10, 5}, {2048, 2048, 1, 1}, {12000, 6000, 100, 50}};
    for (const Case& c : cases) {
        CxImage image(c.w, c.h, 24, 0);
        fill_24(image, 255, 255, 255);
        ASSERT_TRUE(image.Resample(c.nw, c.nh));
        EXPECT_EQ(image.GetWidth(), c.nw);
        // White must come back as exactly 255: truncating a sum that falls slightly short would
        // give 254.
        EXPECT_TRUE(all_pixels(image, 255, 255, 255)) << c.w << " x " << c.h;
    }
    // Integer scales keep the plain average: (0 + 255 + 0 + 255) / 4, truncated.
    CxImage image(2, 2, 24, 0);
    fill_24(image, 0, 0, 0);
    // Byte 0 of row 0 is the blue of the first pixel, and byte 3 of row 1 the blue of the second,
    // so 510 / 4 = 127.5 becomes 127.
    image.GetRow(0)[0] = image.GetRow(1)[3] = 255;
    ASSERT_TRUE(image.Resample(1, 1));
    EXPECT_EQ(image.GetRow(0)[0], 127);
}

// Sides past where single-precision stepping drifts: every output pixel is written once, as a
// plain sum over its own rectangle gives it.
TEST(CxImageResample, AreaAverageOfLongSidesMatchesReference) {
    struct Case { int32_t w, h, nw, nh; } cases[] = {{30000, 3, 7, 2}, {8193, 5, 4097, 3}, {3, 29999, 2, 1001}, {16411, 4, 333, 3}};
    for (const Case& c : cases) {
        // Both strides follow the four-byte padding rule: 8193 pixels take 24579 bytes and get
        // 24580.
        uint32_t stride = static_cast<uint32_t>((c.w * 3 + 3) / 4 * 4);
        std::vector<uint8_t> src(static_cast<size_t>(stride) * c.h);
        // Multiplying the index scatters the bytes, so a source column taken twice or missed
        // changes the sums. The padding is filled as well and must not leak into them.
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
        uint32_t out_stride = static_cast<uint32_t>((c.nw * 3 + 3) / 4 * 4);
        // The two outputs start with different fills, so a pixel that both routines left unwritten
        // would show up as a difference.
        std::vector<uint8_t> fast(static_cast<size_t>(out_stride) * c.nh, 0xA5), plain(fast.size(), 0x5A);
        paint::area_average_24(src.data(), c.w, c.h, stride, fast.data(), c.nw, c.nh, out_stride);
        paint::area_average_24_reference(src.data(), c.w, c.h, stride, plain.data(), c.nw, c.nh, out_stride);
        // Only the pixel bytes of each row are compared, since the padding still holds the two
        // different fills.
        for (int32_t y = 0; y < c.nh; ++y)
            ASSERT_EQ(0, memcmp(&fast[y * out_stride], &plain[y * out_stride], static_cast<size_t>(c.nw) * 3))
                << c.w << " x " << c.h << " row " << y;
    }
}

TEST(CxImageFiles, DispatchTextsAndRetry) {
    temp_dir dir;
    CxImage image;
    EXPECT_FALSE(image.Decode(nullptr, CXIMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "null file handler");
    EXPECT_FALSE(decode(image, "not a picture at all", CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(image.GetLastError(), "Decode: Unknown or wrong format");
    // Naming a type does not change the text when no codec recognises the data.
    EXPECT_FALSE(decode(image, "not a picture at all", 2));
    EXPECT_STREQ(image.GetLastError(), "Decode: Unknown or wrong format");
    CxImage pixels(2, 2, 24, 0);
    std::string bytes;
    EXPECT_FALSE(encode(pixels, bytes, CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STREQ(pixels.GetLastError(), "Encode: Unknown format");

    Png png;
    png.width = png.height = 2;
    png.rows = {std::string(6, '\x10'), std::string(6, '\x20')};
    dir.write_native("p.png", png.bytes());
    EXPECT_TRUE(image.Load(dir.path("p.png"), CXIMAGE_FORMAT_JPG));  // the automatic retry finds PNG
    // The type reported is the one found in the file, not the one asked for.
    EXPECT_EQ(image.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_PNG));
    EXPECT_TRUE(image.Load(dir.path("p.png"), 2));
    // A file that cannot be opened fails before decoding, so the earlier message must survive.
    image.SetLastError("kept");
    EXPECT_FALSE(image.Load(dir.path("missing.png"), CXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastError(), "kept");
    // The eight signature bytes are right but no valid chunk follows: the data is known as PNG and
    // still cannot be decoded.
    dir.write_native("bad.png", "\x89PNG\r\n\x1a\n garbage");
    EXPECT_FALSE(image.Load(dir.path("bad.png"), CXIMAGE_FORMAT_PNG));
    EXPECT_STRNE(image.GetLastError(), "Decode: Unknown or wrong format");  // the named codec's reason stays
}

// A failed encoding leaves the file that was there; a good one replaces it, leaving nothing
// beside it.
TEST(CxImageFiles, SaveReplacesOnlyWhenComplete) {
    temp_dir dir;
    dir.write_native("old.png", "old bytes");
    CxImage palette_with_alpha(2, 2, 8, 0);
    // A palette with a real colour together with a separate alpha plane is the combination the
    // encoder refuses, which gives a failure part way through Save.
    palette_with_alpha.SetPaletteColor(1, RGBQUAD{0, 0, 255, 0});
    palette_with_alpha.CreateAlpha();
    EXPECT_FALSE(palette_with_alpha.Save(dir.path("old.png"), CXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(palette_with_alpha.GetLastError(), "Error saving PNG file");
    EXPECT_EQ(dir.read_native("old.png"), "old bytes");
    // The new bytes go to a neighbour with this suffix first, and it has to be gone after a
    // failure as well as after a success.
    EXPECT_FALSE(std::filesystem::exists(dir.native("old.png.kvtmp")));

    CxImage image(2, 2, 24, 0);
    fill_24(image, 1, 2, 3);
    ASSERT_TRUE(image.Save(dir.path("old.png"), CXIMAGE_FORMAT_PNG));
    // The signature's first byte is 0x89, so the letters start at offset 1.
    EXPECT_EQ(dir.read_native("old.png").substr(1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(dir.native("old.png.kvtmp")));
    // Save does not create a missing folder, it fails.
    EXPECT_FALSE(image.Save(dir.path("no folder\\x.png"), CXIMAGE_FORMAT_PNG));
}
