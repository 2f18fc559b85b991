/*
 * Fills, copies, scrolls and reverses the pixel rows of device-independent bitmaps. A view takes
 * its header and pixels from attach, directly or after attach_block has checked a foreign block,
 * while create has GDI allocate a section; set_geometry then fixes the width, height and stride
 * that pixel addressing rests on. A view frees nothing, but c_dib24 frees its header and section.
 * A top-down block gives a negative height, and the row loops do nothing until flip_rows or
 * flip_rows_24 makes it positive.
 */
#include "paint/bitmap/dib.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paint/base/kv_bad_alloc.h"
#include "platform/win32_dib_layout.h"
#include "platform/win32_memory.h"

namespace paint {

c_dib24_base::~c_dib24_base() = default;

void c_dib24_base::set_geometry(int32_t w, int32_t h) {
    width = w;
    height = h;
    // The stride is kept in 32 bits, so larger rows must be ruled out beforehand, as attach_block
    // and create do; attach leaves that to its caller.
    stride = static_cast<int32_t>(dib_stride(w, bytes_per_pixel));
}

void c_dib24_base::attach(BITMAPINFOHEADER* hdr, void* pixels) {
    header = hdr;
    bits = static_cast<unsigned char*>(pixels);
    set_geometry(hdr->biWidth, hdr->biHeight);
}

bool c_dib24_base::attach_block(void* block, uint64_t size) {
    // The fixed part of the header must lie inside the block before any field is read, and biSize
    // must fit before the offset is computed.
    if (!block || size < sizeof(BITMAPINFOHEADER)) return false;
    auto* hdr = static_cast<BITMAPINFOHEADER*>(block);
    if (hdr->biSize < sizeof(BITMAPINFOHEADER) || hdr->biSize > size) return false;
    if (hdr->biBitCount != bytes_per_pixel * 8) return false;
    // A negative height is accepted and means top-down rows; INT32_MIN is refused because its
    // absolute value does not fit in 32 bits.
    if (hdr->biWidth <= 0 || hdr->biHeight == 0 || hdr->biHeight == INT32_MIN) return false;
    const int64_t offset = kv_dib_packed_rows_offset(*hdr);
    const int64_t row = dib_stride(hdr->biWidth, bytes_per_pixel);
    if (offset < 0 || row > INT32_MAX) return false;
    // For 10 x -5 pixels of 24 bits, a row is 30 bytes padded to 32, so 160 bytes must follow the
    // offset. Testing the offset first keeps size - offset from wrapping.
    const int64_t rows = std::abs(static_cast<int64_t>(hdr->biHeight));
    // rows · row cannot overflow: both are below 2^31.
    if (static_cast<uint64_t>(offset) > size || static_cast<uint64_t>(rows * row) > size - offset) return false;
    attach(hdr, static_cast<unsigned char*>(block) + offset);
    return true;
}

void c_dib24_base::fill_rgb(unsigned char r, unsigned char g, unsigned char b) {
    if (bytes_per_pixel == 3 && width > 0 && height > 0) {
        fill_rgb_rows(r, g, b);
        return;
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* p = bits + static_cast<int64_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += bytes_per_pixel) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

// Three bytes a pixel: the first row is laid by doubling copies, every other row copied from it
// (the padding of the rows is left as it was, as the plain loop leaves it).
void c_dib24_base::fill_rgb_rows(unsigned char r, unsigned char g, unsigned char b) {
    const size_t row = static_cast<size_t>(width) * 3;
    unsigned char* first = bits;
    if (r == g && g == b) {
        for (int y = 0; y < height; ++y) std::memset(bits + static_cast<int64_t>(y) * stride, b, row);
        return;
    }
    first[0] = b;
    first[1] = g;
    first[2] = r;
    // The filled length doubles until the row ends: 5 pixels (15 bytes) take copies of 3, 6 and
    // then 3 bytes, none overlapping its source.
    for (size_t done = 3; done < row; done *= 2) std::memcpy(first + done, first, std::min(done, row - done));
    for (int y = 1; y < height; ++y) std::memcpy(bits + static_cast<int64_t>(y) * stride, first, row);
}

void c_dib24_base::fill_row(int y, const unsigned char* colour) {
    unsigned char* p = pixel_ptr(0, y);
    for (int x = 0; x < width; ++x, p += bytes_per_pixel) {
        p[0] = colour[2];
        p[1] = colour[1];
        p[2] = colour[0];
    }
}

void c_dib24_base::fill_column(int x, const unsigned char* colour) {
    for (int y = 0; y < height; ++y) {
        unsigned char* p = pixel_ptr(x, y);
        p[0] = colour[2];
        p[1] = colour[1];
        p[2] = colour[0];
    }
}

void c_dib24_base::copy_rect_from(const c_dib24_base& other, int x, int y, int w, int h) {
    if (other.bytes_per_pixel != bytes_per_pixel) throw "error";
    // The part cut off is taken from the size: x = -2 with w = 10 becomes x = 0, w = 8. Rows count
    // from the top of each bitmap, so differing heights still line up there.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    w = std::min(w, std::min(width, other.width) - x);
    h = std::min(h, std::min(height, other.height) - y);
    if (w <= 0 || h <= 0) return;
    const size_t bytes = static_cast<size_t>(w) * bytes_per_pixel;
    for (int r = y; r < y + h; ++r) std::memcpy(pixel_ptr(x, r), other.pixel_ptr(x, r), bytes);
}

void c_dib24_base::scroll(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    if (std::abs(dx) >= width || std::abs(dy) >= height) return;
    // With dx = 3 and width 10, columns 0 to 6 move to 3 to 9, and columns 0 to 2 keep their old
    // pixels.
    const int src_x = dx > 0 ? 0 : -dx;
    const int dst_x = dx > 0 ? dx : 0;
    const size_t bytes = static_cast<size_t>(width - std::abs(dx)) * bytes_per_pixel;
    if (dy == 0) {
        for (int y = 0; y < height; ++y) std::memmove(pixel_ptr(dst_x, y), pixel_ptr(src_x, y), bytes);
        return;
    }
    // Start on the side the content moves toward, so that no source row is overwritten first.
    if (dy > 0) {
        for (int y = height - 1; y >= dy; --y) std::memmove(pixel_ptr(dst_x, y), pixel_ptr(src_x, y - dy), bytes);
    } else {
        for (int y = 0; y < height + dy; ++y) std::memmove(pixel_ptr(dst_x, y), pixel_ptr(src_x, y - dy), bytes);
    }
}

// Swaps rows pairwise from both ends, an odd middle row staying put. It does so whatever the sign
// of the height was, so a second call undoes the first. Padding and header->biHeight are left
// alone.
void c_dib24_base::reverse_rows(int64_t row_bytes) {
    height = std::abs(height);
    std::vector<unsigned char> tmp(static_cast<size_t>(row_bytes));
    for (int i = 0, j = height - 1; i < j; ++i, --j) {
        unsigned char* a = bits + static_cast<int64_t>(i) * stride;
        unsigned char* b = bits + static_cast<int64_t>(j) * stride;
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
}

void c_dib24_base::flip_rows() { reverse_rows(static_cast<int64_t>(width) * bytes_per_pixel); }

void c_dib24_base::flip_rows_24() { reverse_rows(static_cast<int64_t>(width) * 3); }

c_dib24::c_dib24() {
    // GMEM_FIXED makes the result a plain pointer, usable as the header without locking.
    header = static_cast<BITMAPINFOHEADER*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(BITMAPINFO)));
    if (!header) throw kv_bad_alloc();
}

c_dib24::~c_dib24() {
    release();
    GlobalFree(header);
}

void c_dib24::release() {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
    set_geometry(0, 0);
}

bool c_dib24::create(int w, int h) {
    // Releasing first means that a refused size or a failed section leaves an empty bitmap, not
    // the former one.
    release();
    if (w <= 0 || h <= 0 || dib_stride(w, bytes_per_pixel) > INT32_MAX) return false;
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bytes_per_pixel * 8);
    header->biCompression = BI_RGB;
    void* pixels = nullptr;
    // GDI allocates the pixels here and DeleteObject frees them, so bits must not be used after
    // release.
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS,
                                       &pixels, nullptr, 0);
    if (!section) return false;
    bitmap = section;
    bits = static_cast<unsigned char*>(pixels);
    set_geometry(w, h);
    return true;
}

void do_StretchDIBits(HDC dc, int x, int y, int w, int h, const c_dib24* bitmap, int sx, int sy) {
    if (!bitmap) return;
    StretchDIBits(dc, x, y, w, h, sx, sy, w, h, bitmap->bits, reinterpret_cast<const BITMAPINFO*>(bitmap->header),
                  DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace paint
