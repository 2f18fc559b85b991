#pragma once
// Builders of small image files in memory for the codec tests, the benchmarks and the fuzz seed
// corpus: BMPs put together byte by byte, PNGs and JPEGs written straight through libpng and
// libjpeg, and decoding from memory through a stdio stream.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "paint/codec/cxfile.h"
#include "paint/codec/cximage.h"

namespace codec_samples {

inline void put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A BMP file: 14-byte file header, 40-byte info header, extra bytes (masks), palette and rows as
// given. offset 0 means "right after the palette".
struct Bmp {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t size_image = 0;
    int32_t ppm_x = 3780;
    int32_t ppm_y = 3780;
    uint32_t colours_used = 0;
    uint32_t header_size = 40;
    std::string extra;    // after the info header: masks, the rest of a longer header
    std::string palette;  // 4 bytes an entry (3 after a core header)
    std::string pixels;
    uint32_t offset = 0;

    std::string bytes() const {
        std::string info;
        if (header_size == 12) {
            put32(info, 12);
            put16(info, static_cast<uint32_t>(width));
            put16(info, static_cast<uint32_t>(height));
            put16(info, 1);
            put16(info, bits);
        } else {
            put32(info, header_size);
            put32(info, static_cast<uint32_t>(width));
            put32(info, static_cast<uint32_t>(height));
            put16(info, 1);
            put16(info, bits);
            put32(info, compression);
            put32(info, size_image);
            put32(info, static_cast<uint32_t>(ppm_x));
            put32(info, static_cast<uint32_t>(ppm_y));
            put32(info, colours_used);
            put32(info, 0);
        }
        uint32_t data_offset = offset ? offset : static_cast<uint32_t>(14 + info.size() + extra.size() + palette.size());
        std::string file = "BM";
        put32(file, static_cast<uint32_t>(14 + info.size() + extra.size() + palette.size() + pixels.size()));
        put32(file, 0);
        put32(file, data_offset);
        return file + info + extra + palette + pixels;
    }
};

inline std::string bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a = 0) {
    return std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(a)};
}

// A PNG written through libpng: rows in the file's own layout (top row first, row bytes as the
// colour type and depth give them).
struct Png {
    uint32_t width = 1;
    uint32_t height = 1;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB;
    bool interlace = false;
    std::vector<png_color> palette;
    std::vector<png_byte> trans;  // palette alpha
    bool has_key = false;
    png_color_16 key = {};
    bool has_phys = false;
    uint32_t phys_x = 0, phys_y = 0;
    int phys_unit = PNG_RESOLUTION_METER;
    std::vector<std::string> rows;

    std::string bytes() const {
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return std::string();
        }
        png_set_write_fn(png, &out, [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        }, nullptr);
        png_set_IHDR(png, info, width, height, bit_depth, color_type, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!trans.empty()) png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
        if (has_key) png_set_tRNS(png, info, nullptr, 1, &key);
        if (has_phys) png_set_pHYs(png, info, phys_x, phys_y, phys_unit);
        png_write_info(png, info);
        int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass)
            for (const std::string& row : rows) png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }
};

// A JPEG written through libjpeg from interleaved samples (RGB, grey or CMYK), top row first.
struct Jpeg {
    uint32_t width = 8;
    uint32_t height = 8;
    int components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    int quality = 90;
    bool write_jfif = true;
    int density_unit = 1;
    int x_density = 96, y_density = 96;
    std::string samples;
    std::string app1;  // written after the header when not empty (its data, "Exif..." included)

    std::string bytes() const {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = components;
        cinfo.in_color_space = space;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        cinfo.write_JFIF_header = write_jfif ? TRUE : FALSE;
        cinfo.density_unit = static_cast<UINT8>(density_unit);
        cinfo.X_density = static_cast<UINT16>(x_density);
        cinfo.Y_density = static_cast<UINT16>(y_density);
        jpeg_start_compress(&cinfo, TRUE);
        if (!app1.empty())
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                              static_cast<unsigned>(app1.size()));
        std::string row_copy;
        while (cinfo.next_scanline < height) {
            row_copy = samples.substr(static_cast<size_t>(cinfo.next_scanline) * width * components, width * components);
            JSAMPROW row = reinterpret_cast<JSAMPROW>(&row_copy[0]);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::string out(reinterpret_cast<char*>(buffer), size);
        free(buffer);
        return out;
    }
};

// An EXIF block ("Exif", two zeros, then a little-endian TIFF header) whose first directory
// holds the given entries; values longer than 4 bytes go after the directory.
struct ExifEntry {
    uint16_t tag;
    uint16_t format;
    uint32_t count;
    std::string value;  // the value's bytes
};

inline std::string exif_block(const std::vector<ExifEntry>& entries) {
    std::string tiff = "II";
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, static_cast<uint32_t>(entries.size()));
    uint32_t data_at = static_cast<uint32_t>(8 + 2 + 12 * entries.size() + 4);
    std::string data;
    for (const ExifEntry& e : entries) {
        put16(tiff, e.tag);
        put16(tiff, e.format);
        put32(tiff, e.count);
        if (e.value.size() <= 4) {
            tiff += e.value + std::string(4 - e.value.size(), '\0');
        } else {
            put32(tiff, data_at + static_cast<uint32_t>(data.size()));
            data += e.value;
        }
    }
    put32(tiff, 0);
    return std::string("Exif\0\0", 6) + tiff + data;
}

inline std::string rational(uint32_t num, uint32_t den) {
    std::string s;
    put32(s, num);
    put32(s, den);
    return s;
}

inline std::string short_value(uint16_t v) {
    std::string s;
    put16(s, v);
    return s;
}

// Decodes bytes through a stdio stream over memory.
inline bool decode(CxImage& image, const std::string& bytes, uint32_t type) {
    FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file) return false;
    CxIOFile stream(file);
    bool ok = image.Decode(&stream, type);
    fclose(file);
    return ok;
}

// Encodes into memory through a stdio stream.
inline bool encode(CxImage& image, std::string& bytes, uint32_t type) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    CxIOFile stream(file);
    bool ok = image.Encode(&stream, type);
    fclose(file);
    bytes.assign(buffer, size);
    free(buffer);
    return ok;
}

}  // namespace codec_samples
