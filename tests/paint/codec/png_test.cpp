// The PNG codec: colour types and depths read, transparency, resolution, what it writes, and
// damaged files.
#include <gtest/gtest.h>

#include "common/byte_order.h"
#include "paint/codec/codec_samples.h"
#include "paint/codec/cximage.h"

using namespace codec_samples;

namespace {

// The data of the first chunk of a type; empty when there is none.
std::string chunk(const std::string& png, const std::string& type) {
    // Starts behind the eight-byte signature. A chunk is a four-byte big-endian length, a
    // four-byte type, the data and a four-byte CRC, so the next one is 12 + length further on. The
    // loop condition guarantees that length and type can be read.
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t length = read_be32(png, at);
        if (png.compare(at + 4, 4, type) == 0) return png.substr(at + 8, length);
        at += 12 + length;
    }
    return std::string();
}

// Gives 4 x n bytes that step by 37 and wrap at 256. No value repeats within 256 bytes, so a
// swapped channel or a shifted pixel is noticed.
std::string rgba_pixels(int n, int seed) {
    std::string s;
    for (int i = 0; i < 4 * n; ++i) s.push_back(static_cast<char>(seed + 37 * i));
    return s;
}

}  // namespace

TEST(PngCodec, RgbaRoundTrip) {
    Png png;
    png.width = 3;
    png.height = 2;
    png.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    png.rows = {rgba_pixels(3, 1), rgba_pixels(3, 90)};
    CxImage image;
    ASSERT_TRUE(decode(image, png.bytes(), CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(image.GetBpp(), 24);
    ASSERT_TRUE(image.HasAlpha());
    RGBQUAD c = image.PixelColorAt(1, 1);  // top row, second pixel
    // The Png rows run from the top while y counts from the bottom, so y = 1 of two rows is
    // rows[0]. The second pixel starts at byte 4, which puts red at 4, blue at 6 and alpha at 7.
    EXPECT_EQ(c.rgbRed, static_cast<uint8_t>(png.rows[0][4]));
    EXPECT_EQ(c.rgbBlue, static_cast<uint8_t>(png.rows[0][6]));
    EXPECT_EQ(c.rgbReserved, static_cast<uint8_t>(png.rows[0][7]));

    std::string bytes;
    ASSERT_TRUE(encode(image, bytes, CXIMAGE_FORMAT_PNG));
    // In the IHDR data, width and height take bytes 0 to 7, the depth is byte 8, the colour type
    // byte 9 and the interlace method byte 12.
    EXPECT_EQ(chunk(bytes, "IHDR")[9], PNG_COLOR_TYPE_RGB_ALPHA);
    CxImage back;
    ASSERT_TRUE(decode(back, bytes, CXIMAGE_FORMAT_PNG));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            RGBQUAD a = image.PixelColorAt(x, y), b = back.PixelColorAt(x, y);
            // All four bytes are compared, so the alpha in rgbReserved has to survive the round
            // trip too.
            EXPECT_EQ(memcmp(&a, &b, 4), 0);
        }
}

TEST(PngCodec, DepthsAndInterlace) {
    CxImage image;
    Png wide;
    wide.bit_depth = 16;
    // Samples are big-endian pairs and only the high byte is kept: 0x1234 becomes 0x12.
    wide.rows = {std::string("\x12\x34\x56\x78\x9A\xBC", 6)};
    ASSERT_TRUE(decode(image, wide.bytes(), CXIMAGE_FORMAT_PNG));
    RGBQUAD c = image.PixelColorAt(0, 0);
    EXPECT_EQ(c.rgbRed, 0x12);
    EXPECT_EQ(c.rgbGreen, 0x56);
    EXPECT_EQ(c.rgbBlue, 0x9A);

    Png grey2;
    grey2.width = 9;
    grey2.height = 9;
    grey2.color_type = PNG_COLOR_TYPE_GRAY;
    grey2.bit_depth = 2;
    // Nine pixels of 2 bits need 18 bits, so three bytes a row. The last byte holds a single pixel
    // in its top two bits, which 0x40 * (y & 3) sets; the other six bits are filler.
    for (int y = 0; y < 9; ++y) grey2.rows.push_back(std::string{char(0x1B + y), char(0xE4 - y), char(0x40 * (y & 3))});
    ASSERT_TRUE(decode(image, grey2.bytes(), CXIMAGE_FORMAT_PNG));
    // The picture record has no 2-bit depth, so the pixels go into 4 bits. The four greys are
    // spread over the full range, 255 / 3 = 0x55 apart.
    EXPECT_EQ(image.GetBpp(), 4);
    EXPECT_EQ(image.GetPaletteColor(1).rgbRed, 0x55);
    EXPECT_EQ(image.GetPaletteColor(2).rgbRed, 0xAA);
    EXPECT_EQ(image.GetPaletteColor(3).rgbRed, 0xFF);
    // Row 8 counted from the bottom is the first row of the file.
    EXPECT_EQ(image.PixelIndexAt(0, 8), 0);  // 0x1B = 00 01 10 11
    EXPECT_EQ(image.PixelIndexAt(3, 8), 3);
    EXPECT_EQ(image.GetCodecOption(CXIMAGE_FORMAT_PNG), 0u);
    // At 9 x 9 the picture reaches one pixel past the 8 x 8 interlace pattern, so the passes have
    // uneven sizes and partly filled bytes.
    grey2.interlace = true;
    CxImage interlaced;
    ASSERT_TRUE(decode(interlaced, grey2.bytes(), CXIMAGE_FORMAT_PNG));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(interlaced.PixelIndexAt(x, y), image.PixelIndexAt(x, y)) << x << "," << y;
    EXPECT_EQ(interlaced.GetCodecOption(CXIMAGE_FORMAT_PNG), 1u);

    // An interlaced picture is written back interlaced.
    std::string bytes;
    // The interlace option has to outlast the change of depth for the encoder to see it.
    ASSERT_TRUE(interlaced.RaiseBpp(24));
    ASSERT_TRUE(encode(interlaced, bytes, CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(chunk(bytes, "IHDR")[12], 1);

    Png rgba_interlaced;
    rgba_interlaced.width = rgba_interlaced.height = 9;
    rgba_interlaced.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba_interlaced.interlace = true;
    for (int y = 0; y < 9; ++y) rgba_interlaced.rows.push_back(rgba_pixels(9, y));
    ASSERT_TRUE(decode(image, rgba_interlaced.bytes(), CXIMAGE_FORMAT_PNG));
    // Row 0 is the file's last one, rows[8], and the alpha of pixel 5 is byte 5 x 4 + 3 = 23.
    EXPECT_EQ(image.PixelColorAt(5, 0).rgbReserved, static_cast<uint8_t>(rgba_interlaced.rows[8][23]));
}

TEST(PngCodec, TransparencyGivesAlpha) {
    CxImage image;
    Png palette;
    palette.width = 3;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    palette.rows = {std::string("\x00\x01\x02", 3)};
    palette.trans = {10, 20, 30};
    ASSERT_TRUE(decode(image, palette.bytes(), CXIMAGE_FORMAT_PNG));
    // The alpha stays with the palette entries after decoding. A separate plane appears only when
    // RaiseBpp turns the indices into colours.
    EXPECT_TRUE(image.GetAlphaPalette());
    ASSERT_TRUE(image.RaiseBpp(24));
    ASSERT_TRUE(image.HasAlpha());
    // Pixel 2 has index 2, so it takes the third entry's 30.
    EXPECT_EQ(*image.GetAlphaPointer(2, 0), 30);

    // One tRNS entry counts as much as many: entry 0 transparent, the rest opaque.
    palette.trans = {0};
    ASSERT_TRUE(decode(image, palette.bytes(), CXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(image.RaiseBpp(24));
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(*image.GetAlphaPointer(0, 0), 0);
    // Entries beyond the end of the tRNS list count as 255.
    EXPECT_EQ(*image.GetAlphaPointer(1, 0), 255);

    // Key colours, grey and colour, 8 and 16 bits: 0 where the pixel is the key.
    Png rgb;
    rgb.width = 2;
    rgb.has_key = true;
    rgb.key.red = 1, rgb.key.green = 2, rgb.key.blue = 3;
    // The second pixel differs from the key in blue alone, so all three channels have to match
    // before a pixel turns transparent.
    rgb.rows = {std::string("\x01\x02\x03\x01\x02\x04", 6)};
    ASSERT_TRUE(decode(image, rgb.bytes(), CXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(*image.GetAlphaPointer(0, 0), 0);
    EXPECT_EQ(*image.GetAlphaPointer(1, 0), 255);
    EXPECT_EQ(image.PixelColorAt(1, 0).rgbBlue, 4);

    Png grey16;
    grey16.width = 2;
    grey16.color_type = PNG_COLOR_TYPE_GRAY;
    grey16.bit_depth = 16;
    grey16.has_key = true;
    grey16.key.gray = 0x1234;
    // Both samples shrink to 0x12, so the comparison with the key must happen on the full 16 bits,
    // before the low byte is dropped.
    grey16.rows = {std::string("\x12\x34\x12\x35", 4)};
    ASSERT_TRUE(decode(image, grey16.bytes(), CXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(*image.GetAlphaPointer(0, 0), 0);
    EXPECT_EQ(*image.GetAlphaPointer(1, 0), 255);  // same high byte, another colour
    EXPECT_EQ(image.PixelIndexAt(1, 0), 0x12);

    Png grey1;
    grey1.width = 8;
    grey1.color_type = PNG_COLOR_TYPE_GRAY;
    grey1.bit_depth = 1;
    grey1.has_key = true;
    // The key is given in the file's own 1-bit scale, where 1 is white. 0xF0 sets the first four
    // pixels, so those become transparent and the last four stay opaque.
    grey1.key.gray = 1;
    grey1.rows = {std::string("\xF0", 1)};
    ASSERT_TRUE(decode(image, grey1.bytes(), CXIMAGE_FORMAT_PNG));
    ASSERT_TRUE(image.RaiseBpp(24));
    EXPECT_EQ(*image.GetAlphaPointer(0, 0), 0);
    EXPECT_EQ(*image.GetAlphaPointer(7, 0), 255);
    // A transparent pixel keeps its colour: grey 1 of 1 bit still expands to 255.
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbRed, 255);
}

TEST(PngCodec, ResolutionAndWrittenChunks) {
    CxImage image;
    Png png;
    png.rows = {std::string(3, '\0')};
    ASSERT_TRUE(decode(image, png.bytes(), CXIMAGE_FORMAT_PNG));
    // Without a pHYs chunk the default resolution applies.
    EXPECT_EQ(image.GetXDpi(), 96);
    png.has_phys = true;
    // 2835 pixels per metre x 0.0254 is 72.009, which gives 72 dpi.
    png.phys_x = png.phys_y = 2835;
    ASSERT_TRUE(decode(image, png.bytes(), CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(image.GetXDpi(), 72);
    // Any 32-bit value: the pixels-per-metre field keeps the largest value it holds.
    png.phys_x = 0xFFFFFFFF;
    ASSERT_TRUE(decode(image, png.bytes(), CXIMAGE_FORMAT_PNG));
    // 4294967295 x 0.0254 is 109092169.3. The dpi value holds that in full, and only the header
    // field reaches its limit.
    EXPECT_EQ(image.GetXDpi(), 109092169);
    EXPECT_EQ(image.GetHeader().biXPelsPerMeter, INT32_MAX);

    CxImage fresh(2, 2, 24, 0);
    memset(fresh.GetBits(), 0, fresh.GetImageSize());
    std::string bytes;
    ASSERT_TRUE(encode(fresh, bytes, CXIMAGE_FORMAT_PNG));
    // For a colour picture bKGD holds three 16-bit big-endian samples. At 8 bits a channel 0x00FF
    // is full brightness, so the background is white.
    EXPECT_EQ(chunk(bytes, "bKGD"), std::string("\x00\xFF\x00\xFF\x00\xFF", 6));
    std::string phys = chunk(bytes, "pHYs");
    ASSERT_EQ(phys.size(), 9u);
    // The default 96 dpi appears as 3780 pixels per metre on both axes, and the unit byte 1 after
    // them names the metre.
    EXPECT_EQ(read_be32(phys, 0), 3780u);
    EXPECT_EQ(read_be32(phys, 4), 3780u);
    EXPECT_EQ(phys[8], 1);
}

TEST(PngCodec, DamagedFilesFail) {
    Png png;
    png.width = png.height = 64;
    // 48 four-byte groups give the 192 bytes that 64 RGB pixels need.
    for (int y = 0; y < 64; ++y) png.rows.push_back(rgba_pixels(48, y).substr(0, 192));
    std::string bytes = png.bytes();
    CxImage image;
    EXPECT_FALSE(decode(image, bytes.substr(0, bytes.size() / 2), CXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastError(), "Read Error");
    // A failed read discards the rows that were already decoded instead of leaving half a picture.
    EXPECT_FALSE(image.IsValid());
    std::string bad_type = bytes;
    // The offset passes the signature (8), the length and type of IHDR (8), then width, height and
    // depth (9). PNG defines the colour types 0, 2, 3, 4 and 6 only.
    bad_type[8 + 8 + 9] = 5;  // colour type 5, and a CRC that no longer fits
    EXPECT_FALSE(decode(image, bad_type, CXIMAGE_FORMAT_PNG));
    EXPECT_STRNE(image.GetLastError(), "");
}
