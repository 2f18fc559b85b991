// The JPEG codec: colour forms read, resolution from EXIF and JFIF, what it writes, damaged and
// short segments.
#include <gtest/gtest.h>

#include "paint/codec/codec_samples.h"
#include "paint/codec/cximage.h"
#include "paint/codec/cximage_jpg.h"

using namespace codec_samples;

namespace {

// The 64 pixels fill the 8 x 8 picture that Jpeg starts with, so the pixel string must hold
// exactly one byte for each component. One flat colour at quality 100 leaves little but rounding
// error, which is why the checks can use small tolerances.
Jpeg flat_jpeg(int components, J_COLOR_SPACE space, const std::string& pixel) {
    Jpeg j;
    j.components = components;
    j.space = space;
    j.quality = 100;
    for (int i = 0; i < 64; ++i) j.samples += pixel;
    return j;
}

// Decodes with the JPEG codec itself, so that the EXIF record can be read.
bool decode_jpg(CxImageJPG& codec, const std::string& bytes) {
    // The stream reads straight from the string's memory, so the bytes must outlive the decoding.
    // Casting away const is harmless because the mode is read-only. The FILE is closed here once
    // the codec is done, and the codec itself belongs to the caller.
    FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    CxIOFile stream(file);
    bool ok = codec.Decode(&stream);
    fclose(file);
    return ok;
}

// The header fields libjpeg reads from a file.
struct HeaderFacts {
    // The sampling factors of the first two components. The second pair stays 0 for a picture with
    // a single component.
    int density_unit, x_density, y_density, h0, v0, h1, v1;
    bool jfif;
};

// Parses the header only and never starts decompression. The standard libjpeg error handler ends
// the process on a fatal error, so this is for files that are known to be well formed.
HeaderFacts read_header(const std::string& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // libjpeg keeps a pointer to this memory instead of copying it, so bytes must stay alive until
    // the destroy call.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    HeaderFacts f{cinfo.density_unit, cinfo.X_density, cinfo.Y_density, cinfo.comp_info[0].h_samp_factor,
                  cinfo.comp_info[0].v_samp_factor, 0, 0, cinfo.saw_JFIF_marker != 0};
    if (cinfo.num_components > 1) {
        f.h1 = cinfo.comp_info[1].h_samp_factor;
        f.v1 = cinfo.comp_info[1].v_samp_factor;
    }
    jpeg_destroy_decompress(&cinfo);
    return f;
}

// Wraps an APP1 payload in a mid-grey picture that decodes on its own, so whatever a test observes
// comes from the payload.
std::string with_app1(std::string app1) {
    Jpeg j = flat_jpeg(3, JCS_RGB, "\x80\x80\x80");
    j.app1 = std::move(app1);
    return j.bytes();
}

}  // namespace

