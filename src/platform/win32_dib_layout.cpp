/*
 * Works out from a DIB header where the pixel rows lie and how long they are, and copies pixels
 * between that memory and Qt images. The image conversions take a finished layout and reach each
 * row through it, so they need no header. Clipping a copy and widening 24-bit rows work on plain
 * numbers and pointers, without a layout.
 */
#include "platform/win32_dib_layout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

bool kv_dib_layout_from_header(const BITMAPINFOHEADER& h, unsigned char* bits, kv_dib_layout* out) {
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    if (h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) return false;
    // A negative height marks rows stored top-down. INT32_MIN is refused because its absolute
    // value does not fit in an int. The output is written only after the last check, so a refusal
    // leaves it untouched.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    const int bpp = h.biBitCount / 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and give a
    // stride of 16. The 64-bit product cannot overflow for a large width.
    const int64_t stride = (static_cast<int64_t>(h.biWidth) * bpp + 3) / 4 * 4;
    if (stride > INT32_MAX) return false;
    out->bits = bits;
    out->width = h.biWidth;
    out->height = std::abs(h.biHeight);
    out->top_down = h.biHeight < 0;
    out->bytes_per_pixel = bpp;
    out->stride = stride;
    return true;
}

int64_t kv_dib_packed_rows_offset(const BITMAPINFOHEADER& h) {
    int64_t offset = h.biSize;
    // The plain header is followed by three 4-byte colour masks; larger headers contain them.
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) offset += 12;
    else if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return -1;
    if (h.biBitCount <= 8) {
        if (h.biClrUsed > 256) return -1;
        // Colour table entries take 4 bytes, and a count of 0 means the full table: an 8-bit DIB
        // with a 40-byte header has its rows at 40 + 1024 = 1064.
        offset += 4 * static_cast<int64_t>(h.biClrUsed ? h.biClrUsed : 256);
    }
    return offset;
}

QImage kv_dib_to_image(const kv_dib_layout& dib) {
    QImage image(dib.width, dib.height, QImage::Format_RGB32);
    // A failed allocation gives a null image, which the caller receives as it is.
    if (image.isNull()) return image;
    for (int y = 0; y < dib.height; ++y) {
        const unsigned char* s = dib.row(y);
        auto* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.width; ++x, s += dib.bytes_per_pixel) {
            // DIB pixels are stored blue, green, red, while qRgb takes red first. A fourth byte is
            // skipped.
            d[x] = dib.bytes_per_pixel == 1 ? qRgb(s[0], s[0], s[0]) : qRgb(s[2], s[1], s[0]);
        }
    }
    return image;
}

void kv_dib_from_image(const kv_dib_layout& dib, const QImage& image) {
    // Rows can be read as QRgb only once the image has a 32-bit format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The smaller of the two sizes ends each loop, so rows and columns beyond the image keep their
    // old pixels.
    for (int y = 0; y < dib.height && y < rgb.height(); ++y) {
        unsigned char* d = dib.row(y);
        const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < dib.width && x < rgb.width(); ++x, d += dib.bytes_per_pixel) {
            if (dib.bytes_per_pixel == 1) {
                d[0] = static_cast<unsigned char>(qGreen(s[x]));
                continue;
            }
            // In 32-bit pixels the fourth byte keeps its old value.
            d[0] = static_cast<unsigned char>(qBlue(s[x]));
            d[1] = static_cast<unsigned char>(qGreen(s[x]));
            d[2] = static_cast<unsigned char>(qRed(s[x]));
        }
    }
}

bool kv_clip_copy(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int dw, int dh, int sw, int sh) {
    // The larger overhang of the two starts is cut from both: dx = -3 and sx = -5 give left = 5,
    // so the copy starts at x = 2, u = 0 and a width of 10 shrinks to 5. The arguments change only
    // when something is left to copy.
    const int64_t left = std::max<int64_t>({0, -int64_t{dx}, -int64_t{sx}});
    const int64_t top = std::max<int64_t>({0, -int64_t{dy}, -int64_t{sy}});
    const int64_t x = dx + left, y = dy + top, u = sx + left, v = sy + top;
    const int64_t cw = std::min<int64_t>({int64_t{w} - left, dw - x, sw - u});
    const int64_t ch = std::min<int64_t>({int64_t{h} - top, dh - y, sh - v});
    if (cw <= 0 || ch <= 0) return false;
    dx = static_cast<int>(x), dy = static_cast<int>(y), sx = static_cast<int>(u), sy = static_cast<int>(v);
    w = static_cast<int>(cw), h = static_cast<int>(ch);
    return true;
}

void kv_row_bgr_to_bgr0(unsigned char* d, const unsigned char* s, int n) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel's bytes are read as one word");
    // Each pixel but the last is read as a word whose fourth byte, the next pixel's first, is
    // cleared; the last one is copied byte by byte, so that nothing past the row is read.
    int i = 0;
    for (; i + 1 < n; ++i) {
        uint32_t v;
        // memcpy is used because the address, a multiple of 3 bytes into the row, need not be
        // aligned for a word.
        std::memcpy(&v, s + 3 * static_cast<int64_t>(i), 4);
        v &= 0x00FFFFFFu;
        std::memcpy(d + 4 * static_cast<int64_t>(i), &v, 4);
    }
    if (i < n) kv_row_bgr_to_bgr0_plain(d + 4 * static_cast<int64_t>(i), s + 3 * static_cast<int64_t>(i), n - i);
}

void kv_row_bgr_to_bgr0_plain(unsigned char* d, const unsigned char* s, int n) {
    for (int i = 0; i < n; ++i, d += 4, s += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0;
    }
}
