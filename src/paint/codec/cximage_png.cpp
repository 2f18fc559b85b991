/*
 * Reads and writes PNG through libpng, with a CxFile behind its read, write and flush callbacks. A
 * decode settles the target format from the header, creates the bitmap, copies resolution and
 * palette, and then reads the rows, splitting alpha into its own plane; an encode joins the two
 * again. Rows are stored bottom up and colours as blue, green, red, so both directions reverse the
 * row order and the colour bytes. libpng errors jump to the setjmp point in Decode or Encode,
 * which frees the row buffer and the libpng structures.
 */
#include "paint/codec/cximage_png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "paint/codec/cxfile.h"

namespace {

void read_data(png_structp png, png_bytep data, size_t length) {
    CxFile* file = static_cast<CxFile*>(png_get_io_ptr(png));
    // A short read counts as an error, so a truncated file fails; png_error does not return.
    if (!file || file->Read(data, 1, length) != length) png_error(png, "Read Error");
}

void write_data(png_structp png, png_bytep data, size_t length) {
    CxFile* file = static_cast<CxFile*>(png_get_io_ptr(png));
    if (!file || file->Write(data, 1, length) != length) png_error(png, "Write Error");
}

void flush_data(png_structp png) {
    CxFile* file = static_cast<CxFile*>(png_get_io_ptr(png));
    if (!file || !file->Flush()) png_error(png, "Flush Error");
}

// The decoder's error function: the message goes into the image's last-error text.
[[noreturn]] void report_error(png_structp png, png_const_charp message) {
    // Decode registers its last_error buffer as the error pointer; it has to hold 256 bytes.
    char* target = static_cast<char*>(png_get_error_ptr(png));
    if (target) {
        strncpy(target, message, 255);
        target[255] = '\0';
    }
    png_longjmp(png, 1);
}

// The encoder's error function drops libpng's message, since Encode's handler reports a general
// one.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignore_warning(png_structp, png_const_charp) {}

int32_t png_dpi(png_uint_32 per_metre) {
    // Rounds dots per metre to dots per inch: 11811 * 0.0254 = 299.9994, which gives 300.
    double dpi = std::floor(per_metre * 254.0 / 10000.0 + 0.5);
    return static_cast<int32_t>(std::min<double>(dpi, INT32_MAX));
}

// The 2-bit pixels of a row widened in place to 4-bit pixels, last pixel first.
void widen_2_to_4(uint8_t* row, int64_t width) {
    // Running backwards keeps the pixels still to be read intact, since pixel x moves from byte x
    // / 4 to byte x / 2, which is never earlier. Pixel 5 is read from byte 1 and goes to the low
    // half of byte 2. The row needs room for the 4-bit width.
    for (int64_t x = width - 1; x >= 0; --x) {
        uint8_t v = static_cast<uint8_t>((row[x / 4] >> ((3 - x % 4) * 2)) & 3);
        uint8_t& b = row[x / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
    }
}

}  // namespace

bool CxImagePNG::Decode(CxFile* file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, info_.last_error, report_error, ignore_warning);
    if (!png) return Fail("Failed to create PNG structure");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail("Failed to initialize PNG info structure");
    }
    // The pointer itself is volatile because it changes after setjmp; without that its value in
    // the handler would be indeterminate and free could get a wrong address.
    uint8_t* volatile row = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        free(row);
        png_destroy_read_struct(&png, &info, nullptr);
        Destroy();
        return false;
    }
    png_set_read_fn(png, file, read_data);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
    int channels = 0;
    switch (color_type) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE: channels = 1; break;
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: png_error(png, "unknown PNG color type");
    }
    // A grey or colour key in tRNS becomes an alpha channel, compared at the file's own depth.
    if ((color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_RGB) &&
        png_get_valid(png, info, PNG_INFO_tRNS)) {
        // The local values follow what libpng will now deliver: 4-bit grey with a key arrives as
        // 8-bit grey plus alpha in two channels, RGB as four. The choices of depth, alpha plane
        // and row layout below rest on them.
        png_set_tRNS_to_alpha(png);
        color_type |= PNG_COLOR_MASK_ALPHA;
        channels += 1;
        bit_depth = std::max(bit_depth, 8);
    }
    uint32_t depth = 24;
    // 16-bit grey is stored with 8 bits, as png_set_strip_16 later drops the low byte.
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_PALETTE) depth = std::min(bit_depth, 8);
    if (color_type == PNG_COLOR_TYPE_GRAY_ALPHA) depth = 8;
    // Jumps without png_error, which would overwrite the error text through report_error.
    if (!Create(static_cast<int32_t>(width), static_cast<int32_t>(height), depth, CXIMAGE_FORMAT_PNG)) png_longjmp(png, 1);

    // Without a pHYs chunk these stay zero, and a zero unit is PNG_RESOLUTION_UNKNOWN, so both
    // setters are then called with 0.
    png_uint_32 res_x = 0, res_y = 0;
    int unit = 0;
    png_get_pHYs(png, info, &res_x, &res_y, &unit);
    if (unit == PNG_RESOLUTION_METER) {
        SetXDpi(png_dpi(res_x));
        SetYDpi(png_dpi(res_y));
    } else if (unit == PNG_RESOLUTION_UNKNOWN) {
        SetXDpi(static_cast<int32_t>(res_x));
        SetYDpi(static_cast<int32_t>(res_y));
    }

    png_colorp palette = nullptr;
    int num_palette = 0;
    png_get_PLTE(png, info, &palette, &num_palette);
    if (num_palette > 0) {
        RGBQUAD* own = GetPalette();
        // The copy stops at the smaller palette, so a file with more entries than the bitmap
        // cannot write past its end.
        int n = std::min<int>(num_palette, static_cast<int>(header_.biClrUsed));
        for (int i = 0; own && i < n; ++i) {
            own[i].rgbRed = palette[i].red;
            own[i].rgbGreen = palette[i].green;
            own[i].rgbBlue = palette[i].blue;
        }
        SetImportantColors(num_palette);
    } else if (bit_depth == 2) {
        // 2-bit grey is widened to 4-bit pixels that still hold 0 to 3, so four entries spread
        // over the full range are needed: value 2 shows as 0xAA.
        static const uint8_t levels[4] = {0x00, 0x55, 0xAA, 0xFF};
        for (uint8_t i = 0; i < 4; ++i) SetPaletteColor(i, RGBQUAD{levels[i], levels[i], levels[i], 0});
    } else {
        MakeGrayPalette();
    }

    // Palette transparency of any length: the reserved bytes carry the alpha values.
    png_bytep trans = nullptr;
    int num_trans = 0;
    if (color_type == PNG_COLOR_TYPE_PALETTE && png_get_tRNS(png, info, &trans, &num_trans, nullptr) && num_trans > 0) {
        RGBQUAD* own = GetPalette();
        // The chunk may be shorter than the palette, and the entries it leaves out are opaque:
        // with 3 values for 16 colours, entries 3 to 15 get 255.
        for (uint32_t i = 0; own && i < header_.biClrUsed; ++i)
            own[i].rgbReserved = i < static_cast<uint32_t>(num_trans) ? trans[i] : 255;
        info_.alpha_palette = true;
    }

    // Two channels are grey with alpha and four are colour with alpha, so an even count means an
    // alpha plane.
    bool with_alpha = (channels & 1) == 0;
    if (with_alpha && !CreateAlpha()) png_error(png, "CxImage::Create can't allocate memory");
    if (color_type & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
    if (bit_depth == 16) png_set_strip_16(png);
    // The number of times the rows must be read: seven for an Adam7 file, otherwise one.
    int passes = png_set_interlace_handling(png);
    // Remembers the interlacing, which Encode looks up to choose the same layout.
    SetCodecOption(interlace == PNG_INTERLACE_ADAM7 ? 1 : 0, CXIMAGE_FORMAT_PNG);
    // Puts the transformations requested above into effect; the row size asked for next is right
    // only after this call.
    png_read_update_info(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    row = static_cast<uint8_t*>(calloc(row_bytes + 8, 1));
    if (!row) png_error(png, "CxImage::Create can't allocate memory");

    const int64_t w = width;
    // Limited by both sides, as libpng's row and the bitmap's padded row can differ in length.
    const size_t copy = std::min<size_t>(row_bytes, info_.stride);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 r = 0; r < height; ++r) {
            uint8_t* pixels = GetRow(height - 1 - r);
            uint8_t* buffer = row;
            if (with_alpha) {
                uint8_t* alpha = alpha_ + static_cast<int64_t>(height - 1 - r) * w;
                const int p = channels;
                // A later pass fills in only its own pixels and expects the earlier ones in the
                // buffer. They are put back together from the bitmap and the alpha plane: with
                // four channels, pixel x takes its colour at 4x to 4x + 2 and its alpha at 4x + 3.
                if (pass > 0) {
                    for (int64_t x = 0; x < w; ++x) {
                        if (p == 2) {
                            buffer[2 * x] = pixels[x];
                        } else {
                            memcpy(buffer + 4 * x, pixels + 3 * x, 3);
                        }
                        buffer[p * x + p - 1] = alpha[x];
                    }
                }
                png_read_row(png, buffer, nullptr);
                for (int64_t x = 0; x < w; ++x) {
                    if (p == 2) pixels[x] = buffer[2 * x];
                    else memcpy(pixels + 3 * x, buffer + 4 * x, 3);
                    alpha[x] = buffer[p * x + p - 1];
                }
            } else {
                // The same restoring for rows without alpha, which have the same layout in the
                // buffer and the bitmap.
                if (pass > 0) memcpy(buffer, pixels, copy);
                png_read_row(png, buffer, nullptr);
                memcpy(pixels, buffer, copy);
            }
        }
    }
    // Done after the last pass, because the passes are merged in the file's 2-bit layout.
    if (bit_depth == 2) {
        for (png_uint_32 r = 0; r < height; ++r) widen_2_to_4(GetRow(r), w);
    }
    free(row);
    // Cleared because png_read_end can still fail and the handler would otherwise free the buffer
    // a second time.
    row = nullptr;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool CxImagePNG::Encode(CxFile* file) {
    if (!file) return Fail("null file handler");
    if (!dib_) return Fail("null image!!!");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, ignore_warning);
    if (!png) return Fail("Failed to create PNG structure");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Fail("Failed to initialize PNG info structure");
    }
    uint8_t* volatile row = nullptr;
    // The palette index exchanged with entry 0, or 0 for none. It is volatile like row, since the
    // handler needs it to undo the exchange.
    volatile int swapped_index = 0;
    if (setjmp(png_jmpbuf(png))) {
        free(row);
        if (swapped_index) SwapPaletteIndex(static_cast<uint8_t>(swapped_index), 0);
        png_destroy_write_struct(&png, &info);
        return Fail("Error saving PNG file");
    }
    png_set_write_fn(png, file, write_data, flush_data);

    const int32_t width = GetWidth(), height = GetHeight();
    const uint32_t bpp = header_.biBitCount;
    const bool palette_image = header_.biClrUsed != 0;
    const bool grey = palette_image && IsGrayPalette();
    int channels = bpp > 8 ? 3 : 1;
    // Bits per sample: 24 / 3 = 8 for colour, while a 4-bit image has 4 / 1 = 4.
    int bit_depth = static_cast<int>(bpp) / channels;
    int color_type = palette_image ? (grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE) : PNG_COLOR_TYPE_RGB;
    if (alpha_) {
        // Adding the mask turns grey into grey with alpha and RGB into RGBA. The samples become 8
        // bits, matching the one byte per pixel of the alpha plane.
        color_type += PNG_COLOR_MASK_ALPHA;
        channels += 1;
        bit_depth = 8;
    }
    const int transparent = info_.transparent_index;

    png_color_16 background = {};
    background.red = background.green = background.blue = 255;
    RGBQUAD key = info_.transparent_color;
    // For a palette image the index names the key colour, and an index beyond the palette gives a
    // zeroed colour. At 24 bits the stored transparent colour itself is used.
    if (bpp < 24 && transparent >= 0)
        key = transparent < static_cast<int>(header_.biClrUsed) ? GetPaletteColor(static_cast<uint8_t>(transparent)) : RGBQUAD();
    if (transparent >= 0) {
        background.red = key.rgbRed;
        background.green = key.rgbGreen;
        background.blue = key.rgbBlue;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth, color_type,
                 GetCodecOption(CXIMAGE_FORMAT_PNG) == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Colour rows: the Up and Sub filters and run-length deflate write the program's pictures
    // (flat colour with soft edges) at less than half libpng's default time, a few percent larger.
    if (color_type == PNG_COLOR_TYPE_RGB || color_type == PNG_COLOR_TYPE_RGB_ALPHA) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP | PNG_FILTER_SUB);
        png_set_compression_strategy(png, Z_RLE);
    }
    png_set_bKGD(png, info, &background);
    png_set_pHYs(png, info, static_cast<png_uint_32>(header_.biXPelsPerMeter),
                 static_cast<png_uint_32>(header_.biYPelsPerMeter), PNG_RESOLUTION_METER);

    png_byte trans[256] = {};
    // A key colour only where the file has no alpha channel to carry it.
    if (transparent >= 0 && !alpha_) {
        png_color_16 key_colour = {};
        key_colour.red = key.rgbRed;
        key_colour.green = key.rgbGreen;
        key_colour.blue = key.rgbBlue;
        // For grey images the key is the pixel's index, which is also the sample written; RGB uses
        // the three colour fields.
        key_colour.gray = static_cast<png_uint_16>(transparent);
        if (color_type == PNG_COLOR_TYPE_PALETTE && transparent != 0) {
            // The single tRNS value belongs to palette entry 0, so the transparent colour has to
            // move there: with index 5, entries 0 and 5 change places. The palette is copied into
            // plte only afterwards and so has the new order.
            SwapPaletteIndex(0, static_cast<uint8_t>(transparent));
            swapped_index = transparent;
        }
        png_set_tRNS(png, info, trans, 1, &key_colour);
    }
    png_color plte[256];
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        // The count of important colours, if set, shortens the palette written; 256 is the size of
        // plte and trans.
        uint32_t n = std::min<uint32_t>(header_.biClrImportant ? header_.biClrImportant : header_.biClrUsed, 256);
        const RGBQUAD* own = GetPalette();
        for (uint32_t i = 0; i < n; ++i) {
            plte[i].red = own[i].rgbRed;
            plte[i].green = own[i].rgbGreen;
            plte[i].blue = own[i].rgbBlue;
            trans[i] = own[i].rgbReserved;
        }
        png_set_PLTE(png, info, plte, static_cast<int>(n));
        // With palette transparency the full table of alpha values replaces the single entry set
        // above.
        if (info_.alpha_palette) png_set_tRNS(png, info, trans, static_cast<int>(n), nullptr);
    }
    // With an alpha plane no key colour is written, so pixels of that colour get alpha 0 instead.
    // This is done in alpha_ itself, before the first row goes out.
    if (alpha_ && transparent >= 0 && bpp == 24) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                RGBQUAD c = GetPixelColor(x, y, false);
                if (c.rgbBlue == key.rgbBlue && c.rgbGreen == key.rgbGreen && c.rgbRed == key.rgbRed &&
                    c.rgbReserved == key.rgbReserved)
                    alpha_[static_cast<int64_t>(y) * width + x] = 0;
            }
    }
    row = static_cast<uint8_t*>(malloc(std::max<size_t>(static_cast<size_t>(width) * static_cast<size_t>(channels), info_.stride)));
    if (!row) png_error(png, "out of memory");
    png_write_info(png, info);
    // Needed only for rows passed on as stored; rows with alpha are put into red, green, blue
    // order by hand below.
    if (color_type == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    // libpng wants the complete set of rows for each pass and picks the pixels it needs, so the
    // rows with alpha are built anew each time.
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = height - 1; y >= 0; --y) {
            if (!alpha_) {
                png_write_row(png, GetRow(static_cast<uint32_t>(y)));
                continue;
            }
            uint8_t* out = row;
            const uint8_t* a = alpha_ + static_cast<int64_t>(y) * width;
            if (channels == 2) {
                for (int32_t x = 0; x < width; ++x) {
                    // The palette's colour is written, not the index, so a 4-bit pixel becomes a
                    // full 8-bit level.
                    out[2 * x] = PixelColorAt(x, y).rgbBlue;
                    out[2 * x + 1] = a[x];
                }
            } else if (bpp == 24) {
                const uint8_t* s = GetRow(static_cast<uint32_t>(y));
                for (int32_t x = 0; x < width; ++x, s += 3, out += 4) {
                    // Stored blue, green, red becomes red, green, blue, alpha: bytes 10, 20, 30
                    // with alpha 255 go out as 30, 20, 10, 255.
                    out[0] = s[2];
                    out[1] = s[1];
                    out[2] = s[0];
                    out[3] = a[x];
                }
            } else {
                for (int32_t x = 0; x < width; ++x) {
                    RGBQUAD c = PixelColorAt(x, y);
                    out[4 * x] = c.rgbRed;
                    out[4 * x + 1] = c.rgbGreen;
                    out[4 * x + 2] = c.rgbBlue;
                    out[4 * x + 3] = a[x];
                }
            }
            png_write_row(png, row);
        }
    }
    free(row);
    // As in Decode, the last libpng call can still jump to the handler, which must not free the
    // buffer again.
    row = nullptr;
    png_write_end(png, info);
    // The exchange is undone only after the rows are written, since their indices have to match
    // the palette in the file.
    if (swapped_index) SwapPaletteIndex(static_cast<uint8_t>(swapped_index), 0);
    png_destroy_write_struct(&png, &info);
    return true;
}
