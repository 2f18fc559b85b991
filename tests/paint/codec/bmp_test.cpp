// The BMP codec: what it writes, the header variants and pixel forms it reads, and damaged
// files.
#include <gtest/gtest.h>

#include "common/byte_order.h"
#include "paint/codec/codec_samples.h"
#include "paint/codec/cximage.h"

using namespace codec_samples;

namespace {

RGBQUAD top_left(const CxImage& image) { return image.PixelColorAt(0, image.GetHeight() - 1); }

}  // namespace

TEST(BmpCodec, WritesAndReadsBack24And32Bits) {
    CxImage image(3, 2, 24, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x) image.GetRow(static_cast<uint32_t>(y))[x] = static_cast<uint8_t>(10 * y + x);
    std::string bytes;
    ASSERT_TRUE(encode(image, bytes, CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(read_le32(bytes, 10), 54u);
    EXPECT_EQ(read_le32(bytes, 14 + 24), 3780u);
    EXPECT_EQ(read_le32(bytes, 14 + 28), 3780u);
    EXPECT_EQ(bytes.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
    CxImage back;
    ASSERT_TRUE(decode(back, bytes, CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(back.GetXDpi(), 96);
    EXPECT_EQ(back.GetBpp(), 24);
    for (int y = 0; y < 2; ++y) EXPECT_EQ(0, memcmp(back.GetRow(static_cast<uint32_t>(y)), image.GetRow(static_cast<uint32_t>(y)), 9));

    image.CreateAlpha();
    *image.GetAlphaPointer(1, 0) = 77;
    ASSERT_TRUE(encode(image, bytes, CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(read_le32(bytes, 10), 54u);
    EXPECT_EQ(bytes[14 + 14], 32);
    ASSERT_TRUE(decode(back, bytes, CXIMAGE_FORMAT_BMP));
    ASSERT_TRUE(back.HasAlpha());
    EXPECT_EQ(*back.GetAlphaPointer(1, 0), 77);
    EXPECT_EQ(*back.GetAlphaPointer(0, 0), 255);
    EXPECT_EQ(back.PixelColorAt(2, 1).rgbRed, image.PixelColorAt(2, 1).rgbRed);
}

TEST(BmpCodec, ReadsPixelForms) {
    CxImage image;
    // 32 bits whose fourth bytes are all 0: opaque.
    Bmp b32;
    b32.width = 2;
    b32.bits = 32;
    b32.pixels = bgra(1, 2, 3) + bgra(4, 5, 6);
    ASSERT_TRUE(decode(image, b32.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(*image.GetAlphaPointer(1, 0), 255);
    EXPECT_EQ(image.PixelColorAt(1, 0).rgbRed, 6);

    // Top-down: the first row in the file is the top of the picture.
    Bmp top;
    top.height = -2;
    top.pixels = std::string("\x01\x02\x03\x00", 4) + std::string("\x04\x05\x06\x00", 4);
    ASSERT_TRUE(decode(image, top.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(top_left(image).rgbBlue, 1);
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbBlue, 4);

    // 16 bits: 5-6-5 with masks, and 5-5-5 without.
    Bmp b16;
    b16.bits = 16;
    b16.compression = 3;
    b16.extra = std::string("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);
    b16.pixels = std::string("\x00\xF8\x00\x00", 4);
    ASSERT_TRUE(decode(image, b16.bytes(), CXIMAGE_FORMAT_BMP));
    RGBQUAD c = image.PixelColorAt(0, 0);
    EXPECT_EQ(c.rgbRed, 248);
    EXPECT_EQ(c.rgbGreen, 0);
    EXPECT_EQ(c.rgbBlue, 0);
    b16.compression = 0;
    b16.extra.clear();
    b16.pixels = std::string("\xE0\x03\x00\x00", 4);  // all green bits of 5-5-5
    ASSERT_TRUE(decode(image, b16.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbGreen, 248);
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbRed, 0);

    // The old core header with a 3-byte palette.
    Bmp core;
    core.header_size = 12;
    core.bits = 1;
    core.width = 2;
    core.palette = std::string("\x10\x20\x30\x40\x50\x60", 6);
    core.pixels = std::string("\x40\x00\x00\x00", 4) + std::string(32, '\0');  // the reader takes 40 header bytes
    ASSERT_TRUE(decode(image, core.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbRed, 0x30);
    EXPECT_EQ(image.PixelColorAt(1, 0).rgbRed, 0x60);
    EXPECT_EQ(image.PixelColorAt(1, 0).rgbBlue, 0x40);
}

TEST(BmpCodec, ReadsRunLengths) {
    CxImage image;
    Bmp rle8;
    rle8.width = 6;
    rle8.height = 3;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.colours_used = 8;
    for (int i = 0; i < 8; ++i) rle8.palette += bgra(0, 0, static_cast<uint8_t>(i * 10));
    // Row 0: run of 2 × 1, absolute run of 3 (odd: a pad byte follows), end of row; a delta of
    // (2, 1) into row 2, run of 2 × 7, end of bitmap.
    rle8.pixels = std::string("\x02\x01\x00\x03\x04\x05\x06\x00\x00\x00\x00\x02\x02\x01\x02\x07\x00\x01", 18);
    ASSERT_TRUE(decode(image, rle8.bytes(), CXIMAGE_FORMAT_BMP));
    const uint8_t expect_row0[6] = {1, 1, 4, 5, 6, 0};
    EXPECT_EQ(0, memcmp(image.GetRow(0), expect_row0, 6));
    const uint8_t expect_row2[6] = {0, 0, 7, 7, 0, 0};
    EXPECT_EQ(0, memcmp(image.GetRow(2), expect_row2, 6));
    EXPECT_EQ(0, memcmp(image.GetRow(1), std::string(6, '\0').data(), 6));

    Bmp rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = 2;
    rle4.pixels = std::string("\x03\x12\x00\x03\x45\x60\x00\x01", 8);  // 1 2 1, then absolute 4 5 6
    ASSERT_TRUE(decode(image, rle4.bytes(), CXIMAGE_FORMAT_BMP));
    const uint8_t expect4[3] = {0x12, 0x14, 0x56};
    EXPECT_EQ(0, memcmp(image.GetRow(0), expect4, 3));
}

TEST(BmpCodec, RefusesOrMendsDamagedFiles) {
    CxImage image;
    EXPECT_FALSE(decode(image, "BM\x10", CXIMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "Not a BMP");

    Bmp v5;
    v5.header_size = 124;
    v5.extra = std::string(84, '\0');
    v5.pixels = std::string(4, '\x7F');
    EXPECT_FALSE(decode(image, v5.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "Error reading BMP info");
    v5.size_image = 4;
    EXPECT_TRUE(decode(image, v5.bytes(), CXIMAGE_FORMAT_BMP));

    // Rows the file does not hold are black, never what the memory held before.
    Bmp short_file;
    short_file.width = 64;
    short_file.height = 64;
    short_file.pixels = std::string(100, '\x33');
    ASSERT_TRUE(decode(image, short_file.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetRow(0)[99], 0x33);
    for (uint32_t y = 1; y < 64; ++y)
        for (int x = 0; x < 64 * 3; ++x) ASSERT_EQ(image.GetRow(y)[x], 0) << y;

    // Masks whose shifts fall outside a 32-bit word are refused.
    Bmp masks;
    masks.bits = 16;
    masks.compression = 3;
    masks.extra = std::string("\xFF\xFF\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);
    masks.pixels = std::string(4, '\xFF');
    EXPECT_FALSE(decode(image, masks.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "invalid bit-field masks");

    // A palette count of four billion: 256 entries are read, the rest skipped.
    Bmp huge_palette;
    huge_palette.bits = 8;
    huge_palette.colours_used = 0xFFFFFFFF;
    huge_palette.palette = bgra(9, 8, 7) + bgra(1, 2, 3);
    huge_palette.pixels = std::string("\x01\x00\x00\x00", 4);
    huge_palette.offset = 14 + 40 + 8;
    ASSERT_TRUE(decode(image, huge_palette.bytes(), CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbRed, 3);
    EXPECT_EQ(image.GetPaletteColor(0).rgbBlue, 9);
}
