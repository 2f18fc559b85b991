// Writes the seed corpora of the codec fuzz targets: small files of every form each decoder
// reads, and the damaged forms it must refuse or mend (short files, short JPEG segments, bad
// BMP masks, huge palette counts, transparency and resolution extremes).
//   make_seeds <folder>   writes <folder>/bmp, png, jpeg and auto
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "paint/codec/codec_samples.h"

using namespace codec_samples;

namespace {

// One corpus file before it is written. The name becomes the file name, so within one folder it
// has to be unique or a later seed replaces an earlier one; the bytes are raw and may hold NULs.
struct Seed {
    std::string name;
    std::string bytes;
};

// Makes repeatable filler, so each run writes the same corpus. Byte i is bits 13 to 20 of the
// product: i + seed = 0 gives 0 and 1 gives 0xBB. Raising the seed by one shifts the sequence by
// one byte.
std::string noise(size_t n, uint32_t seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i + seed) * 2654435761u >> 13));
    return s;
}

std::vector<Seed> bmp_seeds() {
    std::vector<Seed> seeds;
    for (uint16_t bits : {1, 4, 8, 24, 32}) {
        Bmp b;
        b.width = 7;
        b.height = 5;
        b.bits = bits;
        if (bits <= 8) {
            b.colours_used = 1u << bits;
            b.palette = noise(4 * b.colours_used, bits);
        }
        // BMP rows are padded to 4 bytes. At 24 bits, 7 pixels are 168 bits, so (168 + 31) / 32 *
        // 4 = 24 bytes a row and 120 for the five rows.
        b.pixels = noise(static_cast<size_t>((7 * bits + 31) / 32 * 4 * 5), bits + 1);
        seeds.push_back({"plain" + std::to_string(bits), b.bytes()});
        // A negative height marks rows stored top to bottom; the pixel data stays the same.
        b.height = -5;
        seeds.push_back({"topdown" + std::to_string(bits), b.bytes()});
    }
    Bmp b16;
    b16.width = 3;
    b16.bits = 16;
    b16.compression = 3;
    // Little-endian masks 0xF800, 0x07E0 and 0x001F. The explicit length keeps the NUL bytes,
    // which would otherwise end the string.
    b16.extra = std::string("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);
    b16.pixels = noise(8, 3);
    seeds.push_back({"bitfields565", b16.bytes()});
    b16.extra = std::string("\xFF\xFF\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);  // shift outside 0..31
    seeds.push_back({"badmasks", b16.bytes()});
    Bmp rle8;
    rle8.width = 6;
    rle8.height = 3;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.colours_used = 8;
    rle8.palette = noise(32, 8);
    // A run of two 1s, three literal pixels 4, 5, 6 with a pad byte, end of line, a jump 2 right
    // and 1 row on, a run of two 7s, end of bitmap.
    rle8.pixels = std::string("\x02\x01\x00\x03\x04\x05\x06\x00\x00\x00\x00\x02\x02\x01\x02\x07\x00\x01", 18);
    seeds.push_back({"rle8", rle8.bytes()});
    Bmp rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = 2;
    // A run codes two alternating pixels: 03 12 gives 1, 2, 1. Three literals then fill the
    // 6-pixel row, and the jump of 1 right starts the last run at column 7, past the edge.
    rle4.pixels = std::string("\x03\x12\x00\x03\x45\x60\x00\x02\x01\x01\x04\x77\x00\x01", 14);
    seeds.push_back({"rle4", rle4.bytes()});
    Bmp core;
    core.header_size = 12;
    core.bits = 8;
    core.width = 3;
    core.height = 3;
    // The 12-byte header has no colour count, so an 8-bit file carries all 256 entries, of 3 bytes
    // each instead of 4.
    core.palette = noise(3 * 256, 12);
    core.pixels = noise(12, 13);
    seeds.push_back({"core", core.bytes()});
    Bmp v5;
    v5.header_size = 124;
    v5.extra = std::string(84, '\0');
    v5.size_image = 4;
    v5.pixels = noise(4, 5);
    seeds.push_back({"v5", v5.bytes()});
    Bmp huge_palette;
    huge_palette.bits = 8;
    // At 4 bytes an entry this count overflows 32 bits, while the file holds just two entries.
    huge_palette.colours_used = 0xFFFFFFFF;
    huge_palette.palette = noise(8, 1);
    huge_palette.pixels = noise(4, 2);
    seeds.push_back({"hugepalette", huge_palette.bytes()});
    Bmp short_file;
    short_file.width = 300;
    short_file.height = 300;
    short_file.pixels = noise(50, 3);
    seeds.push_back({"short", short_file.bytes()});
    return seeds;
}

Png png_of(int color_type, int depth, uint32_t w, uint32_t h, bool interlace) {
    Png p;
    p.width = w;
    p.height = h;
    p.color_type = color_type;
    p.bit_depth = depth;
    p.interlace = interlace;
    int channels = color_type == 2 ? 3 : color_type == 4 ? 2 : color_type == 6 ? 4 : 1;
    // Rounded up to whole bytes: 9 one-bit pixels take 2 bytes, 9 RGB pixels of 16 bits take 54.
    size_t row_bytes = (static_cast<size_t>(w) * channels * depth + 7) / 8;
    for (uint32_t y = 0; y < h; ++y) p.rows.push_back(noise(row_bytes, y));
    // One entry for every value the depth can express, so no pixel index falls outside the
    // palette.
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < (1 << depth); ++i) p.palette.push_back({static_cast<png_byte>(i * 3), static_cast<png_byte>(i * 5), static_cast<png_byte>(i * 7)});
        for (auto& row : p.rows)
            if (depth == 8)
                for (char& c : row) c = static_cast<char>(static_cast<uint8_t>(c) % p.palette.size());
    }
    return p;
}

