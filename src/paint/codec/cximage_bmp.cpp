/*
 * Reads Windows bitmaps, with or without the 14-byte file header in front, and writes them with
 * it. Decode takes the header, has Create lay out zeroed storage, then reads palette and pixels;
 * each step starts where the last one left the stream, unless the file header gives a pixel
 * offset. The pixel readers fill the base class's row block and stop quietly when data runs out,
 * so a truncated file gives a partly zero picture, not a failure. Errors below Decode are thrown
 * as texts and become false there. Encode writes the stored block whole, or builds 32-bit rows
 * when an alpha plane must go along.
 */
#include "paint/codec/cximage_bmp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "paint/codec/cxfile.h"

namespace {

constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// With this biCompression value three 32-bit channel masks follow the first 40 header bytes, and
// ReadMaskedRows takes them from there.
constexpr uint32_t kBitFields = 3;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
    // Each byte is widened before its shift, because a byte of 0x80 or more moved up by 24 would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// Takes a 32-bit value and keeps the low 16 bits, which lets put32 pass its value unmasked for the
// lower half.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Fields are put together byte by byte, so the buffer needs no alignment. Width and height go
// through a signed cast because a negative height marks a top-down bitmap.
void parse_info_header(const uint8_t* b, BITMAPINFOHEADER& h) {
    h.biSize = get32(b);
    h.biWidth = static_cast<int32_t>(get32(b + 4));
    h.biHeight = static_cast<int32_t>(get32(b + 8));
    h.biPlanes = get16(b + 12);
    h.biBitCount = get16(b + 14);
    h.biCompression = get32(b + 16);
    h.biSizeImage = get32(b + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(get32(b + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(get32(b + 28));
    h.biClrUsed = get32(b + 32);
    h.biClrImportant = get32(b + 36);
}

void write_info_header(uint8_t* b, const BITMAPINFOHEADER& h) {
    put32(b, h.biSize);
    put32(b + 4, static_cast<uint32_t>(h.biWidth));
    put32(b + 8, static_cast<uint32_t>(h.biHeight));
    put16(b + 12, h.biPlanes);
    put16(b + 14, h.biBitCount);
    put32(b + 16, h.biCompression);
    put32(b + 20, h.biSizeImage);
    put32(b + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    put32(b + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    put32(b + 32, h.biClrUsed);
    put32(b + 36, h.biClrImportant);
}

// Bytes of the padded rows a header describes, saturated; 0 for a width that is not positive.
uint64_t rows_bytes(int32_t width, uint16_t bits, int32_t height) {
    if (width <= 0) return 0;
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    uint64_t row = (static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32 * 4;
    uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
    // Saturating keeps the size test in ReadBitmapInfo meaningful: a wrapped product could look
    // small enough to pass.
    return rows && row > UINT64_MAX / rows ? UINT64_MAX : row * rows;
}

// Moves the stream forward by count bytes; a distance the stream cannot take goes to the end.
void skip_bytes(CxFile* file, uint64_t count) {
    if (count == 0) return;
    // Seek takes a signed 32-bit distance. A longer skip ends at the end of the stream, where
    // later reads come up short.
    if (count <= INT32_MAX && file->Seek(static_cast<int32_t>(count), 1)) return;
    file->Seek(0, 2);
}

// Seeks to start + offset, or to the end when that is past what the stream can address.
void seek_to(CxFile* file, int32_t start, uint32_t offset) {
    int64_t target = static_cast<int64_t>(start) + offset;
    if (target > INT32_MAX || !file->Seek(static_cast<int32_t>(target), 0)) file->Seek(0, 2);
}

int32_t dpi_from_ppm(int32_t ppm) {
    // Pixels per metre times 0.0254, rounded to the nearest whole number: 3780 gives 96.012 and so
    // 96.
    double dpi = std::floor(ppm * 254.0 / 10000.0 + 0.5);
    return static_cast<int32_t>(std::min<double>(dpi, INT32_MAX));
}

int bit_count(uint32_t v) { return __builtin_popcount(v); }

// The masks of 16-bit pixels must give shifts the conversion can take.
bool masks_usable_16(uint32_t red, uint32_t green, uint32_t blue) {
    int nr = bit_count(red & 0xFFFF), ng = bit_count(green & 0xFFFF), nb = bit_count(blue & 0xFFFF);
    // These limits keep the three shifts in UnpackBitfields between 0 and 31. 5-5-5 gives 3, 2 and
    // 7 for blue, green and red; zero masks fail on nr + ng >= 8.
    return nr <= 8 && nr + ng >= 8 && nr + ng + nb - 8 <= 31;
}

// Index of the byte that holds the highest set bit of the mask: 0xFF0000 gives 1 + 1 + 0 = 2, and
// 0xFF gives 0.
int byte_index(uint32_t mask) { return ((mask >> 8) != 0) + ((mask >> 16) != 0) + ((mask >> 24) != 0); }

}  // namespace

// Accepts headers of 12, 40, 64 and more than 40 bytes and brings them all to the 40-byte form,
// with biSizeImage and the palette count filled in where they are 0. On success the stream stands
// at the palette, the channel masks or the pixels, whichever comes next.
bool CxImageBMP::ReadBitmapInfo(CxFile* file, BITMAPINFOHEADER& header) {
    if (!file) return false;
    uint8_t b[kInfoHeaderSize];
    if (file->Read(b, kInfoHeaderSize, 1) != 1) return false;
    uint32_t size = get32(b);
    if (size == kCoreHeaderSize) {
        header = BITMAPINFOHEADER();
        header.biSize = size;
        // The 12-byte header has unsigned 16-bit sides, so such a bitmap is never top-down.
        header.biWidth = get16(b + 4);
        header.biHeight = get16(b + 6);
        header.biPlanes = get16(b + 8);
        header.biBitCount = get16(b + 10);
        // 40 bytes were read but only 12 belong to this header; going back 28 puts the stream on
        // the first palette entry.
        file->Seek(static_cast<int32_t>(kCoreHeaderSize) - static_cast<int32_t>(kInfoHeaderSize), 1);
    } else if (size == kInfoHeaderSize || size == 64) {
        parse_info_header(b, header);
        if (size == 64) skip_bytes(file, 24);
    } else if (size > kInfoHeaderSize) {
        parse_info_header(b, header);
        // Longer headers are held to stricter rules: an image size that covers the padded rows,
        // one plane and no explicit palette count.
        if (header.biSizeImage < rows_bytes(header.biWidth, header.biBitCount, header.biHeight) ||
            header.biPlanes != 1 || header.biClrUsed != 0)
            return false;
        // With compression the stream stays right after the first 40 bytes, because a longer
        // header keeps its channel masks there and ReadMaskedRows reads them next.
        if (header.biCompression == 0) skip_bytes(file, size - kInfoHeaderSize);
    } else {
        return false;
    }
    if (header.biSizeImage == 0)
        header.biSizeImage = static_cast<uint32_t>(std::min<uint64_t>(rows_bytes(header.biWidth, header.biBitCount, header.biHeight), UINT32_MAX));
    // A count of 0 stands for the full palette of the depth, so 4 bits give 1 << 4 = 16 entries.
    // ReadPalette relies on this count to find the end of the table.
    if (header.biClrUsed == 0 && header.biBitCount <= 8) header.biClrUsed = 1u << header.biBitCount;
    return true;
}

bool CxImageBMP::Decode(CxFile* file) {
    if (!file) return false;
    int32_t start = file->Tell();
    try {
        uint8_t fh[kFileHeaderSize];
        if (file->Read(fh, kFileHeaderSize, 1) == 0) throw "Not a BMP";
        uint32_t offset = get32(fh + 10);
        // Without the "BM" mark the stream is taken as a bare bitmap that begins with its info
        // header. Offset 0 then tells the pixel readers to go on from the current position.
        if (get16(fh) != kBmpType) {
            offset = 0;
            file->Seek(start, 0);
        }
        BITMAPINFOHEADER info;
        if (!ReadBitmapInfo(file, info)) throw "Error reading BMP info";
        bool top_down = info.biHeight < 0;
        // Widened before abs, because the lowest 32-bit height has no positive counterpart in 32
        // bits; it comes out as 2147483648 and is refused below.
        int64_t height = std::abs(static_cast<int64_t>(info.biHeight));
        if (height > INT32_MAX) throw "Error reading BMP info";
        if (!Create(info.biWidth, static_cast<int32_t>(height), info.biBitCount, CXIMAGE_FORMAT_BMP)) throw "";
        SetXDpi(dpi_from_ppm(info.biXPelsPerMeter));
        SetYDpi(dpi_from_ppm(info.biYPelsPerMeter));
        if (header_.biBitCount <= 8) ReadPalette(file, info);
        // The offset counts from the start of the bitmap, not of the stream, so start goes along
        // and a bitmap in the middle of a stream can be read.
        DecodePixels(file, info, offset, start);
        // The readers store rows in file order, while row 0 of the image is the bottom one.
        if (top_down) FlipRows();
        return true;
    } catch (const char* text) {
        // An empty text is not stored, so whatever the last-error text already holds survives.
        if (*text) SetLastError(text);
        Destroy();
        return false;
    }
}

void CxImageBMP::ReadPalette(CxFile* file, const BITMAPINFOHEADER& info) {
    // At most 256 entries are read; the rest of a longer table is skipped.
    uint32_t entry = info.biSize == kCoreHeaderSize ? 3 : 4;
    uint32_t count = std::min<uint32_t>(info.biClrUsed, 256);
    uint8_t table[256 * 4] = {};
    file->Read(table, entry, count);
    // Needed when no pixel offset is known: the pixels are then read from wherever the palette
    // reading ends.
    skip_bytes(file, static_cast<uint64_t>(info.biClrUsed - count) * entry);
    RGBQUAD* palette = GetPalette();
    // The table in the file and the palette Create made may differ in length; the smaller count
    // bounds the copy on both sides.
    uint32_t kept = std::min(count, header_.biClrUsed);
    for (uint32_t i = 0; i < kept; ++i) {
        palette[i].rgbBlue = table[i * entry];
        palette[i].rgbGreen = table[i * entry + 1];
        palette[i].rgbRed = table[i * entry + 2];
        palette[i].rgbReserved = 0;
    }
}

uint64_t CxImageBMP::ReadOrZero(CxFile* file, uint8_t* target, uint64_t size) {
    // The target is zeroed memory: what the file does not hold stays black.
    return file->Read(target, 1, size);
}

// Chooses the reader by the depth in the file, not by that of the created image. Unsupported
// compression is thrown as a text for Decode to catch.
void CxImageBMP::DecodePixels(CxFile* file, const BITMAPINFOHEADER& info, uint32_t offset, int32_t start) {
    switch (info.biBitCount) {
        case 1:
        case 4:
        case 8:
            if (offset) seek_to(file, start, offset);
            switch (info.biCompression) {
                case 0: ReadOrZero(file, info_.bits, GetImageSize()); return;
                case 1: ReadRle8(file); return;
                case 2: ReadRle4(file); return;
                default: throw "compression type not supported";
            }
        case 24:
            if (offset) seek_to(file, start, offset);
            if (info.biCompression != 0) throw "unknown compression";
            ReadOrZero(file, info_.bits, GetImageSize());
            return;
        case 16:
        // No seek here: the masks sit between header and pixels and have to be read before the
        // stream moves to the offset.
        case 32: ReadMaskedRows(file, info, offset, start); return;
        default: return;  // a depth the codec cannot read: the picture stays black
    }
}

// Turns 16-bit and 32-bit pixels into the image's three-byte pixels. Masks default to 5-5-5 or
// 8-8-8 and are replaced by those in the file for bit-field compression.
void CxImageBMP::ReadMaskedRows(CxFile* file, const BITMAPINFOHEADER& info, uint32_t offset, int32_t start) {
    bool sixteen = info.biBitCount == 16;
    uint32_t masks[3] = {sixteen ? 0x7C00u : 0xFF0000u, sixteen ? 0x03E0u : 0xFF00u, sixteen ? 0x001Fu : 0xFFu};
    if (info.biCompression == kBitFields) {
        uint8_t b[12] = {};
        file->Read(b, 12, 1);
        for (int i = 0; i < 3; ++i) masks[i] = get32(b + 4 * i);
    }
    if (sixteen && !masks_usable_16(masks[0], masks[1], masks[2])) throw "invalid bit-field masks";
    if (offset) seek_to(file, start, offset);
    int64_t width = GetWidth(), height = GetHeight();
    // Rows the file does not reach stay zero: only the rows read are converted.
    if (sixteen) {
        // The 16-bit rows are read straight into the image block. They are never longer than the
        // 24-bit rows, so they fit, and UnpackBitfields widens them in place.
        uint64_t got = ReadOrZero(file, info_.bits, static_cast<uint64_t>((width + 1) / 2 * 4 * height));
        UnpackBitfields(info_.bits, masks[0], masks[1], masks[2], 16, got);
        return;
    }
    if (info.biCompression != 0 && info.biCompression != kBitFields) throw "unknown compression";
    uint64_t size = static_cast<uint64_t>(width * 4 * height);
    // 32-bit rows can be longer than the image's own (400 against 300 bytes at width 100), so they
    // need a buffer apart. It is zeroed as ReadOrZero expects, and calloc pairs with the free
    // deleter.
    std::unique_ptr<uint8_t, decltype(&free)> buffer(static_cast<uint8_t*>(calloc(size, 1)), free);
    if (!buffer) throw "can't allocate memory";
    uint64_t got = ReadOrZero(file, buffer.get(), size);
    // Only uncompressed pixels are taken to carry alpha. If no plane can be made, the picture is
    // still decoded, without alpha.
    if (info.biCompression == 0 && CreateAlpha()) {
        // Alpha from the fourth bytes; when every one of them is 0 the picture is opaque.
        uint64_t pixels = (got + 3) / 4;
        bool any = false;
        for (uint64_t i = 0; i < pixels; ++i) {
            alpha_[i] = buffer.get()[4 * i + 3];
            any = any || alpha_[i];
        }
        // Once some alpha is set, pixels the file did not reach become fully transparent. The
        // plane has one byte per pixel and no row padding, hence size / 4 entries.
        if (any) memset(alpha_ + pixels, 0, size / 4 - pixels);
        else memset(alpha_, 255, size / 4);
    }
    UnpackBitfields(buffer.get(), masks[0], masks[1], masks[2], 32, got);
}

// Converts only the pixels covered by the given count of source bytes. For 16 bits the source may
// be the image block itself; for 32 bits it must be a separate buffer, as that loop runs forwards.
void CxImageBMP::UnpackBitfields(const uint8_t* source, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                                 int bits, uint64_t bytes) {
    const int64_t width = GetWidth(), height = GetHeight();
    const uint32_t stride = info_.stride;
    const int64_t pixel = bits / 8;
    const int64_t source_stride = bits == 32 ? width * 4 : (width + 1) / 2 * 4;
    // The pixels of row y that the source bytes reach; the rest are zero on both sides.
    auto pixels_in = [&](int64_t y) {
        int64_t left = static_cast<int64_t>(bytes) - y * source_stride;
        // A pixel cut off in the middle still counts. With 16 bits, width 3 and 11 bytes, a source
        // row takes 8, so row 1 has 3 bytes left and (3 + 1) / 2 = 2 pixels.
        return std::min(width, std::max<int64_t>(0, (left + pixel - 1) / pixel));
    };
    const int64_t rows = std::min(height, static_cast<int64_t>((bytes + source_stride - 1) / source_stride));
    if (bits == 32) {
        // 32-bit channels are picked as whole bytes; the masks only say which byte.
        int ri = byte_index(red_mask), gi = byte_index(green_mask), bi = byte_index(blue_mask);
        for (int64_t y = 0; y < rows; ++y) {
            const uint8_t* s = source + y * source_stride;
            uint8_t* d = info_.bits + y * stride;
            for (int64_t x = pixels_in(y); x > 0; --x, s += 4, d += 3) {
                d[0] = s[bi];
                d[1] = s[gi];
                d[2] = s[ri];
            }
        }
        return;
    }
    int nr = bit_count(red_mask & 0xFFFF), ng = bit_count(green_mask & 0xFFFF), nb = bit_count(blue_mask & 0xFFFF);
    // The shifts come from bit counts alone, which fits fields packed red, green, blue from the
    // top with red and blue equally wide. For 5-6-5 they are 3, 3 and 8, so the pixel 0xFFFF
    // becomes blue 0xF8, green 0xFC and red 0xF8.
    int blue_shift = 8 - nr, green_shift = nr + ng - 8, red_shift = nr + ng + nb - 8;
    // Backwards, so that the wider rows can be written over the same memory.
    for (int64_t y = rows - 1; y >= 0; --y) {
        for (int64_t x = pixels_in(y) - 1; x >= 0; --x) {
            uint32_t w = get16(source + y * source_stride + 2 * x);
            uint8_t* d = info_.bits + y * stride + 3 * x;
            d[0] = static_cast<uint8_t>((w & blue_mask) << blue_shift);
            d[1] = static_cast<uint8_t>((w & green_mask) >> green_shift);
            d[2] = static_cast<uint8_t>((w & red_mask) >> red_shift);
        }
    }
}

// Handles run-length data for 8-bit pixels. A pair with a nonzero count repeats a value; after a
// zero count the next byte is 0 for end of row, 1 for end of picture, 2 for a move, or the length
// of a literal run. Positions outside the image are followed but not written.
void CxImageBMP::ReadRle8(CxFile* file) {
    int64_t x = 0, y = 0;
    const int64_t stride = info_.stride, height = GetHeight();
    uint8_t run[256];
    for (;;) {
        int32_t count = file->GetByte();
        if (count < 0) return;
        if (count > 0) {
            int32_t value = file->GetByte();
            if (value < 0) return;
            if (y >= 0 && y < height && x < stride)
                memset(info_.bits + y * stride + x, value, static_cast<size_t>(std::min<int64_t>(count, stride - x)));
            // A run is clipped at the end of the row, not carried into the next: with stride 8, x
            // = 6 and count 5, two bytes are written and x becomes 8.
            x = std::min<int64_t>(x + count, std::max<int64_t>(x, stride));
            continue;
        }
        int32_t escape = file->GetByte();
        if (escape < 0 || escape == 1) return;
        if (escape == 0) {
            x = 0;
            ++y;
        } else if (escape == 2) {
            int32_t dx = file->GetByte(), dy = file->GetByte();
            if (dx < 0 || dy < 0) return;
            x += dx;
            y += dy;
        } else {
            size_t got = file->Read(run, 1, static_cast<size_t>(escape));
            if (y >= 0 && y < height && x < stride)
                memcpy(info_.bits + y * stride + x, run, static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(got), stride - x)));
            // Literal runs are padded to an even number of bytes; without taking the pad byte,
            // every later pair would be read one byte off.
            if (escape & 1) file->GetByte();
            x += escape;
        }
    }
}

// Same control codes as ReadRle8, but each pixel is half a byte, so the position is a byte offset
// plus a flag for the half that comes next.
void CxImageBMP::ReadRle4(CxFile* file) {
    const uint64_t size = GetImageSize();
    const uint64_t stride = info_.stride;
    uint64_t y = 0, pos = 0;
    bool low = false;
    auto put = [&](uint8_t value) {
        uint64_t at = y * stride + pos;
        if (at < size) {
            // The high half comes first and overwrites the whole byte; the low half is then merged
            // in. A run of 3 with value 0x5A stores 0x5A and 0x50 and leaves the low half next.
            if (low) info_.bits[at] = static_cast<uint8_t>(info_.bits[at] | (value & 0x0F));
            else info_.bits[at] = static_cast<uint8_t>(value << 4);
        }
        if (low) ++pos;
        low = !low;
    };
    // The longest literal run has 255 pixels, which take (255 + 1) / 2 = 128 bytes.
    uint8_t run[128];
    for (;;) {
        int32_t count = file->GetByte();
        if (count < 0) return;
        if (count > 0) {
            int32_t value = file->GetByte();
            if (value < 0) return;
            for (int32_t i = 0; i < count; ++i) put(static_cast<uint8_t>((i & 1) ? value & 0x0F : value >> 4));
            continue;
        }
        int32_t escape = file->GetByte();
        if (escape < 0 || escape == 1) return;
        if (escape == 0) {
            ++y;
            pos = 0;
            low = false;
        } else if (escape == 2) {
            int32_t dx = file->GetByte(), dy = file->GetByte();
            if (dx < 0 || dy < 0) return;
            y += static_cast<uint64_t>(dy);
            pos += static_cast<uint64_t>(dx) / 2;
        } else {
            size_t bytes = (static_cast<size_t>(escape) + 1) / 2;
            // Clears what the previous run left, so a short read yields zero pixels.
            memset(run, 0, sizeof(run));
            file->Read(run, 1, bytes);
            for (int32_t i = 0; i < escape; ++i) {
                uint8_t b = run[i / 2];
                put(static_cast<uint8_t>((i & 1) ? b & 0x0F : b >> 4));
            }
            // The padding follows the byte count, not the pixel count: 5 pixels take 3 bytes and
            // one pad byte, 7 take 4 and none.
            if (bytes & 1) file->GetByte();
        }
    }
}

bool CxImageBMP::Encode(CxFile* file) {
    if (!file) return Fail("null file handler");
    if (!dib_) return Fail("null image!!!");
    uint8_t fh[kFileHeaderSize] = {};
    put16(fh, kBmpType);
    // Distance from the file's start to the pixels: 14 + 40 + 4 * 256 = 1078 with a full 8-bit
    // palette, 54 without one.
    put32(fh + 10, header_.biSize + 4 * header_.biClrUsed + kFileHeaderSize);
    // An image with a palette goes this way even when it has an alpha plane, and the plane is not
    // written.
    if (header_.biClrUsed || !alpha_) {
        put32(fh + 2, header_.biSizeImage + header_.biSize + 4 * header_.biClrUsed + kFileHeaderSize);
        file->Write(fh, kFileHeaderSize, 1);
        // header_ is the working copy, so it is put into the block before header, palette and rows
        // go out in a single write.
        memcpy(dib_, &header_, sizeof(header_));
        file->Write(dib_, kInfoHeaderSize + PaletteBytes() + GetImageSize(), 1);
        return true;
    }
    int64_t width = GetWidth(), height = GetHeight();
    BITMAPINFOHEADER info = header_;
    info.biBitCount = 32;
    // Uncompressed 32-bit pixels are the form from which ReadMaskedRows takes the fourth byte back
    // as alpha.
    info.biCompression = 0;
    info.biSizeImage = static_cast<uint32_t>(width * 4 * height);
    put32(fh + 2, kInfoHeaderSize + kFileHeaderSize + info.biSizeImage);
    file->Write(fh, kFileHeaderSize, 1);
    uint8_t ih[kInfoHeaderSize];
    write_info_header(ih, info);
    file->Write(ih, kInfoHeaderSize, 1);
    // Rows of four-byte pixels are already multiples of 4 bytes, so no padding is added.
    std::unique_ptr<uint8_t[]> row(new uint8_t[static_cast<size_t>(width * 4)]);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* s = info_.bits + y * info_.stride;
        const uint8_t* a = alpha_ + y * width;
        for (int64_t x = 0; x < width; ++x) {
            row[4 * x] = s[3 * x];
            row[4 * x + 1] = s[3 * x + 1];
            row[4 * x + 2] = s[3 * x + 2];
            row[4 * x + 3] = a[x];
        }
        file->Write(row.get(), static_cast<size_t>(width * 4), 1);
    }
    return true;
}