TEST(JpegCodec, ColourGreyAndCmyk) {
    CxImage image;
    ASSERT_TRUE(decode(image, flat_jpeg(3, JCS_RGB, "\xF0\x80\x10").bytes(), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image.GetBpp(), 24);
    RGBQUAD c = image.PixelColorAt(3, 3);
    // A tolerance of 2 covers the rounding of the lossy coding.
    EXPECT_NEAR(c.rgbRed, 0xF0, 2);
    EXPECT_NEAR(c.rgbGreen, 0x80, 2);
    EXPECT_NEAR(c.rgbBlue, 0x10, 2);
    EXPECT_FALSE(image.HasAlpha());

    // A grey file becomes an 8-bit picture with the grey ramp, so the index is the level itself:
    // 0x64 is 100.
    ASSERT_TRUE(decode(image, flat_jpeg(1, JCS_GRAYSCALE, "\x64").bytes(), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsGrayPalette());
    EXPECT_NEAR(image.PixelIndexAt(0, 0), 100, 1);

    // The bytes are 200, 100, 50 and 128. They are taken as brightness, not as amounts of ink, and
    // the fourth scales the others: 200 x 128 / 255 = 100 for red, then 50 and 25.
    ASSERT_TRUE(decode(image, flat_jpeg(4, JCS_CMYK, std::string("\xC8\x64\x32\x80", 4)).bytes(), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image.GetBpp(), 24);
    c = image.PixelColorAt(1, 1);
    EXPECT_NEAR(c.rgbRed, 200 * 128 / 255, 2);
    EXPECT_NEAR(c.rgbGreen, 100 * 128 / 255, 2);
    EXPECT_NEAR(c.rgbBlue, 50 * 128 / 255, 2);
}

TEST(JpegCodec, ResolutionFromExifAndJfif) {
    CxImageJPG codec;
    // Each entry is tag, type, count and value: 282 and 283 are the two resolutions as rationals,
    // and 296 is the unit, where 2 means inch and 3 centimetre. The unit comes after the values it
    // applies to.
    ASSERT_TRUE(decode_jpg(codec, with_app1(exif_block({{282, 5, 1, rational(300, 1)}, {283, 5, 1, rational(300, 1)}, {296, 3, 1, short_value(2)}}))));
    EXPECT_TRUE(codec.GetExif().is_exif);
    EXPECT_EQ(codec.GetXDpi(), 300);
    EXPECT_EQ(codec.GetYDpi(), 300);

    // Per centimetre: 118.12 / 0.39370078 = 300.02. (118.11 gives 299.9994, truncated to 299.)
    CxImageJPG centimetres;
    ASSERT_TRUE(decode_jpg(centimetres, with_app1(exif_block({{282, 5, 1, rational(11812, 100)}, {283, 5, 1, rational(11811, 100)}, {296, 3, 1, short_value(3)}}))));
    EXPECT_EQ(centimetres.GetXDpi(), 300);
    EXPECT_EQ(centimetres.GetYDpi(), 299);

    // EXIF without resolution tags keeps 96 whatever the JFIF density says.
    Jpeg j = flat_jpeg(3, JCS_RGB, "\x80\x80\x80");
    // The JFIF density is set as well, to show that the mere presence of EXIF takes precedence
    // over it.
    j.x_density = j.y_density = 300;
    // The count of 4 includes the closing zero of the string, which just fits into the entry's own
    // value field.
    j.app1 = exif_block({{271, 2, 4, "Cam"}});
    CxImageJPG no_tags;
    ASSERT_TRUE(decode_jpg(no_tags, j.bytes()));
    EXPECT_TRUE(no_tags.GetExif().is_exif);
    EXPECT_STREQ(no_tags.GetExif().camera_make, "Cam");
    EXPECT_EQ(no_tags.GetXDpi(), 96);

    // A wrong byte-order mark: the picture decodes, the record stays without EXIF.
    std::string bad_order = exif_block({{282, 5, 1, rational(300, 1)}});
    // The first six bytes are the Exif identifier, so byte 6 is the first letter of the byte-order
    // mark.
    bad_order[6] = 'X';
    CxImageJPG wrong;
    ASSERT_TRUE(decode_jpg(wrong, with_app1(bad_order)));
    EXPECT_FALSE(wrong.GetExif().is_exif);
    EXPECT_EQ(wrong.GetXDpi(), 96);

    CxImage image;
    // Without the APP1 segment the JFIF density counts again.
    j.app1.clear();
    // Unit 2 is dots per centimetre: 118 x 2.54 = 299.72, which must come out as 300. This path
    // rounds, while the EXIF one above truncates 299.9994 to 299.
    j.density_unit = 2;
    j.x_density = j.y_density = 118;
    ASSERT_TRUE(decode(image, j.bytes(), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image.GetXDpi(), 300);
    // Unit 0 means the densities give only the pixel shape, here 1 to 2, so the check is on the
    // ratio and not on absolute values.
    j.density_unit = 0;
    j.x_density = 1;
    j.y_density = 2;
    ASSERT_TRUE(decode(image, j.bytes(), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image.GetYDpi(), 2 * image.GetXDpi());
}

// Segments too short for their fields are skipped, never read past; the picture still decodes.
TEST(JpegCodec, ShortSegmentsAndDamagedFiles) {
    CxImageJPG short_exif;
    // The length is explicit because the literal contains zero bytes. The segment stops right
    // after the byte-order mark, before the rest of the TIFF header.
    ASSERT_TRUE(decode_jpg(short_exif, with_app1(std::string("Exif\0\0II", 8))));
    EXPECT_FALSE(short_exif.GetExif().is_exif);

    // A start-of-frame segment of length 2 ahead of the real frame: the section reader skips its
    // fields, libjpeg refuses the file.
    std::string good = flat_jpeg(3, JCS_RGB, "\x80\x80\x80").bytes();
    CxImageJPG short_frame;
    // The extra segment goes in after the two bytes of the start marker. A length of 2 counts only
    // the length field itself, leaving no room for height or width.
    EXPECT_FALSE(decode_jpg(short_frame, good.substr(0, 2) + std::string("\xFF\xC0\x00\x02", 4) + good.substr(2)));
    EXPECT_EQ(short_frame.GetExif().width, 8);  // from the real frame that follows

    // A directory that links to itself is parsed once.
    std::string looping = exif_block({{34665, 4, 1, std::string("\x08\x00\x00\x00", 4)}, {282, 5, 1, rational(200, 1)}, {296, 3, 1, short_value(2)}});
    CxImageJPG loop;
    ASSERT_TRUE(decode_jpg(loop, with_app1(looping)));
    EXPECT_EQ(loop.GetXDpi(), 200);

    CxImage image;
    Jpeg noisy;
    noisy.width = noisy.height = 64;
    // Scattered samples compress badly, so the scan makes up most of the file and the cut at half
    // its size falls inside it.
    for (int i = 0; i < 64 * 64 * 3; ++i) noisy.samples.push_back(static_cast<char>(i * 2654435761u >> 11));
    std::string big = noisy.bytes();
    EXPECT_TRUE(decode(image, big.substr(0, big.size() / 2), CXIMAGE_FORMAT_JPG));  // ends inside the scan
    // Truncated scan data is only a warning in libjpeg, so the picture keeps its full size. The
    // PNG codec, by contrast, fails on a file cut in half.
    EXPECT_EQ(image.GetWidth(), 64);
    // The JPEG standard allows any number of 0xFF fill bytes before a marker, so both the section
    // reader and libjpeg have to pass over these.
    std::string padded = good.substr(0, 2) + std::string(6, '\xFF') + good.substr(2);
    EXPECT_TRUE(decode(image, padded, CXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(decode(image, std::string(), CXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(image.GetLastError(), "Empty input file");
    EXPECT_FALSE(decode(image, "\xFF\xD8 definitely not", CXIMAGE_FORMAT_JPG));
    // Only the presence of a message is checked, not its wording.
    EXPECT_STRNE(image.GetLastError(), "");
}

TEST(JpegCodec, WritesQualityDensityAndSampling) {
    CxImage image(16, 16, 24, 0);
    for (uint64_t i = 0; i < image.GetImageSize(); ++i) image.GetBits()[i] = static_cast<uint8_t>(i * 7);
    // JPEG has no alpha, but an alpha plane must not prevent saving.
    image.CreateAlpha();
    std::string q90, q0, q1, q101, q100;
    ASSERT_TRUE(encode(image, q90, CXIMAGE_FORMAT_JPG));
    HeaderFacts f = read_header(q90);
    EXPECT_TRUE(f.jfif);
    // Unit 1 is dots per inch, and a new picture carries the default of 96.
    EXPECT_EQ(f.density_unit, 1);
    EXPECT_EQ(f.x_density, 96);
    EXPECT_EQ(f.y_density, 96);
    // Factors of 2 x 2 against 1 x 1 mean that the colour components are stored at half the width
    // and half the height.
    EXPECT_EQ(f.h0, 2);
    EXPECT_EQ(f.v0, 2);
    EXPECT_EQ(f.h1, 1);
    EXPECT_EQ(f.v1, 1);
    // Quality 90 is libjpeg's own quality 90 with its standard tables.
    Jpeg reference;
    reference.width = reference.height = 16;
    // The picture keeps its bottom row first and JPEG wants the top one first, so the rows run
    // from 15 down to 0.
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = image.GetRow(static_cast<uint32_t>(y)) + 3 * x;
            // Reorders the stored blue, green, red into the red, green, blue that the reference
            // encoder takes.
            reference.samples += std::string{char(p[2]), char(p[1]), char(p[0])};
        }
    reference.quality = 90;
    // Comparing just the last 200 bytes looks at coded picture data and ignores differences in the
    // header segments at the front.
    EXPECT_EQ(q90.substr(q90.size() - 200), reference.bytes().substr(reference.bytes().size() - 200));

    image.SetJpegQuality(0);
    ASSERT_TRUE(encode(image, q0, CXIMAGE_FORMAT_JPG));
    image.SetJpegQuality(1);
    ASSERT_TRUE(encode(image, q1, CXIMAGE_FORMAT_JPG));
    image.SetJpegQuality(101);
    ASSERT_TRUE(encode(image, q101, CXIMAGE_FORMAT_JPG));
    image.SetJpegQuality(100);
    ASSERT_TRUE(encode(image, q100, CXIMAGE_FORMAT_JPG));
    // Qualities outside 1 to 100 are brought to the nearest limit: 0 writes the same file as 1,
    // and 101 the same as 100.
    EXPECT_EQ(q0, q1);
    EXPECT_EQ(q101, q100);
    // Guards the two checks above, which would also hold if the quality had no effect at all.
    EXPECT_NE(q1, q100);

    CxImage palette(2, 2, 8, 0);
    // One entry with unequal channels makes the palette a coloured one, which this codec will not
    // write.
    palette.SetPaletteColor(3, RGBQUAD{1, 2, 3, 0});
    EXPECT_FALSE(encode(palette, q0, CXIMAGE_FORMAT_JPG));
    EXPECT_STREQ(palette.GetLastError(), "JPEG can save only RGB or GreyScale images");
    // Five 8-bit pixels take 8 bytes with padding, so the encoder has to step by the stride and
    // not by the width.
    CxImage grey(5, 3, 8, 0);
    grey.MakeGrayPalette();
    memset(grey.GetBits(), 0x40, grey.GetImageSize());
    ASSERT_TRUE(encode(grey, q0, CXIMAGE_FORMAT_JPG));
    CxImage back;
    ASSERT_TRUE(decode(back, q0, CXIMAGE_FORMAT_JPG));
    // A depth of 8 on reading back shows that the file was written as grey and not expanded to
    // colour.
    EXPECT_EQ(back.GetBpp(), 8);
}
