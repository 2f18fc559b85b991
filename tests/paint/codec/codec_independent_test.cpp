// Independent programs agree with the codecs: pictures that ImageMagick writes in every BMP, PNG
// and JPEG form decode to the pixels ImageMagick reads from them; the files we write pass
// pngcheck and jpeginfo, and ImageMagick reads our BMPs with our pixels. Each test skips when
// its tool is not installed (scripts/install-deps installs them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "paint/codec/cx_image.h"
#include "paint/codec/cximage.h"

namespace {

const char* const kConvert = "/usr/bin/convert";  // Debian's ImageMagick, not a stand-in on the path

bool have(const std::string& tool) { return std::filesystem::exists(tool); }

// Runs a command line in the folder with ImageMagick's limits lifted; true on exit status 0.
bool run(const temp_dir& dir, const std::string& command) {
    std::string policy = std::string(KV_TESTS_DIR) + "/common/imagemagick";
    std::string line = "cd '" + dir.native() + "' && MAGICK_CONFIGURE_PATH='" + policy + "' " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

struct Rgba16 {
    std::vector<uint16_t> samples;  // red, green, blue, alpha per pixel, top row first
};

// ImageMagick's reading of each file, as 16-bit RGBA.
std::vector<Rgba16> magick_pixels(const temp_dir& dir, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += " '" + name + "'";
    EXPECT_TRUE(run(dir, std::string(kConvert) + list + " -depth 16 +adjoin -endian LSB rgba:im-%d.rgba"));
    std::vector<Rgba16> out;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string bytes = dir.read_native("im-" + std::to_string(i) + ".rgba");
        Rgba16 p;
        p.samples.resize(bytes.size() / 2);
        memcpy(p.samples.data(), bytes.data(), p.samples.size() * 2);
        out.push_back(p);
    }
    return out;
}

enum class Match { exact, five_bits, jpeg };

// Compares our 24-bit (and alpha) reading with ImageMagick's; with_alpha compares alpha too.
void expect_same(const paint::cx_image& ours, const Rgba16& theirs, const std::string& name, Match match, bool with_alpha) {
    ASSERT_EQ(theirs.samples.size(), static_cast<size_t>(ours.width) * ours.height * 4) << name;
    int worst = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const uint16_t* t = &theirs.samples[(static_cast<size_t>(y) * ours.width + x) * 4];
            const unsigned char* p = ours.pixel_ptr(x, y);
            int mine[4] = {p[2], p[1], p[0], ours.alpha_ptr(x, y) ? *ours.alpha_ptr(x, y) : 255};
            for (int c = 0; c < (with_alpha ? 4 : 3); ++c) {
                int expected = t[c] >> 8;
                // ImageMagick widens a 5- or 6-bit sample by repeating its top bits; the codec
                // shifts it into the high bits and leaves the low bits clear.
                if (match == Match::five_bits && c < 3) {
                    int bits = c == 1 && name.find("565") != std::string::npos ? 6 : 5;
                    expected &= 0xFF << (8 - bits);
                }
                worst = std::max(worst, std::abs(mine[c] - expected));
            }
        }
    // libjpeg's float and integer transforms may part by one step.
    EXPECT_LE(worst, match == Match::jpeg ? 1 : 0) << name;
}

// Turns a bottom-up 24-bit BMP into the same picture stored top-down.
std::string top_down(const std::string& bmp) {
    std::string out = bmp;
    uint32_t offset = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
    int32_t width = static_cast<uint8_t>(bmp[18]), height = static_cast<uint8_t>(bmp[22]);
    size_t stride = static_cast<size_t>((width * 3 + 3) / 4 * 4);
    int32_t negative = -height;
    memcpy(&out[22], &negative, 4);
    for (int32_t y = 0; y < height; ++y) out.replace(offset + y * stride, stride, bmp.substr(offset + (height - 1 - y) * stride, stride));
    return out;
}

}  // namespace

