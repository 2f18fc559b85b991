// The program's image wrapper and the DIB file functions: codec by extension, 24 bits out,
// rows top-down, the fit rule, and failures that leave things as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/temp_dir.h"
#include "paint/bitmap/dib.h"
#include "paint/codec/codec_samples.h"
#include "paint/codec/cx_image.h"
#include "paint/codec/cximage.h"
#include "paint/codec/dib_image_file.h"
#include "paint/settings/config_params.h"

using namespace codec_samples;
using paint::c_dib24;
using paint::cx_image;

namespace {

// A w × h 8-bit BMP whose palette entry i is (i, 2i, 3i) and whose pixels are all index 5.
std::string palette_bmp(int32_t w, int32_t h) {
    Bmp b;
    b.width = w;
    b.height = h;
    b.bits = 8;
    b.colours_used = 256;
    for (int i = 0; i < 256; ++i) b.palette += bgra(static_cast<uint8_t>(3 * i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(i));
    b.pixels = std::string(static_cast<size_t>((w + 3) / 4 * 4) * h, '\x05');
    return b.bytes();
}

std::string small_png(bool alpha) {
    Png png;
    png.width = 2;
    png.color_type = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png.rows = {alpha ? std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) : std::string("\x01\x02\x03\x05\x06\x07", 6)};
    return png.bytes();
}

struct ParamGuard {
    double saved = paint::params::max_brush_size;
    ~ParamGuard() { paint::params::max_brush_size = saved; }
};

}  // namespace

TEST(CxImageWrapper, CodecByExtension) {
    temp_dir dir;
    cx_image image(4, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) memcpy(image.pixel_ptr(x, y), "\x10\x20\x30", 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image.pixel_ptr(x, y)[2] = 0xFF;  // the top-left block red
    for (const char* name : {"a.JPG", "b.Jpeg", "c.png", "d.BMP"}) {
        ASSERT_TRUE(image.save(dir.path(name), 90)) << name;
        cx_image back;
        ASSERT_TRUE(back.load(dir.path(name))) << name;
        EXPECT_EQ(back.width, 4);
        EXPECT_EQ(back.height, 3);
        EXPECT_GT(back.pixel_ptr(0, 0)[2], 0xE0) << name;
        EXPECT_LT(back.pixel_ptr(3, 2)[2], 0x40) << name;
    }
    EXPECT_EQ(dir.read_native("a.JPG").substr(6, 4), "JFIF");
    for (const char* name : {"e.gif", "f.tif", "nodot"}) {
        EXPECT_FALSE(image.save(dir.path(name), 90)) << name;
        EXPECT_FALSE(std::filesystem::exists(dir.native(name))) << name;
        dir.write_native(name, small_png(false));
        cx_image other;
        EXPECT_FALSE(other.load(dir.path(name))) << name;
        EXPECT_EQ(other.width, 0);
    }
    dir.write_native("png.bmp", small_png(false));
    cx_image retried;
    EXPECT_TRUE(retried.load(dir.path("png.bmp")));
    EXPECT_EQ(retried.width, 2);
}

TEST(CxImageWrapper, DepthAlphaAndErrors) {
    temp_dir dir;
    dir.write_native("p.bmp", palette_bmp(3, 2));
    cx_image image;
    ASSERT_TRUE(image.load(dir.path("p.bmp")));
    EXPECT_EQ(image.cx().GetBpp(), 24);
    EXPECT_EQ(image.pixel_ptr(2, 1)[0], 15);
    EXPECT_EQ(image.pixel_ptr(2, 1)[2], 5);
    EXPECT_FALSE(image.has_alpha());

    dir.write_native("a.png", small_png(true));
    ASSERT_TRUE(image.load(dir.path("a.png")));
    EXPECT_TRUE(image.has_alpha());
    EXPECT_EQ(image.alpha_step, 1);
    EXPECT_EQ(*image.alpha_ptr(1, 0), 8);
    EXPECT_EQ(image.alpha_ptr(2, 0), nullptr);

    // A file no codec reads gives no picture and says why.
    dir.write_native("junk.png", "this is no picture");
    EXPECT_FALSE(image.load(dir.path("junk.png")));
    EXPECT_EQ(image.width, 0);
    EXPECT_FALSE(image.cx().IsValid());
    EXPECT_EQ(image.last_error(), "Not a PNG file");  // the named codec's reason

    cx_image wide(5, 2, 32);
    EXPECT_EQ(wide.cx().GetBpp(), 24);
    EXPECT_FALSE(wide.has_alpha());
    EXPECT_EQ(wide.alpha_step, 0);
}

TEST(DibImageFile, LoadSaveAndResample) {
    temp_dir dir;
    c_dib24 dib;
    ASSERT_TRUE(dib.create(2, 2));
    EXPECT_FALSE(paint::load_image_file(dib, dir.path("missing.png")));
    std::string error;
    dir.write_native("junk.jpg", "no picture here");
    EXPECT_FALSE(paint::load_image_file(dib, dir.path("junk.jpg"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dib.width, 2);  // untouched

    dir.write_native("p.bmp", palette_bmp(3, 2));
    ASSERT_TRUE(paint::load_image_file(dib, dir.path("p.bmp")));
    EXPECT_EQ(dib.width, 3);
    EXPECT_EQ(dib.pixel_ptr(1, 1)[1], 10);

    EXPECT_FALSE(paint::save_dib24_image_file(dir.path("x.png"), nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.native("x.png")));
    ASSERT_TRUE(paint::save_dib24_image_file(dir.path("x.jpg"), &dib));
    CxImage jpg;
    ASSERT_TRUE(jpg.Load(dir.path("x.jpg"), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(jpg.GetWidth(), 3);

    EXPECT_EQ(paint::resample_dib24(nullptr, 4, 4), nullptr);
    std::unique_ptr<c_dib24> scaled(paint::resample_dib24(&dib, 6, 4));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 6);
    EXPECT_EQ(scaled->pixel_ptr(5, 3)[2], 5);
    std::unique_ptr<c_dib24> none(paint::resample_dib24(&dib, 0, 4));
    EXPECT_EQ(none->width, 0);
}

TEST(DibImageFile, FitRule) {
    ParamGuard guard;
    paint::params::max_brush_size = 400;
    temp_dir dir;
    struct Case { int32_t w, h, fw, fh; } cases[] = {
        {100, 50, 800, 400}, {100, 10, 100, 10}, {3000, 1500, 600, 300}, {500, 800, 375, 600},
        {500, 550, 500, 550}, {1000, 1, 600, 1}, {6000000, 2, 600, 1}};
    for (const Case& c : cases) {
        dir.write_native("fit.bmp", palette_bmp(c.w, c.h));
        c_dib24 dib;
        ASSERT_TRUE(paint::load_image_file_fit(dib, dir.path("fit.bmp"), 400)) << c.w << " x " << c.h;
        EXPECT_EQ(dib.width, c.fw) << c.w << " x " << c.h;
        EXPECT_EQ(dib.height, c.fh) << c.w << " x " << c.h;
        EXPECT_EQ(dib.pixel_ptr(c.fw - 1, c.fh - 1)[2], 5);
    }
    c_dib24 untouched;
    ASSERT_TRUE(untouched.create(7, 7));
    dir.write_native("empty.bmp", "");
    EXPECT_FALSE(paint::load_image_file_fit(untouched, dir.path("empty.bmp"), 400));
    EXPECT_EQ(untouched.width, 7);
}
