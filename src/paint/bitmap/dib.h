#pragma once
// Bitmaps in the Windows DIB layout: rows bottom-up (the picture's top row is the last row in
// memory), each row padded to a multiple of 4 bytes, pixels blue, green, red (and a fourth byte
// for 32 bits, one grey or index byte for 8 bits). The base classes are views over memory that
// someone else owns; c_dib24 owns a DIB section that can be drawn to a device context.
#include <cstdint>

#include "platform/win32_gdi.h"

namespace paint {

class Tiles;

class c_dib24_base {
public:
    c_dib24_base() : c_dib24_base(3) {}
    virtual ~c_dib24_base();
    c_dib24_base(const c_dib24_base&) = delete;
    c_dib24_base& operator=(const c_dib24_base&) = delete;

    // Describes external DIB memory; owns nothing and checks nothing.
    void attach(BITMAPINFOHEADER* header, void* bits);
    // Describes a packed DIB block (header, colour masks, colour table, rows) of size bytes that
    // came from outside the program. Refuses (false, view unchanged) a header whose bit count
    // is not this view's, an unknown compression, or a block too small for its header, masks,
    // colour table and rows.
    bool attach_block(void* block, uint64_t size);

    // Pixel (x, y) with y = 0 the top row. No bounds check.
    unsigned char* pixel_ptr(int x, int y) const {
        return bits + static_cast<int64_t>(x) * bytes_per_pixel +
               static_cast<int64_t>(height - 1 - y) * stride;
    }

    void fill_rgb(unsigned char r, unsigned char g, unsigned char b);
    // The colour is given as red, green, blue.
    void fill_row(int y, const unsigned char* colour);
    void fill_column(int x, const unsigned char* colour);
    void copy_rect_from(const c_dib24_base& other, int x, int y, int w, int h);
    void scroll(int dx, int dy);
    // Turn a top-down block (negative height) into bottom-up order in place.
    void flip_rows();
    void flip_rows_24();

    // Renders a rectangle of an RGBA tile grid composited on white (missing tiles are white).
    void put_tiles_on_white(int x, int y, int w, int h, const Tiles& grid, int sx, int sy);

    BITMAPINFOHEADER* header = nullptr;
    unsigned char* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint16_t bytes_per_pixel;

protected:
    explicit c_dib24_base(uint16_t bpp) : bytes_per_pixel(bpp) {}
    void set_geometry(int32_t w, int32_t h);

private:
    void reverse_rows(int64_t row_bytes);
    void fill_rgb_rows(unsigned char r, unsigned char g, unsigned char b);
};

class c_dib32b_base : public c_dib24_base {
public:
    c_dib32b_base() : c_dib24_base(4) {}
    // Copies the four bytes of every pixel of an RGBA tile grid (missing tiles are 0).
    void put_tiles_raw(int x, int y, int w, int h, const Tiles& grid, int sx, int sy);
};

class c_dib8b_base : public c_dib24_base {
public:
    c_dib8b_base() : c_dib24_base(1) {}
};

// Bytes per row of a DIB: width · bytes per pixel rounded up to a multiple of 4.
inline int64_t dib_stride(int64_t width, int bytes_per_pixel) {
    return (width * bytes_per_pixel + 3) / 4 * 4;
}

class c_dib24 : public c_dib24_base {
public:
    c_dib24();
    ~c_dib24() override;

    // Makes a bottom-up 24-bit DIB section of width × height, releasing a section held before.
    // False when the size is not positive or too large, or the section cannot be made.
    bool create(int w, int h);

    HBITMAP bitmap = nullptr;

private:
    void release();
};

// Draws the w × h block at (sx, sy) of the bitmap unscaled at (x, y) of the device context;
// nothing for no bitmap. As StretchDIBits does, sy counts from the bottom row.
void do_StretchDIBits(HDC dc, int x, int y, int w, int h, const c_dib24* bitmap, int sx, int sy);

}  // namespace paint