TEST(CodecIndependent, MagickWrittenFilesDecodeAsMagickReadsThem) {
    if (!have(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    temp_dir dir;
    std::string source = " -size 23x17 gradient:red-blue -fill '#20C040' -draw 'circle 11,8 11,3' -alpha off";
    std::string alpha = " -alpha set -channel A -fx 'i/w' +channel";
    struct Form { std::string name, args, format; Match match; bool alpha; };
    std::vector<Form> forms = {
        {"b1.bmp", "-monochrome ", "BMP3:", Match::exact, false},
        {"b4.bmp", "-colors 16 -type Palette ", "BMP3:", Match::exact, false},
        {"b8.bmp", "-colors 100 -type Palette -compress None ", "BMP3:", Match::exact, false},
        {"b8rle.bmp", "-colors 100 -type Palette -compress RLE ", "BMP3:", Match::exact, false},
        {"core.bmp", "-colors 100 -type Palette ", "BMP2:", Match::exact, false},
        {"b16_565.bmp", "-depth 8 -define bmp:subtype=RGB565 ", "BMP:", Match::five_bits, false},
        {"b16_555.bmp", "-depth 8 -define bmp:subtype=RGB555 ", "BMP:", Match::five_bits, false},
        {"b24.bmp", "-type TrueColor ", "BMP3:", Match::exact, false},
        {"b32.bmp", alpha + " ", "BMP:", Match::exact, false},  // 32 bits with masks: colour only
        {"j_colour.jpg", "-quality 90 ", "", Match::jpeg, false},
        {"j_prog.jpg", "-interlace JPEG ", "", Match::jpeg, false},
        {"j_grey.jpg", "-colorspace gray ", "", Match::jpeg, false},
        {"j_444.jpg", "-sampling-factor 1x1 ", "", Match::jpeg, false},
        {"trns_rgb16.png", "-transparent '#20C040' -define png:color-type=2 ", "", Match::exact, true},
        {"trns_rgb8.png", "-depth 8 -transparent '#20C040' -define png:color-type=2 ", "", Match::exact, true},
        {"trns_pal.png", alpha + " -colors 50 ", "PNG8:", Match::exact, true},
        {"rgb8.png", "-define png:color-type=2 -define png:bit-depth=8 ", "", Match::exact, true},
        {"rgb16.png", "-define png:color-type=2 -define png:bit-depth=16 ", "", Match::exact, true},
        {"rgba8.png", alpha + " -define png:color-type=6 -define png:bit-depth=8 ", "", Match::exact, true},
        {"rgba16.png", alpha + " -define png:color-type=6 -define png:bit-depth=16 ", "", Match::exact, true},
    };
    for (int depth : {1, 2, 4, 8, 16})
        forms.push_back({"grey" + std::to_string(depth) + ".png", "-colorspace gray -depth " + std::to_string(depth) +
                         " -define png:color-type=0 -define png:bit-depth=" + std::to_string(depth) + " ", "", Match::exact, true});
    for (int depth : {2, 4, 8})
        forms.push_back({"pal" + std::to_string(depth) + ".png", "-colors " + std::to_string(1 << depth) +
                         " -define png:color-type=3 -define png:bit-depth=" + std::to_string(depth) + " ", "", Match::exact, true});
    for (int depth : {8, 16})
        forms.push_back({"greya" + std::to_string(depth) + ".png", alpha + " -colorspace gray -depth " + std::to_string(depth) +
                         " -define png:color-type=4 -define png:bit-depth=" + std::to_string(depth) + " ", "", Match::exact, true});
    size_t plain = forms.size();
    const std::string interlaced = " grey1.png grey2.png grey16.png pal4.png greya8.png rgb8.png rgba16.png trns_rgb8.png ";
    for (size_t i = 0; i < plain; ++i)
        if (interlaced.find(" " + forms[i].name + " ") != std::string::npos)
            forms.push_back({"i_" + forms[i].name, "-interlace PNG " + forms[i].args, "", forms[i].match, forms[i].alpha});

    // One program per form: ImageMagick's settings would carry over from one output to the next.
    std::string make = std::string(kConvert) + source + " src.miff";
    for (const Form& f : forms) make += std::string(" && ") + kConvert + " src.miff " + f.args + " '" + f.format + f.name + "'";
    ASSERT_TRUE(run(dir, make));
    dir.write_native("b24_topdown.bmp", top_down(dir.read_native("b24.bmp")));
    forms.push_back({"b24_topdown.bmp", "", "", Match::exact, false});

    std::vector<std::string> names;
    for (const Form& f : forms) names.push_back(f.name);
    std::vector<Rgba16> theirs = magick_pixels(dir, names);
    ASSERT_EQ(theirs.size(), forms.size());
    for (size_t i = 0; i < forms.size(); ++i) {
        paint::cx_image ours;
        ASSERT_TRUE(ours.load(dir.path(forms[i].name))) << forms[i].name << ": " << ours.last_error();
        expect_same(ours, theirs[i], forms[i].name, forms[i].match, forms[i].alpha);
    }
}

TEST(CodecIndependent, CheckersAcceptWhatWeWrite) {
    temp_dir dir;
    CxImage colour(37, 21, 24, 0);
    for (uint64_t i = 0; i < colour.GetImageSize(); ++i) colour.GetBits()[i] = static_cast<uint8_t>(i * 13 + (i >> 7));
    CxImage with_alpha;
    with_alpha.Copy(colour);
    with_alpha.CreateAlpha();
    for (int x = 0; x < 37; ++x) *with_alpha.GetAlphaPointer(x, 3) = static_cast<uint8_t>(x * 7);
    CxImage grey(37, 21, 8, 0), palette(37, 21, 8, 0), four(37, 21, 4, 0), one(37, 21, 1, 0);
    grey.MakeGrayPalette();
    for (int i = 0; i < 256; ++i) palette.SetPaletteColor(static_cast<uint8_t>(i), RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0});
    for (CxImage* image : {&grey, &palette, &four, &one})
        for (uint64_t i = 0; i < image->GetImageSize(); ++i) image->GetBits()[i] = static_cast<uint8_t>(i * 29);
    four.SetPaletteColor(5, RGBQUAD{10, 200, 30, 0});
    one.SetPaletteColor(1, RGBQUAD{0, 0, 255, 0});
    CxImage interlaced;
    interlaced.Copy(with_alpha);
    interlaced.SetCodecOption(1, CXIMAGE_FORMAT_PNG);

    struct Written { CxImage* image; std::string name; uint32_t type; };
    std::vector<Written> files = {
        {&colour, "colour.png", CXIMAGE_FORMAT_PNG}, {&with_alpha, "alpha.png", CXIMAGE_FORMAT_PNG},
        {&grey, "grey.png", CXIMAGE_FORMAT_PNG}, {&palette, "palette.png", CXIMAGE_FORMAT_PNG},
        {&four, "four.png", CXIMAGE_FORMAT_PNG}, {&one, "one.png", CXIMAGE_FORMAT_PNG},
        {&interlaced, "interlaced.png", CXIMAGE_FORMAT_PNG}, {&colour, "colour.jpg", CXIMAGE_FORMAT_JPG},
        {&grey, "grey.jpg", CXIMAGE_FORMAT_JPG}, {&colour, "colour.bmp", CXIMAGE_FORMAT_BMP},
        {&with_alpha, "alpha.bmp", CXIMAGE_FORMAT_BMP}, {&palette, "palette.bmp", CXIMAGE_FORMAT_BMP},
        {&four, "four.bmp", CXIMAGE_FORMAT_BMP}, {&one, "one.bmp", CXIMAGE_FORMAT_BMP}};
    for (const Written& w : files) ASSERT_TRUE(w.image->Save(dir.path(w.name), w.type)) << w.name;

    if (have("/usr/bin/pngcheck")) {
        for (const Written& w : files)
            if (w.type == CXIMAGE_FORMAT_PNG) {
                EXPECT_TRUE(run(dir, "/usr/bin/pngcheck -v " + w.name)) << w.name;
            }
    }
    if (have("/usr/bin/jpeginfo")) {
        for (const Written& w : files)
            if (w.type == CXIMAGE_FORMAT_JPG) {
                EXPECT_TRUE(run(dir, "/usr/bin/jpeginfo -c " + w.name)) << w.name;
            }
    }
    if (!have(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    std::vector<std::string> names;
    std::vector<const Written*> checked;
    for (const Written& w : files)
        if (w.type != CXIMAGE_FORMAT_JPG) {
            names.push_back(w.name);
            checked.push_back(&w);
        }
    std::vector<Rgba16> theirs = magick_pixels(dir, names);
    for (size_t i = 0; i < checked.size(); ++i) {
        paint::cx_image ours;
        ASSERT_TRUE(ours.load(dir.path(checked[i]->name)));
        expect_same(ours, theirs[i], checked[i]->name, Match::exact, true);
    }
}