std::vector<Seed> png_seeds() {
    std::vector<Seed> seeds;
    // Colour types with the bit depths PNG allows for each.
    const std::vector<std::pair<int, std::vector<int>>> forms = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& form : forms)
        for (int depth : form.second)
            for (bool interlace : {false, true}) {
                // Both sides exceed 4 pixels, so none of the seven interlace passes is empty.
                Png p = png_of(form.first, depth, 9, 7, interlace);
                seeds.push_back({"type" + std::to_string(form.first) + "_" + std::to_string(depth) + (interlace ? "i" : ""), p.bytes()});
            }
    Png one_trans = png_of(3, 8, 4, 4, false);
    // Covers entry 0 alone; PNG treats palette entries beyond the list as opaque.
    one_trans.trans = {0};
    seeds.push_back({"trns_palette1", one_trans.bytes()});
    Png grey_key = png_of(0, 16, 4, 4, false);
    grey_key.has_key = true;
    grey_key.key.gray = 0x1234;
    seeds.push_back({"trns_grey16", grey_key.bytes()});
    Png rgb_key = png_of(2, 8, 4, 4, true);
    rgb_key.has_key = true;
    rgb_key.key.red = 3;
    seeds.push_back({"trns_rgb", rgb_key.bytes()});
    Png phys = png_of(2, 8, 2, 2, false);
    phys.has_phys = true;
    phys.phys_x = phys.phys_y = 0xFFFFFFFF;
    seeds.push_back({"phys_max", phys.bytes()});
    std::string whole = png_of(6, 8, 32, 32, false).bytes();
    seeds.push_back({"truncated", whole.substr(0, whole.size() / 2)});
    return seeds;
}

std::vector<Seed> jpeg_seeds() {
    std::vector<Seed> seeds;
    Jpeg colour;
    colour.width = 17;
    colour.height = 9;
    // Neither 17 nor 9 is a multiple of 8, so the right and bottom blocks are only partly covered
    // by the picture.
    colour.samples = noise(17 * 9 * 3, 1);
    seeds.push_back({"colour", colour.bytes()});
    Jpeg grey = colour;
    // Components, colour space and sample count have to change together, since the copy brings
    // three-channel data.
    grey.components = 1;
    grey.space = JCS_GRAYSCALE;
    grey.samples = noise(17 * 9, 2);
    seeds.push_back({"grey", grey.bytes()});
    Jpeg cmyk = colour;
    cmyk.components = 4;
    cmyk.space = JCS_CMYK;
    cmyk.write_jfif = false;
    cmyk.samples = noise(17 * 9 * 4, 3);
    seeds.push_back({"cmyk", cmyk.bytes()});
    Jpeg exif = colour;
    // Entries are tag, type, count and value. The sub-directory and thumbnail offsets are both 8,
    // just past the TIFF header, where the first directory usually begins.
    exif.app1 = exif_block({{282, 5, 1, rational(300, 1)}, {283, 5, 1, rational(300, 1)}, {296, 3, 1, short_value(2)},
                            {271, 2, 6, std::string("Maker", 6)}, {34665, 4, 1, std::string("\x08\x00\x00\x00", 4)},
                            {37510, 7, 12, std::string("ASCII\0\0\0Hi  ", 12)}, {513, 4, 1, std::string("\x08\x00\x00\x00", 4)},
                            {514, 4, 1, std::string("\x04\x00\x00\x00", 4)}});
    seeds.push_back({"exif", exif.bytes()});
    Jpeg short_exif = colour;
    // Stops after the byte-order mark, before the rest of the TIFF header.
    short_exif.app1 = std::string("Exif\0\0II", 8);
    seeds.push_back({"exif_short", short_exif.bytes()});
    std::string good = colour.bytes();
    // Goes right after the two-byte start marker. A segment length counts its own two bytes, so 2
    // means an empty frame header.
    seeds.push_back({"sof_short", good.substr(0, 2) + std::string("\xFF\xC0\x00\x02", 4) + good.substr(2)});
    seeds.push_back({"padding", good.substr(0, 2) + std::string(7, '\xFF') + good.substr(2)});
    seeds.push_back({"truncated", good.substr(0, good.size() / 2)});
    Jpeg density = colour;
    // Unit 2 is dots per centimetre: 118 is about 300 per inch, and 65535 becomes about 166459,
    // too large for 16 bits.
    density.density_unit = 2;
    density.x_density = 118;
    density.y_density = 65535;
    seeds.push_back({"density", density.bytes()});
    return seeds;
}

// Creates one folder level only, so the parent must exist already; an existing folder is reused.
void write_all(const std::string& folder, const std::vector<Seed>& seeds, const std::string& prefix = "") {
    mkdir(folder.c_str(), 0755);
    for (const Seed& seed : seeds) std::ofstream(folder + "/" + prefix + seed.name, std::ios::binary) << seed.bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    write_all(root + "/bmp", bmp_seeds());
    write_all(root + "/png", png_seeds());
    write_all(root + "/jpeg", jpeg_seeds());
    // The prefixes keep equal names apart in the shared folder: the PNG and JPEG lists both have a
    // "truncated".
    write_all(root + "/auto", bmp_seeds(), "bmp_");
    write_all(root + "/auto", png_seeds(), "png_");
    write_all(root + "/auto", jpeg_seeds(), "jpeg_");
    return 0;
}
